/*
 * Backs the chat details page. load fetches the members and reads the notification override, and
 * for a direct chat it also fetches what the user shares with the partner. Each load is stamped
 * with a generation, so only the newest load, on a page that still exists, applies its results.
 * The QML rebuilds its rows from m_members on every changed signal, and presence events patch
 * m_members in place. The invokables navigate through the router, open a member sheet whose
 * changes rerun load, or start the leave and friend-request coroutines, which re-check the page
 * after every await before touching it.
 */
#include "screens/chat/chat_detail_screen.h"

#include "models/member_presence.h"
#include "models/presence_event.h"
#include "navigation/app_locations.h"
#include "navigation/dialog_host.h"
#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "platform/preferences.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_service.h"
#include "services/chat/notif_prefs.h"
#include "services/session/signed_in_account.h"
#include "widgets/mutual_rows.h"

#include <QDebug>

#include <algorithm>

namespace {

// Builds the route to a chat, passing its type and title along with the id.
QString chatLocation(const QString &chatId, const QString &chatType, const QString &title)
{
    return AppLocations::chat(
        chatId, {{QLatin1StringView("chatType"), chatType}, {QLatin1StringView("title"), title}});
}

} // namespace

ChatDetailScreenState::ChatDetailScreenState(Dependencies dependencies, Inputs inputs, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_inputs(std::move(inputs))
{
    // Every presence event for the page's whole life goes to handlePresence.
    connect(&m_deps.chat, &ChatService::onPresence, this, &ChatDetailScreenState::handlePresence);
    // Loading starts at once; the coroutine runs until its first await and returns, so the page
    // shows its loading state until the members arrive.
    load();
}

// Maps a member's transport mode to a German label; an unknown or missing mode gives no label.
// Example: mode car with carSeatsFree 3 gives "Mit eigenem Auto (3 freie Plätze)", while 0, a
// negative count or no count drops the seat number.
std::optional<QString> ChatDetailScreenState::travelLabel(const ChatMember &member)
{
    const QString mode = member.transportMode.value_or(QString());
    if (mode == QLatin1StringView("car")) {
        const qint64 seats = member.carSeatsFree.value_or(0);
        if (seats <= 0)
            return QStringLiteral("Mit eigenem Auto");
        return QStringLiteral("Mit eigenem Auto (%1 freie Plätze)").arg(seats);
    }
    if (mode == QLatin1StringView("train")) {
        const QString station = member.trainStationName.value_or(QString());
        // An empty or missing station name drops the parenthesis; the pickup station below is
        // handled the same way.
        return station.isEmpty() ? QStringLiteral("Mit dem Zug")
                                 : QStringLiteral("Mit dem Zug (%1)").arg(station);
    }
    if (mode == QLatin1StringView("ride_with"))
        return QStringLiteral("Ich werde mitgenommen");
    if (mode == QLatin1StringView("need_ride")) {
        const QString pickup = member.pickupStationName.value_or(QString());
        return pickup.isEmpty() ? QStringLiteral("Braucht Mitfahrgelegenheit")
                                : QStringLiteral("Braucht Mitfahrgelegenheit ab ") + pickup;
    }
    return std::nullopt;
}

bool ChatDetailScreenState::groupLike() const
{
    // Group and event chats share the group layout; any other type, direct included, does not.
    return m_inputs.chatType == QLatin1StringView("group") || m_inputs.chatType == QLatin1StringView("event");
}

bool ChatDetailScreenState::showEventButton() const
{
    // Needs both the event type and an event id; an event chat without an id shows no button.
    return m_inputs.chatType == QLatin1StringView("event") && m_inputs.eventId.has_value();
}

QString ChatDetailScreenState::leaveSubtitle() const
{
    return m_inputs.chatType == QLatin1StringView("event") ? QStringLiteral("Deine Zusage bleibt bestehen")
                                                           : QStringLiteral("Du verlässt diese Gruppe");
}

QString ChatDetailScreenState::memberCountText() const
{
    // Counts every loaded member, the user included; the count is 0 before the first load.
    return QString::number(m_members.size()) + QStringLiteral(" Mitglieder");
}

QVariantList ChatDetailScreenState::memberRows() const
{
    QVariantList rows;
    const bool eventChat = m_inputs.chatType == QLatin1StringView("event");
    for (const ChatMember &member : m_members) {
        // Compares with the id that load used, so the row marked "(ich)" is the one load moved to
        // the front.
        const bool isMe = member.id == m_myUserId;
        QString badge;
        // Roles other than owner and moderator get no badge.
        if (member.role == QLatin1StringView("owner"))
            badge = QStringLiteral("Eigentümer");
        else if (member.role == QLatin1StringView("moderator"))
            badge = QStringLiteral("Moderator");
        // The travel label is filled only in event chats; elsewhere it stays empty even when the
        // member has a transport mode.
        rows.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("displayName"), member.displayName},
                                {QStringLiteral("name"),
                                 isMe ? member.displayName + QStringLiteral(" (ich)") : member.displayName},
                                {QStringLiteral("avatarUrl"), member.avatarUrl.value_or(QString())},
                                {QStringLiteral("online"), member.online},
                                {QStringLiteral("isMe"), isMe},
                                {QStringLiteral("roleBadge"), badge},
                                {QStringLiteral("isOwner"), member.role == QLatin1StringView("owner")},
                                {QStringLiteral("presenceText"),
                                 member.online ? QStringLiteral("Online") : QStringLiteral("Zuletzt aktiv")},
                                {QStringLiteral("travelLabel"),
                                 eventChat ? travelLabel(member).value_or(QString()) : QString()}});
    }
    return rows;
}

QVariantMap ChatDetailScreenState::partner() const
{
    // The map stays empty until load has found a member other than the user.
    const ChatMember *member = partnerMember();
    if (!member)
        return {};
    return {{QStringLiteral("id"), member->id},
            {QStringLiteral("displayName"), member->displayName},
            {QStringLiteral("avatarUrl"), member->avatarUrl.value_or(QString())},
            {QStringLiteral("online"), member->online},
            {QStringLiteral("isFriend"), member->isFriend}};
}

QVariantList ChatDetailScreenState::mutualGroups() const
{
    // Each mutual list stays empty until fetchMutual has returned data.
    return m_mutual ? MutualRows::ofChats(m_mutual->groups) : QVariantList();
}

QVariantList ChatDetailScreenState::mutualEvents() const
{
    return m_mutual ? MutualRows::ofChats(m_mutual->events) : QVariantList();
}

QVariantList ChatDetailScreenState::mutualFriends() const
{
    return m_mutual ? MutualRows::ofFriends(m_mutual->mutualFriends) : QVariantList();
}

void ChatDetailScreenState::back()
{
    m_deps.router.back();
}

void ChatDetailScreenState::openEvent()
{
    // Without an event id the button does nothing.
    if (m_inputs.eventId)
        m_deps.router.push(AppLocations::event(*m_inputs.eventId));
}

void ChatDetailScreenState::openCall()
{
    if (!m_deps.openCallPage)
        return;
    // The members are handed over as last loaded, so a call started before load finishes gets an
    // empty list.
    m_deps.openCallPage({.chatId = m_inputs.chatId,
                         .title = m_inputs.title,
                         .avatarUrl = m_inputs.avatarUrl,
                         .chatType = knownChatType(m_inputs.chatType),
                         .members = m_members});
}

void ChatDetailScreenState::openSettings()
{
    m_deps.router.push(AppLocations::settings);
}

void ChatDetailScreenState::setNotifLevel(const QString &level)
{
    // Without preferences nothing is stored, and the shown level stays as it was.
    if (!m_deps.preferences)
        return;
    // The override is written first and the local copy second, so the page shows what was stored.
    NotifPrefs(*m_deps.preferences).setChatOverride(m_inputs.chatId, level);
    m_notifLevel = level;
    emit changed();
}

void ChatDetailScreenState::openMember(const QString &memberId)
{
    const auto found = std::find_if(m_members.cbegin(), m_members.cend(),
                                    [&memberId](const ChatMember &member) { return member.id == memberId; });
    // An id that is not among the loaded members opens nothing.
    if (found == m_members.cend())
        return;
    // Only one sheet is current: the previous one is dropped from the property before the new one
    // is made.
    closeMemberSheet();
    QPointer<ChatDetailScreenState> self(this);
    // The sheet is a child of the page. Its onChanged reruns load through a guarded pointer, so a
    // change that arrives late never reaches a destroyed page.
    m_memberSheet = new MemberSheetState({.chat = m_deps.chat,
                                          .router = m_deps.router,
                                          .snackBars = m_deps.snackBars,
                                          .onChanged =
                                              [self] {
                                                  if (self)
                                                      self->load();
                                              }},
                                         {.member = *found,
                                          .myUserId = m_myUserId,
                                          .myRole = m_myRole,
                                          .isSuperAdmin = m_isSuperAdmin,
                                          .chatId = m_inputs.chatId,
                                          .chatType = m_inputs.chatType},
                                         this);
    // A close requested by the sheet itself takes the same path as one requested by the page.
    connect(m_memberSheet, &MemberSheetState::closeRequested, this, &ChatDetailScreenState::closeMemberSheet);
    emit memberSheetChanged();
}

void ChatDetailScreenState::closeMemberSheet()
{
    if (!m_memberSheet)
        return;
    // Kept until the page goes: its running request still checks the page through it.
    m_memberSheet = nullptr;
    emit memberSheetChanged();
}

void ChatDetailScreenState::confirmLeave()
{
    // The returned task is discarded; the coroutine runs on by itself and checks the page after
    // each await.
    runLeave();
}

void ChatDetailScreenState::sendPartnerFriendRequest()
{
    runPartnerFriendRequest();
}

void ChatDetailScreenState::openMutualGroup(const QString &chatId)
{
    if (m_mutual)
        openMutualChat(m_mutual->groups, chatId, QStringLiteral("group"));
}

void ChatDetailScreenState::openMutualEvent(const QString &chatId)
{
    if (m_mutual)
        openMutualChat(m_mutual->events, chatId, QStringLiteral("event"));
}

void ChatDetailScreenState::openMutualChat(const QList<MutualChat> &chats, const QString &chatId,
                                           const QString &chatType)
{
    // The chat is looked up in the given list so that the route carries its name; an id that is
    // not in the list does nothing.
    const auto found = std::find_if(chats.cbegin(), chats.cend(),
                                    [&chatId](const MutualChat &chat) { return chat.id == chatId; });
    if (found != chats.cend())
        m_deps.router.push(chatLocation(found->id, chatType, found->name));
}

QString ChatDetailScreenState::myUserId() const
{
    // The signed-in account's stored id comes first and the chat service's current user second;
    // with neither, the id is empty.
    if (const std::optional<QString> stored = SignedInAccount(m_deps.preferences).userId())
        return *stored;
    return m_deps.chat.currentUserId().value_or(QString());
}

const ChatMember *ChatDetailScreenState::partnerMember() const
{
    // Returns the first member whose id differs from the user's. After load's partition, this is
    // the first other member in fetch order; in a group chat it is just some other member. The
    // pointer points into m_members and goes stale when load replaces the list.
    const auto found = std::find_if(m_members.cbegin(), m_members.cend(),
                                    [this](const ChatMember &member) { return member.id != m_myUserId; });
    return found == m_members.cend() ? nullptr : &*found;
}

QCoro::Task<> ChatDetailScreenState::load()
{
    QPointer<ChatDetailScreenState> self(this);
    // Each load takes a new generation. A result is dropped when the page is gone or a newer load
    // has begun in the meantime.
    const int generation = ++m_generation;
    // The id is read before the await and stored together with the members, so isMe and the role
    // match the list they came with.
    const QString userId = myUserId();
    QList<ChatMember> members = co_await m_deps.chat.fetchMembers(m_inputs.chatId);
    if (!self || generation != m_generation)
        co_return;
    const QString level = m_deps.preferences
                              ? NotifPrefs(*m_deps.preferences).getChatOverrideRaw(m_inputs.chatId)
                              : QStringLiteral("default");
    // Moves the user's row to the front and keeps the others in fetch order; for example, [A, me,
    // B] becomes [me, A, B].
    std::stable_partition(members.begin(), members.end(),
                          [&userId](const ChatMember &member) { return member.id == userId; });
    m_myUserId = userId;
    m_members = std::move(members);
    m_notifLevel = level;
    // The role is taken from the front row only if that row is the user; a user missing from the
    // list counts as a plain member.
    m_myRole = (!m_members.isEmpty() && m_members.first().id == userId) ? m_members.first().role
                                                                        : QStringLiteral("member");
    // An empty id is never the super-administrator.
    m_isSuperAdmin = !userId.isEmpty() && userId == m_deps.superAdminUserId;
    // Loading ends once the members arrive, before the mutual data; a later reload never sets it
    // back to true.
    m_loading = false;
    emit changed();

    // Only direct chats fetch mutual data.
    if (m_inputs.chatType != QLatin1StringView("direct"))
        co_return;
    const ChatMember *partner = partnerMember();
    if (!partner)
        co_return;
    m_mutualLoading = true;
    emit changed();
    std::optional<MutualData> mutual = co_await m_deps.chat.fetchMutual(partner->id);
    if (!self || generation != m_generation)
        co_return;
    // A failed fetch gives no value: mutualLoaded stays false and the lists stay empty.
    m_mutual = std::move(mutual);
    m_mutualLoading = false;
    emit changed();
}

QCoro::Task<> ChatDetailScreenState::runLeave()
{
    QPointer<ChatDetailScreenState> self(this);
    // The dialog text depends on whether this is an event chat.
    const bool eventChat = m_inputs.chatType == QLatin1StringView("event");
    // A named local: g++ 12 mishandles temporaries inside a co_await expression.
    ConfirmDialog dialog{
        .title = QStringLiteral("Gruppe verlassen?"),
        .text =
            eventChat
                ? QStringLiteral("Du verlässt die Gruppe, aber deine Veranstaltungszusage bleibt bestehen.")
                : QStringLiteral("Du verlässt diese Gruppe und siehst keine neuen Nachrichten mehr."),
        .cancelLabel = QStringLiteral("Abbrechen"),
        .confirmLabel = QStringLiteral("Verlassen"),
        .destructive = true};
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
    // A cancel, or a page that closed while the dialog was open, ends here without leaving.
    if (!self || !confirmed)
        co_return;
    // The store forgets a chat left even if the page closes meanwhile.
    const LeaveGroupResult result = co_await m_deps.chatList.leave(m_inputs.chatId);
    if (!self)
        co_return;
    // The store's message is shown whether or not the leave worked; only a successful leave
    // navigates to the chat list.
    m_deps.snackBars.show(result.message);
    if (result.ok)
        m_deps.router.go(AppLocations::chats);
}

QCoro::Task<> ChatDetailScreenState::runPartnerFriendRequest()
{
    // The partner is read before the await; without one nothing is sent.
    const ChatMember *partner = partnerMember();
    if (!partner)
        co_return;
    QPointer<ChatDetailScreenState> self(this);
    SnackBarHost &snackBars = m_deps.snackBars;
    const bool ok = co_await m_deps.chat.sendFriendRequest(partner->id);
    if (!self)
        co_return;
    if (ok)
        snackBars.show(QStringLiteral("Freundschaftsanfrage gesendet"));
    else
        snackBars.show(QStringLiteral("Freundschaftsanfrage konnte nicht gesendet werden."), true);
}

void ChatDetailScreenState::handlePresence(const PresenceEvent &presence)
{
    // A user id that is not a string, or that is empty, is ignored.
    const QString userId = presence.userId.isString() ? presence.userId.toString() : QString();
    if (userId.isEmpty())
        return;
    // The page is redrawn only when setMemberOnline reports a change.
    if (setMemberOnline(m_members, userId, presence.online))
        emit changed();
}
