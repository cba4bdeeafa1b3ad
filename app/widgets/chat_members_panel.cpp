/*
 * Holds the member list of the open chat for the members panel. setChatId starts a fetch tagged
 * with a generation number, and only the answer for the latest chat is kept, sorted by name.
 * Presence events from the chat service update members in place, and rows() splits the list into
 * online and offline rows on each read.
 */
#include "widgets/chat_members_panel.h"

#include "models/member_presence.h"
#include "models/presence_event.h"
#include "navigation/app_locations.h"
#include "services/chat/chat_service.h"

#include <QPointer>

#include <algorithm>

ChatMembersPanelState::ChatMembersPanelState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    connect(&m_deps.chat, &ChatService::onPresence, this, &ChatMembersPanelState::handlePresence);
    // The rows depend on the connection state through the own user's online mark, so a connection
    // change refreshes them.
    connect(&m_deps.chat, &ChatService::isConnectedChanged, this, &ChatMembersPanelState::changed);
}

QString ChatMembersPanelState::roleLabel(const QString &role)
{
    if (role == QLatin1StringView("owner"))
        return QStringLiteral("Owner");
    if (role == QLatin1StringView("moderator"))
        return QStringLiteral("Mod");
    return QStringLiteral("Member");
}

void ChatMembersPanelState::setChatId(const QString &chatId)
{
    if (chatId == m_chatId)
        return;
    m_chatId = chatId;
    // Bumping the generation makes any fetch still running for the earlier chat drop its answer.
    ++m_generation;
    m_members.clear();
    m_loading = !chatId.isEmpty();
    emit changed();
    if (!chatId.isEmpty())
        loadMembers(chatId, m_generation);
}

QCoro::Task<> ChatMembersPanelState::loadMembers(QString chatId, int generation)
{
    // The object may be destroyed while the fetch is awaited. The guard and the generation check
    // keep a late answer from touching it or a newer chat's list.
    QPointer<ChatMembersPanelState> self(this);
    QList<ChatMember> members = co_await m_deps.chat.fetchMembers(chatId);
    if (!self || generation != m_generation)
        co_return;
    // A stable sort keeps the fetched order among names that are equal once lower-cased.
    std::stable_sort(members.begin(), members.end(), [](const ChatMember &a, const ChatMember &b) {
        return a.displayName.toLower() < b.displayName.toLower();
    });
    m_members = std::move(members);
    m_loading = false;
    emit changed();
}

void ChatMembersPanelState::handlePresence(const PresenceEvent &presence)
{
    const QString userId = presence.userId.toVariant().toString();
    if (userId.isEmpty())
        return;
    if (setMemberOnline(m_members, userId, presence.online))
        emit changed();
}

QVariantList ChatMembersPanelState::rows(bool online) const
{
    QVariantList rows;
    for (const ChatMember &member : m_members) {
        // The server sends no presence of the member to herself: connected, she is online.
        const bool shownOnline =
            member.online || (m_deps.chat.isConnected() && m_deps.chat.currentUserId() == member.id);
        if (shownOnline != online)
            continue;
        rows.append(QVariantMap{{QStringLiteral("id"), member.id},
                                {QStringLiteral("displayName"), member.displayName},
                                {QStringLiteral("avatarUrl"), member.avatarUrl.value_or(QString())},
                                {QStringLiteral("roleLabel"), roleLabel(member.role)},
                                {QStringLiteral("online"), shownOnline}});
    }
    return rows;
}

void ChatMembersPanelState::openProfile(const QString &memberId)
{
    const auto found = std::find_if(m_members.cbegin(), m_members.cend(),
                                    [&memberId](const ChatMember &member) { return member.id == memberId; });
    // An id that is not in the list, or a missing opener, does nothing; the sheet's return target
    // is this chat.
    if (found == m_members.cend() || !m_deps.showProfileSheet)
        return;
    m_deps.showProfileSheet({.displayName = found->displayName,
                             .returnTo = AppLocations::chat(m_chatId),
                             .userId = found->id,
                             .avatarUrl = found->avatarUrl,
                             .myUserId = m_deps.chat.currentUserId(),
                             .subtitle = roleLabel(found->role)});
}
