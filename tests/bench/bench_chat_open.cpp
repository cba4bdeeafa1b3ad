// Measures opening a conversation whose cache holds 10,000 messages: from the page's construction
// until it shows the newest 50 and is no longer loading, and until the window has painted them.
// Signed out, so the server's part of the load asks nothing. A frame is 16 ms. Also the CPU an
// open conversation costs while nobody touches it, signed out and signed in, and the timers that
// fired meanwhile. Run by hand under a display (Xvfb):
// QT_QPA_PLATFORM=xcb bin/bench_chat_open [idleCpu]

#include "app_radio.h"
#include "chat_rest_fixture.h"
#include "chat_screen_fixture.h"
#include "qml_test_setup.h"
#include "screens/chat/chat_screen.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QQmlContext>
#include <QQuickView>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>

#include <memory>

namespace {

// User and system CPU of this process so far.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Counts the timer events of the span it lives, by what received them: a QML object by its file
// and line, any other by its class.
class TimerTally : public QObject
{
public:
    TimerTally() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerTally() override { QCoreApplication::instance()->removeEventFilter(this); }

    QString report() const
    {
        QStringList lines;
        for (auto it = m_counts.cbegin(); it != m_counts.cend(); ++it)
            lines.append(QStringLiteral("  %1 x %2").arg(it.value(), 5).arg(it.key()));
        return lines.isEmpty() ? QStringLiteral("  none") : lines.join(QLatin1Char('\n'));
    }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++m_counts[describe(receiver)];
        return false;
    }

private:
    static QString describe(const QObject *receiver)
    {
        QString name = QString::fromLatin1(receiver->metaObject()->className());
        // A QML Timer is reached through its own object or through its parent item.
        for (const QObject *object = receiver; object; object = object->parent()) {
            if (const QQmlContext *context = qmlContext(object)) {
                return QStringLiteral("%1 in %2").arg(name, context->baseUrl().fileName());
            }
        }
        if (const QObject *owner = receiver->parent())
            name += QStringLiteral(" of ") + QString::fromLatin1(owner->metaObject()->className());
        return name;
    }

    QMap<QString, int> m_counts;
};

const QString benchChat = QStringLiteral("chat-kalle");
constexpr int cachedCount = 10'000;

QList<ChatMessage> manyMessages()
{
    QList<ChatMessage> messages;
    messages.reserve(cachedCount);
    for (int n = 0; n < cachedCount; ++n) {
        ChatMessage message;
        message.id = QStringLiteral("m-%1").arg(n, 5, 10, QLatin1Char('0'));
        message.chatId = benchChat;
        message.senderId = n % 3 == 0 ? ChatRestFixture::aliceId : ChatRestFixture::kalleId;
        message.senderName = n % 3 == 0 ? QStringLiteral("Alice") : QStringLiteral("Kalle");
        message.type = MessageType::text;
        message.body = QStringLiteral("Nachricht Nummer %1 mit etwas Text").arg(n);
        message.createdAt = UtcTime::fromMSecsSinceEpoch(1'924'992'000'000 + qint64(n) * 60'000);
        message.createdAtFromServer = true;
        messages.append(message);
    }
    return messages;
}

} // namespace

class BenchChatOpen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The page's header reads the app-wide radio.
        m_radio.install();
        QVERIFY2(m_rest.start(), qPrintable(m_rest.server.errorText()));
        m_services = std::make_unique<ChatScreenFixture>(m_rest);
        QVERIFY(m_services->init());
        QVERIFY(QCoro::waitFor(m_services->cache->upsertMessages(manyMessages())));
    }

    void cleanupTestCase() { m_services.reset(); }

    void openWithTenThousandCached()
    {
        int rows = 0;
        bool loading = true;
        QBENCHMARK
        {
            const std::unique_ptr<ChatScreenState> owned = ChatScreenFixture::open(
                {.chatId = benchChat, .chatType = QStringLiteral("direct")}, m_services->dependencies());
            ChatScreenState &page = *owned;
            if (page.timeline()->loading()) {
                QEventLoop shown;
                connect(page.timeline(), &ChatTimeline::loadingChanged, &shown, &QEventLoop::quit);
                shown.exec();
            }
            rows = page.timeline()->rows()->rowCount();
            loading = page.timeline()->loading();
        }
        QCOMPARE(rows, 50);
        QVERIFY(!loading);
    }

    // Not a QBENCHMARK: closing the view between runs must not count.
    void firstPaintedFrame()
    {
        constexpr int runs = 10;
        QList<qint64> times;
        for (int run = 0; run < runs; ++run) {
            QQuickView view;
            setUpQml(*view.engine());
            QElapsedTimer clock;
            clock.start();
            auto page = ChatScreenFixture::open(
                ChatScreenState::Inputs{.chatId = benchChat, .chatType = QStringLiteral("direct")},
                m_services->dependencies());
            QVERIFY(showView(view, QStringLiteral("screens/chat/ChatScreen.qml"),
                             {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, QSize(600, 720)));
            // Waits without polling, so the figure has no polling steps in it.
            QEventLoop ready;
            const auto quitWhenReady = [&ready, &page] {
                if (!page->timeline()->loading() && !page->timeline()->revealPending())
                    ready.quit();
            };
            connect(page->timeline(), &ChatTimeline::loadingChanged, &ready, quitWhenReady);
            connect(page->timeline(), &ChatTimeline::revealPendingChanged, &ready, quitWhenReady);
            if (page->timeline()->loading() || page->timeline()->revealPending())
                ready.exec();
            // The first frame drawn once the rows are in place.
            QEventLoop painted;
            connect(&view, &QQuickWindow::frameSwapped, &painted, &QEventLoop::quit);
            view.update();
            painted.exec();
            times.append(clock.elapsed());
            QCOMPARE(page->timeline()->rows()->rowCount(), 50);
            view.setSource(QUrl());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            page.reset();
            QCoreApplication::sendPostedEvents();
        }
        std::sort(times.begin(), times.end());
        qInfo().noquote() << QStringLiteral("first painted frame with 50 rows (%1): median %2 ms, best %3 ms")
                                 .arg(QGuiApplication::platformName())
                                 .arg(times.at(runs / 2))
                                 .arg(times.first());
    }

    // The page shown and loaded, then left alone for 10 s: an idle page neither animates nor
    // repaints, so its cost is close to nothing.
    void idleCpu_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        // The socket up, as in the demo: its keep-alive and watchdog run.
        QTest::newRow("signed in") << true;
    }

    void idleCpu()
    {
        QFETCH(bool, signedIn);
        if (signedIn && !m_services->chat->isConnected())
            QVERIFY(m_services->connect());
        // Made before the view, so the view goes first.
        auto page = ChatScreenFixture::open(
            ChatScreenState::Inputs{.chatId = benchChat, .chatType = QStringLiteral("direct")},
            m_services->dependencies());
        QQuickView view;
        setUpQml(*view.engine());
        QVERIFY(showView(view, QStringLiteral("screens/chat/ChatScreen.qml"),
                         {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, QSize(600, 720)));
        QTRY_VERIFY(!page->timeline()->loading() && !page->timeline()->revealPending());
        // Lets the first frames and the images settle before the measured span.
        QTest::qWait(2000);
        int frames = 0;
        connect(&view, &QQuickWindow::frameSwapped, &view, [&frames] { ++frames; });
        constexpr int spanMs = 10'000;
        const double before = cpuSeconds();
        double used = 0;
        QString timers;
        {
            const TimerTally tally;
            QEventLoop idle;
            QTimer::singleShot(spanMs, &idle, &QEventLoop::quit);
            idle.exec();
            used = cpuSeconds() - before;
            timers = tally.report();
        }
        qInfo().noquote() << QStringLiteral(
                                 "idle open conversation (%1, %5): %2 % of a core over %3 s, %4 frames")
                                 .arg(QGuiApplication::platformName())
                                 .arg(100.0 * used / (spanMs / 1000.0), 0, 'f', 2)
                                 .arg(spanMs / 1000)
                                 .arg(frames)
                                 .arg(QString::fromLatin1(QTest::currentDataTag()));
        qInfo().noquote() << QStringLiteral("timer events in that span, by receiver:\n%1").arg(timers);
    }

private:
    AppRadio m_radio;
    ChatRestFixture m_rest;
    std::unique_ptr<ChatScreenFixture> m_services;
};

QTEST_MAIN(BenchChatOpen)
#include "bench_chat_open.moc"
