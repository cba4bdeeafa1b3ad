#include "app/app_context.h"
#include "services/events/geocoder.h"
#include "test_server.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString searchPath = QStringLiteral("/geocoder/search");
const QString contactUrl = QStringLiteral("https://station.example");

} // namespace

// The geocoder against the test double: the query it sends, the User-Agent, the spacing of its
// lookups and the answers that give no point.
class TestGeocoder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }

    void init() { m_server.reset(); }

    void cleanup()
    {
        QCoreApplication::sendPostedEvents();
        const QJsonArray failures = m_server.contractFailures();
        QVERIFY2(failures.isEmpty(), QJsonDocument(failures).toJson().constData());
    }

    void findsThePlace()
    {
        Geocoder geocoder = makeGeocoder();
        const std::optional<QPointF> point = QCoro::waitFor(geocoder.lookup(QStringLiteral("Leipzig Hbf")));
        QVERIFY(point);
        QCOMPARE(point->x(), 51.3455);
        QCOMPARE(point->y(), 12.3821);
    }

    void queryKeepsItsOrderAndEncoding()
    {
        Geocoder geocoder = makeGeocoder();
        QVERIFY(!QCoro::waitFor(geocoder.lookup(QStringLiteral("A+B & Co"))));
        const QJsonArray requests = m_server.requests(searchPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first()[u"rawQuery"].toString(),
                 QStringLiteral("q=A%2BB%20%26%20Co&format=jsonv2&limit=1&countrycodes=de"));
        QCOMPARE(requests.first()[u"headers"][u"user-agent"].toString(),
                 QStringLiteral("lumtra-app/1.0 (+https://station.example)"));
        QVERIFY(!requests.first()[u"headers"].toObject().contains(u"authorization"));
    }

    void lookupsKeepTheGap()
    {
        Geocoder geocoder = makeGeocoder(300ms);
        QCoro::Task<std::optional<QPointF>> first = geocoder.lookup(QStringLiteral("Hamburg"));
        QCoro::Task<std::optional<QPointF>> second = geocoder.lookup(QStringLiteral("Köln"));
        QVERIFY(QCoro::waitFor(std::move(second)));
        QVERIFY(QCoro::waitFor(std::move(first)));
        const QJsonArray requests = m_server.requests(searchPath);
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0)[u"query"][u"q"].toString(), QStringLiteral("Hamburg"));
        QVERIFY(requests.at(1)[u"receivedAt"].toDouble() - requests.at(0)[u"receivedAt"].toDouble() >= 300);
    }

    void answersWithoutAPoint_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("held");

        QTest::newRow("empty list") << QStringLiteral("[]") << false;
        QTest::newRow("no lat") << QStringLiteral(R"([{"lon":"12.3"}])") << false;
        QTest::newRow("infinite lat") << QStringLiteral(R"([{"lat":"1e999","lon":"12.3"}])") << false;
        QTest::newRow("lat beyond the pole") << QStringLiteral(R"([{"lat":"91","lon":"12.3"}])") << false;
        QTest::newRow("not a list") << QStringLiteral(R"({"lat":"51","lon":"12"})") << false;
        // A point, but past the answer limit of another host.
        QTest::newRow("past 2 MiB") << QStringLiteral(R"([{"lat":"51","lon":"12","pad":"%1"}])")
                                           .arg(QString(2 * 1024 * 1024, QLatin1Char('x')))
                                    << false;
        // Held until the lookup has given up on its own.
        QTest::newRow("late") << QStringLiteral(R"([{"lat":"51","lon":"12"}])") << true;
    }

    void answersWithoutAPoint()
    {
        QFETCH(QString, raw);
        QFETCH(bool, held);

        // Only the late answer meets a lookup that gives up soon; the others have all the time the
        // machine needs, so their rows prove the answer's shape and not the time limit.
        Geocoder geocoder = makeGeocoder(0ms, held ? 300ms : 30s);
        m_server.setNextAnswer({.path = searchPath, .raw = raw, .held = held});
        QVERIFY(!QCoro::waitFor(geocoder.lookup(QStringLiteral("Leipzig"))));
        // A held answer goes with the next test's reset.
        if (!held)
            QCOMPARE(m_server.requests(searchPath).size(), 1);
    }

private:
    Geocoder makeGeocoder(std::chrono::milliseconds gap = 0ms, std::chrono::milliseconds timeout = 30s)
    {
        return Geocoder(AppContext::network(), {.baseUrl = m_server.baseUrl() + QStringLiteral("/geocoder"),
                                                .contactUrl = contactUrl,
                                                .gap = gap,
                                                .timeout = timeout});
    }

    TestServer m_server;
};

QTEST_GUILESS_MAIN(TestGeocoder)
#include "tst_geocoder.moc"
