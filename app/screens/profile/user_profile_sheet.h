/*
 * Declares the profile sheet's state object for QML. Every changeable property shares the single
 * changed signal, while initialsName, subtitle and isOwnSheet are fixed by the request. The
 * Q_INVOKABLE actions only start the public run coroutines, and load is started by the
 * constructor.
 */
#pragma once

#include "models/chat_user_profile.h"
#include "models/mutual_data.h"
#include "widgets/profile_sheet_request.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <chrono>
#include <functional>
#include <optional>

class ChatService;
class Router;
class SnackBarHost;
struct PresenceEvent;

// The profile sheet of one member: who it is, ratings, writing to them, a friend request and what
// the user shares with them. Actions that lead elsewhere close the sheet first.
class UserProfileSheetState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the profile sheet host")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString initialsName READ initialsName CONSTANT)
    Q_PROPERTY(QString subtitle READ subtitle CONSTANT)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    Q_PROPERTY(QString sellerRating READ sellerRating NOTIFY changed)
    Q_PROPERTY(QString buyerRating READ buyerRating NOTIFY changed)
    Q_PROPERTY(bool isOwnSheet READ isOwnSheet CONSTANT)
    // "add", "sent" or "friends".
    Q_PROPERTY(QString friendState READ friendState NOTIFY changed)
    Q_PROPERTY(bool requesting READ requesting NOTIFY changed)
    Q_PROPERTY(bool mutualLoaded READ mutualLoaded NOTIFY changed)
    Q_PROPERTY(QVariantList mutualGroups READ mutualGroups NOTIFY changed)
    Q_PROPERTY(QVariantList mutualEvents READ mutualEvents NOTIFY changed)
    Q_PROPERTY(QVariantList mutualFriends READ mutualFriends NOTIFY changed)

public:
    // The three references must outlive the coroutines, since runWrite and runPushAfterClose keep
    // using the router and the snack bar host after the await.
    struct Dependencies
    {
        ChatService &chat;
        Router &router;
        SnackBarHost &snackBars;
        // Shows another member's sheet in this one's place.
        ProfileSheetOpener showProfileSheet;
        // Shows a picture full-screen above the sheet; none: the avatar does nothing.
        std::function<void(QString url)> openImageViewer = {};
        // The time waited between closeRequested and the navigation in runPushAfterClose and
        // runOpenFriend.
        std::chrono::milliseconds closeDelay{20};
    };

    UserProfileSheetState(Dependencies dependencies, ProfileSheetRequest request, QObject *parent = nullptr);

    // Gives the placeholder below one vote; otherwise the positive share rounded to a whole
    // percent, the total and the noun.
    static QString ratingText(qint64 up, qint64 down, const QString &noun);
    // "/chat/<id>?chatType=<type>&title=<title>" and, unless blank, "&returnTo=<returnTo>".
    static QString chatLocation(const QString &chatId, const QString &chatType, const QString &title,
                                const QString &returnTo);

    bool loading() const { return m_loading; }
    // Uses the request's name until a profile loads. initialsName always uses the request's name,
    // which is why it can be CONSTANT.
    QString displayName() const { return m_profile ? m_profile->displayName : m_request.displayName; }
    QString avatarUrl() const;
    QString initialsName() const { return m_request.displayName; }
    QString subtitle() const { return m_request.subtitle.value_or(QString()); }
    // False until a profile loads; presence events then update it.
    bool online() const { return m_profile && m_profile->online; }
    QString sellerRating() const;
    QString buyerRating() const;
    bool isOwnSheet() const { return m_isOwnSheet; }
    QString friendState() const;
    bool requesting() const { return m_requesting; }
    // True once fetchMutual has returned data, even with empty lists. It stays false if nothing
    // came back.
    bool mutualLoaded() const { return m_mutual.has_value(); }
    QVariantList mutualGroups() const;
    QVariantList mutualEvents() const;
    QVariantList mutualFriends() const;

    Q_INVOKABLE void write();
    Q_INVOKABLE void befriend();
    Q_INVOKABLE void openGroup(const QString &chatId);
    Q_INVOKABLE void openEvent(const QString &chatId);
    Q_INVOKABLE void openFriend(const QString &userId);
    Q_INVOKABLE void openAvatar();

    // Fetches the profile and then the mutual data; the constructor starts it.
    QCoro::Task<> load();
    QCoro::Task<> runWrite();
    QCoro::Task<> runBefriend();
    QCoro::Task<> runPushAfterClose(QString location);
    QCoro::Task<> runOpenFriend(ProfileSheetRequest request);

signals:
    void changed();
    // The sheet closes itself.
    void closeRequested();

private:
    void handlePresence(const PresenceEvent &presence);

    Dependencies m_deps;
    ProfileSheetRequest m_request;
    // Fixed in the constructor.
    bool m_isOwnSheet = false;
    std::optional<ChatUserProfile> m_profile;
    std::optional<MutualData> m_mutual;
    bool m_loading = true;
    // Set only by a successful friend request and never reset.
    bool m_requestSent = false;
    bool m_requesting = false;
    // Set by the first navigating action and never cleared, so it blocks all the others.
    bool m_navigating = false;
};
