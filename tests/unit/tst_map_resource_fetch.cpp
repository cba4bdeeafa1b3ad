/*
 * Runs MapResourceFetch against a local TestServer and checks the answers it hands to its
 * callbacks. The server starts once for the class and is reset before each test; the fetch helper
 * issues one request and spins the event loop until its callback fills the answer or 15 seconds
 * pass. The tests cover a body returned as base64 with no cookie or authorization header sent
 * later, a table of refusals under a 100-byte and 300 ms limit, and a cancelled request whose
 * callback never runs.
 */
#include "test_server.h"
#include "widgets/map_resource_fetch.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

const QString tilePath = QStringLiteral("/map-tiles/3/4/2.png");

} // namespace

// What the map pages get through the program's fetcher, against the test double: the body, the
// limits, the server's errors, and nothing of a session going out.
class TestMapResourceFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    void init() { m_server.reset(); }
    void bodyWithoutCookies();
    void failures_data();
    void failures();
    void cancelledFetchAnswersNothing();

private:
    std::optional<MapResourceFetch::Answer> fetch(MapResourceFetch &fetcher, const QString &path);
    QUrl url(const QString &path) const { return QUrl(m_server.baseUrl() + path); }

    TestServer m_server;
};

// Returns nullopt when no answer arrived within 15 seconds, which the callers turn into a failed
// QVERIFY.
std::optional<MapResourceFetch::Answer> TestMapResourceFetch::fetch(MapResourceFetch &fetcher,
                                                                    const QString &path)
{
    std::optional<MapResourceFetch::Answer> answer;
    fetcher.fetch(url(path), this, [&answer](MapResourceFetch::Answer a) { answer = std::move(a); });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 15000))
        return std::nullopt;
    return answer;
}

// The tile's bytes come back whole; a cookie the server sets goes out with no later fetch.
void TestMapResourceFetch::bodyWithoutCookies()
{
    MapResourceFetch fetcher({});
    // The style answer sets a cookie; the later tile request is inspected to show the fetcher
    // neither kept nor resent it.
    m_server.setNextAnswer(
        {.path = QStringLiteral("/api/map-style"),
         .body = QJsonObject{{QStringLiteral("version"), 8}},
         .headers = QJsonObject{{QStringLiteral("set-cookie"), QStringLiteral("sid=geheim; Path=/")}}});
    const std::optional<MapResourceFetch::Answer> style = fetch(fetcher, QStringLiteral("/api/map-style"));
    QVERIFY(style);
    QVERIFY2(style->ok(), qPrintable(style->error));
    QCOMPARE(QByteArray::fromBase64(style->base64Body), QByteArray(R"({"version":8})"));

    // No answer is scripted for the tile path, so the server's own tile answer is used, with its
    // PNG body and max-age=3600.
    const std::optional<MapResourceFetch::Answer> tile = fetch(fetcher, tilePath);
    QVERIFY(tile);
    QVERIFY2(tile->ok(), qPrintable(tile->error));
    QCOMPARE(tile->status, 200);
    QCOMPARE(tile->cacheControl, QByteArray("max-age=3600"));
    const QByteArray png = QByteArray::fromBase64(tile->base64Body);
    QVERIFY(png.startsWith("\x89PNG"));

    const QJsonArray requests = m_server.requests(tilePath);
    QCOMPARE(requests.size(), 1);
    const QJsonObject headers = requests[0][QStringLiteral("headers")].toObject();
    QVERIFY2(!headers.contains(QStringLiteral("cookie")),
             qPrintable(headers[QStringLiteral("cookie")].toString()));
    QVERIFY(!headers.contains(QStringLiteral("authorization")));
}

void TestMapResourceFetch::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("answerStatus");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("status");

    // Rows with answerStatus 0 script nothing: the server's tile exceeds the 100-byte limit yet
    // the status 200 is still reported, while the unknown tile path gives 404.
    QTest::newRow("a tile above the size limit")
        << tilePath << 0 << 0 << "answer larger than 100 bytes" << 200;
    // A 3000 ms delay against a 300 ms timeout; no status ever arrived, so status stays 0.
    QTest::newRow("no answer in time") << tilePath << 200 << 3000 << "no answer within 300 ms" << 0;
    QTest::newRow("not found") << QStringLiteral("/map-tiles/99/0/0.png") << 0 << 0 << "Not Found" << 404;
    QTest::newRow("server error") << QStringLiteral("/api/map-style") << 500 << 0 << "Internal Server Error"
                                  << 500;
    // An empty path selects the file: URL branch below instead of the server.
    QTest::newRow("not a web address") << QString() << 0 << 0 << "not a web address" << 0;
}

void TestMapResourceFetch::failures()
{
    QFETCH(QString, path);
    QFETCH(int, answerStatus);
    QFETCH(int, delayMs);
    QFETCH(QString, error);
    QFETCH(int, status);

    // Only rows with a status script the server; the raw body {} is far below 100 bytes, so any
    // failure comes from the status or the delay, not the size.
    if (answerStatus != 0)
        m_server.setNextAnswer(
            {.path = path, .status = answerStatus, .raw = QStringLiteral("{}"), .delayMs = delayMs});
    MapResourceFetch fetcher({.maxBytes = 100, .timeout = 300ms});
    std::optional<MapResourceFetch::Answer> answer;
    if (path.isEmpty()) {
        fetcher.fetch(QUrl(QStringLiteral("file:///etc/passwd")), this,
                      [&answer](MapResourceFetch::Answer a) { answer = std::move(a); });
        // QTRY_VERIFY rather than a direct check, so the refusal may be delivered either at once
        // or later from the event loop.
        QTRY_VERIFY(answer);
    } else {
        answer = fetch(fetcher, path);
        QVERIFY(answer);
    }
    QCOMPARE(answer->error, error);
    QCOMPARE(answer->status, status);
    // Every failure, even one carrying status 200, must hand back no body.
    QVERIFY(answer->base64Body.isEmpty());
}

// A fetch the page gave up is stopped and never answered; the next one is.
void TestMapResourceFetch::cancelledFetchAnswersNothing()
{
    MapResourceFetch fetcher({});
    m_server.setNextAnswer({.path = tilePath, .held = true});
    bool answered = false;
    const quint64 held =
        fetcher.fetch(url(tilePath), this, [&answered](MapResourceFetch::Answer) { answered = true; });
    // Waiting until the server saw the request makes the cancel hit a request in flight rather
    // than one not yet sent.
    QTRY_COMPARE(m_server.requests(tilePath).size(), 1);
    fetcher.cancel(held);
    m_server.releaseHeld();
    // This fetch runs the event loop past the release, giving a late callback for the held request
    // the chance to fire before answered is checked.
    const std::optional<MapResourceFetch::Answer> next = fetch(fetcher, QStringLiteral("/api/map-style"));
    QVERIFY(next && next->ok());
    QVERIFY(!answered);
}

QTEST_GUILESS_MAIN(TestMapResourceFetch)
#include "tst_map_resource_fetch.moc"
