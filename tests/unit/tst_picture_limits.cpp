#include "api/request_helper.h"
#include "qml_test_setup.h"
#include "services/media/picture_fetch.h"
#include "test_server.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

namespace {

// A member's picture as the views show one: decoded at its size on screen, or, without a
// `decodeAt` size, whole (as a viewer that zooms).
const QByteArray pictureView = R"(
import QtQuick

Image {
    required property url address
    required property size decodeAt

    width: 400
    height: 300
    source: address
    sourceSize: decodeAt
    fillMode: Image.PreserveAspectFit
    asynchronous: true
}
)";

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// The peak resident size starts again from the present one, after the memory that earlier rows
// freed went back to the system: reused, it would hide what a row allocates.
bool resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

// Pictures from outside stay within the picture limits: a body that never ends, and a small PNG
// that decodes to 120 MiB where a view asks for it whole, give the view's error state (its
// fallback) while the program grows by less than 100 MiB. Decoded at the size shown, the same PNG
// and a 4000 × 3000 photo show and cost next to nothing: the decoders scale while they read.
class TestPictureLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x)
                line[x] = qRgb(x % 256, y % 256, (x + y) % 256);
        }
        QVERIFY(photo.save(m_folder.filePath(QStringLiteral("photo.jpg")), "JPEG", 80));
    }

    void picturesStayWithinLimits_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QSize>("decodeAt");
        QTest::addColumn<bool>("shows");
        // The decoded size when it shows.
        QTest::addColumn<QSize>("decoded");

        const QSize shown(400, 300);
        QTest::newRow("800 MiB body") << "/hostile/endless.png" << shown << false << QSize();
        QTest::newRow("5600 x 5600 PNG whole") << "/hostile/huge.png" << QSize() << false << QSize();
        QTest::newRow("5600 x 5600 PNG at the size shown")
            << "/hostile/huge.png" << shown << true << QSize(400, 400);
        QTest::newRow("4000 x 3000 photo") << "photo.jpg" << shown << true << shown;
    }

    void picturesStayWithinLimits()
    {
        QFETCH(QString, address);
        QFETCH(QSize, decodeAt);
        QFETCH(bool, shows);
        QFETCH(QSize, decoded);
        const QUrl url = address.startsWith(QLatin1Char('/'))
                             ? QUrl(m_server.baseUrl() + address)
                             : QUrl::fromLocalFile(m_folder.filePath(address));

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        QVERIFY(showQml(view, pictureView,
                        {{QStringLiteral("address"), QUrl()}, {QStringLiteral("decodeAt"), decodeAt}},
                        {400, 300}));
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem *picture = view.rootObject();
        QVERIFY(resetPeak());
        const qint64 before = statusKiB("VmRSS");

        picture->setProperty("address", url);
        // Image.Ready is 1, Image.Error 3.
        QTRY_VERIFY_WITH_TIMEOUT(
            picture->property("status").toInt() == 1 || picture->property("status").toInt() == 3, 60000);
        const qint64 grownMiB = (statusKiB("VmHWM") - before) / 1024;
        qInfo("%s: peak RSS %lld MiB above the start", qPrintable(address), grownMiB);
        QCOMPARE(picture->property("status").toInt(), shows ? 1 : 3);
        QVERIFY2(grownMiB < 100, qPrintable(QString::number(grownMiB)));
        if (shows) {
            QCOMPARE(picture->property("implicitWidth").toReal(), decoded.width());
            QCOMPARE(picture->property("implicitHeight").toReal(), decoded.height());
        }
        QVERIFY2(warnings.warnings.isEmpty() || !shows, qPrintable(warnings.text()));
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    // A body past the caller's limit ends the call before it fills the memory; a picture fetch
    // takes the picture limit.
    void bodyPastTheLimitEndsTheCall()
    {
        const QUrl endless(m_server.baseUrl() + QStringLiteral("/hostile/endless.png"));
        QNetworkAccessManager network;
        RequestHelper requests(network, nullptr);
        const RequestResult result = QCoro::waitFor(requests.send(
            {.url = endless, .authenticated = false, .deadline = 120s, .maxBodyBytes = 4 * 1024 * 1024}));
        QCOMPARE(result.error, QStringLiteral("Antwort zu groß"));
        QVERIFY(!result.answered);
        QVERIFY(!result.timedOut);
        QVERIFY(result.body.isEmpty());

        const std::optional<QByteArray> picture = QCoro::waitFor(PictureFetch(network).fetch(endless, 120s));
        QVERIFY(!picture);
    }

private:
    TestServer m_server;
    QTemporaryDir m_folder;
};

QTEST_MAIN(TestPictureLimits)
#include "tst_picture_limits.moc"
