/*
 * Tests the provider container and its async holders against a local HTTP double and against
 * hand-answered fetches. Network-backed holders fetch through fetchTitle, which sends one
 * unauthenticated request carrying the holder's cancellation and reads the event title from the
 * JSON answer. ManualFetch instead parks each run on a signal until the test answers it by index,
 * so tests control ordering exactly. Providers are members whose factories capture this, while
 * each test builds its own ProviderContainer, so holders never outlive a test. The server is
 * started once and reset before every test, so request counts start at zero.
 */
#include "api/request_helper.h"
#include "log_capture.h"
#include "providers/async_holder_view.h"
#include "providers/async_value.h"
#include "providers/provider_container.h"
#include "qml_test_setup.h"
#include "test_server.h"
#include "utils/signal_awaiter.h"

#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using Title = AsyncValue<QString>;

// The title of one event, as the double serves it.
QCoro::Task<ApiResult<QString>> fetchTitle(QNetworkAccessManager *network, QUrl url,
                                           RequestCancellation cancellation)
{
    const RequestHelper requests(*network, nullptr);
    // The cancellation travels with the request, so a superseded or released run can close its
    // connection at the server, which supersededRequestIsCancelledAtTheServer checks through
    // clientClosed.
    RequestOptions options{.url = url, .authenticated = false};
    options.cancellation = cancellation;
    const RequestResult result = co_await requests.send(options);
    // The request's error text passes through unchanged, so a 503 from the double surfaces as the
    // "Serverfehler 503" that failureKeepsTheLastGoodValue expects.
    if (!result.ok())
        co_return ApiResult<QString>::failure(result.error);
    // A missing event or title key yields an undefined JSON value, whose toString gives an empty
    // string rather than a failure.
    co_return ApiResult<QString>::success(result.jsonBody[u"event"][u"title"].toString());
}

// Compared verbatim, entity text included, so the title must reach the holder exactly as the
// server sent it.
const QString stahlkappe = QStringLiteral("Stahlkappe + Rotz &amp; Wasser");

// Stands for any object that start-up makes before the container.
struct Handler
{
    // Tells where a handler came from: "factory" for madeHandlerProvider, "test" for the override
    // fake.
    QString madeBy;
};

// A holder that depends on the handler, as the radio state depends on the audio handler.
struct Player
{
    // Not owned; filled from the container's read of the handler when the player is built.
    Handler *handler = nullptr;
};

} // namespace

// One answer that a test gives by hand.
class ManualAnswer : public QObject
{
    Q_OBJECT
signals:
    // The result the waiting run returns once this fires.
    void answered(ApiResult<QString> answer);
};

// Fetches that wait until the test answers each of them; answers arrive through the event loop.
class ManualFetch
{
public:
    // Each call of the returned function is one run: run i uses cancellations[i] and runs[i], in
    // call order, so run 0 is the fetch the holder starts when it is constructed.
    Title::Fetch fetch()
    {
        return [this](RequestCancellation cancellation) {
            cancellations.append(cancellation);
            runs.push_back(std::make_unique<ManualAnswer>());
            return waitFor(runs.back().get());
        };
    }
    // at() throws for a run that has not started yet.
    void answer(size_t run, ApiResult<QString> answer) { emit runs.at(run)->answered(answer); }

    // Held by unique_ptr so each ManualAnswer keeps its address while the vector grows, because a
    // waiting run holds a raw pointer to it.
    std::vector<std::unique_ptr<ManualAnswer>> runs;
    QList<RequestCancellation> cancellations;
    // Answers handed back to their holder so far.
    int delivered = 0;

private:
    // delivered is counted before returning, so it also counts answers that the holder then drops
    // as stale.
    QCoro::Task<ApiResult<QString>> waitFor(ManualAnswer *pending)
    {
        const ApiResult<QString> answer = co_await awaitSignal(pending, &ManualAnswer::answered);
        ++delivered;
        co_return answer;
    }
};

class TestProviders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(m_server.start(), qPrintable(m_server.errorText())); }
    // Clears recorded requests and any queued answer, so each test can count requests for a path
    // from zero.
    void init() { m_server.reset(); }

    void twoWatchersShareOneFetch()
    {
        ProviderContainer container;
        ProviderLease<Title> first = container.watch(m_title);
        ProviderLease<Title> second = container.watch(m_title);
        QCOMPARE(first.get(), second.get());
        // The fetch starts as soon as the holder is created, so the first lease already sees
        // loading before the event loop runs.
        QVERIFY(first->loading());
        QTRY_VERIFY(!second->loading());
        QCOMPARE(first->value(), std::optional<QString>(stahlkappe));
        // One request for two watchers shows that both leases share the same holder and its fetch.
        QCOMPARE(m_server.requests(QStringLiteral("/api/events/101")).size(), 1);
    }

    void familyMembersLiveWhileWatched_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("released with its last lease") << false;
        QTest::newRow("kept for the whole run") << true;
    }

    void familyMembersLiveWhileWatched()
    {
        QFETCH(bool, kept);
        // The two families differ only in their second argument: true keeps members alive after
        // their last lease.
        const ProviderFamily<Title, QString> &titles = kept ? m_keptTitles : m_titles;
        ProviderContainer container;
        {
            ProviderLease<Title> first = container.watch(titles, QStringLiteral("101"));
            ProviderLease<Title> second = container.watch(titles, QStringLiteral("101"));
            ProviderLease<Title> other = container.watch(titles, QStringLiteral("winterpogo-2024"));
            QCOMPARE(first.get(), second.get());
            QVERIFY(first.get() != other.get());
            QTRY_VERIFY(!first->loading() && !other->loading());
            QCOMPARE(first->value(), std::optional<QString>(stahlkappe));
            QCOMPARE(other->value(), std::optional<QString>(QStringLiteral("Winterpogo")));

            // first and second lease the same member, so dropping one lease leaves it alive.
            first.reset();
            QVERIFY(container.isAlive(titles, QStringLiteral("101")));
            second.reset();
            QCOMPARE(container.isAlive(titles, QStringLiteral("101")), kept);
            QVERIFY(container.isAlive(titles, QStringLiteral("winterpogo-2024")));
        }
        // A kept member comes back with its cached value and makes no request; a released one is
        // rebuilt and fetches again, which gives 1 or 2 requests for event 101.
        ProviderLease<Title> again = container.watch(titles, QStringLiteral("101"));
        QTRY_VERIFY(!again->loading());
        QCOMPARE(again->value(), std::optional<QString>(stahlkappe));
        QCOMPARE(m_server.requests(QStringLiteral("/api/events/101")).size(), kept ? 1 : 2);
        QCOMPARE(m_server.requests(QStringLiteral("/api/events/winterpogo-2024")).size(), 1);
        if (kept)
            QCOMPARE(container.read(titles, QStringLiteral("101")).value(), again.get());
    }

    void supersededRequestIsCancelledAtTheServer_data()
    {
        QTest::addColumn<bool>("invalidated");
        QTest::newRow("invalidated") << true;
        QTest::newRow("released") << false;
    }

    void supersededRequestIsCancelledAtTheServer()
    {
        QFETCH(bool, invalidated);
        const QString path = QStringLiteral("/api/events/101");
        // The first request hangs; a second one gets the double's own answer.
        m_server.setNextAnswer(
            {.path = path,
             .body = QJsonObject{{QStringLiteral("event"),
                                  QJsonObject{{QStringLiteral("title"), QStringLiteral("Veraltet")}}}},
             .delayMs = 60000});
        ProviderContainer container;
        ProviderLease<Title> lease = container.watch(m_title);
        // Waits until the hanging request has reached the server, so there is an open connection
        // to cancel.
        QTRY_COMPARE(m_server.requests(path).size(), 1);

        if (invalidated) {
            // Invalidating starts the next run at once, so loading is true right away; that run
            // gets the default title and the stale "Veraltet" never shows.
            container.invalidate(m_title);
            QVERIFY(lease->loading());
            QTRY_VERIFY(!lease->loading());
            QCOMPARE(lease->value(), std::optional<QString>(stahlkappe));
            QVERIFY(!lease->error());
        } else {
            // titleProvider is not kept, so dropping its only lease destroys the holder and
            // cancels its run.
            lease.reset();
            QVERIFY(!container.isAlive(m_title));
        }
        // In both cases the hanging first request closes without a status; only invalidation sends
        // a second request.
        QTRY_VERIFY(m_server.requests(path).first()[u"clientClosed"].toBool());
        const QJsonArray requests = m_server.requests(path);
        QVERIFY(requests.first()[u"status"].isNull());
        QCOMPARE(requests.size(), invalidated ? 2 : 1);
    }

    void answerOfASupersededRunIsDropped()
    {
        ManualFetch manual;
        // Built without a container; constructing it starts run 0, and the invalidate below starts
        // run 1 and cancels run 0.
        Title holder(manual.fetch());
        int changes = 0;
        const AsyncHolder::Listening listening = holder.listen([&changes] { ++changes; });

        holder.invalidate();
        QCOMPARE(manual.runs.size(), size_t(2));
        QVERIFY(manual.cancellations.at(0).isCancelled());
        QVERIFY(!manual.cancellations.at(1).isCancelled());

        manual.answer(1, ApiResult<QString>::success(QStringLiteral("neu")));
        QTRY_COMPARE(holder.value(), std::optional<QString>(QStringLiteral("neu")));
        QVERIFY(!holder.loading());
        const int changesBefore = changes;

        // The fetch ignored its cancellation and answers late: nobody hears of it.
        manual.answer(0, ApiResult<QString>::success(QStringLiteral("alt")));
        // Waiting for two delivered answers makes sure the stale answer actually reached the
        // holder, so the unchanged value and change count prove it was dropped rather than not yet
        // processed.
        QTRY_COMPARE(manual.delivered, 2);
        QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("neu")));
        QCOMPARE(changes, changesBefore);
    }

    void revisionMovesOnlyWithTheValue()
    {
        ManualFetch manual;
        Title holder(manual.fetch());
        // Answers the newest run and waits until the holder has taken the answer in.
        const auto answer = [&](ApiResult<QString> given) {
            const size_t run = manual.runs.size() - 1;
            manual.answer(run, given);
            QTRY_VERIFY(!holder.loading());
        };
        // Revision starts at 0 and only the first real value raises it to 1.
        QCOMPARE(holder.revision(), quint64(0));
        answer(ApiResult<QString>::success(QStringLiteral("Punk")));
        QCOMPARE(holder.revision(), quint64(1));

        // The same answer again, a failure, then the same once more: loading and error came
        // and went, the value stayed.
        for (const ApiResult<QString> &given : {ApiResult<QString>::success(QStringLiteral("Punk")),
                                                ApiResult<QString>::failure(QStringLiteral("weg")),
                                                ApiResult<QString>::success(QStringLiteral("Punk"))}) {
            holder.invalidate();
            answer(given);
        }
        QCOMPARE(holder.revision(), quint64(1));
        // The final successful run in the loop clears the error that the failing run set.
        QVERIFY(!holder.error());

        holder.invalidate();
        answer(ApiResult<QString>::success(QStringLiteral("Oi")));
        // A different value moves the revision by exactly one, from 1 to 2.
        QCOMPARE(holder.revision(), quint64(2));
        QCOMPARE(holder.value(), std::optional<QString>(QStringLiteral("Oi")));
    }

    void failureKeepsTheLastGoodValue_data()
    {
        QTest::addColumn<bool>("firstSucceeds");
        QTest::newRow("first run fails") << false;
        QTest::newRow("reload fails") << true;
    }

    void failureKeepsTheLastGoodValue()
    {
        QFETCH(bool, firstSucceeds);
        // A 503 with an empty body, queued for the first run or for the reload depending on the
        // row.
        const TestServer::Answer failure{
            .path = QStringLiteral("/api/events/101"), .status = 503, .body = QJsonObject{}};
        if (!firstSucceeds)
            m_server.setNextAnswer(failure);
        ProviderContainer container;
        ProviderLease<Title> lease = container.watch(m_title);
        QTRY_VERIFY(!lease->loading());
        if (firstSucceeds) {
            QVERIFY(!lease->error());
            m_server.setNextAnswer(failure);
            lease->invalidate();
            QVERIFY(lease->loading());
            // While reloading, the holder still exposes the earlier value.
            QCOMPARE(lease->value(), std::optional<QString>(stahlkappe));
            QTRY_VERIFY(!lease->loading());
        }
        QCOMPARE(lease->error(), std::optional<QString>(QStringLiteral("Serverfehler 503")));
        // First run fails: no value and an error. Reload fails: the error sits beside the old
        // stahlkappe value.
        QCOMPARE(lease->value(), firstSucceeds ? std::optional<QString>(stahlkappe) : std::nullopt);
    }

    void overrideByValueReachesEveryReader_data()
    {
        QTest::addColumn<bool>("withFactory");
        QTest::newRow("holder without factory") << false;
        QTest::newRow("holder with factory") << true;
    }

    void overrideByValueReachesEveryReader()
    {
        QFETCH(bool, withFactory);
        // Set before the container exists, because the player factory reads through m_handlerUsed
        // when it builds a player.
        m_handlerUsed = withFactory ? &m_madeHandler : &m_handler;
        // The container hands out this object's own address, so fake is declared before the
        // container and therefore outlives it.
        Handler fake{QStringLiteral("test")};
        ProviderContainer container;
        container.overrideWithValue(*m_handlerUsed, fake);

        QCOMPARE(container.read(*m_handlerUsed).value(), &fake);
        QCOMPARE(container.watch(*m_handlerUsed).get(), &fake);
        // The player's factory reads the override too, so even the handler provider that has a
        // factory yields the fake to the player rather than its own "factory" handler.
        QCOMPARE(container.read(m_player).value()->handler, &fake);
    }

    void readWithoutFactoryFailsAndIsLoggedOnce()
    {
        LogCapture log;
        ProviderContainer container;
        const QString expected = QStringLiteral("audioHandlerProvider not overridden");

        // audioHandlerProvider has no factory, so without an override a read fails with the
        // provider's name and "not overridden".
        const ApiResult<Handler *> first = container.read(m_handler);
        QVERIFY(!first.ok());
        QCOMPARE(first.error(), expected);
        QCOMPARE(container.read(m_handler).error(), expected);
        // Watching it gives an empty lease and creates no holder.
        QVERIFY(!container.watch(m_handler));
        QVERIFY(!container.isAlive(m_handler));
        // Two reads and a watch still give exactly one tagged log line.
        QCOMPARE(log.linesWithTag(QStringLiteral("[Providers]")),
                 QStringList{QStringLiteral("[Providers] ") + expected});

        // The container goes on serving other holders.
        QCOMPARE(container.read(m_madeHandler).value()->madeBy, QStringLiteral("factory"));
    }

    void viewShowsLoadingValueAndError()
    {
        QQmlEngine engine;
        setUpQml(engine);
        QmlWarnings warnings(engine);
        QQmlComponent component(&engine);
        // Text is "lädt " while loading, then the value or "-" when there is none, then " / error"
        // unless the error is the empty string.
        component.setData("import QtQuick\nimport Lumtra\n"
                          "Text {\n"
                          "    required property AsyncHolderView holder\n"
                          "    text: (holder.loading ? 'lädt ' : '') + (holder.value ?? '-')\n"
                          "          + (holder.error === '' ? '' : ' / ' + holder.error)\n"
                          "}\n",
                          QUrl());
        ProviderContainer container;
        // Stands for the page state that owns the view.
        auto page = std::make_unique<QObject>();
        // The view takes the lease and is a child of page, so it dies with page.
        // manualTitleProvider feeds m_manual, so runs 0 and 1 below are this holder's first load
        // and its reload.
        auto *view = new AsyncHolderView(container.watch(m_manualTitle), page.get());
        std::unique_ptr<QObject> text(
            component.createWithInitialProperties({{QStringLiteral("holder"), QVariant::fromValue(view)}}));
        QVERIFY2(text, qPrintable(component.errorString()));

        QCOMPARE(text->property("text").toString(), QStringLiteral("lädt -"));
        m_manual.answer(0, ApiResult<QString>::success(QStringLiteral("Winterpogo")));
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Winterpogo"));
        // Invoked by name as QML would call it; the reload starts run 1 at once, so loading shows
        // beside the old value.
        QVERIFY(QMetaObject::invokeMethod(view, "reload"));
        QCOMPARE(text->property("text").toString(), QStringLiteral("lädt Winterpogo"));
        m_manual.answer(1, ApiResult<QString>::failure(QStringLiteral("Serverfehler 500")));
        QTRY_COMPARE(text->property("text").toString(), QStringLiteral("Winterpogo / Serverfehler 500"));

        // The page's lease goes with the page, after its view.
        text.reset();
        QVERIFY(container.isAlive(m_manualTitle));
        page.reset();
        QVERIFY(!container.isAlive(m_manualTitle));
        QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
    }

private:
    Title::Fetch titleOf(const QString &slug)
    {
        // The URL is built once per factory call from the server's base URL and the slug, and the
        // network manager is captured by pointer.
        return [network = &m_network, url = QUrl(m_server.baseUrl() + QStringLiteral("/api/events/") + slug)](
                   RequestCancellation cancellation) {
            return fetchTitle(network, url, std::move(cancellation));
        };
    }

    TestServer m_server;
    QNetworkAccessManager m_network;
    ManualFetch m_manual;

    // The second argument decides whether a holder outlives its last lease; false here, so
    // releasing the lease destroys it.
    const Provider<Title> m_title{"titleProvider", false, [this](ProviderContainer &) {
                                      return std::make_unique<Title>(titleOf(QStringLiteral("101")));
                                  }};
    const Provider<Title> m_manualTitle{"manualTitleProvider", false, [this](ProviderContainer &) {
                                            return std::make_unique<Title>(m_manual.fetch());
                                        }};
    const ProviderFamily<Title, QString> m_titles{
        "titlesProvider", false,
        [this](ProviderContainer &, const QString &slug) { return std::make_unique<Title>(titleOf(slug)); }};
    const ProviderFamily<Title, QString> m_keptTitles{
        "keptTitlesProvider", true,
        [this](ProviderContainer &, const QString &slug) { return std::make_unique<Title>(titleOf(slug)); }};

    // A null factory means every read fails until a test overrides this provider.
    const Provider<Handler> m_handler{"audioHandlerProvider", true, nullptr};
    const Provider<Handler> m_madeHandler{
        "madeHandlerProvider", true,
        [](ProviderContainer &) { return std::make_unique<Handler>(Handler{QStringLiteral("factory")}); }};
    // The handler holder that the player reads in the current test.
    const Provider<Handler> *m_handlerUsed = &m_handler;
    // Kept, and built from whichever handler provider m_handlerUsed names when the player is first
    // read.
    const Provider<Player> m_player{"playerProvider", true, [this](ProviderContainer &container) {
                                        return std::make_unique<Player>(
                                            Player{container.read(*m_handlerUsed).value()});
                                    }};
};

QTEST_MAIN(TestProviders)
#include "tst_providers.moc"
