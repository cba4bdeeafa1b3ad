/*
 * Declares the state behind the member's own settings page. QML reads its properties, all
 * refreshed by the one changed signal except the name input, and calls its invokable actions.
 * Services arrive as one Dependencies bundle: the reference members must outlive every task the
 * page starts, and the QPointer members may be null or vanish. Member defaults hold until the load
 * started by the constructor replaces them.
 */
#pragma once

#include "models/radio_station.h"
#include "navigation/page_presenters.h"
#include "services/chat/notif_prefs.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

#include <functional>
#include <optional>

class AppVersion;
class AvatarCacheManager;
class ChatService;
class ChatSoundService;
class ImageCropper;
class LocalSession;
class MediaPicker;
class MediaWorkFolder;
class OAuthService;
class Preferences;
class RadioNotifier;
class Router;
class ShowInactiveLocations;

// The member's own page: avatar, name, notification levels, sounds, default station, the stored
// switches, sign-out, account deletion and the administrator entries.
class ProfileSettingsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool editingName READ editingName NOTIFY changed)
    Q_PROPERTY(QString nameInput READ nameInput WRITE setNameInput NOTIFY nameInputChanged)
    Q_PROPERTY(bool avatarSheetOpen READ avatarSheetOpen NOTIFY changed)
    // The seven levels in row order, each 0 loud, 1 silent, 2 off.
    Q_PROPERTY(QVariantList notifLevels READ notifLevels NOTIFY changed)
    Q_PROPERTY(bool keystrokeSounds READ keystrokeSounds NOTIFY changed)
    // Each {name, tagline}, in table order.
    Q_PROPERTY(QVariantList stations READ stations CONSTANT)
    Q_PROPERTY(int defaultStation READ defaultStation NOTIFY changed)
    Q_PROPERTY(bool showPastEvents READ showPastEvents NOTIFY changed)
    Q_PROPERTY(bool showInactiveLocations READ showInactiveLocations NOTIFY changed)
    Q_PROPERTY(bool debugChannel READ debugChannel NOTIFY changed)
    Q_PROPERTY(QString debugChannelSubtitle READ debugChannelSubtitle NOTIFY changed)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY changed)
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)

public:
    // Size of the level array here and of both member-pointer tables in the source, so all three
    // must change together.
    static constexpr int notifRowCount = 7;

    // Copied into the page; the referenced services must outlive it, since account deletion still
    // uses the chat service and session after the page is gone.
    struct Dependencies
    {
        Router &router;
        // Supplies the snack bars for results and the dialogs for sign-out and account deletion.
        PagePresenters presenters;
        ChatService &chat;
        QPointer<Preferences> preferences;
        ChatSoundService &sounds;
        // None when start-up made no radio; the station tiles then only store nothing.
        QPointer<RadioNotifier> radio;
        // Its order gives the tile indexes used by defaultStation and selectDefaultStation.
        RadioStationTable stations;
        // Receives the switch's value on load and on every toggle.
        ShowInactiveLocations &inactiveLocations;
        OAuthService &oauth;
        // Sign-out's local clean-up, reused by the account deletion.
        LocalSession &session;
        AvatarCacheManager &avatars;
        QPointer<MediaPicker> picker;
        QPointer<ImageCropper> cropper;
        MediaWorkFolder &workFolder;
        QPointer<AppVersion> version;
        // How many texts the offline queue holds; none: it holds none.
        std::function<qsizetype()> queuedTexts = {};
    };

    explicit ProfileSettingsScreenState(Dependencies dependencies, QObject *parent = nullptr);

    QString displayName() const { return m_displayName; }
    QString avatarUrl() const { return m_avatarUrl.value_or(QString()); }
    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    bool editingName() const { return m_editingName; }
    QString nameInput() const { return m_nameInput; }
    void setNameInput(const QString &text);
    bool avatarSheetOpen() const { return m_avatarSheetOpen; }
    QVariantList notifLevels() const;
    bool keystrokeSounds() const { return m_keystrokeSounds; }
    QVariantList stations() const;
    int defaultStation() const { return m_defaultStation; }
    bool showPastEvents() const { return m_showPastEvents; }
    bool showInactiveLocations() const { return m_showInactiveLocations; }
    bool debugChannel() const { return m_debugChannel; }
    QString debugChannelSubtitle() const;
    bool isAdmin() const;
    QString versionLine() const { return QStringLiteral("lumtra ") + m_version; }

    Q_INVOKABLE void back();
    Q_INVOKABLE void startEditingName();
    Q_INVOKABLE void cancelEditingName();
    // The check button and the input's Enter.
    Q_INVOKABLE void saveName();
    Q_INVOKABLE void openAvatarPreview();
    Q_INVOKABLE void closeAvatarPreview();
    // "Bearbeiten" in the avatar sheet.
    Q_INVOKABLE void pickAvatar();
    // `level` 0 loud, 1 silent, 2 off; shown at once, stored without waiting.
    Q_INVOKABLE void setNotifLevel(int row, int level);
    Q_INVOKABLE void setKeystrokeSounds(bool enabled);
    Q_INVOKABLE void openStreamerSubscriptions();
    Q_INVOKABLE void selectDefaultStation(int index);
    Q_INVOKABLE void setShowPastEvents(bool value);
    Q_INVOKABLE void setShowInactiveLocations(bool value);
    Q_INVOKABLE void setDebugChannel(bool value);
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void openAdminStreamers();
    Q_INVOKABLE void openAdminRadioWebhooks();

signals:
    void changed();
    void nameInputChanged();

private:
    // Started by the constructor; loading clears only when the own-account fetch has returned and
    // the stored values are read.
    QCoro::Task<> load();
    QCoro::Task<> saveNameTask(QString name);
    QCoro::Task<> pickAvatarTask();
    QCoro::Task<> setKeystrokeSoundsTask(bool enabled);
    QCoro::Task<> signOutTask();
    QCoro::Task<> deleteAccountTask();
    QCoro::Task<> uploadCropped(QString croppedPath);
    void loadDefaultStation();
    // field points at the bool member to set once the key is written.
    void storeSwitch(QLatin1StringView key, bool value, bool ProfileSettingsScreenState::*field);

    Dependencies m_deps;
    QString m_displayName;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_userId;
    // Set only from the fetched own account; isAdmin compares it with "admin".
    std::optional<QString> m_role;
    // Stays true until load has read everything.
    bool m_loading = true;
    // True while a name save or avatar upload is running; saveName refuses to start while it is
    // set.
    bool m_busy = false;
    bool m_editingName = false;
    // Shown until load reads the stored levels, and kept when there are no preferences.
    NotifLevel m_levels[notifRowCount] = {NotifLevel::loud,  NotifLevel::silent, NotifLevel::silent,
                                          NotifLevel::off,   NotifLevel::loud,   NotifLevel::loud,
                                          NotifLevel::silent};
    bool m_keystrokeSounds = true;
    int m_defaultStation = 0;
    bool m_showPastEvents = false;
    bool m_showInactiveLocations = false;
    // Empty without an app version object, leaving the version line as just the prefix.
    QString m_version;
    bool m_debugChannel = false;
    // The editor's untrimmed text; saveName trims it before comparing and sending.
    QString m_nameInput;
    bool m_avatarSheetOpen = false;
};
