/*
 * Drives the profile settings page's state object against the test server: what it reads on load,
 * which requests it sends, which preference keys it writes and what it shows. Settings builds one
 * page over a signed-in member's preferences, with fakes for picker, cropper, radio player,
 * provider sign-in and version. requestsBesidesMe separates the page's writes from its load read.
 * Most tests open a page, wait until loading ends, call its methods and compare preferences, snack
 * bars, dialogs, router location and requests. Two tests load the QML screens and click through
 * them.
 */
#include "api/api_client.h"
#include "app/app_context.h"
#include "fake_audio_streams.h"
#include "fake_image_cropper.h"
#include "fake_media_picker.h"
#include "fake_provider_sign_in.h"
#include "navigation/dialog_host.h"
#include "navigation/snack_bar_host.h"
#include "providers/app_providers.h"
#include "providers/locations_provider.h"
#include "providers/radio_notifier.h"
#include "qml_test_setup.h"
#include "screens/profile/account_deletion_dialog.h"
#include "screens/profile/profile_settings_screen.h"
#include "services/chat/chat_sound_service.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/avatar_image_cache.h"
#include "services/media/media_work_folder.h"
#include "services/radio/radio_audio_handler.h"
#include "services/session/oauth_service.h"
#include "sign_in_fixture.h"
#include "test_server.h"

#include <QDir>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Alice's token and id; the account deletion path and the uploaded avatar path are both built from
// aliceId.
const QString aliceToken = QStringLiteral("test-token-alice");
const QString aliceId = QStringLiteral("3b8e5f0a-7c21-4d9e-8f36-1a2b3c4d5e6f");
// With this token and no canned answer, the rows expect the server's own /api/me reply to make the
// page an admin.
const QString adminToken = QStringLiteral("test-token-admin");
// The avatar URL stored before the page loads; the tests expect it to survive any load or upload
// that yields no new avatar.
const QString storedAvatar = QStringLiteral("https://x.example/old.png");

// A fixed version and build, so the page's version line reads "lumtra 1.2.3+45".
class FakeVersion : public AppVersion
{
public:
    QString versionName() const override { return QStringLiteral("1.2.3"); }
    QString buildNumber() const override { return QStringLiteral("45"); }
};

// The page on a signed-in member against the test double, with fake picker, cropper, radio
// player and provider sign-in.
struct Settings
{
    // Seeds the preferences the page reads on load (token, user id, stored avatar, display name
    // "Max", device id) and marks the session signed in. It also queues one picker answer, the
    // path the cropper is later asked to crop.
    explicit Settings(TestServer &double_) : server(double_), fixture(double_.baseUrl())
    {
        fixture.preferences.setString(QStringLiteral("chat_jwt"), aliceToken);
        fixture.preferences.setString(QStringLiteral("chat_user_id"), aliceId);
        fixture.preferences.setString(QStringLiteral("chat_avatar_url"), storedAvatar);
        fixture.preferences.setString(QStringLiteral("beer_display_name"), QStringLiteral("Max"));
        fixture.preferences.setString(QStringLiteral("device_id"), QStringLiteral("d-1"));
        fixture.auth.setLoggedIn(true);
        picker.answers = {{QStringLiteral("/pictures/me.png")}};
    }

    // Replaces any earlier page, destroying it, before the new one reads the same preferences.
    // radio is null unless startRadio ran first, and a false withCropper passes no cropper. The
    // queuedTexts lambda reads the field whenever the page asks.
    ProfileSettingsScreenState &open(bool withCropper = true)
    {
        page = std::make_unique<ProfileSettingsScreenState>(ProfileSettingsScreenState::Dependencies{
            .router = fixture.router,
            .presenters = {.dialogs = fixture.dialogs, .snackBars = fixture.snackBars},
            .chat = fixture.chat,
            .preferences = &fixture.preferences,
            .sounds = sounds,
            .radio = radio.get(),
            .stations = stations,
            .inactiveLocations = inactiveLocations,
            .oauth = oauth,
            .session = fixture.session,
            .avatars = avatars,
            .picker = &picker,
            .cropper = withCropper ? &cropper : nullptr,
            .workFolder = workFolder,
            .version = &version,
            .queuedTexts = [this] { return queuedTexts; }});
        return *page;
    }

    // Waits for the load to end; on a timeout it only warns and still returns the page, so the
    // next check on it fails instead.
    ProfileSettingsScreenState &openLoaded(bool withCropper = true)
    {
        ProfileSettingsScreenState &state = open(withCropper);
        if (!QTest::qWaitFor([&] { return !state.loading(); }))
            qWarning() << "the page did not load";
        return state;
    }

    // Must run before open, because the page takes radio.get() when it is built.
    void startRadio()
    {
        radio = std::make_unique<RadioNotifier>(RadioNotifier::Dependencies{
            .api = api, .audioHandler = handler, .preferences = &fixture.preferences, .stations = stations});
    }

    // Requests under "/api" other than the page's own account read.
    QJsonArray requestsBesidesMe()
    {
        // Counts every request under /api/ except GET /api/me: a PATCH to /api/me counts, the
        // load's GET does not.
        QJsonArray found;
        for (const QJsonValue &request : server.requests()) {
            const QString path = request.toObject().value(QStringLiteral("path")).toString();
            const bool readsMe =
                path == QLatin1StringView("/api/me") &&
                request.toObject().value(QStringLiteral("method")).toString() == QLatin1StringView("GET");
            if (path.startsWith(QLatin1StringView("/api/")) && !readsMe)
                found.append(request);
        }
        return found;
    }

    // Members are built in declaration order, so stations, api and the avatar cache can use
    // server, fixture and folder declared above them. page is declared last, so it is destroyed
    // first, before the services it points to.
    TestServer &server;
    SignInFixture fixture;
    QTemporaryDir folder;
    ChatSoundService sounds{{.preferences = &fixture.preferences}};
    RadioStationTable stations =
        radioStations({.home = server.baseUrl(),
                       .kellerfunk = server.baseUrl() + QStringLiteral("/kellerfunk"),
                       .bruchwelle = server.baseUrl() + QStringLiteral("/bruchwelle")});
    QNetworkAccessManager network;
    ApiClient api{fixture.server};
    // Kept as a raw pointer for the test, while handler owns the player through the unique_ptr.
    FakeAudioStreamPlayer *player = new FakeAudioStreamPlayer(QStringLiteral("ua"));
    RadioAudioHandler handler{std::unique_ptr<AudioStreamPlayer>(player)};
    std::unique_ptr<RadioNotifier> radio;
    ShowInactiveLocations inactiveLocations;
    FakeProviderSignIn provider;
    OAuthService oauth{{.server = fixture.server, .session = fixture.session, .provider = &provider}};
    // Avatar files go into the temporary folder, which is removed together with Settings.
    AvatarImageCache avatarImages{network, {.folder = folder.filePath(QStringLiteral("avatars"))}};
    AvatarCacheManager avatars{&fixture.preferences, avatarImages};
    FakeMediaPicker picker;
    FakeImageCropper cropper;
    // Cropped files land here; avatarChange expects the folder to be empty afterwards.
    MediaWorkFolder workFolder{folder.filePath(QStringLiteral("work"))};
    FakeVersion version;
    // What the page reads as the offline queue's unsent texts.
    qsizetype queuedTexts = 0;
    std::unique_ptr<ProfileSettingsScreenState> page;
};

// Types `text` into the focused item, one key at a time.
void typeText(QQuickView &view, const QString &text)
{
    // Each character is sent as one click whose key code is its upper-case form and whose text is
    // the character itself, so the field receives the character as typed.
    for (const QChar character : text)
        QTest::sendKeyEvent(QTest::Click, &view, Qt::Key(character.toUpper().unicode()), QString(character),
                            Qt::NoModifier);
}

} // namespace

// The settings page against the test double: what it reads, sends, stores and shows.
class TestProfileSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // This class-wide server backs the app server and api used by the overridden radio; each
        // Settings reaches the same server through its own fixture.
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        m_appServer = std::make_unique<AppServer>(m_network, nullptr, m_server.baseUrl());
        m_api = std::make_unique<ApiClient>(*m_appServer);
        // The header's radio button reads the radio through the app-wide container.
        AppContext::providers().overrideWith(radioProvider, [this](ProviderContainer &) {
            // Builds a radio from the class's handler and its own preferences, kept apart from
            // each Settings' preferences.
            return std::make_unique<RadioNotifier>(
                RadioNotifier::Dependencies{.api = *m_api,
                                            .audioHandler = m_handler,
                                            .preferences = &m_radioPreferences,
                                            .stations = radioStations({.home = m_server.baseUrl()})});
        });
    }
    // Each test and each data row starts from a reset server.
    void init() { m_server.reset(); }

    void loading_data();
    void loading();
    void defaultStationOnLoad_data();
    void defaultStationOnLoad();
    void nameSave_data();
    void nameSave();
    void notificationSegments_data();
    void notificationSegments();
    void switchesStore_data();
    void switchesStore();
    void stationTileStoresDefault();
    void signOut_data();
    void signOut();
    void deletionGate_data();
    void deletionGate();
    void deleteAccount_data();
    void deleteAccount();
    void avatarChange_data();
    void avatarChange();
    void view_data();
    void view();
    void deletionDialogView();

private:
    TestServer m_server;
    QNetworkAccessManager m_network;
    std::unique_ptr<AppServer> m_appServer;
    std::unique_ptr<ApiClient> m_api;
    MemoryPreferences m_radioPreferences;
    // Owns its fake player for as long as the test object lives.
    RadioAudioHandler m_handler{std::make_unique<FakeAudioStreamPlayer>(QStringLiteral("ua"))};
};

void TestProfileSettings::loading_data()
{
    // Stored as the token before the page opens.
    QTest::addColumn<QString>("token");
    // Set as the next "/api/me" answer when given.
    QTest::addColumn<int>("status");
    QTest::addColumn<QJsonValue>("me");
    // storedInactive is the stored show_inactive_locations value; admin and avatar are what the
    // page must show after loading.
    QTest::addColumn<bool>("storedInactive");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("avatar");

    // No canned answer: the server's reply decides. The page shows no avatar, while the stored one
    // stays.
    QTest::newRow("admin") << adminToken << 0 << QJsonValue() << true << true << QString();
    // The role "Admin" does not make an admin, so the role check is case-sensitive; the avatar in
    // the answer is both shown and stored.
    QTest::newRow("Admin in another case")
        << aliceToken << 200
        << QJsonValue(
               QJsonObject{{QStringLiteral("id"), aliceId},
                           {QStringLiteral("role"), QStringLiteral("Admin")},
                           {QStringLiteral("avatar_url"), QStringLiteral("https://x.example/new.png")}})
        << false << false << QStringLiteral("https://x.example/new.png");
    // A 500 keeps the stored avatar, on the page and in the preferences, and gives no admin.
    QTest::newRow("server error keeps the stored avatar")
        << aliceToken << 500 << QJsonValue(QJsonObject{{QStringLiteral("error"), QStringLiteral("boom")}})
        << true << false << storedAvatar;
}

void TestProfileSettings::loading()
{
    QFETCH(QString, token);
    QFETCH(int, status);
    QFETCH(QJsonValue, me);
    QFETCH(bool, storedInactive);
    QFETCH(bool, admin);
    QFETCH(QString, avatar);

    Settings settings(m_server);
    settings.fixture.preferences.setString(QStringLiteral("chat_jwt"), token);
    // The shared inactive-locations value starts opposite the stored preference, so equal values
    // after loading show that the page copied the preference into it.
    settings.fixture.preferences.setBool(QStringLiteral("show_inactive_locations"), storedInactive);
    settings.inactiveLocations.setValue(!storedInactive);
    if (status)
        m_server.setNextAnswer({.path = QStringLiteral("/api/me"), .status = status, .body = me});

    ProfileSettingsScreenState &page = settings.open();
    // Still loading right after open: the load ends later, through the event loop.
    QVERIFY(page.loading());
    QTRY_VERIFY(!page.loading());

    QCOMPARE(page.isAdmin(), admin);
    QCOMPARE(page.avatarUrl(), avatar);
    // An empty expected avatar means the stored one must stay: the admin row expects storedAvatar
    // in the preferences while the page shows none.
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("chat_avatar_url")).value_or(QString()),
             avatar.isEmpty() ? storedAvatar : avatar);
    QCOMPARE(settings.inactiveLocations.value(), storedInactive);
    QCOMPARE(page.showInactiveLocations(), storedInactive);
    QCOMPARE(page.displayName(), QStringLiteral("Max"));
    QCOMPARE(page.versionLine(), QStringLiteral("lumtra 1.2.3+45"));
}

void TestProfileSettings::defaultStationOnLoad_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");

    // A known station id maps to its tile index, here 2.
    QTest::newRow("a known id") << QVariant(QStringLiteral("bruchwelle")) << 2;
    // An unknown id falls to tile 0, not to the radio's station.
    QTest::newRow("an unknown id") << QVariant(QStringLiteral("gone-fm")) << 0;
    // A value that is not a string is treated like no value, so the page shows tile 1, the station
    // the radio was switched to below.
    QTest::newRow("a value of the wrong kind counts as none") << QVariant(true) << 1;
    QTest::newRow("none: the station the radio plays") << QVariant() << 1;
}

void TestProfileSettings::defaultStationOnLoad()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);

    Settings settings(m_server);
    settings.startRadio();
    // Blocks until the radio switch has finished, so the page reads station 1 as the current one.
    QCoro::waitFor(settings.radio->switchStation(1));
    if (stored.isValid())
        settings.fixture.preferences.setValue(QStringLiteral("radio_default_station_id"), stored);
    else
        settings.fixture.preferences.remove(QStringLiteral("radio_default_station_id"));

    QCOMPARE(settings.openLoaded().defaultStation(), shown);
}

void TestProfileSettings::nameSave_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("snack");

    // Trimmed input equal to the current name sends nothing and shows no snack.
    QTest::newRow("blanks around the same name")
        << QStringLiteral("  Max  ") << 0 << false << QStringLiteral("Max") << QString();
    // Input of blanks only sends nothing and keeps Max.
    QTest::newRow("only blanks") << QStringLiteral("   ") << 0 << false << QStringLiteral("Max") << QString();
    // " Moritz " is trimmed, sent as displayName Moritz and stored, with a success snack.
    QTest::newRow("a new name") << QStringLiteral(" Moritz ") << 0 << true << QStringLiteral("Moritz")
                                << QStringLiteral("Name gespeichert ✓");
    // A 400 answer: the request was sent, but the name stays Max and an error snack shows.
    QTest::newRow("refused") << QStringLiteral("Moritz") << 400 << true << QStringLiteral("Max")
                             << QStringLiteral("Name konnte nicht gespeichert werden");
}

void TestProfileSettings::nameSave()
{
    QFETCH(QString, input);
    QFETCH(int, status);
    QFETCH(bool, sent);
    QFETCH(QString, stored);
    QFETCH(QString, snack);

    Settings settings(m_server);
    ProfileSettingsScreenState &page = settings.openLoaded();
    if (status)
        m_server.setNextAnswer({.method = QStringLiteral("PATCH"),
                                .path = QStringLiteral("/api/me"),
                                .status = status,
                                .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("nope")}}});
    page.startEditingName();
    page.setNameInput(input);
    page.saveName();
    // Only a sent request has a reply to wait for; the other rows are checked at once.
    if (sent)
        QTRY_VERIFY(!settings.fixture.snackBars.text().isEmpty());

    const QJsonArray patches = settings.requestsBesidesMe();
    QCOMPARE(patches.size(), sent ? 1 : 0);
    if (sent) {
        const QJsonObject patch = patches.first().toObject();
        QCOMPARE(patch.value(QStringLiteral("method")).toString(), QStringLiteral("PATCH"));
        const QJsonObject body{{QStringLiteral("displayName"), QStringLiteral("Moritz")}};
        QCOMPARE(patch.value(QStringLiteral("body")).toObject(), body);
    }
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("beer_display_name")), stored);
    QCOMPARE(page.displayName(), stored);
    QCOMPARE(settings.fixture.snackBars.text(), snack);
    // saved is true only for the Moritz row: editing closes after a successful save and stays open
    // when the save was skipped or refused.
    const bool saved = stored != QLatin1StringView("Max");
    QCOMPARE(page.editingName(), !saved);
    QVERIFY(!page.busy());
    if (!snack.isEmpty())
        QCOMPARE(settings.fixture.snackBars.kind(),
                 saved ? SnackBarHost::Kind::Success : SnackBarHost::Kind::Error);

    // Cancel resets the input to the stored name: Moritz after a save, Max otherwise.
    page.cancelEditingName();
    QCOMPARE(page.nameInput(), stored);
    QVERIFY(!page.editingName());
}

void TestProfileSettings::notificationSegments_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");

    // Levels 0, 1 and 2 store loud, silent and off, as the rows show.
    QTest::newRow("Direktchats Aus") << 0 << 2 << "notif_direct"
                                     << "off";
    QTest::newRow("Gruppenchats Laut") << 1 << 0 << "notif_groups"
                                       << "loud";
    QTest::newRow("Regionale Gruppen Aus") << 2 << 2 << "notif_regional_groups"
                                           << "off";
    QTest::newRow("Global-Gruppe Still") << 3 << 1 << "notif_global_group"
                                         << "silent";
    QTest::newRow("Bier: von Freunden Still") << 4 << 1 << "notif_beer_friends"
                                              << "silent";
    QTest::newRow("Bier: von Gruppen Aus") << 5 << 2 << "notif_beer_group"
                                           << "off";
    QTest::newRow("Bier: von allen anderen Laut") << 6 << 0 << "notif_beer_all"
                                                  << "loud";
}

void TestProfileSettings::notificationSegments()
{
    QFETCH(int, row);
    QFETCH(int, level);
    QFETCH(QString, key);
    QFETCH(QString, stored);

    Settings settings(m_server);
    ProfileSettingsScreenState &page = settings.openLoaded();
    const QVariantList before = page.notifLevels();
    // The defaults of the seven rows, read from preferences that hold none of these keys.
    QCOMPARE(before, QVariantList({0, 1, 1, 2, 0, 0, 1}));
    // The level is stored at once; the check below does not wait.
    page.setNotifLevel(row, level);

    QCOMPARE(settings.fixture.preferences.getString(key), stored);
    QVariantList expected = before;
    expected[row] = level;
    QCOMPARE(page.notifLevels(), expected);
    // A fresh page reads the level back.
    QCOMPARE(settings.openLoaded().notifLevels(), expected);
}

void TestProfileSettings::switchesStore_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("key");

    // name picks which setter and getter the lambdas below call.
    QTest::newRow("Tastentöne im Chat") << "keystroke"
                                        << "chat_keystroke_sounds";
    QTest::newRow("Vergangene Events anzeigen") << "pastEvents"
                                                << "show_past_events";
    QTest::newRow("Inaktive Locations laden") << "inactiveLocations"
                                              << "show_inactive_locations";
    QTest::newRow("Debug Channel") << "debugChannel"
                                   << "updates_debug_channel";
}

void TestProfileSettings::switchesStore()
{
    QFETCH(QString, name);
    QFETCH(QString, key);

    Settings settings(m_server);
    ProfileSettingsScreenState &page = settings.openLoaded();
    const auto flip = [&](bool value) {
        if (name == QLatin1StringView("keystroke"))
            page.setKeystrokeSounds(value);
        else if (name == QLatin1StringView("pastEvents"))
            page.setShowPastEvents(value);
        else if (name == QLatin1StringView("inactiveLocations"))
            page.setShowInactiveLocations(value);
        else
            page.setDebugChannel(value);
    };
    const auto shown = [&] {
        if (name == QLatin1StringView("keystroke"))
            return page.keystrokeSounds();
        if (name == QLatin1StringView("pastEvents"))
            return page.showPastEvents();
        if (name == QLatin1StringView("inactiveLocations"))
            return page.showInactiveLocations();
        return page.debugChannel();
    };
    // Going false, true, false covers both directions of change, whatever the switch's default.
    for (const bool value : {false, true, false}) {
        flip(value);
        // QTRY allows the shown value to follow the change later.
        QTRY_COMPARE(shown(), value);
        QCOMPARE(settings.fixture.preferences.getBool(key), std::optional(value));
        // The inactive-locations switch also updates the shared value the rest of the app reads.
        if (name == QLatin1StringView("inactiveLocations"))
            QCOMPARE(settings.inactiveLocations.value(), value);
        if (name == QLatin1StringView("debugChannel"))
            QCOMPARE(
                page.debugChannelSubtitle(),
                value ? QStringLiteral("Aktiv: App bezieht Update-Version und Download aus dem Debug-Kanal.")
                      : QStringLiteral("Aus: App nutzt normales Release für alle Nutzer."));
    }
}

void TestProfileSettings::stationTileStoresDefault()
{
    Settings settings(m_server);
    settings.startRadio();
    ProfileSettingsScreenState &page = settings.openLoaded();
    QCOMPARE(page.defaultStation(), 0);

    // The tile shows the choice at once, and the station's id, not its index, is stored.
    page.selectDefaultStation(1);
    // Shown at once, before the radio finished switching.
    QCOMPARE(page.defaultStation(), 1);
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("radio_default_station_id")),
             settings.stations[1].id);
    // The radio itself reaches the station only later, so this check waits.
    QTRY_COMPARE(settings.radio->selectedIndex(), 1);
}

void TestProfileSettings::signOut_data()
{
    QTest::addColumn<qsizetype>("queued");
    QTest::addColumn<QString>("question");
    // With nothing queued, the question is a single line.
    QTest::newRow("nothing queued") << qsizetype(0)
                                    << QStringLiteral("Du wirst auf diesem Gerät ausgeloggt.");
    // Each queued text adds a line warning that it will be lost.
    QTest::newRow("one text queued") << qsizetype(1)
                                     << QStringLiteral("Du wirst auf diesem Gerät ausgeloggt.\n"
                                                       "1 ungesendete Nachricht geht dabei verloren.");
}

void TestProfileSettings::signOut()
{
    QFETCH(qsizetype, queued);
    QFETCH(QString, question);
    Settings settings(m_server);
    settings.queuedTexts = queued;
    ProfileSettingsScreenState &page = settings.openLoaded();
    // The router starts at "/", so staying put and moving to /qr-login can be told apart.
    settings.fixture.router.go(QStringLiteral("/"));

    // Cancelled, nothing changes.
    page.signOut();
    DialogHost &dialogs = settings.fixture.dialogs;
    QTRY_VERIFY(dialogs.open());
    QCOMPARE(dialogs.title(), QStringLiteral("Abmelden?"));
    QCOMPARE(dialogs.text(), question);
    QCOMPARE(dialogs.cancelLabel(), QStringLiteral("Abbrechen"));
    QCOMPARE(dialogs.confirmLabel(), QStringLiteral("Abmelden"));
    // A false answer is the cancel button.
    dialogs.answer(dialogs.currentId(), false);
    QTRY_VERIFY(!dialogs.open());
    // Lets any work queued by the cancelled dialog run before the checks that nothing changed.
    QCoreApplication::processEvents();
    QVERIFY(settings.fixture.auth.loggedIn());
    QCOMPARE(settings.fixture.router.location(), QStringLiteral("/"));
    QVERIFY(settings.requestsBesidesMe().isEmpty());

    page.signOut();
    QTRY_VERIFY(dialogs.open());
    // Confirming signs out.
    dialogs.answer(dialogs.currentId(), true);

    QTRY_COMPARE(settings.fixture.router.location(), QStringLiteral("/qr-login"));
    // The only write is one DELETE of the device, checked below.
    QTRY_COMPARE(settings.requestsBesidesMe().size(), 1);
    const QJsonObject request = settings.requestsBesidesMe().first().toObject();
    QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
    QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/auth/device"));
    // The token, user id, name and avatar keys must be gone after signing out.
    for (const char *key : {"chat_jwt", "chat_user_id", "beer_display_name", "chat_avatar_url"})
        QVERIFY2(!settings.fixture.preferences.containsKey(QString::fromLatin1(key)), key);
    QVERIFY(!settings.fixture.auth.loggedIn());
}

void TestProfileSettings::deletionGate_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("enabled");

    // Only the trimmed, exact "LÖSCHEN" enables: lower case, the OE spelling, empty input and
    // extra words fail, while blanks around it pass.
    QTest::newRow("lower case") << QStringLiteral("löschen") << false;
    QTest::newRow("OE for Ö") << QStringLiteral("LOESCHEN") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("exact") << QStringLiteral("LÖSCHEN") << true;
    QTest::newRow("blanks around") << QStringLiteral(" LÖSCHEN ") << true;
    QTest::newRow("more words") << QStringLiteral("LÖSCHEN JETZT") << false;
}

void TestProfileSettings::deletionGate()
{
    QFETCH(QString, input);
    QFETCH(bool, enabled);

    AccountDeletionDialogState dialog;
    QList<bool> answers;
    connect(&dialog, &AccountDeletionDialogState::answered, this, [&](bool yes) { answers.append(yes); });
    dialog.setInput(input);
    QCOMPARE(dialog.canDelete(), enabled);
    // confirm then dismiss: an enabled dialog answers true on confirm and nothing more on dismiss,
    // while a disabled one ignores confirm and answers false on dismiss. Either way answers holds
    // just the value of enabled.
    dialog.confirm();
    dialog.dismiss();
    QCOMPARE(answers, QList<bool>{enabled});
}

void TestProfileSettings::deleteAccount_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("knownUser");
    QTest::addColumn<bool>("deleted");

    // Status 0 leaves the server's own answer, which confirms the deletion.
    QTest::newRow("confirmed by the server") << 0 << true << true;
    QTest::newRow("server error") << 500 << true << false;
    // Without a user id no DELETE is sent, and the page fails as on a server error.
    QTest::newRow("no user id") << 0 << false << false;
}

void TestProfileSettings::deleteAccount()
{
    QFETCH(int, status);
    QFETCH(bool, knownUser);
    QFETCH(bool, deleted);

    Settings settings(m_server);
    MemoryPreferences &preferences = settings.fixture.preferences;
    if (!knownUser)
        preferences.remove(QStringLiteral("chat_user_id"));
    // A draft and a notification level that only a successful deletion may wipe.
    preferences.setString(QStringLiteral("chat_draft_c1"), QStringLiteral("Entwurf"));
    preferences.setString(QStringLiteral("notif_direct"), QStringLiteral("off"));
    if (status)
        m_server.setNextAnswer({.method = QStringLiteral("DELETE"),
                                .path = QStringLiteral("/api/users/") + aliceId,
                                .status = status,
                                .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("boom")}}});
    ProfileSettingsScreenState &page = settings.openLoaded();
    settings.fixture.router.go(QStringLiteral("/"));
    // Kept to show that a failed deletion leaves every key in place.
    const QStringList keysBefore = preferences.keys();

    page.deleteAccount();
    DialogHost &dialogs = settings.fixture.dialogs;
    // The host holds the dialog's state; the test fills it and confirms it directly, without a
    // view.
    auto *dialog = qobject_cast<AccountDeletionDialogState *>(dialogs.viewDialogState());
    QVERIFY(dialog);
    QCOMPARE(dialogs.viewDialog(),
             QUrl(QStringLiteral("qrc:/Lumtra/screens/profile/AccountDeletionDialog.qml")));
    dialog->setInput(QStringLiteral(" LÖSCHEN "));
    dialog->confirm();
    // Tells the host the dialog closed, as the view would report after confirm.
    dialogs.viewDialogClosed(dialogs.viewDialogId());

    if (deleted) {
        QTRY_COMPARE(settings.fixture.router.location(), QStringLiteral("/qr-login"));
        QCOMPARE(preferences.keys(), QStringList());
        // The cleanup steps the fixture records, in order, all under Alice's token.
        QCOMPARE(settings.fixture.steps,
                 QStringList({QStringLiteral("initMessageCache token=test-token-alice"),
                              QStringLiteral("purgeMessageCache token=test-token-alice"),
                              QStringLiteral("purgeOfflineQueue token=test-token-alice"),
                              QStringLiteral("purgeAvatars token=test-token-alice")}));
        QVERIFY(!settings.fixture.auth.loggedIn());
        QVERIFY(!settings.fixture.chat.token());
    } else {
        QTRY_COMPARE(settings.fixture.snackBars.text(),
                     QStringLiteral("Account konnte nicht gelöscht werden"));
        QCOMPARE(settings.fixture.snackBars.kind(), SnackBarHost::Kind::Error);
        QCOMPARE(preferences.keys(), keysBefore);
        QVERIFY(settings.fixture.steps.isEmpty());
        QVERIFY(settings.fixture.auth.loggedIn());
        QCOMPARE(settings.fixture.router.location(), QStringLiteral("/"));
    }
    const QJsonArray requests = settings.requestsBesidesMe();
    // The DELETE goes out whenever a user id is known, whether it succeeds or not.
    QCOMPARE(requests.size(), knownUser ? 1 : 0);
    if (knownUser) {
        const QJsonObject request = requests.first().toObject();
        QCOMPARE(request.value(QStringLiteral("method")).toString(), QStringLiteral("DELETE"));
        QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/users/") + aliceId);
    }
}

void TestProfileSettings::avatarChange_data()
{
    QTest::addColumn<bool>("withCropper");
    QTest::addColumn<bool>("cancels");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("uploads");
    QTest::addColumn<QString>("snack");

    // On success the server assigns its own avatar path, checked below.
    QTest::newRow("uploaded") << true << false << 0 << true << QStringLiteral("Profilbild aktualisiert ✓");
    QTest::newRow("server error") << true << false << 500 << true
                                  << QStringLiteral("Hochladen fehlgeschlagen");
    // Cancelling the crop asks the cropper once and uploads nothing.
    QTest::newRow("crop cancelled") << true << true << 0 << false << QString();
    // Without a cropper the picked file is never uploaded, and no cropper is asked.
    QTest::newRow("no cropper") << false << false << 0 << false << QString();
}

void TestProfileSettings::avatarChange()
{
    QFETCH(bool, withCropper);
    QFETCH(bool, cancels);
    QFETCH(int, status);
    QFETCH(bool, uploads);
    QFETCH(QString, snack);

    Settings settings(m_server);
    settings.cropper.cancels = cancels;
    if (status)
        m_server.setNextAnswer({.method = QStringLiteral("POST"),
                                .path = QStringLiteral("/api/users/avatar"),
                                .status = status,
                                .body = QJsonObject{{QStringLiteral("error"), QStringLiteral("boom")}}});
    ProfileSettingsScreenState &page = settings.openLoaded(withCropper);
    page.openAvatarPreview();
    // Picking closes the avatar sheet at once, before any crop or upload.
    QVERIFY(page.avatarSheetOpen());

    page.pickAvatar();
    QVERIFY(!page.avatarSheetOpen());
    // Each row waits for its last visible effect: a snack after an upload, otherwise the crop
    // request when there is a cropper, and then for the page to stop being busy.
    if (uploads)
        QTRY_VERIFY(!settings.fixture.snackBars.text().isEmpty());
    else if (withCropper)
        QTRY_COMPARE(settings.cropper.requests.size(), 1);
    QTRY_VERIFY(!page.busy());

    QCOMPARE(settings.cropper.requests,
             withCropper ? QStringList{QStringLiteral("/pictures/me.png")} : QStringList());
    const QJsonArray requests = settings.requestsBesidesMe();
    QCOMPARE(requests.size(), uploads ? 1 : 0);
    QCOMPARE(settings.fixture.snackBars.text(), snack);
    // The double knows no avatar of Alice's: the page shows none while the stored one stays.
    QString avatar;
    if (uploads) {
        const QJsonObject request = requests.first().toObject();
        QCOMPARE(request.value(QStringLiteral("path")).toString(), QStringLiteral("/api/users/avatar"));
        const QJsonObject part =
            request.value(QStringLiteral("body")).toObject().value(QStringLiteral("avatar")).toObject();
        // The server records the upload part: a JPEG of non-zero size.
        QCOMPARE(part.value(QStringLiteral("contentType")).toString(), QStringLiteral("image/jpeg"));
        QVERIFY(part.value(QStringLiteral("size")).toInt() > 0);
        if (!status)
            avatar = QStringLiteral("/uploads/avatars/") + aliceId + QStringLiteral("-1.jpg");
        QCOMPARE(settings.fixture.snackBars.kind(),
                 status ? SnackBarHost::Kind::Error : SnackBarHost::Kind::Success);
    }
    QCOMPARE(page.avatarUrl(), avatar);
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("chat_avatar_url")),
             avatar.isEmpty() ? storedAvatar : avatar);
    // The per-user avatar key is written only after a successful upload.
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("av_url_") + aliceId),
             uploads && !status ? std::optional(avatar) : std::nullopt);
    // The cropped file is gone, whatever the upload's outcome.
    QTRY_COMPARE(QDir(settings.workFolder.path()).entryList(QDir::Files), QStringList());
}

void TestProfileSettings::view_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("admin");

    // The admin tiles show only with the admin token.
    QTest::newRow("admin") << adminToken << true;
    QTest::newRow("member") << aliceToken << false;
}

void TestProfileSettings::view()
{
    QFETCH(QString, token);
    QFETCH(bool, admin);

    Settings settings(m_server);
    settings.fixture.preferences.setString(QStringLiteral("chat_jwt"), token);
    ProfileSettingsScreenState &page = settings.openLoaded();
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    QVERIFY(showView(view, QStringLiteral("screens/profile/ProfileSettingsScreen.qml"),
                     {{QStringLiteral("state"), QVariant::fromValue(&page)}}, QSize(900, 2200)));
    // The window must be exposed before items are looked up and clicked.
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    QCOMPARE(findItem(view, QStringLiteral("adminStreamersTile"))->isVisible(), admin);
    QCOMPARE(findItem(view, QStringLiteral("adminWebhooksTile"))->isVisible(), admin);
    QCOMPARE(findItem(view, QStringLiteral("versionLine"))->property("text").toString(),
             QStringLiteral("lumtra 1.2.3+45"));
    // No button label may be reported by the check.
    QCOMPARE(buttonLabelsNotAsWritten(view.contentItem()), QStringList());
    keepShot(view, QStringLiteral("settings-page"));

    // "Global-Gruppe" starts off; "Laut" stores loud and shows it.
    clickItem(view, findItem(view, QStringLiteral("notif3_0")));
    // The click stores the level at once; the checked state follows later.
    QCOMPARE(settings.fixture.preferences.getString(QStringLiteral("notif_global_group")),
             QStringLiteral("loud"));
    QTRY_VERIFY(findItem(view, QStringLiteral("notif3_0"))->property("checked").toBool());
    // The other segment of the same row, off until now, is no longer checked.
    QVERIFY(!findItem(view, QStringLiteral("notif3_2"))->property("checked").toBool());

    // The debug switch's subtitle follows it.
    clickItem(view, findItem(view, QStringLiteral("debugChannelSwitch")));
    // The page's flag follows the click later, so this check waits.
    QTRY_VERIFY(page.debugChannel());
    QCOMPARE(settings.fixture.preferences.getBool(QStringLiteral("updates_debug_channel")),
             std::optional(true));

    // A click on the name display opens editing: the field appears and takes focus.
    clickItem(view, findItem(view, QStringLiteral("nameDisplay")));
    QTRY_VERIFY(findItem(view, QStringLiteral("nameField"))->isVisible());
    QTRY_VERIFY(findItem(view, QStringLiteral("nameField"))->hasActiveFocus());
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

void TestProfileSettings::deletionDialogView()
{
    AccountDeletionDialogState state;
    QList<bool> answers;
    connect(&state, &AccountDeletionDialogState::answered, this, [&](bool yes) { answers.append(yes); });
    QQuickView view;
    QmlWarnings warnings(*view.engine());
    // Wraps the dialog in an item that passes the state through a required property.
    QVERIFY(showQml(view,
                    "import QtQuick\nimport Lumtra\nItem {\n"
                    "    required property AccountDeletionDialogState dialogState\n"
                    "    AccountDeletionDialog { state: dialogState }\n}\n",
                    {{QStringLiteral("dialogState"), QVariant::fromValue(&state)}}, QSize(800, 600)));
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    auto *dialog = view.rootObject()->findChild<QObject *>(QStringLiteral("accountDeletionDialog"));
    QVERIFY(dialog);
    // The dialog is opened through its QML open method, then the test waits until it reports
    // opened.
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *input = findItem(view, QStringLiteral("deletionInput"));
    QQuickItem *confirm = findItem(view, QStringLiteral("deletionConfirmButton"));
    QVERIFY(input && confirm);
    QTRY_VERIFY(confirm->isVisible() && confirm->width() > 0);
    // Confirm starts disabled while the input is empty.
    QVERIFY(!confirm->isEnabled());

    input->forceActiveFocus();
    // Blanks around the word are trimmed, so this enables confirm.
    typeText(view, QStringLiteral("  LÖSCHEN "));
    QTRY_VERIFY(confirm->isEnabled());
    // Two backspaces remove the trailing blank and the N, leaving "  LÖSCHE", which disables
    // confirm.
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTest::keyClick(&view, Qt::Key_Backspace);
    QTRY_VERIFY(!confirm->isEnabled());
    // Restoring the N gives "  LÖSCHEN", which enables confirm again.
    typeText(view, QStringLiteral("N"));
    QTRY_VERIFY(confirm->isEnabled());

    // Clicking confirm answers true exactly once.
    clickItem(view, confirm);
    QTRY_COMPARE(answers, QList<bool>{true});
    QVERIFY2(warnings.warnings.isEmpty(), qPrintable(warnings.text()));
}

// The QML views need a GUI application, so this uses the full test main.
QTEST_MAIN(TestProfileSettings)
#include "tst_profile_settings.moc"
