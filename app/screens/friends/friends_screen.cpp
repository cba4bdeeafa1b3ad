/*
 * Drives the friends page. The constructor reads the user's own id and name from preferences, and
 * loads the three lists only when an id exists. loadFriends, acceptRequest, scan and addFriend are
 * coroutines that check a QPointer to this after each co_await, since the page may be gone by
 * then. A scan, started directly or through the QR sheet's scan button, runs scanQrCode; addFriend
 * then asks the confirm dialog, sends the request and reloads. Each load takes a number from
 * m_loads, and only the newest load's answer is applied.
 */
#include "screens/friends/friends_screen.h"

#include "navigation/app_locations.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "screens/friends/qr_scan.h"
#include "services/chat/chat_service.h"
#include "services/session/signed_in_account.h"
#include "widgets/qr_code_sheet.h"

#include <QDebug>

namespace {

// Maps an empty string to none, so an empty stored value counts as absent for hasId and ownName.
std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Converts the rows in server order with the given factory: friendFrom keeps lastSeen, requestFrom
// drops it.
QList<FriendEntry> entriesOf(const QList<FriendOverviewEntry> &rows,
                             FriendEntry (*make)(const FriendOverviewEntry &))
{
    QList<FriendEntry> entries;
    entries.reserve(rows.size());
    for (const FriendOverviewEntry &row : rows)
        entries.append(make(row));
    return entries;
}

} // namespace

FriendsScreenState::FriendsScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_friends(m_deps.now), m_pendingIn(m_deps.now),
      m_pendingOut(m_deps.now)
{
    if (m_deps.preferences) {
        const SignedInAccount account(m_deps.preferences);
        m_myUserId = nonEmpty(account.userId());
        // The chat name wins whenever it is set, even if it is empty; an empty result becomes none
        // rather than falling back to the account name.
        m_myName = nonEmpty(account.chatDisplayName().value_or(account.displayName()));
    }
    // Without an id no load starts, so loading is false and the spinner stays hidden.
    if (m_myUserId)
        loadFriends();
    else
        m_loading = false;
}

QString FriendsScreenState::ownName() const
{
    return m_myName.value_or(QStringLiteral("– kein Pseudonym –"));
}

QrCodeSheetState *FriendsScreenState::qrSheet() const
{
    return m_qrSheet;
}

// Friends, and any value not listed, map to m_friends.
const FriendListModel &FriendsScreenState::section(Section which) const
{
    switch (which) {
    case Section::PendingIn:
        return m_pendingIn;
    case Section::PendingOut:
        return m_pendingOut;
    case Section::Friends:
        break;
    }
    return m_friends;
}

QCoro::Task<> FriendsScreenState::loadFriends()
{
    QPointer<FriendsScreenState> self(this);
    // The counter rises before the await, so a later call makes this call's answer stale.
    const quint64 load = ++m_loads;
    m_loading = true;
    emit changed();
    const std::optional<FriendOverview> overview = co_await m_deps.chat.fetchFriendsOverview();
    // A newer load supersedes this one: its answer may predate an accept.
    if (!self || load != m_loads)
        co_return;
    // A failed fetch keeps the previous lists but still ends the loading state.
    if (overview) {
        m_friends.setEntries(entriesOf(overview->accepted, &FriendEntry::friendFrom));
        m_pendingIn.setEntries(entriesOf(overview->pendingIn, &FriendEntry::requestFrom));
        m_pendingOut.setEntries(entriesOf(overview->pendingOut, &FriendEntry::requestFrom));
    }
    m_loading = false;
    emit changed();
}

void FriendsScreenState::reload()
{
    if (m_myUserId)
        loadFriends();
}

void FriendsScreenState::openQrSheet()
{
    // Does nothing without an id or while a sheet is already open.
    if (!m_myUserId || m_qrSheet)
        return;
    // The message callback captures the snack bar host, not this page.
    SnackBarHost *snackBars = &m_deps.snackBars;
    m_qrSheet =
        new QrCodeSheetState({.userId = m_myUserId, .displayName = m_myName.value_or(QString())},
                             {.clipboard = m_deps.clipboard,
                              .showMessage = [snackBars](const QString &text) { snackBars->show(text); }},
                             this);
    // The scan button first closes the sheet, then starts a scan.
    connect(m_qrSheet, &QrCodeSheetState::scanRequested, this, [this] {
        qrSheetClosed();
        scan();
    });
    emit qrSheetChanged();
}

void FriendsScreenState::qrSheetClosed()
{
    if (!m_qrSheet)
        return;
    // deleteLater is used because this can run inside the sheet's own scanRequested handler.
    m_qrSheet->deleteLater();
    m_qrSheet = nullptr;
    emit qrSheetChanged();
}

void FriendsScreenState::openChats()
{
    m_deps.router.push(QString(AppLocations::chats));
}

void FriendsScreenState::openProfile(Section which, int row)
{
    const QList<FriendEntry> &entries = section(which).entries();
    // Out-of-range rows and a missing profile opener are ignored.
    if (row < 0 || row >= entries.size() || !m_deps.showProfileSheet)
        return;
    const FriendEntry &entry = entries.at(row);
    m_deps.showProfileSheet({.displayName = entry.label(),
                             .returnTo = QString(AppLocations::friends),
                             .userId = entry.id,
                             .avatarUrl = entry.avatarUrl,
                             .myUserId = m_myUserId,
                             .subtitle = entry.statusLabel(m_deps.now())});
}

void FriendsScreenState::accept(int row)
{
    const QList<FriendEntry> &entries = m_pendingIn.entries();
    if (row >= 0 && row < entries.size())
        acceptRequest(entries.at(row).id);
}

// Accepting sends a friend request to the requester's id; on success the lists are loaded again.
QCoro::Task<> FriendsScreenState::acceptRequest(QString id)
{
    QPointer<FriendsScreenState> self(this);
    const bool sent = co_await m_deps.chat.sendFriendRequest(id);
    // A failure leaves the card as it is, without a word.
    if (self && sent)
        loadFriends();
}

QCoro::Task<> FriendsScreenState::scan()
{
    QPointer<FriendsScreenState> self(this);
    QrScannerPurpose purpose = QrScannerPurpose::friends();
    const std::optional<QString> id =
        co_await scanQrCode(m_deps.router, m_deps.snackBars, m_deps.scanner, std::move(purpose));
    if (!self || !id)
        co_return;
    // Exactly the own id; the same id in other letters counts as someone else's.
    if (*id == m_myUserId) {
        m_deps.snackBars.show(QStringLiteral("Das ist dein eigener QR-Code 😄"));
        co_return;
    }
    co_await addFriend(*id);
}

QCoro::Task<> FriendsScreenState::addFriend(QString id)
{
    QPointer<FriendsScreenState> self(this);
    // The fallback name is "Nutzer #" plus the first eight characters of the id; it is kept when
    // the profile fetch fails or returns an empty name.
    QString name = QStringLiteral("Nutzer #") + id.left(8);
    const std::optional<ChatUserProfile> profile = co_await m_deps.chat.fetchUserProfile(id);
    if (!self)
        co_return;
    if (profile && !profile->displayName.isEmpty())
        name = profile->displayName;
    // Waits for the confirm dialog; a no ends the flow without sending.
    const bool add = co_await m_addFriend.ask(name);
    if (!self || !add)
        co_return;
    const bool sent = co_await m_deps.chat.sendFriendRequest(id);
    if (!self)
        co_return;
    if (!sent) {
        m_deps.snackBars.show(QStringLiteral("Fehler beim Senden der Anfrage"), SnackBarHost::Kind::Error);
        co_return;
    }
    m_deps.snackBars.show(QStringLiteral("📩 Anfrage gesendet!"));
    // Reloads after a successful send so the lists include the new request.
    loadFriends();
}

void FriendsScreenState::back()
{
    m_deps.router.back();
}
