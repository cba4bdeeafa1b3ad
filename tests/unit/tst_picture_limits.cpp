#include "api/request_helper.h"
#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "qml_test_setup.h"
#include "reveal_count.h"
#include "screens/chat/chat_screen.h"
#include "services/media/picture_fetch.h"
#include "services/store/database/database_worker.h"
#include "test_server.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <cmath>
#include <memory>

#include <malloc.h>

namespace {

const QString kalleChat = QStringLiteral("chat-kalle");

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

// The peak resident size starts again from the present one, after the memory that earlier steps
// freed went back to the system: reused, it would hide what a step allocates.
bool resetPeak()
{
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Message `n` of the chat, from Kalle or Alice in turn: pictures of one sender in a row would
// share one grid of four tiles.
ChatMessage message(int n, const QString &type)
{
    ChatMessage message;
    message.id = QStringLiteral("m%1").arg(n);
    message.chatId = kalleChat;
    message.senderId = n % 2 ? ChatRestFixture::kalleId : ChatRestFixture::aliceId;
    message.senderName = n % 2 ? QStringLiteral("Kalle") : QStringLiteral("Alice");
    message.type = type;
    // 2031-01-01T00:00:00Z plus n minutes.
    message.createdAt = UtcTime::fromMicrosecondsSinceEpoch(1'924'992'000'000'000 + n * 60'000'000LL);
    message.createdAtFromServer = true;
    return message;
}

ChatMessage picture(int n, const QString &url)
{
    ChatMessage picture = message(n, MessageType::image);
    picture.mediaUrl = url;
    picture.mediaWidth = 1;
    picture.mediaHeight = 1;
    return picture;
}

} // namespace

// Pictures from outside stay within the picture limits where a member meets them, in the chat's
// picture tiles: small PNGs that claim 4000 × 4000 and 8000 × 8000 pixels and a body that never
// ends. The tiles decode at the size they show (the decoders scale while they read), so the
// pictures show and the program grows by less than 100 MiB; the endless body gives the tile's media
// icon.
class TestPictureLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_radio.install();
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
    }

    void init()
    {
        m_rest.reset();
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        QVERIFY(m_services->connect());
    }

    void cleanup()
    {
        m_services.reset();
        DatabaseWorker::instance().waitForIdle();
        const QJsonArray failures = m_rest.server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void chatPicturesDecodeAtTheSizeShown()
    {
        const QString squares = m_rest.server.baseUrl() + QStringLiteral("/hostile/square/");
        QList<ChatMessage> messages{message(0, MessageType::text)};
        for (int n = 1; n <= 10; ++n)
            messages.append(picture(n, squares + QStringLiteral("4000/%1.png").arg(n)));
        messages.append(picture(11, squares + QStringLiteral("8000/1.png")));
        messages.append(picture(12, m_rest.server.baseUrl() + QStringLiteral("/hostile/endless.png")));
        constexpr int tiles = 12;

        QQuickView view;
        QmlWarnings warnings(*view.engine());
        setUpQml(*view.engine());
        // The page once without pictures, so that what the page itself costs is not counted.
        cache({messages.first()});
        {
            auto page = open();
            QVERIFY(show(view, *page));
            waitLoaded(*page);
            closeView(view, std::move(page));
        }

        cache(messages);
        QVERIFY(resetPeak());
        const qint64 before = statusKiB("VmRSS");
        auto page = open();
        QVERIFY(show(view, *page));
        waitLoaded(*page);
        const auto images = [&view] { return findItems(view.contentItem(), QStringLiteral("tileImage")); };
        // Image.Ready is 1, Image.Error 3.
        const auto settled = [&] {
            const QList<QQuickItem *> shown = images();
            return shown.size() == tiles && std::all_of(shown.cbegin(), shown.cend(), [](QQuickItem *image) {
                       const int status = image->property("status").toInt();
                       return status == 1 || status == 3;
                   });
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 120000);
        const qint64 grownMiB = (statusKiB("VmHWM") - before) / 1024;
        qInfo("12 picture tiles: peak RSS %lld MiB above the page without pictures", grownMiB);

        const qreal ratio = view.effectiveDevicePixelRatio();
        int ready = 0;
        for (QQuickItem *image : images()) {
            const QString source = image->property("source").toUrl().toString();
            const bool endless = source.endsWith(QLatin1StringView("/hostile/endless.png"));
            QCOMPARE(image->property("status").toInt(), endless ? 3 : 1);
            QQuickItem *tile = image->parentItem();
            QCOMPARE(findItems(tile, QStringLiteral("mediaIcon")).first()->isVisible(), endless);
            if (endless)
                continue;
            ++ready;
            QVERIFY(image->width() > 0);
            QVERIFY2(image->property("implicitWidth").toReal() <= std::ceil(tile->width() * ratio) &&
                         image->property("implicitHeight").toReal() <= std::ceil(tile->height() * ratio),
                     qPrintable(QStringLiteral("%1 decoded at %2 x %3 for a tile of %4 x %5")
                                    .arg(source)
                                    .arg(image->property("implicitWidth").toReal())
                                    .arg(image->property("implicitHeight").toReal())
                                    .arg(tile->width())
                                    .arg(tile->height())));
        }
        QCOMPARE(ready, tiles - 1);
#ifndef __SANITIZE_ADDRESS__
        // The sanitizer's shadow memory and its quarantine of freed blocks grow the process by
        // more than the pictures do; there, the decoded sizes above are the check.
        QVERIFY2(grownMiB <= 100, qPrintable(QString::number(grownMiB)));
#endif
        // A tile laid out anew may ask again at its new size.
        QVERIFY(!m_rest.server.requests(QStringLiteral("/hostile/square/8000/1.png")).isEmpty());
        closeView(view, std::move(page));
        // The endless body is cut off, which the engine reports; nothing else may warn.
        for (const QQmlError &warning : std::as_const(warnings.warnings)) {
            const QString text = warning.toString();
            QVERIFY2(text.contains(QLatin1StringView("endless.png")) ||
                         text.endsWith(QLatin1StringView("QML Image: Operation canceled")),
                     qPrintable(text));
        }
    }

    // A body past the caller's limit ends the call before it fills the memory; a picture fetch
    // takes the picture limit.
    void bodyPastTheLimitEndsTheCall()
    {
        const QUrl endless(m_rest.server.baseUrl() + QStringLiteral("/hostile/endless.png"));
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
    void cache(const QList<ChatMessage> &messages)
    {
        QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(messages)));
        // A cursor after every message: the server adds nothing newer.
        QVERIFY(QCoro::waitFor(m_services->cache->setSyncCursor(
            kalleChat, UtcTime::fromMicrosecondsSinceEpoch(1'925'892'000'000'000).toIsoString())));
    }

    std::unique_ptr<ChatScreenState> open()
    {
        return ChatScreenFixture::open(
            ChatScreenState::Inputs{
                .chatId = kalleChat, .title = QStringLiteral("Kalle"), .chatType = QStringLiteral("direct")},
            m_services->dependencies(),
            [this](ChatTimeline &timeline) { m_reveals = std::make_unique<RevealCount>(timeline); });
    }

    // Tall enough for every row at once: the list makes only the rows it shows.
    bool show(QQuickView &view, ChatScreenState &page)
    {
        return showView(view, QStringLiteral("screens/chat/ChatScreen.qml"),
                        {{QStringLiteral("state"), QVariant::fromValue(&page)}}, QSize(420, 4200));
    }

    // The load ends with its second reveal request.
    void waitLoaded(ChatScreenState &page)
    {
        QTRY_COMPARE_WITH_TIMEOUT(m_reveals->size(), 2, 20000);
        QTRY_VERIFY(page.timeline()->listRevealed());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The view goes before its state.
    void closeView(QQuickView &view, std::unique_ptr<ChatScreenState> page)
    {
        view.setSource(QUrl());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        page.reset();
        QCoreApplication::sendPostedEvents();
    }

    AppRadio m_radio;
    ChatRestFixture m_rest;
    std::unique_ptr<ChatScreenFixture> m_services;
    std::unique_ptr<RevealCount> m_reveals;
};

QTEST_MAIN(TestPictureLimits)
#include "tst_picture_limits.moc"
