/*
 * Backs the settings page. The constructor starts load, which shows the stored name and avatar at
 * once, then fetches the own account and reads stored levels, switches, sound and station before
 * clearing loading. Waiting actions run as coroutines that hold a QPointer to the page and stop
 * touching it once it is gone. Account deletion still finishes its local clean-up after the server
 * has deleted. Stored switches share storeSwitch, notification rows use paired getter and setter
 * tables, and each change emits changed so every bound property refreshes.
 */
#include "screens/profile/profile_settings_screen.h"

#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "navigation/unsent_texts_warning.h"
#include "platform/app_version.h"
#include "platform/image_cropper.h"
#include "platform/media_picker.h"
#include "platform/preferences.h"
#include "providers/locations_provider.h"
#include "providers/radio_notifier.h"
#include "screens/profile/account_deletion_dialog.h"
#include "services/chat/chat_service.h"
#include "services/chat/chat_sound_service.h"
#include "services/media/avatar_cache_manager.h"
#include "services/media/media_work_folder.h"
#include "services/session/desktop_auth.h"
#include "services/session/local_session.h"
#include "services/session/oauth_service.h"
#include "services/session/signed_in_account.h"
#include "utils/signal_awaiter.h"

#include <QDebug>

namespace {

// Preference keys for the three stored switches; load reads each with false as its default.
constexpr QLatin1StringView showPastEventsKey{"show_past_events"};
constexpr QLatin1StringView showInactiveLocationsKey{"show_inactive_locations"};
constexpr QLatin1StringView debugChannelKey{"updates_debug_channel"};

using LevelGetter = NotifLevel (NotifPrefs::*)() const;
using LevelSetter = void (NotifPrefs::*)(NotifLevel);

// The rows in the page's order.
constexpr LevelGetter levelGetters[ProfileSettingsScreenState::notifRowCount] = {
    &NotifPrefs::getDirect,      &NotifPrefs::getGroups,     &NotifPrefs::getRegionalGroups,
    &NotifPrefs::getGlobalGroup, &NotifPrefs::getBeerFriend, &NotifPrefs::getBeerGroup,
    &NotifPrefs::getBeerAll};
// Same row order as the getters, so one row index reads and writes the same preference; row 0, for
// instance, is direct messages.
constexpr LevelSetter levelSetters[ProfileSettingsScreenState::notifRowCount] = {
    &NotifPrefs::setDirect,      &NotifPrefs::setGroups,     &NotifPrefs::setRegionalGroups,
    &NotifPrefs::setGlobalGroup, &NotifPrefs::setBeerFriend, &NotifPrefs::setBeerGroup,
    &NotifPrefs::setBeerAll};

} // namespace

ProfileSettingsScreenState::ProfileSettingsScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    // The coroutine starts at once, so the stored name and avatar are in place before the
    // constructor returns.
    load();
}

void ProfileSettingsScreenState::setNameInput(const QString &text)
{
    // Unchanged text emits nothing, so bindings that write the value back do not loop.
    if (text == m_nameInput)
        return;
    m_nameInput = text;
    emit nameInputChanged();
}

QVariantList ProfileSettingsScreenState::notifLevels() const
{
    QVariantList levels;
    // QML gets plain ints in row order.
    for (const NotifLevel level : m_levels)
        levels.append(static_cast<int>(level));
    return levels;
}

QVariantList ProfileSettingsScreenState::stations() const
{
    QVariantList tiles;
    // Built fresh on each read; the table is never changed after construction, which is why the
    // property is constant.
    for (const RadioStation &station : m_deps.stations)
        tiles.append(QVariantMap{{QStringLiteral("name"), station.name},
                                 {QStringLiteral("tagline"), station.tagline}});
    return tiles;
}

QString ProfileSettingsScreenState::debugChannelSubtitle() const
{
    return m_debugChannel
               ? QStringLiteral("Aktiv: App bezieht Update-Version und Download aus dem Debug-Kanal.")
               : QStringLiteral("Aus: App nutzt normales Release für alle Nutzer.");
}

bool ProfileSettingsScreenState::isAdmin() const
{
    // m_role is empty until the fetched account supplies one, so administrator entries stay hidden
    // before that or when the fetch fails.
    return m_role == QLatin1StringView("admin");
}

QCoro::Task<> ProfileSettingsScreenState::load()
{
    QPointer<ProfileSettingsScreenState> self(this);
    // Stored values come first so the page has content while the server is asked; the chat
    // service's id fills in when none is stored.
    const SignedInAccount account(m_deps.preferences);
    m_displayName = account.displayName();
    m_userId = account.userId();
    m_avatarUrl = account.avatarUrl();
    if (!m_userId)
        m_userId = m_deps.chat.currentUserId();
    setNameInput(m_displayName);
    emit changed();

    QCoro::Task<std::optional<OwnAccount>> fetching = m_deps.chat.fetchMe();
    const std::optional<OwnAccount> me = co_await fetching;
    // The page may have closed during the fetch, and every later step uses its members.
    if (!self)
        co_return;
    Preferences *preferences = m_deps.preferences;
    if (me) {
        // The fetched avatar replaces the stored one even when it is empty; only a present one is
        // written back.
        m_avatarUrl = me->avatarUrl;
        if (m_avatarUrl)
            SignedInAccount(preferences).setAvatarUrl(*m_avatarUrl);
        m_role = me->role;
    } else {
        qDebug() << "[ProfileSettings] own account not read; keeping the stored avatar";
    }

    if (preferences) {
        const NotifPrefs notif(*preferences);
        // Each row calls its getter through the member-pointer table; for example, row 0 reads
        // getDirect.
        for (int row = 0; row < notifRowCount; ++row)
            m_levels[row] = (notif.*levelGetters[row])();
    }
    m_keystrokeSounds = m_deps.sounds.enabled();
    loadDefaultStation();
    if (preferences) {
        m_showPastEvents = preferences->getBool(showPastEventsKey).value_or(false);
        m_showInactiveLocations = preferences->getBool(showInactiveLocationsKey).value_or(false);
    }
    // This is pushed even without preferences (as false), so the shared flag always matches the
    // switch.
    m_deps.inactiveLocations.setValue(m_showInactiveLocations);
    // For example, version name 1.4 with build 27 gives "1.4+27", which the page shows as "lumtra
    // 1.4+27".
    if (m_deps.version)
        m_version = m_deps.version->versionName() + QLatin1Char('+') + m_deps.version->buildNumber();
    if (preferences)
        m_debugChannel = preferences->getBool(debugChannelKey).value_or(false);
    // This is cleared only after every stored value is in place.
    m_loading = false;
    emit changed();
}

void ProfileSettingsScreenState::loadDefaultStation()
{
    // A stored station id takes precedence; without one, the radio's current selection is used, or
    // 0 when there is no radio.
    const std::optional<QString> stored =
        m_deps.preferences ? m_deps.preferences->getString(RadioNotifier::defaultStationKey) : std::nullopt;
    if (!stored) {
        m_defaultStation = m_deps.radio ? m_deps.radio->selectedIndex() : 0;
        return;
    }
    // An id no longer in the table falls back to 0; with duplicate ids the last match wins.
    m_defaultStation = 0;
    for (int index = 0; index < int(m_deps.stations.size()); ++index) {
        if (m_deps.stations[index].id == *stored)
            m_defaultStation = index;
    }
}

void ProfileSettingsScreenState::back()
{
    m_deps.router.back(QString(AppLocations::home));
}

void ProfileSettingsScreenState::startEditingName()
{
    // Starts from the saved name, dropping any earlier unsaved text.
    setNameInput(m_displayName);
    m_editingName = true;
    emit changed();
}

void ProfileSettingsScreenState::cancelEditingName()
{
    setNameInput(m_displayName);
    m_editingName = false;
    emit changed();
}

void ProfileSettingsScreenState::saveName()
{
    const QString name = m_nameInput.trimmed();
    // Nothing is sent while another save or upload is running, for a blank or whitespace-only
    // name, or for the current name.
    if (m_busy || name.isEmpty() || name == m_displayName)
        return;
    // The task is not awaited: its first steps run now and the rest after the server answers.
    saveNameTask(name);
}

QCoro::Task<> ProfileSettingsScreenState::saveNameTask(QString name)
{
    QPointer<ProfileSettingsScreenState> self(this);
    m_busy = true;
    emit changed();
    SnackBarHost &snackBars = m_deps.presenters.snackBars;
    QCoro::Task<ApiResult<int>> sending = m_deps.chat.updateDisplayName(name);
    const ApiResult<int> result = co_await sending;
    if (!self)
        co_return;
    m_busy = false;
    // On failure, editing stays open with the typed text so the member can try again.
    if (!result.ok()) {
        qDebug().noquote() << "[ProfileSettings] name not saved:" << result.error();
        emit changed();
        snackBars.show(QStringLiteral("Name konnte nicht gespeichert werden"), SnackBarHost::Kind::Error);
        co_return;
    }
    // The name is stored locally only after the server accepted it; then the editor closes showing
    // the trimmed name.
    SignedInAccount(m_deps.preferences).setDisplayName(name);
    m_displayName = name;
    m_editingName = false;
    setNameInput(name);
    emit changed();
    snackBars.show(QStringLiteral("Name gespeichert ✓"), SnackBarHost::Kind::Success);
}

void ProfileSettingsScreenState::openAvatarPreview()
{
    m_avatarSheetOpen = true;
    emit changed();
}

void ProfileSettingsScreenState::closeAvatarPreview()
{
    if (!m_avatarSheetOpen)
        return;
    m_avatarSheetOpen = false;
    emit changed();
}

void ProfileSettingsScreenState::pickAvatar()
{
    // The preview sheet closes before the picker opens.
    closeAvatarPreview();
    pickAvatarTask();
}

QCoro::Task<> ProfileSettingsScreenState::pickAvatarTask()
{
    QPointer<ProfileSettingsScreenState> self(this);
    QPointer<MediaPicker> picker = m_deps.picker;
    QPointer<ImageCropper> cropper = m_deps.cropper;
    MediaWorkFolder &workFolder = m_deps.workFolder;
    // Without either platform helper the avatar cannot change, so picking is skipped.
    if (!picker || !cropper) {
        qDebug() << "[ProfileSettings] no image picker or cropper; avatar unchanged";
        co_return;
    }
    QCoro::Task<QStringList> picking = picker->pick(MediaPicker::Kind::Image, false);
    const QStringList picked = co_await picking;
    // A cancelled pick gives an empty list; only the first picked file is used.
    if (!self || picked.isEmpty() || !cropper)
        co_return;
    QCoro::Task<QString> reserving = workFolder.reserve(QStringLiteral("avatar"), QStringLiteral("jpg"));
    const QString target = co_await reserving;
    // An empty path means no work file was reserved, so there is nothing to release.
    if (target.isEmpty())
        co_return;
    QCoro::Task<bool> cropping = cropper->crop(picked.first(), target);
    const bool cropped = co_await cropping;
    // A failed crop or a closed page skips the upload, but the reserved file is released either
    // way.
    if (cropped && self)
        co_await uploadCropped(target);
    co_await workFolder.release(target);
}

QCoro::Task<> ProfileSettingsScreenState::uploadCropped(QString croppedPath)
{
    QPointer<ProfileSettingsScreenState> self(this);
    m_busy = true;
    emit changed();
    SnackBarHost &snackBars = m_deps.presenters.snackBars;
    QCoro::Task<std::optional<QString>> uploading = m_deps.chat.uploadAvatar(croppedPath);
    const std::optional<QString> url = co_await uploading;
    if (!self)
        co_return;
    if (!url) {
        m_busy = false;
        emit changed();
        snackBars.show(QStringLiteral("Hochladen fehlgeschlagen"), SnackBarHost::Kind::Error);
        co_return;
    }
    // The avatar cache gets the old and new addresses before the new one is stored; a missing user
    // id or old address goes as an empty string.
    QCoro::Task<> tracking =
        m_deps.avatars.trackSelf(m_userId.value_or(QString()), m_avatarUrl.value_or(QString()), *url);
    co_await tracking;
    if (!self)
        co_return;
    SignedInAccount(m_deps.preferences).setAvatarUrl(*url);
    m_avatarUrl = *url;
    m_busy = false;
    emit changed();
    snackBars.show(QStringLiteral("Profilbild aktualisiert ✓"), SnackBarHost::Kind::Success);
}

void ProfileSettingsScreenState::setNotifLevel(int row, int level)
{
    // Out-of-range rows or levels are ignored; off is the highest valid level, so a level one
    // above it changes nothing.
    if (row < 0 || row >= notifRowCount || level < 0 || level > static_cast<int>(NotifLevel::off))
        return;
    // Shown first, stored second; without preferences the change lasts only as long as this page.
    m_levels[row] = static_cast<NotifLevel>(level);
    emit changed();
    if (m_deps.preferences) {
        NotifPrefs notif(*m_deps.preferences);
        (notif.*levelSetters[row])(m_levels[row]);
    }
}

void ProfileSettingsScreenState::setKeystrokeSounds(bool enabled)
{
    setKeystrokeSoundsTask(enabled);
}

QCoro::Task<> ProfileSettingsScreenState::setKeystrokeSoundsTask(bool enabled)
{
    QPointer<ProfileSettingsScreenState> self(this);
    // The switch follows only after the sound service has applied the choice.
    co_await m_deps.sounds.setEnabled(enabled);
    if (!self)
        co_return;
    m_keystrokeSounds = enabled;
    emit changed();
}

void ProfileSettingsScreenState::openStreamerSubscriptions()
{
    m_deps.router.push(AppLocations::streamers);
}

void ProfileSettingsScreenState::selectDefaultStation(int index)
{
    // Indexes outside the station table change nothing.
    if (index < 0 || index >= int(m_deps.stations.size()))
        return;
    m_defaultStation = index;
    emit changed();
    if (m_deps.radio)
        m_deps.radio->setDefaultStation(index);
}

// Shared by the three stored switches: field points at the bool member to set, for example
// &ProfileSettingsScreenState::m_debugChannel.
void ProfileSettingsScreenState::storeSwitch(QLatin1StringView key, bool value,
                                             bool ProfileSettingsScreenState::*field)
{
    // The key is written before the field changes; without preferences the switch holds only for
    // this page.
    if (m_deps.preferences)
        m_deps.preferences->setBool(key, value);
    this->*field = value;
    emit changed();
}

void ProfileSettingsScreenState::setShowPastEvents(bool value)
{
    storeSwitch(showPastEventsKey, value, &ProfileSettingsScreenState::m_showPastEvents);
}

void ProfileSettingsScreenState::setShowInactiveLocations(bool value)
{
    // The shared flag is told before the value is stored and shown.
    m_deps.inactiveLocations.setValue(value);
    storeSwitch(showInactiveLocationsKey, value, &ProfileSettingsScreenState::m_showInactiveLocations);
}

void ProfileSettingsScreenState::setDebugChannel(bool value)
{
    storeSwitch(debugChannelKey, value, &ProfileSettingsScreenState::m_debugChannel);
}

void ProfileSettingsScreenState::signOut()
{
    signOutTask();
}

QCoro::Task<> ProfileSettingsScreenState::signOutTask()
{
    QPointer<ProfileSettingsScreenState> self(this);
    OAuthService &oauth = m_deps.oauth;
    Router &router = m_deps.router;
    // The dialog text is adjusted by UnsentTextsWarning from the number of queued texts; without a
    // counter that number is 0.
    const ConfirmDialog dialog =
        UnsentTextsWarning::addedTo({.title = QStringLiteral("Abmelden?"),
                                     .text = QStringLiteral("Du wirst auf diesem Gerät ausgeloggt."),
                                     .cancelLabel = QStringLiteral("Abbrechen"),
                                     .confirmLabel = QStringLiteral("Abmelden")},
                                    m_deps.queuedTexts ? m_deps.queuedTexts() : 0);
    const bool confirmed = co_await m_deps.presenters.dialogs.confirm(dialog);
    if (!confirmed || !self)
        co_return;
    // Signing out also clears the signed-in flag.
    co_await oauth.signOut();
    // Only a page that still exists navigates to the QR login.
    if (self)
        router.go(QString(AppLocations::qrLogin));
}

void ProfileSettingsScreenState::deleteAccount()
{
    deleteAccountTask();
}

QCoro::Task<> ProfileSettingsScreenState::deleteAccountTask()
{
    QPointer<ProfileSettingsScreenState> self(this);
    // The dialog object is handed to the view dialog; its answered signal, emitted once, ends the
    // wait below.
    QPointer<AccountDeletionDialogState> dialog = new AccountDeletionDialogState;
    m_deps.presenters.dialogs.showViewDialog(
        QUrl(QStringLiteral("qrc:/Lumtra/screens/profile/AccountDeletionDialog.qml")), dialog.data());
    const bool confirmed = co_await awaitSignal(dialog.data(), &AccountDeletionDialogState::answered);
    if (!confirmed || !self)
        co_return;
    SnackBarHost &snackBars = m_deps.presenters.snackBars;
    // Without a user id, stored or from the chat service, there is no account to name to the
    // server.
    if (!m_userId) {
        qDebug() << "[ProfileSettings] no user id; nothing to delete";
        snackBars.show(QStringLiteral("Account konnte nicht gelöscht werden"), SnackBarHost::Kind::Error);
        co_return;
    }
    // Taken as locals because the steps after a successful deletion run even if the page is gone.
    ChatService &chat = m_deps.chat;
    LocalSession &session = m_deps.session;
    Router &router = m_deps.router;
    QCoro::Task<bool> deleting = chat.deleteAccount(*m_userId);
    const bool deleted = co_await deleting;
    // Local data stays in place when the server did not delete.
    if (!deleted) {
        qDebug() << "[ProfileSettings] the server did not delete the account";
        snackBars.show(QStringLiteral("Account konnte nicht gelöscht werden"), SnackBarHost::Kind::Error);
        co_return;
    }
    // The account is gone: everything it left here goes too, page shown or not.
    chat.clearSession();
    co_await session.endSession(LocalSession::Ending::AccountDeleted);
    qDebug() << "[ProfileSettings] account deleted, local data cleared";
    // Only a page that still exists navigates home.
    if (self)
        router.go(QString(AppLocations::home));
}

void ProfileSettingsScreenState::openAdminStreamers()
{
    m_deps.router.push(AppLocations::adminStreamers);
}

void ProfileSettingsScreenState::openAdminRadioWebhooks()
{
    m_deps.router.push(AppLocations::adminRadioWebhooks);
}
