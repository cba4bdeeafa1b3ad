/*
 * Exercises the radio's streamer list, song-request form, streamer-link administration and webhook
 * pages against a local server double, both through their state objects and through their QML
 * views. Before each test, init() builds fresh services and a router that places the page under
 * test on top of a start page, so leaving a page shows up as a return to "/". After each test,
 * cleanup() closes any open user sheet and releases everything in reverse order of creation. Tests
 * steer the double with answerNext (the answer for the next matching request, optionally held
 * until released) and read back what it received through requests(), filtered by HTTP method. The
 * user sheet's typing pause runs on a ManualTimer captured in m_searchTimer, so tests advance time
 * by hand instead of sleeping.
 */
#include "api/api_client.h"
#include "app/route_table.h"
#include "chat_rest_fixture.h"
#include "fake_audio_streams.h"
#include "manual_timer.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "screens/admin/admin_radio_webhooks_screen.h"
#include "screens/admin/admin_streamers_screen.h"
#include "screens/admin/user_search_sheet.h"
#include "screens/radio/streamers_screen.h"
#include "screens/radio/wunschbox_screen.h"
#include "services/radio/radio_audio_handler.h"
#include "services/session/desktop_auth.h"
#include "test_routes.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using F = ChatRestFixture;

namespace {

// The double's seed is counted back from this instant.
const UtcTime seedNow = *UtcTime::parse(u"2030-06-10T18:00:00Z");

// Builds one streamer entry for a canned /api/streamers answer: never live, no last-live time and
// no linked user, so only id, name, station and subscription vary between entries.
QJsonObject streamerJson(int id, const QString &name, const QString &stationId, bool subscribed)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("station_id"), stationId},
            {QStringLiteral("is_live"), false},
            {QStringLiteral("last_live"), QJsonValue::Null},
            {QStringLiteral("subscribed"), subscribed},
            {QStringLiteral("linked_user_id"), QJsonValue::Null},
            {QStringLiteral("linked_display_name"), QJsonValue::Null},
            {QStringLiteral("linked_avatar_url"), QJsonValue::Null}};
}

// Reads one cell from column 0 only, because the page models are flat lists addressed by row and
// role.
QVariant role(QAbstractItemModel &model, int row, int role)
{
    return model.data(model.index(row, 0), role);
}

// The page's rows by one role, top to bottom.
QStringList column(QAbstractItemModel &model, int roleId)
{
    QStringList values;
    // Walks the rows counted at call time, so a model in the middle of a reload is read as it
    // stands. Booleans come out as "true"/"false" through toString, which is why the subscription
    // columns are compared as string lists.
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(role(model, row, roleId).toString());
    return values;
}

// The delegate of `row` in the list or repeater named `listName`.
QQuickItem *rowItem(QQuickWindow &window, const QString &listName, int row)
{
    // With no item of that name the helper returns null, and callers wrap it in QTRY_VERIFY so
    // they keep polling until the list and its delegate exist.
    QQuickItem *list = findItem(window, listName);
    QQuickItem *item = nullptr;
    // A Repeater offers itemAt(int) and a ListView offers itemAtIndex(int); probing the
    // meta-object picks whichever exists, so one helper serves both. A row with no delegate yet
    // leaves item null.
    if (list)
        QMetaObject::invokeMethod(
            list, list->metaObject()->indexOfMethod("itemAt(int)") >= 0 ? "itemAt" : "itemAtIndex",
            Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, row));
    return item;
}

QQuickItem *part(QQuickItem *item, const QString &objectName)
{
    // findChild searches all descendants, so a named part nested deep in a delegate is still
    // found. A null row passes through as null.
    return item ? item->findChild<QQuickItem *>(objectName) : nullptr;
}

QString textOf(QQuickItem *item)
{
    // Reads the generic "text" property, so labels and text fields are read alike; a null item, or
    // one without the property, gives an empty string.
    return item ? item->property("text").toString() : QString();
}

// Types plain ASCII text into the window's focused item.
void typeText(QWindow &window, const QString &text)
{
    // Sends one key click per character to whatever holds focus, so the caller must click the
    // target field first.
    for (const QChar character : text)
        QTest::keyClick(&window, character.toLatin1());
}

// Keeps a picture of the window where one is asked for (LUMTRA_SCREENSHOT_DIR), for the notes
// on how the pages look.
void keepPicture(QQuickWindow &window, const QString &name)
{
    // With the variable unset or empty nothing is written, so ordinary runs touch no files. When
    // it is set, a failed save fails the test, and the file is named "<folder>/<name>.png".
    const QString folder = qEnvironmentVariable("LUMTRA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(window.grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// The streamer-link page with the host that shows its user sheet.
const QByteArray adminStreamersDocument = R"(
import QtQuick
import Lumtra

Item {
    id: root

    required property AdminStreamersScreenState pageState
    required property DialogHost dialogs

    AdminStreamersScreen {
        anchors.fill: parent
        state: root.pageState
    }

    ViewDialogLoader {
        host: root.dialogs
    }
}
)";

// Every view test shows its page at this size, so layout checks such as the sheet fitting within
// view.height() depend on it.
const QSize windowSize(720, 560);

} // namespace

// The radio's streamer, song-request and administration pages against the test double.
class TestRadioPages : public QObject
{
    Q_OBJECT

private slots:
    // initTestCase runs once for the whole class, while init and cleanup wrap every single test
    // function and data row.
    void initTestCase();
    void init();
    void cleanup();

    // Each "_data" slot fills a table, and QtTest runs the matching test once for each row,
    // fetching columns by name.
    void lastLiveText_data();
    void lastLiveText();
    void streamerRows();
    void unknownStationOnlyLeaves();
    void stationTapTunesAndLeaves();
    void pillTapWhileBusyIsIgnored();
    void failedToggleReverts();
    void failedToggleDuringReorderingReload();

    // Song-request page: the request body, local validation, failure handling and the sender name.
    void songRequestBody();
    void songRequestNeedsTitleAndArtist_data();
    void songRequestNeedsTitleAndArtist();
    void songRequestFailureKeepsInputs();
    void senderName_data();
    void senderName();
    void anotherRequestKeepsName();

    // Streamer-link administration: the debounced user search, linking, unlinking, pages for
    // non-admins, and snack-bar timing.
    void searchWaitsForPause();
    void newestSearchWins();
    void clearedSearchEmptiesAtOnce();
    void dismissedSheetSendsNothing();
    void linkToChosenUser();
    void unlink_data();
    void unlink();
    void nonAdminSeesEmptyPages();
    void snackDurations_data();
    void snackDurations();

    // Webhook page: loading, saving one field, reloading over typed text, and independent per-row
    // saves.
    void webhooksLoad();
    void webhookSave_data();
    void webhookSave();
    void reloadReplacesTypedText();
    void parallelSavesKeepOwnSpinners();

    // The same pages rendered in QML, driven by clicks and key presses. Each fails on any QML
    // warning.
    void streamersView();
    void emptyStreamersView();
    void wunschboxView();
    void adminStreamersView();
    void webhooksView_data();
    void webhooksView();

private:
    // The station table whose stream and status URLs all point into the server double.
    RadioStationTable stations() const;
    // A radio over a silent player, started on the stored default station.
    void startRadio();
    // Each opener wires a fresh page state to this test's services. The page starts its own load
    // on construction.
    std::unique_ptr<StreamersScreenState> openStreamers();
    std::unique_ptr<WunschboxScreenState> openWunschbox();
    std::unique_ptr<AdminStreamersScreenState> openAdminStreamers();
    std::unique_ptr<AdminRadioWebhooksScreenState> openWebhooks();
    // Opens the user sheet for `row` and returns its state.
    UserSearchSheetState *openSheet(AdminStreamersScreenState &page, int row);
    // Requests the double received on `path`, keeping only those with the given method.
    QJsonArray requests(const QString &method, const QString &path);
    // Sets the double's answer for the next request that matches the answer's method and path.
    void answerNext(TestServer::Answer answer) { m_fixture.server.setNextAnswer(answer); }

    // Owns the server double, the network manager, the preferences and the test identities. It
    // lives for the whole run and is reset before each test.
    ChatRestFixture m_fixture;
    // Built in init and released in cleanup, so no service state carries from one test to the
    // next.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<ChatService> m_chat;
    std::unique_ptr<DesktopAuth> m_auth;
    std::unique_ptr<DialogHost> m_dialogs;
    std::unique_ptr<SnackBarHost> m_snackBars;
    std::unique_ptr<Router> m_router;
    // Only startRadio fills the audio handler and the radio. In the other tests both stay null,
    // and the pages are handed no radio.
    std::unique_ptr<RadioAudioHandler> m_audio;
    std::unique_ptr<RadioNotifier> m_radio;
    // The user sheet's typing pause, made when a sheet opens.
    QPointer<ManualTimer> m_searchTimer;
};

void TestRadioPages::initTestCase()
{
    // A failure here aborts every test in the class, with the server's own error text as the
    // message.
    QVERIFY2(m_fixture.start(), qPrintable(m_fixture.server.errorText()));
}

void TestRadioPages::init()
{
    // Puts the fixture back to its starting state so that logs and stored preferences from the
    // previous test don't leak in.
    m_fixture.reset();
    m_api = std::make_unique<ApiClient>(*m_fixture.appServer);
    m_chat = m_fixture.makeService();
    m_auth = std::make_unique<DesktopAuth>(&m_fixture.preferences);
    m_dialogs = std::make_unique<DialogHost>();
    m_snackBars = std::make_unique<SnackBarHost>();
    // Both routes are bare top-level placeholders; the pages under test are state objects built
    // directly, not screens created by the router.
    const auto placeholder = [](const QString &pattern) { return stillRoute(pattern, RouteKind::TopLevel); };
    m_router = std::make_unique<Router>(
        RouteTable({placeholder(QStringLiteral("/")), placeholder(QStringLiteral("/seite"))}), *m_auth,
        PagePresenters{.dialogs = *m_dialogs, .snackBars = *m_snackBars});
    // Starting on "/" and then pushing "/seite" gives the page something to leave to; a page that
    // pops itself is seen as a location of "/".
    m_router->start();
    m_router->go(QStringLiteral("/"));
    // The page under test lies on top of the start page.
    m_router->push(QStringLiteral("/seite"));
    QCOMPARE(m_router->location(), QStringLiteral("/seite"));
}

void TestRadioPages::cleanup()
{
    // A sheet still open closes as its view would; the page's pick resumes through the event
    // queue, so it must run before the sheet goes with its host.
    if (auto *sheet = qobject_cast<UserSearchSheetState *>(m_dialogs->viewDialogState()))
        sheet->close();
    // Delivers that posted resume now, while the dialog host that owns the sheet still exists.
    QCoreApplication::sendPostedEvents();
    // Objects are released in reverse order of creation, so each goes before anything it was
    // handed a reference to: the radio before its audio handler, and the router before the dialog
    // host, the snack-bar host and the auth it holds.
    m_radio.reset();
    m_audio.reset();
    m_router.reset();
    m_snackBars.reset();
    m_dialogs.reset();
    m_auth.reset();
    m_chat.reset();
    m_api.reset();
}

RadioStationTable TestRadioPages::stations() const
{
    // Every station shares the double's base URL and differs only by path, so each station's
    // requests reach answers the test can control.
    const QString base = m_fixture.server.baseUrl();
    return radioStations({.home = base,
                          .kellerfunk = base + QStringLiteral("/kellerfunk"),
                          .bruchwelle = base + QStringLiteral("/bruchwelle")});
}

void TestRadioPages::startRadio()
{
    // A fake player stands in for real audio, so starting or switching a station plays nothing.
    m_audio =
        std::make_unique<RadioAudioHandler>(std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua")));
    // The stored default is read first, because it decides which station the radio should settle
    // on.
    const std::optional<QString> stored = m_fixture.preferences.getString(RadioNotifier::defaultStationKey);
    // The hour-long poll interval keeps periodic polling from firing inside a test.
    m_radio =
        std::make_unique<RadioNotifier>(RadioNotifier::Dependencies{.api = *m_api,
                                                                    .audioHandler = *m_audio,
                                                                    .preferences = &m_fixture.preferences,
                                                                    .stations = stations(),
                                                                    .timing = {.pollInterval = 1h}});
    // A stored "kellerfunk" means index 1; anything else, including no stored value, means index
    // 0. For example, songRequestBody stores "kellerfunk" and so waits here for index 1. QTRY is
    // used because the selection can settle asynchronously.
    const int expected = stored == QStringLiteral("kellerfunk") ? 1 : 0;
    QTRY_COMPARE(m_radio->selectedIndex(), expected);
}

std::unique_ptr<StreamersScreenState> TestRadioPages::openStreamers()
{
    // The clock is pinned to seedNow, so last-live texts are fixed; the double's second streamer
    // reads "vor 1 Tagen". The radio pointer is null unless startRadio ran first.
    auto page = std::make_unique<StreamersScreenState>(
        StreamersScreenState::Dependencies{.router = *m_router,
                                           .snackBars = *m_snackBars,
                                           .chat = *m_chat,
                                           .radio = m_radio.get(),
                                           .stations = stations(),
                                           .now = [] { return seedNow; }});
    return page;
}

std::unique_ptr<WunschboxScreenState> TestRadioPages::openWunschbox()
{
    // The page gets the preferences, which is where it reads the sender's display name from.
    return std::make_unique<WunschboxScreenState>(WunschboxScreenState::Dependencies{
        .router = *m_router,
        .api = *m_api,
        .preferences = &m_fixture.preferences,
        .radio = m_radio.get(),
        .stations = stations(),
    });
}

std::unique_ptr<AdminStreamersScreenState> TestRadioPages::openAdminStreamers()
{
    return std::make_unique<AdminStreamersScreenState>(AdminStreamersScreenState::Dependencies{
        .router = *m_router,
        .dialogs = *m_dialogs,
        .snackBars = *m_snackBars,
        .chat = *m_chat,
        .makeTimer =
            [this] {
                auto timer = std::make_unique<ManualTimer>();
                m_searchTimer = timer.get();
                return std::unique_ptr<OneShotTimer>(std::move(timer));
            },
    });
}

std::unique_ptr<AdminRadioWebhooksScreenState> TestRadioPages::openWebhooks()
{
    return std::make_unique<AdminRadioWebhooksScreenState>(AdminRadioWebhooksScreenState::Dependencies{
        .router = *m_router, .snackBars = *m_snackBars, .chat = *m_chat, .stations = stations()});
}

UserSearchSheetState *TestRadioPages::openSheet(AdminStreamersScreenState &page, int row)
{
    // Asking to link a row opens the user sheet through the dialog host. Its state is then read
    // back from the host, and the result is null if no sheet opened.
    page.link(row);
    return qobject_cast<UserSearchSheetState *>(m_dialogs->viewDialogState());
}

QJsonArray TestRadioPages::requests(const QString &method, const QString &path)
{
    QJsonArray matching;
    // The double logs requests by path, so a POST and a DELETE to the same subscribe path are told
    // apart only by this filter.
    const QJsonArray all = m_fixture.server.requests(path);
    for (const QJsonValue &request : all) {
        if (request[u"method"].toString() == method)
            matching.append(request);
    }
    return matching;
}

void TestRadioPages::lastLiveText_data()
{
    // An empty optional stands for "never live". A negative value stands for a last-live time
    // after now.
    QTest::addColumn<std::optional<qint64>>("secondsAgo");
    QTest::addColumn<QString>("text");

    constexpr qint64 minute = 60;
    constexpr qint64 hour = 60 * minute;
    constexpr qint64 day = 24 * hour;
    // Minutes, hours and days are rounded down: 30 s gives 0 minutes, 23 h 59 min gives 23 hours,
    // and 6 days 23 hours gives 6 days. Weeks are rounded to the nearest whole number: 10 days
    // (about 1.43 weeks) gives 1, 11 days (about 1.57) gives 2, and 30 days (about 4.29) gives 4.
    // A time in the future is clamped to "vor 0 Min".
    QTest::newRow("never") << std::optional<qint64>() << "Noch nie live";
    QTest::newRow("30 seconds") << std::optional<qint64>(30) << "vor 0 Min";
    QTest::newRow("59 minutes") << std::optional<qint64>(59 * minute) << "vor 59 Min";
    QTest::newRow("60 minutes") << std::optional<qint64>(60 * minute) << "vor 1 Std";
    QTest::newRow("23:59") << std::optional<qint64>(23 * hour + 59 * minute) << "vor 23 Std";
    QTest::newRow("24 hours") << std::optional<qint64>(day) << "vor 1 Tagen";
    QTest::newRow("6 days 23 hours") << std::optional<qint64>(6 * day + 23 * hour) << "vor 6 Tagen";
    QTest::newRow("7 days") << std::optional<qint64>(7 * day) << "vor 1 Wochen";
    QTest::newRow("10 days") << std::optional<qint64>(10 * day) << "vor 1 Wochen";
    QTest::newRow("11 days") << std::optional<qint64>(11 * day) << "vor 2 Wochen";
    QTest::newRow("30 days") << std::optional<qint64>(30 * day) << "vor 4 Wochen";
    QTest::newRow("3 minutes ahead") << std::optional<qint64>(-3 * minute) << "vor 0 Min";
}

void TestRadioPages::lastLiveText()
{
    QFETCH(std::optional<qint64>, secondsAgo);
    // Seconds are scaled to microseconds, so 30 s places lastLive 30 000 000 µs before seedNow.
    const qint64 now = seedNow.microsecondsSinceEpoch();
    const std::optional<UtcTime> lastLive =
        secondsAgo ? std::optional(UtcTime::fromMicrosecondsSinceEpoch(now - *secondsAgo * 1'000'000))
                   : std::nullopt;
    // The same seedNow is passed as "now", so the gap the function sees is exactly secondsAgo.
    QTEST(StreamersScreenState::lastLiveText(lastLive, seedNow), "text");
}

void TestRadioPages::streamerRows()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto page = openStreamers();
    // The tester checks the model's signals and indexes for consistency through every insert and
    // reset that follows.
    QAbstractItemModelTester tester(page->streamers(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Building the page starts its first load at once, so loading is already true before the event
    // loop has run.
    QVERIFY(page->loading());
    QTRY_VERIFY(!page->loading());
    StreamerListModel &model = *page->streamers();
    // In the double's default list, the live streamer linked to a user comes first, and a
    // subscribed streamer last seen a day before seedNow comes second.
    QCOMPARE(column(model, StreamerListModel::NameRole), (QStringList{"DJ Testpogo", "DJ Dosenbier"}));
    QCOMPARE(column(model, StreamerListModel::StationNameRole), (QStringList{"Bruchwelle", "RADIO-KALVORY"}));
    QCOMPARE(role(model, 0, StreamerListModel::LiveRole).toBool(), true);
    QCOMPARE(role(model, 0, StreamerListModel::LinkedDisplayNameRole).toString(), QStringLiteral("Kalle"));
    QCOMPARE(role(model, 1, StreamerListModel::LiveRole).toBool(), false);
    QCOMPARE(role(model, 1, StreamerListModel::LastLiveTextRole).toString(), QStringLiteral("vor 1 Tagen"));
    QCOMPARE(column(model, StreamerListModel::SubscribedRole), (QStringList{"false", "true"}));
    // Building the page sent exactly one list request; the explicit load() below must add exactly
    // one more.
    QCOMPARE(requests(QStringLiteral("GET"), QStringLiteral("/api/streamers")).size(), 1);

    page->load();
    QVERIFY(page->loading());
    QTRY_VERIFY(!page->loading());
    QCOMPARE(requests(QStringLiteral("GET"), QStringLiteral("/api/streamers")).size(), 2);
}

void TestRadioPages::unknownStationOnlyLeaves()
{
    startRadio();
    // A station id missing from the station table.
    answerNext({.path = QStringLiteral("/api/streamers"),
                .body = QJsonArray{
                    streamerJson(7, QStringLiteral("DJ Irgendwo"), QStringLiteral("piratenfunk"), false)}});
    auto page = openStreamers();
    QTRY_VERIFY(!page->loading());
    // With no table entry, the raw station id is shown as the station name.
    QCOMPARE(role(*page->streamers(), 0, StreamerListModel::StationNameRole).toString(),
             QStringLiteral("piratenfunk"));
    // The tap still leaves the page, but the station does not change and no default is stored.
    page->stationTap(0);
    QCOMPARE(m_router->location(), QStringLiteral("/"));
    QCOMPARE(m_radio->selectedIndex(), 0);
    QVERIFY(!m_fixture.preferences.containsKey(RadioNotifier::defaultStationKey));
}

void TestRadioPages::stationTapTunesAndLeaves()
{
    startRadio();
    auto page = openStreamers();
    QTRY_VERIFY(!page->loading());
    // Row 0's station is Bruchwelle. The tap pops the page synchronously, while storing the
    // default and switching the station finish afterwards.
    page->stationTap(0);
    // The page leaves at once; the switch goes on by itself.
    QCOMPARE(m_router->location(), QStringLiteral("/"));
    QTRY_COMPARE(m_fixture.preferences.getString(RadioNotifier::defaultStationKey),
                 QStringLiteral("bruchwelle"));
    // Index 2, the station after kellerfunk's index 1 in the table.
    QTRY_COMPARE(m_radio->selectedIndex(), 2);
}

void TestRadioPages::pillTapWhileBusyIsIgnored()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto page = openStreamers();
    QTRY_VERIFY(!page->loading());
    StreamerListModel &model = *page->streamers();
    // Row 1 starts subscribed. The first tap flips it to false at once and sends a DELETE; the
    // second tap, while that request is open, is ignored, so the value stays false and no second
    // request goes out.
    page->toggle(1);
    QCOMPARE(role(model, 1, StreamerListModel::SubscribedRole).toBool(), false);
    page->toggle(1);
    QCOMPARE(role(model, 1, StreamerListModel::SubscribedRole).toBool(), false);
    QTRY_COMPARE(requests(QStringLiteral("DELETE"), QStringLiteral("/api/streamers/2/subscribe")).size(), 1);
    // Once the answer is in, the pill takes a tap again: the first accepted one flips it back.
    QTRY_VERIFY([&] {
        page->toggle(1);
        return role(model, 1, StreamerListModel::SubscribedRole).toBool();
    }());
    QTRY_COMPARE(requests(QStringLiteral("POST"), QStringLiteral("/api/streamers/2/subscribe")).size(), 1);
    QCOMPARE(requests(QStringLiteral("DELETE"), QStringLiteral("/api/streamers/2/subscribe")).size(), 1);
    QVERIFY(!m_snackBars->visible());
}

void TestRadioPages::failedToggleReverts()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto page = openStreamers();
    QTRY_VERIFY(!page->loading());
    // The next subscribe POST for streamer 1, which is row 0, fails with status 500.
    answerNext({.method = QStringLiteral("POST"),
                .path = QStringLiteral("/api/streamers/1/subscribe"),
                .status = 500});
    // The flip is shown at once. After the failure, an error snack appears and the row goes back
    // to unsubscribed.
    page->toggle(0);
    QCOMPARE(role(*page->streamers(), 0, StreamerListModel::SubscribedRole).toBool(), true);
    QTRY_COMPARE(m_snackBars->text(), QStringLiteral("Fehler – bitte erneut versuchen"));
    QCOMPARE(m_snackBars->kind(), SnackBarHost::Kind::Error);
    QCOMPARE(role(*page->streamers(), 0, StreamerListModel::SubscribedRole).toBool(), false);
}

void TestRadioPages::failedToggleDuringReorderingReload()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto page = openStreamers();
    QTRY_VERIFY(!page->loading());
    // The failing POST is held, so the reload below can finish before its answer arrives.
    answerNext({.method = QStringLiteral("POST"),
                .path = QStringLiteral("/api/streamers/1/subscribe"),
                .status = 500,
                .held = true});
    page->toggle(0);
    // The reload turns the order round and shows the change as made.
    answerNext({.path = QStringLiteral("/api/streamers"),
                .body = QJsonArray{
                    streamerJson(2, QStringLiteral("DJ Dosenbier"), QStringLiteral("radio-kalvory"), true),
                    streamerJson(1, QStringLiteral("DJ Testpogo"), QStringLiteral("bruchwelle"), true)}});
    // The reload swaps the rows and reports both streamers as subscribed.
    page->load();
    QTRY_VERIFY(!page->loading());
    QCOMPARE(column(*page->streamers(), StreamerListModel::NameRole),
             (QStringList{"DJ Dosenbier", "DJ Testpogo"}));
    // The held POST must have reached the double before it is released, or there would be nothing
    // to release.
    QTRY_COMPARE(requests(QStringLiteral("POST"), QStringLiteral("/api/streamers/1/subscribe")).size(), 1);
    // releaseHeld returns how many held answers it let go; exactly one is expected.
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QTRY_COMPARE(m_snackBars->text(), QStringLiteral("Fehler – bitte erneut versuchen"));
    QCOMPARE(column(*page->streamers(), StreamerListModel::NameRole),
             (QStringList{"DJ Dosenbier", "DJ Testpogo"}));
    // The revert follows streamer 1 to its new row 1 and sets only that row back to false, while
    // row 0 (streamer 2) stays subscribed. The revert goes by streamer id, not by row position.
    QCOMPARE(column(*page->streamers(), StreamerListModel::SubscribedRole), (QStringList{"true", "false"}));
}

void TestRadioPages::songRequestBody()
{
    // A stored session must not reach the song request.
    m_fixture.storeSession(F::aliceToken, F::aliceId);
    // A stored "kellerfunk" default makes the request name that station, and startRadio then waits
    // for index 1.
    m_fixture.preferences.setString(RadioNotifier::defaultStationKey, QStringLiteral("kellerfunk"));
    startRadio();
    auto page = openWunschbox();
    // The artist has spaces around it and the message is blank, to check trimming and leaving
    // fields out.
    page->setArtist(QStringLiteral(" Slime "));
    page->setTitle(QStringLiteral("Yankees raus"));
    page->setMessage(QStringLiteral("   "));
    page->send();
    // The sending flag is set synchronously by send(), before any answer comes back.
    QVERIFY(page->sending());
    QTRY_VERIFY(page->sent());
    QVERIFY(!page->sending());
    const QJsonArray sent = requests(QStringLiteral("POST"), QStringLiteral("/api/wunschbox"));
    QCOMPARE(sent.size(), 1);
    // The raw body is compared character for character, so key order matters. The artist is
    // trimmed in all three song fields, the blank message is left out, and with no display name
    // stored the name is "Anonym".
    QCOMPARE(sent.first()[u"rawBody"].toString(),
             QStringLiteral(R"({"stationId":"kellerfunk","name":"Anonym","w1":"Slime - Yankees raus",)"
                            R"("w1Artist":"Slime","w1Title":"Yankees raus"})"));
    QVERIFY(!sent.first()[u"headers"].toObject().contains(u"authorization"));
    // The confirmation uses the artist exactly as typed, " Slime ", which is why two spaces follow
    // "von".
    QCOMPARE(page->confirmation(), QStringLiteral("\"Yankees raus\" von  Slime "));
    QCOMPARE(page->error(), QString());
}

void TestRadioPages::songRequestNeedsTitleAndArtist_data()
{
    QTest::addColumn<QString>("artist");
    QTest::addColumn<QString>("title");
    QTest::newRow("empty title") << "Slime"
                                 << "";
    QTest::newRow("blank artist") << "   "
                                  << "Yankees raus";
}

void TestRadioPages::songRequestNeedsTitleAndArtist()
{
    QFETCH(QString, artist);
    QFETCH(QString, title);
    auto page = openWunschbox();
    page->setArtist(artist);
    page->setTitle(title);
    page->send();
    // Validation happens locally: the error shows synchronously and nothing is sent. A title or
    // artist that is empty, or blank once trimmed, counts as missing.
    QCOMPARE(page->error(), QStringLiteral("Bitte Titel und Interpret eingeben."));
    QVERIFY(!page->sending());
    // A round trip to the double: a request sent before it would have arrived by now.
    QCoro::waitFor(m_chat->fetchStreamers());
    QCOMPARE(requests(QStringLiteral("POST"), QStringLiteral("/api/wunschbox")).size(), 0);
}

void TestRadioPages::songRequestFailureKeepsInputs()
{
    const TestServer::Answer refused{
        .method = QStringLiteral("POST"),
        .path = QStringLiteral("/api/wunschbox"),
        .status = 500,
        .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("Sender aus")}}};
    // What the song-request call reports for this answer.
    answerNext(refused);
    // Sends the same refused answer through the API client directly, to learn the error text the
    // page should pass on.
    const QString reported = QCoro::waitFor(m_api->sendWunsch({.name = QStringLiteral("x"),
                                                               .stationId = QStringLiteral("kellerfunk"),
                                                               .w1 = QStringLiteral("a - b")}))
                                 .error();
    QVERIFY(!reported.isEmpty());

    // Each answerNext covers one request, so the refusal is set again for the page's own send.
    answerNext(refused);
    auto page = openWunschbox();
    page->setArtist(QStringLiteral("Slime"));
    page->setTitle(QStringLiteral("Yankees raus"));
    page->setMessage(QStringLiteral("Grüße"));
    page->send();
    QTRY_VERIFY(!page->sending());
    // The page puts "Fehler: " in front of the client's error text. All three inputs are kept so
    // the user can retry.
    QCOMPARE(page->error(), QStringLiteral("Fehler: ") + reported);
    QVERIFY(!page->sent());
    QCOMPARE(page->artist(), QStringLiteral("Slime"));
    QCOMPARE(page->title(), QStringLiteral("Yankees raus"));
    QCOMPARE(page->message(), QStringLiteral("Grüße"));
}

void TestRadioPages::senderName_data()
{
    // QVariant columns, so an invalid value means the preference key is never written at all.
    QTest::addColumn<QVariant>("beerName");
    QTest::addColumn<QVariant>("chatName");
    QTest::addColumn<QString>("sent");
    // The drinks name wins and is trimmed. A blank drinks name falls back to the trimmed chat
    // name. With neither set, the name is "Anonym".
    QTest::newRow("drinks name first, trimmed") << QVariant(" Kalle ") << QVariant("Alice") << "Kalle";
    QTest::newRow("blank drinks name") << QVariant("  ") << QVariant(" Alice ") << "Alice";
    QTest::newRow("none") << QVariant() << QVariant() << "Anonym";
}

void TestRadioPages::senderName()
{
    QFETCH(QVariant, beerName);
    QFETCH(QVariant, chatName);
    if (beerName.isValid())
        m_fixture.preferences.setString(QStringLiteral("beer_display_name"), beerName.toString());
    if (chatName.isValid())
        m_fixture.preferences.setString(QStringLiteral("chat_display_name"), chatName.toString());
    auto page = openWunschbox();
    page->setArtist(QStringLiteral("Slime"));
    page->setTitle(QStringLiteral("Yankees raus"));
    page->send();
    QTRY_VERIFY(page->sent());
    const QJsonArray sent = requests(QStringLiteral("POST"), QStringLiteral("/api/wunschbox"));
    QCOMPARE(sent.size(), 1);
    // Reads the parsed body's name field, not the raw text.
    QTEST(sent.first()[u"body"][u"name"].toString(), "sent");
}

void TestRadioPages::anotherRequestKeepsName()
{
    m_fixture.preferences.setString(QStringLiteral("chat_display_name"), QStringLiteral("Alice"));
    auto page = openWunschbox();
    page->setArtist(QStringLiteral("Slime"));
    page->setTitle(QStringLiteral("Yankees raus"));
    page->setMessage(QStringLiteral("Laut!"));
    page->send();
    QTRY_VERIFY(page->sent());
    // The chat name changes after the first request has gone out.
    m_fixture.preferences.setString(QStringLiteral("chat_display_name"), QStringLiteral("Bernd"));
    // Starting over clears the sent state and all three inputs.
    page->startOver();
    QVERIFY(!page->sent());
    QCOMPARE(page->artist(), QString());
    QCOMPARE(page->title(), QString());
    QCOMPARE(page->message(), QString());
    page->setArtist(QStringLiteral("Canalterror"));
    page->setTitle(QStringLiteral("Bullenschweine"));
    page->send();
    QTRY_VERIFY(page->sent());
    const QJsonArray sent = requests(QStringLiteral("POST"), QStringLiteral("/api/wunschbox"));
    QCOMPARE(sent.size(), 2);
    // The second request still carries the earlier name, so the name in effect for the first send
    // is kept rather than read again from preferences.
    QCOMPARE(sent.at(1)[u"body"][u"name"].toString(), QStringLiteral("Alice"));
    // The second request had no message set, so the key is left out of the body entirely.
    QVERIFY(!sent.at(1)[u"body"].toObject().contains(u"message"));
}

void TestRadioPages::searchWaitsForPause()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    // Row 1 is the unlinked streamer; the sheet opened for it supplies the search.
    UserSearchSheetState *sheet = openSheet(*page, 1);
    QVERIFY(sheet);
    // The pause is 350 ms and starts over on every change. "a" at 0 ms is replaced at 200 ms, so
    // nothing is sent after a further 349 ms, and the search starts only at the full 350 ms.
    sheet->setQuery(QStringLiteral("a"));
    m_searchTimer->advance(200ms);
    sheet->setQuery(QStringLiteral(" a+b &c "));
    m_searchTimer->advance(349ms);
    QVERIFY(!sheet->searching());
    m_searchTimer->advance(1ms);
    QVERIFY(sheet->searching());
    QTRY_VERIFY(!sheet->searching());
    const QJsonArray searches = m_fixture.server.requests(QStringLiteral("/api/users/search"));
    QCOMPARE(searches.size(), 1);
    // Only the last query is sent, trimmed and percent-encoded: " a+b &c " becomes "a+b &c", which
    // is sent as q=a%2Bb%20%26c.
    QCOMPARE(searches.first()[u"rawQuery"].toString(), QStringLiteral("q=a%2Bb%20%26c"));
    // The sheet is closed here so that cleanup finds nothing left open.
    sheet->close();
}

void TestRadioPages::newestSearchWins()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    UserSearchSheetState *sheet = openSheet(*page, 1);
    // Counts every finished reply on the fixture's network manager, including the held one once it
    // is released.
    QSignalSpy answers(&m_fixture.network, &QNetworkAccessManager::finished);
    // The first query's answer arrives last.
    answerNext({.path = QStringLiteral("/api/users/search"),
                .body = QJsonArray{QJsonObject{{QStringLiteral("id"), F::juleId},
                                               {QStringLiteral("display_name"), QStringLiteral("Jule")},
                                               {QStringLiteral("avatar_url"), QJsonValue::Null}}},
                .held = true});
    sheet->setQuery(QStringLiteral("Jule"));
    m_searchTimer->advance(350ms);
    QVERIFY(sheet->searching());
    // Waits until the held search has reached the double before typing the next query.
    QTRY_COMPARE(m_fixture.server.requests(QStringLiteral("/api/users/search")).size(), 1);
    sheet->setQuery(QStringLiteral("Bernd"));
    m_searchTimer->advance(350ms);
    // The newer search has finished first, and its result is shown with searching already off.
    QTRY_COMPARE(answers.size(), 1);
    QCOMPARE(column(*sheet->results(), ChatUserListModel::DisplayNameRole), QStringList{"Bernd"});
    QVERIFY(!sheet->searching());
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    // The older answer arrives last but is dropped: the results and the searching flag stay as the
    // newer search left them.
    QTRY_COMPARE(answers.size(), 2);
    QCOMPARE(column(*sheet->results(), ChatUserListModel::DisplayNameRole), QStringList{"Bernd"});
    QVERIFY(!sheet->searching());
    sheet->close();
}

void TestRadioPages::clearedSearchEmptiesAtOnce()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    UserSearchSheetState *sheet = openSheet(*page, 1);
    sheet->setQuery(QStringLiteral("Bernd"));
    m_searchTimer->advance(350ms);
    QTRY_COMPARE(sheet->results()->rowCount(), 1);
    // A blank query empties the results synchronously and stops the pending pause, instead of
    // waiting for it.
    sheet->setQuery(QStringLiteral("  "));
    QCOMPARE(sheet->results()->rowCount(), 0);
    QVERIFY(!m_searchTimer->isActive());
    // Even a full second later no new search is sent; only the earlier search is on record.
    m_searchTimer->advance(1s);
    QCOMPARE(m_fixture.server.requests(QStringLiteral("/api/users/search")).size(), 1);
    sheet->close();
}

void TestRadioPages::dismissedSheetSendsNothing()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    UserSearchSheetState *sheet = openSheet(*page, 1);
    sheet->setQuery(QStringLiteral("Bernd"));
    // Closing the sheet before the pause ends stops the timer, so the typed query is never
    // searched.
    sheet->close();
    QVERIFY(!m_searchTimer->isActive());
    m_searchTimer->advance(1s);
    // The host lets the sheet go as its view closes.
    m_dialogs->viewDialogClosed(m_dialogs->viewDialogId());
    QTRY_VERIFY(!m_dialogs->viewDialogState());
    // A round trip to the double: any search or link sent before it would have arrived by now.
    QCoro::waitFor(m_chat->fetchStreamers());
    QCOMPARE(m_fixture.server.requests(QStringLiteral("/api/users/search")).size(), 0);
    QCOMPARE(requests(QStringLiteral("POST"), QStringLiteral("/api/admin/streamers/2/link")).size(), 0);
    QVERIFY(!m_snackBars->visible());
}

void TestRadioPages::linkToChosenUser()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    // Row 1 starts without a linked user.
    QCOMPARE(role(*page->streamers(), 1, StreamerListModel::LinkedRole).toBool(), false);
    UserSearchSheetState *sheet = openSheet(*page, 1);
    sheet->setQuery(QStringLiteral("Bernd"));
    m_searchTimer->advance(350ms);
    QTRY_COMPARE(sheet->results()->rowCount(), 1);
    // Choosing a result links the streamer to that user, shows a success snack and then reloads
    // the list.
    sheet->choose(0);
    QTRY_COMPARE(m_snackBars->text(), QStringLiteral("DJ Dosenbier → Bernd verknüpft ✓"));
    QCOMPARE(m_snackBars->kind(), SnackBarHost::Kind::Success);
    const QJsonArray links = requests(QStringLiteral("POST"), QStringLiteral("/api/admin/streamers/2/link"));
    QCOMPARE(links.size(), 1);
    // The link body holds only the chosen user's id.
    QCOMPARE(links.first()[u"body"].toObject(), (QJsonObject{{QStringLiteral("userId"), F::berndId}}));
    // A second GET of the admin list shows the reload after linking; the first came from opening
    // the page.
    QTRY_COMPARE(requests(QStringLiteral("GET"), QStringLiteral("/api/admin/streamers")).size(), 2);
    QTRY_VERIFY(!page->loading());
    QCOMPARE(role(*page->streamers(), 1, StreamerListModel::LinkedDisplayNameRole).toString(),
             QStringLiteral("Bernd"));
}

void TestRadioPages::unlink_data()
{
    // The cancelled row expects no DELETE, no snack and only the first load. The confirmed row
    // expects one DELETE, a warning snack and a second load.
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("deletes");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<int>("loads");
    QTest::newRow("cancelled") << false << 0 << "" << 1;
    QTest::newRow("confirmed") << true << 1 << "Verknüpfung gelöst" << 2;
}

void TestRadioPages::unlink()
{
    QFETCH(bool, confirmed);
    QFETCH(int, deletes);
    QFETCH(QString, snack);
    QFETCH(int, loads);
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QTRY_VERIFY(!page->loading());
    // Unlinking asks for confirmation first through the dialog host, as a destructive dialog.
    page->unlink(0);
    QVERIFY(m_dialogs->open());
    QCOMPARE(m_dialogs->title(), QStringLiteral("Verknüpfung lösen?"));
    QCOMPARE(m_dialogs->text(), QStringLiteral("DJ Testpogo wird von Kalle getrennt."));
    QCOMPARE(m_dialogs->cancelLabel(), QStringLiteral("Abbrechen"));
    QCOMPARE(m_dialogs->confirmLabel(), QStringLiteral("Lösen"));
    QVERIFY(m_dialogs->destructive());
    // Answers the dialog that is currently shown, using its id.
    m_dialogs->answer(m_dialogs->currentId(), confirmed);
    if (confirmed) {
        QTRY_COMPARE(m_snackBars->text(), snack);
        QCOMPARE(m_snackBars->kind(), SnackBarHost::Kind::Warning);
        QTRY_VERIFY(!page->loading());
        QCOMPARE(role(*page->streamers(), 0, StreamerListModel::LinkedRole).toBool(), false);
    } else {
        // The round trip gives any DELETE sent by mistake time to arrive before the counts are
        // checked.
        QCoro::waitFor(m_chat->fetchStreamers());
        QVERIFY(!m_snackBars->visible());
    }
    QCOMPARE(requests(QStringLiteral("DELETE"), QStringLiteral("/api/admin/streamers/1/link")).size(),
             deletes);
    QTRY_COMPARE(requests(QStringLiteral("GET"), QStringLiteral("/api/admin/streamers")).size(), loads);
}

void TestRadioPages::nonAdminSeesEmptyPages()
{
    // With a member's session, both admin pages finish loading with no data.
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto streamers = openAdminStreamers();
    auto webhooks = openWebhooks();
    QTRY_VERIFY(!streamers->loading());
    QTRY_VERIFY(!webhooks->loading());
    QCOMPARE(streamers->streamers()->rowCount(), 0);
    // The webhook page still keeps one empty field for each of the three stations, and the notice
    // explains why nothing was loaded.
    QCOMPARE(column(*webhooks->fields(), WebhookFieldModel::UrlRole), (QStringList{"", "", ""}));
    QCOMPARE(webhooks->info(),
             QStringLiteral("Keine Daten geladen (fehlende Admin-Rechte oder Server nicht erreichbar)."));
}

void TestRadioPages::snackDurations_data()
{
    QTest::addColumn<bool>("adminPage");
    QTest::addColumn<int>("milliseconds");
    QTest::newRow("streamer links: 3 s") << true << 3000;
    QTest::newRow("webhooks: 4 s") << false << 4000;
}

void TestRadioPages::snackDurations()
{
    QFETCH(bool, adminPage);
    QFETCH(int, milliseconds);
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    // From the moment the snack bar shows until it goes.
    QElapsedTimer shownFor;
    // Stays at -1 until the snack bar hides, which is the condition the wait below polls for.
    qint64 lasted = -1;
    // Starts timing when a snack appears and records the elapsed time when it goes, so `lasted`
    // measures exactly one showing.
    connect(m_snackBars.get(), &SnackBarHost::currentChanged, this, [&] {
        if (m_snackBars->visible())
            shownFor.start();
        else
            lasted = shownFor.elapsed();
    });
    // Keeps the page alive until the end of the test, so its snack is not cut short when the page
    // is destroyed.
    std::unique_ptr<QObject> page;
    if (adminPage) {
        auto streamers = openAdminStreamers();
        QTRY_VERIFY(!streamers->loading());
        // The confirmed unlink fails with status 500, which raises an error snack on the
        // streamer-link page.
        answerNext({.method = QStringLiteral("DELETE"),
                    .path = QStringLiteral("/api/admin/streamers/1/link"),
                    .status = 500});
        streamers->unlink(0);
        m_dialogs->answer(m_dialogs->currentId(), true);
        page = std::move(streamers);
    } else {
        auto webhooks = openWebhooks();
        QTRY_VERIFY(!webhooks->loading());
        // Saving row 0 raises the webhook page's snack.
        webhooks->save(0);
        page = std::move(webhooks);
    }
    // Allows the snack's full length plus three seconds of slack before giving up.
    QTRY_VERIFY_WITH_TIMEOUT(lasted >= 0, milliseconds + 3000);
    // Coarse timers may fire up to 5 % early.
    QVERIFY2(lasted >= milliseconds * 94 / 100, qPrintable(QString::number(lasted)));
    // Upper bound with 900 ms of slack. For 3000 ms, the accepted range is from 2820 ms up to, but
    // not including, 3900 ms.
    QVERIFY2(lasted < milliseconds + 900, qPrintable(QString::number(lasted)));
}

void TestRadioPages::webhooksLoad()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openWebhooks();
    QAbstractItemModelTester tester(page->fields(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(page->loading());
    QTRY_VERIFY(!page->loading());
    WebhookFieldModel &fields = *page->fields();
    // One field per station, in the order of the station table. A station with no webhook stored
    // gets an empty URL.
    QCOMPARE(column(fields, WebhookFieldModel::StationNameRole),
             (QStringList{"RADIO-KALVORY", "Kellerfunk", "Bruchwelle"}));
    QCOMPARE(column(fields, WebhookFieldModel::UrlRole),
             (QStringList{"https://discord.example/api/webhooks/1/kalvory", "",
                          "https://discord.example/api/webhooks/3/bruchwelle"}));
    // An empty info text means the load succeeded.
    QCOMPARE(page->info(), QString());
}

void TestRadioPages::webhookSave_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("sentUrl");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<SnackBarHost::Kind>("kind");
    // A blank entry is sent as an empty URL, which turns the webhook off. Other text is trimmed
    // before sending. A refusal with status 500 shows an error snack instead of "Gespeichert".
    QTest::newRow("blank disables") << "   " << 200 << ""
                                    << "Gespeichert" << SnackBarHost::Kind::Success;
    QTest::newRow("trimmed") << " https://discord.example/api/webhooks/9/neu " << 200
                             << "https://discord.example/api/webhooks/9/neu"
                             << "Gespeichert" << SnackBarHost::Kind::Success;
    QTest::newRow("refused") << "https://x.example" << 500 << "https://x.example"
                             << "Speichern fehlgeschlagen" << SnackBarHost::Kind::Error;
}

void TestRadioPages::webhookSave()
{
    QFETCH(QString, typed);
    QFETCH(int, status);
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openWebhooks();
    QTRY_VERIFY(!page->loading());
    // Only the failing rows set an answer; the other rows take the double's default answer.
    if (status != 200)
        answerNext({.method = QStringLiteral("PUT"),
                    .path = QStringLiteral("/api/admin/radio-discord-webhooks/bruchwelle"),
                    .status = status});
    page->setUrl(2, typed);
    page->save(2);
    // The row's saving flag is set synchronously when save is called.
    QVERIFY(page->fields()->saving(2));
    QTRY_VERIFY(!page->fields()->saving(2));
    QTEST(m_snackBars->text(), "snack");
    QTEST(m_snackBars->kind(), "kind");
    const QJsonArray puts =
        requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/bruchwelle"));
    QCOMPARE(puts.size(), 1);
    QFETCH(QString, sentUrl);
    QCOMPARE(puts.first()[u"body"].toObject(), (QJsonObject{{QStringLiteral("webhookUrl"), sentUrl}}));
    // The field keeps the text exactly as typed, spaces included, whether the save succeeded or
    // failed.
    QCOMPARE(page->fields()->url(2), typed);
}

void TestRadioPages::reloadReplacesTypedText()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openWebhooks();
    QTRY_VERIFY(!page->loading());
    // Typed text that has not been saved is overwritten with the server's values on the next load.
    page->setUrl(0, QStringLiteral("getippt"));
    page->setUrl(1, QStringLiteral("auch getippt"));
    page->load();
    QTRY_VERIFY(!page->loading());
    QCOMPARE(column(*page->fields(), WebhookFieldModel::UrlRole),
             (QStringList{"https://discord.example/api/webhooks/1/kalvory", "",
                          "https://discord.example/api/webhooks/3/bruchwelle"}));
}

void TestRadioPages::parallelSavesKeepOwnSpinners()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openWebhooks();
    QTRY_VERIFY(!page->loading());
    // Only the kellerfunk save (row 1) is held, so the bruchwelle save (row 2) finishes on its
    // own.
    answerNext({.method = QStringLiteral("PUT"),
                .path = QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"),
                .held = true});
    WebhookFieldModel &fields = *page->fields();
    page->save(1);
    page->save(2);
    QVERIFY(fields.saving(1));
    QVERIFY(fields.saving(2));
    // Row 2's spinner clears while row 1's is still on, and row 0 was never saving: each row
    // tracks its own save.
    QTRY_VERIFY(!fields.saving(2));
    QVERIFY(fields.saving(1));
    QVERIFY(!fields.saving(0));
    QTRY_COMPARE(
        requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"))
            .size(),
        1);
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QTRY_VERIFY(!fields.saving(1));
    // Releasing the held save clears row 1, and neither row sent a second request.
    QCOMPARE(requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"))
                 .size(),
             1);
    QCOMPARE(requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/bruchwelle"))
                 .size(),
             1);
}

void TestRadioPages::streamersView()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::aliceToken, F::aliceId));
    auto page = openStreamers();
    QQuickView view;
    // Collects every warning the view's QML engine reports; the test fails at the end if there are
    // any.
    QmlWarnings warnings(*view.engine());
    // The page state is passed to the QML file as its required "state" property.
    QVERIFY(showView(view, QStringLiteral("screens/radio/StreamersScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, windowSize));
    QCOMPARE(textOf(findItem(view, QStringLiteral("pageTitle"))), QStringLiteral("MODERATOREN"));
    // Delegates appear only after the load finishes, so the test waits for the second row.
    QTRY_VERIFY(rowItem(view, QStringLiteral("streamerList"), 1));
    QQuickItem *live = rowItem(view, QStringLiteral("streamerList"), 0);
    QQuickItem *past = rowItem(view, QStringLiteral("streamerList"), 1);
    QCOMPARE(textOf(part(live, QStringLiteral("streamerName"))), QStringLiteral("DJ Testpogo"));
    QVERIFY(part(live, QStringLiteral("liveBadge"))->isVisible());
    // The badge follows the name, not the row's end.
    QQuickItem *name = part(live, QStringLiteral("streamerName"));
    QVERIFY(qAbs(part(live, QStringLiteral("liveBadge"))->x() - (name->x() + name->width() + 8)) < 1);
    QVERIFY(part(live, QStringLiteral("liveDot"))->isVisible());
    QVERIFY(!part(live, QStringLiteral("lastLive"))->isVisible());
    QVERIFY(!part(past, QStringLiteral("liveBadge"))->isVisible());
    QVERIFY(part(past, QStringLiteral("lastLive"))->isVisible());
    QCOMPARE(textOf(part(past, QStringLiteral("lastLive"))), QStringLiteral("vor 1 Tagen"));
    QCOMPARE(textOf(part(past, QStringLiteral("stationName"))), QStringLiteral("RADIO-KALVORY"));
    QVERIFY(!findItem(view, QStringLiteral("emptyNotice"))->isVisible());
    keepPicture(view, QStringLiteral("streamers"));
    // The helper is expected to report nothing for the page's buttons.
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());

    // Clicking the pill on the subscribed row sends the DELETE, just as toggle(1) does.
    clickItem(view, part(past, QStringLiteral("subscribePill")));
    QTRY_COMPARE(requests(QStringLiteral("DELETE"), QStringLiteral("/api/streamers/2/subscribe")).size(), 1);
    // Clicking a station name pops the page synchronously.
    clickItem(view, part(live, QStringLiteral("stationName")));
    QCOMPARE(m_router->location(), QStringLiteral("/"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestRadioPages::emptyStreamersView()
{
    // An empty list answer, so the empty notice takes over once loading ends.
    answerNext({.path = QStringLiteral("/api/streamers"), .body = QJsonArray()});
    auto page = openStreamers();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/radio/StreamersScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, windowSize));
    // The spinner shows while the first load is still open.
    QVERIFY(findItem(view, QStringLiteral("loadingSpinner"))->isVisible());
    QTRY_VERIFY(findItem(view, QStringLiteral("emptyNotice"))->isVisible());
    QVERIFY(!findItem(view, QStringLiteral("loadingSpinner"))->isVisible());
    keepPicture(view, QStringLiteral("streamers-empty"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestRadioPages::wunschboxView()
{
    auto page = openWunschbox();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/radio/WunschboxScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, windowSize));
    QCOMPARE(textOf(findItem(view, QStringLiteral("pageTitle"))), QStringLiteral("WUNSCHBOX"));
    // The refresh control is hidden on this page.
    QVERIFY(!findItem(view, QStringLiteral("pageRefresh"))->isVisible());
    // Sending with empty fields shows the validation error in the view.
    clickItem(view, findItem(view, QStringLiteral("sendButton")));
    QVERIFY(findItem(view, QStringLiteral("wunschError"))->isVisible());
    QCOMPARE(textOf(findItem(view, QStringLiteral("wunschError"))),
             QStringLiteral("Bitte Titel und Interpret eingeben."));

    clickItem(view, findItem(view, QStringLiteral("artistField")));
    // The leading space typed here is kept in the page state.
    typeText(view, QStringLiteral(" Slime"));
    clickItem(view, findItem(view, QStringLiteral("titleField")));
    typeText(view, QStringLiteral("Yankees raus"));
    clickItem(view, findItem(view, QStringLiteral("messageField")));
    typeText(view, QStringLiteral("Zeile eins"));
    // In the message field, Return adds a line break instead of sending.
    QTest::keyClick(&view, Qt::Key_Return);
    typeText(view, QStringLiteral("Zeile zwei"));
    QCOMPARE(page->artist(), QStringLiteral(" Slime"));
    QCOMPARE(page->message(), QStringLiteral("Zeile eins\nZeile zwei"));
    keepPicture(view, QStringLiteral("wunschbox"));
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());
    clickItem(view, findItem(view, QStringLiteral("sendButton")));
    QTRY_VERIFY(findItem(view, QStringLiteral("confirmation"))->isVisible());
    QVERIFY(!findItem(view, QStringLiteral("wunschForm"))->isVisible());
    // The confirmation shows the artist untrimmed, with its leading space, which gives the two
    // spaces after "von".
    QCOMPARE(textOf(findItem(view, QStringLiteral("confirmationLine"))),
             QStringLiteral("\"Yankees raus\" von  Slime"));
    keepPicture(view, QStringLiteral("wunschbox-sent"));

    // The "again" button brings back the form with all three fields empty.
    clickItem(view, findItem(view, QStringLiteral("againButton")));
    QTRY_VERIFY(findItem(view, QStringLiteral("wunschForm"))->isVisible());
    for (const char *field : {"artistField", "titleField", "messageField"})
        QCOMPARE(textOf(findItem(view, QString::fromLatin1(field))), QString());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestRadioPages::adminStreamersView()
{
    QVERIFY(m_fixture.signIn(*m_chat, F::adminToken, F::kalleId));
    auto page = openAdminStreamers();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    // Uses the inline document, which adds a ViewDialogLoader bound to the dialog host so the user
    // sheet can appear in the view.
    QVERIFY(showQml(view, adminStreamersDocument,
                    {{QStringLiteral("pageState"), QVariant::fromValue(page.get())},
                     {QStringLiteral("dialogs"), QVariant::fromValue(m_dialogs.get())}},
                    windowSize));
    QTRY_VERIFY(rowItem(view, QStringLiteral("streamerList"), 1));
    QQuickItem *linked = rowItem(view, QStringLiteral("streamerList"), 0);
    QQuickItem *single = rowItem(view, QStringLiteral("streamerList"), 1);
    // The badge shows the raw station id, not the station name.
    QCOMPARE(textOf(part(linked, QStringLiteral("stationBadge"))), QStringLiteral("bruchwelle"));
    QCOMPARE(textOf(part(linked, QStringLiteral("linkedName"))), QStringLiteral("Kalle"));
    QVERIFY(!part(linked, QStringLiteral("notLinked"))->isVisible());
    QVERIFY(part(linked, QStringLiteral("unlinkButton")));
    QVERIFY(part(single, QStringLiteral("notLinked"))->isVisible());
    keepPicture(view, QStringLiteral("admin-streamers"));

    clickItem(view, part(single, QStringLiteral("linkButton")));
    QTRY_VERIFY(findItem(view, QStringLiteral("queryField")));
    QQuickItem *query = findItem(view, QStringLiteral("queryField"));
    // The query field takes focus by itself, so typing goes straight into it.
    QTRY_VERIFY(query->hasActiveFocus());
    typeText(view, QStringLiteral("Bernd"));
    // Skips the typing pause so the search is sent at once.
    m_searchTimer->advance(350ms);
    QTRY_VERIFY(rowItem(view, QStringLiteral("searchResults"), 0));
    // The sheet has risen to its full height.
    QQuickItem *result = rowItem(view, QStringLiteral("searchResults"), 0);
    QTRY_VERIFY(result->mapToScene(QPointF(0, result->height())).y() <= view.height());
    keepPicture(view, QStringLiteral("user-search-sheet"));
    // Clicking the result links it; the success snack appears and the sheet's query field leaves
    // the scene.
    clickItem(view, result);
    QTRY_COMPARE(m_snackBars->text(), QStringLiteral("DJ Dosenbier → Bernd verknüpft ✓"));
    QTRY_VERIFY(!findItem(view, QStringLiteral("queryField")));
    QCOMPARE(requests(QStringLiteral("POST"), QStringLiteral("/api/admin/streamers/2/link")).size(), 1);
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestRadioPages::webhooksView_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QStringList>("urls");
    QTest::addColumn<bool>("notice");
    // The administrator sees the stored URLs and no notice. The member sees three empty fields and
    // the info notice.
    QTest::newRow("administrator") << F::adminToken << F::kalleId
                                   << QStringList{"https://discord.example/api/webhooks/1/kalvory", "",
                                                  "https://discord.example/api/webhooks/3/bruchwelle"}
                                   << false;
    QTest::newRow("member") << F::aliceToken << F::aliceId << QStringList{"", "", ""} << true;
}

void TestRadioPages::webhooksView()
{
    QFETCH(QString, token);
    QFETCH(QString, userId);
    QFETCH(QStringList, urls);
    QFETCH(bool, notice);
    QVERIFY(m_fixture.signIn(*m_chat, token, userId));
    auto page = openWebhooks();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/admin/AdminRadioWebhooksScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(page.get())}}, windowSize));
    QTRY_VERIFY(!page->loading());
    // The third delegate must exist before the loop reads all three rows.
    QVERIFY(rowItem(view, QStringLiteral("webhookFields"), 2));
    QStringList shown;
    for (int row = 0; row < 3; ++row)
        shown.append(
            textOf(part(rowItem(view, QStringLiteral("webhookFields"), row), QStringLiteral("urlField"))));
    QCOMPARE(shown, urls);
    QCOMPARE(findItem(view, QStringLiteral("infoNotice"))->isVisible(), notice);
    keepPicture(view, QStringLiteral("webhooks-") + QString::fromLatin1(QTest::currentDataTag()));

    // The kellerfunk save is held so the spinner can be checked while the save is still open.
    answerNext({.method = QStringLiteral("PUT"),
                .path = QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"),
                .held = true});
    QQuickItem *kellerfunk = rowItem(view, QStringLiteral("webhookFields"), 1);
    // Row 1's field is empty in both data rows, so the typed text becomes the whole URL.
    clickItem(view, part(kellerfunk, QStringLiteral("urlField")));
    typeText(view, QStringLiteral("https://discord.example/api/webhooks/2/keller"));
    clickItem(view, part(kellerfunk, QStringLiteral("saveButton")));
    // Only the saving row swaps its button for a spinner; row 2's button stays visible.
    QVERIFY(part(kellerfunk, QStringLiteral("saveSpinner"))->isVisible());
    QVERIFY(!part(kellerfunk, QStringLiteral("saveButton"))->isVisible());
    QVERIFY(
        part(rowItem(view, QStringLiteral("webhookFields"), 2), QStringLiteral("saveButton"))->isVisible());
    QTRY_COMPARE(
        requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"))
            .size(),
        1);
    // Once the held save is released, the row shows its save button again.
    QCOMPARE(m_fixture.server.releaseHeld(), 1);
    QTRY_VERIFY(part(kellerfunk, QStringLiteral("saveButton"))->isVisible());
    const QJsonArray puts =
        requests(QStringLiteral("PUT"), QStringLiteral("/api/admin/radio-discord-webhooks/kellerfunk"));
    QCOMPARE(puts.size(), 1);
    // The PUT carries the typed URL as webhookUrl.
    QCOMPARE(puts.first()[u"body"][u"webhookUrl"].toString(),
             QStringLiteral("https://discord.example/api/webhooks/2/keller"));
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

QTEST_MAIN(TestRadioPages)
#include "tst_radio_pages.moc"
