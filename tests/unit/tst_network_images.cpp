/*
 * Checks that a picture loaded over HTTP into a RoundImage is fetched from the test server once
 * when the response may be cached and twice when it may not. Each row shows the same small QML
 * scene in two views, one after the other, waits until the picture is ready, and then counts the
 * requests the server recorded for that path. The server starts once for the whole class and is
 * reset before every row.
 */
#include "qml_test_setup.h"
#include "test_server.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

const QByteArray pictureView = R"(
import QtQuick
import Lumtra

Item {
    required property url source

    RoundImage {
        objectName: "picture"
        width: 20
        height: 20
        source: parent.source
    }
}
)";

} // namespace

// Pictures that views load from the network go through the engines' disk cache.
class TestNetworkImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init() { m_server.reset(); }

    void pictureShownTwice_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("requests");
        QTest::newRow("cacheable for a minute: asked once") << "/images/twice.png" << 1;
        QTest::newRow("without caching headers: asked each time") << "/media/files/twice.png" << 2;
    }

    void pictureShownTwice()
    {
        QFETCH(QString, path);

        // Two views one after the other, each with its own engine and network access.
        for (int shown = 0; shown < 2; ++shown) {
            // The view lives inside the loop, so it is destroyed before the second pass, and the
            // second picture has to load through a new engine.
            QQuickView view;
            QmlWarnings warnings(*view.engine());
            QVERIFY(showQml(view, pictureView, {{QStringLiteral("source"), QUrl(m_server.baseUrl() + path)}},
                            {100, 100}));
            QQuickItem *picture = findItem(view, QStringLiteral("picture"));
            // The status is polled until it matches statusReady; a load that never finishes makes
            // the comparison time out.
            QTRY_COMPARE(picture->property("status").toInt(), statusReady);
            QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
        }
        // The count is compared with the row's "requests" column: 1 means the second view was
        // answered from the disk cache.
        QTEST(int(m_server.requests(path).size()), "requests");
    }

private:
    static constexpr int statusReady = 2;

    TestServer m_server;
};

QTEST_MAIN(TestNetworkImages)
#include "tst_network_images.moc"
