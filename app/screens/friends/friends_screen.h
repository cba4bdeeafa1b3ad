#pragma once

#include "screens/friends/friend_list_model.h"
#include "widgets/add_friend_dialog.h"
#include "widgets/profile_sheet_request.h"
#include "widgets/qr_code_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>
#include <optional>

class ChatService;
class Clipboard;
class Preferences;
class QrCodeScanner;
class Router;
class SnackBarHost;

// The friends page: the user's own card with their friend QR code, the requests received, the
// friends with their last activity and the requests sent; a scanned friend code leads to a
// friend request once the user agrees.
class FriendsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // The spinner instead of the list: loading before an id is known.
    Q_PROPERTY(bool showSpinner READ showSpinner NOTIFY changed)
    Q_PROPERTY(bool hasId READ hasId NOTIFY changed)
    // The own name, or "– kein Pseudonym –".
    Q_PROPERTY(QString ownName READ ownName NOTIFY changed)
    Q_PROPERTY(FriendListModel *friends READ friends CONSTANT)
    Q_PROPERTY(FriendListModel *pendingIn READ pendingIn CONSTANT)
    Q_PROPERTY(FriendListModel *pendingOut READ pendingOut CONSTANT)
    Q_PROPERTY(bool showEmptyState READ showEmptyState NOTIFY changed)
    // The open QR sheet; none while closed.
    Q_PROPERTY(QrCodeSheetState *qrSheet READ qrSheet NOTIFY qrSheetChanged)
    Q_PROPERTY(AddFriendDialogState *addFriend READ addFriend CONSTANT)

public:
    // Which list a card belongs to.
    enum class Section { Friends, PendingIn, PendingOut };
    Q_ENUM(Section)

    struct Dependencies
    {
        ChatService &chat;
        QPointer<Preferences> preferences;
        Router &router;
        SnackBarHost &snackBars;
        QPointer<QrCodeScanner> scanner;
        QPointer<Clipboard> clipboard;
        ProfileSheetOpener showProfileSheet;
        // Whole seconds since the Unix epoch.
        std::function<qint64()> now;
    };

    explicit FriendsScreenState(Dependencies dependencies, QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    bool showSpinner() const { return m_loading && !m_myUserId; }
    bool hasId() const { return m_myUserId.has_value(); }
    QString ownName() const;
    FriendListModel *friends() { return &m_friends; }
    FriendListModel *pendingIn() { return &m_pendingIn; }
    FriendListModel *pendingOut() { return &m_pendingOut; }
    bool showEmptyState() const { return m_friends.count() == 0 && m_pendingIn.count() == 0; }
    QrCodeSheetState *qrSheet() const;
    AddFriendDialogState *addFriend() { return &m_addFriend; }

    // Pull-down and F5: loads the lists again when the user has an id.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void openQrSheet();
    // The sheet closed, by the user or by its scan button.
    Q_INVOKABLE void qrSheetClosed();
    // The hint under the own name.
    Q_INVOKABLE void openChats();
    // A tap on a card (or on an avatar without a picture): the member's profile sheet.
    Q_INVOKABLE void openProfile(FriendsScreenState::Section section, int row);
    // "Annehmen" on a received request.
    Q_INVOKABLE void accept(int row);
    Q_INVOKABLE void back();

signals:
    void changed();
    void qrSheetChanged();

private:
    QCoro::Task<> loadFriends();
    QCoro::Task<> scan();
    QCoro::Task<> addFriend(QString id);
    QCoro::Task<> acceptRequest(QString id);
    const FriendListModel &section(Section which) const;

    Dependencies m_deps;
    bool m_loading = true;
    std::optional<QString> m_myUserId;
    std::optional<QString> m_myName;
    FriendListModel m_friends;
    FriendListModel m_pendingIn;
    FriendListModel m_pendingOut;
    // Counts list loads: only the latest one's answer is taken.
    quint64 m_loads = 0;
    QPointer<QrCodeSheetState> m_qrSheet;
    // Closing the page with the dialog open answers it no.
    AddFriendDialogState m_addFriend;
};
