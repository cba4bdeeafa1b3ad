/*
 * Checks fetchHomeEventCounts and the EventRsvpCounts cache behind it against TestServer. The
 * AppServer is built once, while each test gets cleared preferences and a new cache.
 * HomeEventCountsHolder calls its loader again after each invalidate(). Held answers show that
 * requests already running are shared, even with a waiter who outlives the cache. The last test
 * checks that the authorization header and the user_id query appear only when a session is stored.
 */
#include "api/app_server.h"
#include "app/app_context.h"
#include "memory_preferences.h"
#include "platform/session_keys.h"
#include "providers/event_rsvp_counts.h"
#include "providers/home_event_counts.h"
#include "test_server.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QString rsvpPath(const QString &id)
{
    return QStringLiteral("/api/event-rsvp/") + id;
}

} // namespace

// The home feed's attendee counts against the double: one request per event for the whole run,
// asked again only where the server gave no count.
class TestHomeEventCounts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(AppContext::network(), &m_preferences, m_server.baseUrl());
    }

    void init()
    {
        m_server.reset();
        m_preferences.clear();
        // A new cache for each test, so counts stored by an earlier test are never reused.
        m_cache = std::make_unique<EventRsvpCounts>(*m_appServer, &m_preferences);
    }

    void threeRunsAskEachEventOnce()
    {
        // Only event 102's first answer is a 500 with an empty body.
        m_server.setNextAnswer(
            {.path = rsvpPath(QStringLiteral("102")), .status = 500, .body = QJsonObject()});
        HomeEventCountsHolder holder([this](RequestCancellation) {
            // The blank id is never requested, and the duplicate 101 is asked once, which leaves 2
            // keys in the result.
            const QStringList ids{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral(" "),
                                  QStringLiteral("101")};
            return fetchHomeEventCounts(m_cache.get(), ids);
        });
        // The holder's first run starts on its own. Each later run is started by invalidate(), and
        // each run must finish before the next one starts.
        for (int run = 0; run < 3; ++run) {
            if (run > 0)
                holder.invalidate();
            QTRY_VERIFY(!holder.loading());
        }
        QVERIFY(holder.value());
        QCOMPARE(holder.value()->keys().size(), 2);
        QCOMPARE(m_server.requests(rsvpPath(QStringLiteral("101"))).size(), 1);
        // The failed answer is asked again at the next run, then kept.
        QCOMPARE(m_server.requests(rsvpPath(QStringLiteral("102"))).size(), 2);
        QCOMPARE(m_server.requests(rsvpPath(QStringLiteral("%20"))).size(), 0);
    }

    void askersMeanwhileShareTheRunningRequest()
    {
        m_server.setNextAnswer({.path = rsvpPath(QStringLiteral("101")),
                                .status = 200,
                                .body = QJsonObject{{QStringLiteral("count"), 7}},
                                .held = true});
        HomeEventCountsHolder holder([this](RequestCancellation) {
            return fetchHomeEventCounts(m_cache.get(), {QStringLiteral("101")});
        });
        // Waits until the held request has reached the server before starting another run.
        QTRY_COMPARE(m_server.requests(rsvpPath(QStringLiteral("101"))).size(), 1);
        // A new run while the answer is still out, as a tick of the home feed makes one.
        holder.invalidate();
        // Asked directly while the answer is still out. The count of 1 checked at the end shows
        // that this call joins the running request.
        QCoro::Task<int> asked = m_cache->count(QStringLiteral("101"));
        QCOMPARE(m_server.releaseHeld(), 1);
        QCOMPARE(QCoro::waitFor(std::move(asked)), 7);
        QTRY_VERIFY(!holder.loading());
        QCOMPARE(holder.value()->value(QStringLiteral("101")), 7);
        QCOMPARE(m_server.requests(rsvpPath(QStringLiteral("101"))).size(), 1);
    }

    void theAnswerReachesTheWaiterAfterTheCacheWent()
    {
        m_server.setNextAnswer({.path = rsvpPath(QStringLiteral("101")),
                                .status = 200,
                                .body = QJsonObject{{QStringLiteral("count"), 7}},
                                .held = true});
        QCoro::Task<int> first = m_cache->count(QStringLiteral("101"));
        QCoro::Task<int> second = m_cache->count(QStringLiteral("101"));
        QTRY_COMPARE(m_server.requests(rsvpPath(QStringLiteral("101"))).size(), 1);
        // The cache is destroyed while its request is still held. Both waiters still get 7, and
        // only one request was sent.
        m_cache.reset();
        QCOMPARE(m_server.releaseHeld(), 1);
        QCOMPARE(QCoro::waitFor(std::move(second)), 7);
        QCOMPARE(QCoro::waitFor(std::move(first)), 7);
        QCOMPARE(m_server.requests(rsvpPath(QStringLiteral("101"))).size(), 1);
    }

    void headersOnlyWhenStored_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("authorization");
        QTest::addColumn<QString>("query");

        QTest::newRow("signed out") << QString() << QString() << QString() << QString();
        // The stored user id " u-1 " reaches the query trimmed to "u-1", and the token is sent as
        // a Bearer header. When signed out, both the header and the query value read back as empty
        // strings.
        QTest::newRow("signed in") << QStringLiteral("test-token-alice") << QStringLiteral(" u-1 ")
                                   << QStringLiteral("Bearer test-token-alice") << QStringLiteral("u-1");
    }

    void headersOnlyWhenStored()
    {
        QFETCH(QString, token);
        QFETCH(QString, userId);
        if (!token.isEmpty())
            m_preferences.setValue(QString(SessionKeys::token), token);
        if (!userId.isEmpty())
            m_preferences.setValue(QString(SessionKeys::userId), userId);
        const ApiResult<EventCounts> counts =
            QCoro::waitFor(fetchHomeEventCounts(m_cache.get(), {QStringLiteral("101")}));
        QVERIFY(counts.ok());
        const QJsonObject request = m_server.requests(rsvpPath(QStringLiteral("101")))[0].toObject();
        const QJsonObject headers = request[QStringLiteral("headers")].toObject();
        QTEST(headers[QStringLiteral("authorization")].toString(), "authorization");
        // The count request carries no content-type header.
        QVERIFY(!headers.contains(QStringLiteral("content-type")));
        QTEST(request[QStringLiteral("query")].toObject()[QStringLiteral("user_id")].toString(), "query");
    }

private:
    TestServer m_server;
    MemoryPreferences m_preferences;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<EventRsvpCounts> m_cache;
};

// QTEST_MAIN supplies the application object and event loop that the QCoro waits and QTRY polls
// run on.
QTEST_MAIN(TestHomeEventCounts)
#include "tst_home_event_counts.moc"
