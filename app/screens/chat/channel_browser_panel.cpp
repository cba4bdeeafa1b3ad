/*
 * Drives the public channel browser as a path of entered channels: each move down, up or to a path
 * chip changes m_path and calls load, which fetches the children of the last entry and replaces
 * m_channels. rebuildRows then filters those channels by the joined filters and the query into the
 * list model. Join and leave mark the channel busy, call the chat service or the chat list store,
 * refetch the user's rooms through onChatsChanged, and reload the level. Every coroutine rechecks
 * a QPointer to the panel after each await, since the panel can be destroyed while one waits.
 */
#include "screens/chat/channel_browser_panel.h"

#include "navigation/dialog_host.h"
#include "navigation/snack_bar_host.h"
#include "services/chat/chat_list_store.h"
#include "services/chat/chat_service.h"

#include <QDebug>
#include <QPointer>

namespace {

// Builds a row's second line. For example, 12 members, 3 sub-channels and joined give "12
// Mitglieder · 3 Unterkanäle · Beigetreten"; a sub-channel count below 1 is left out.
QString subtitle(const PublicChannel &channel, bool joined)
{
    QStringList parts{QStringLiteral("%1 Mitglieder").arg(channel.memberCount)};
    if (channel.childCount >= 1)
        parts.append(QStringLiteral("%1 Unterkanäle").arg(channel.childCount));
    if (joined)
        parts.append(QStringLiteral("Beigetreten"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace

ChannelBrowserPanelState::ChannelBrowserPanelState(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    // The task is not awaited. With an empty path it fetches the top level and fills the rows once
    // the answer arrives.
    load();
}

QStringList ChannelBrowserPanelState::pathNames() const
{
    QStringList names;
    for (const PublicChannel &entry : m_path)
        names.append(entry.name);
    return names;
}

void ChannelBrowserPanelState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    rebuildRows();
}

void ChannelBrowserPanelState::setJoinedOnly(bool on)
{
    // Returns early only when nothing would change. The second part still goes on when both
    // filters are on, and clears discoverOnly, because the two filters exclude each other.
    if (on == m_joinedOnly && !(on && m_discoverOnly))
        return;
    m_joinedOnly = on;
    if (on)
        m_discoverOnly = false;
    emit filterChanged();
    rebuildRows();
}

void ChannelBrowserPanelState::setDiscoverOnly(bool on)
{
    if (on == m_discoverOnly && !(on && m_joinedOnly))
        return;
    m_discoverOnly = on;
    if (on)
        m_joinedOnly = false;
    emit filterChanged();
    rebuildRows();
}

void ChannelBrowserPanelState::selectAll()
{
    // Clears both filters; nothing is emitted when both are already off.
    if (showAll())
        return;
    m_joinedOnly = false;
    m_discoverOnly = false;
    emit filterChanged();
    rebuildRows();
}

void ChannelBrowserPanelState::enter(const QString &channelId)
{
    const std::optional<PublicChannel> entered = channel(channelId);
    // Only a channel of the level now shown that has at least one sub-channel can be entered.
    if (!entered || entered->childCount <= 0)
        return;
    m_path.append(*entered);
    emit pathChanged();
    load();
}

void ChannelBrowserPanelState::goBack()
{
    if (m_path.isEmpty())
        return;
    m_path.removeLast();
    emit pathChanged();
    load();
}

void ChannelBrowserPanelState::goToPathEntry(int index)
{
    if (index < 0 || index >= m_path.size())
        return;
    // Keeps entries 0..index. For example, a path of 3 and index 1 drops the last entry; the last
    // chip reloads the same level.
    m_path.resize(index + 1);
    emit pathChanged();
    load();
}

void ChannelBrowserPanelState::join(const QString &channelId)
{
    // The returned task is not awaited; it runs on by itself after its first suspension.
    runJoin(channelId);
}

void ChannelBrowserPanelState::open(const QString &channelId)
{
    const std::optional<PublicChannel> opened = channel(channelId);
    if (!opened)
        return;
    // Prefers the user's own room's name, avatar and type over the public listing; without such a
    // room the type is "group".
    const std::optional<ChatRoom> room = m_deps.findRoom(channelId);
    m_deps.onOpenChat({.chatId = channelId,
                       .title = room ? room->name : opened->name,
                       .avatarUrl = room ? room->avatarUrl : opened->avatarUrl,
                       .chatType = room ? room->type : QStringLiteral("group")});
}

void ChannelBrowserPanelState::confirmLeave(const QString &channelId)
{
    runLeave(channelId);
}

QCoro::Task<> ChannelBrowserPanelState::load()
{
    QPointer<ChannelBrowserPanelState> self(this);
    // Captured before the await, so the answer can be compared with the level shown when it
    // arrives.
    const std::optional<QString> parent = parentId();
    // A dropped answer leaves loading set, and the load of the newer level clears it.
    setLoading(true);
    const QList<PublicChannel> answer = co_await m_deps.chat.fetchPublicChannels(parent);
    // Moves are not serialised: only the answer for the level now shown counts.
    if (!self || parentId() != parent)
        co_return;
    m_channels = answer;
    rebuildRows();
    setLoading(false);
}

QCoro::Task<> ChannelBrowserPanelState::runJoin(QString channelId)
{
    QPointer<ChannelBrowserPanelState> self(this);
    const std::optional<PublicChannel> joining = channel(channelId);
    // Skips a channel outside the current level, one already joined, and one already busy, so a
    // double tap starts only one join.
    if (!joining || isJoined(*joining) || m_busy.contains(channelId))
        co_return;
    m_busy.insert(channelId);
    rebuildRows();
    const bool joined = co_await m_deps.chat.joinPublicChannel(channelId);
    if (!self)
        co_return;
    // Copied into the coroutine frame, so the callable stays alive even if the panel and its
    // Dependencies go during the refetch.
    const std::function<QCoro::Task<>()> refetch = m_deps.onChatsChanged;
    // The rooms are refetched whether or not the join worked, so isJoined sees the new state
    // before the busy mark is removed.
    co_await refetch();
    if (!self)
        co_return;
    m_busy.remove(channelId);
    rebuildRows();
    // On success the level is reloaded for a fresh joined flag and member count. On failure the
    // snack bar gets the same flag that runLeave passes for a failed leave.
    if (joined)
        co_await load();
    else
        m_deps.snackBars.show(QStringLiteral("Beitritt fehlgeschlagen"), true);
}

QCoro::Task<> ChannelBrowserPanelState::runLeave(QString channelId)
{
    QPointer<ChannelBrowserPanelState> self(this);
    const std::optional<PublicChannel> leaving = channel(channelId);
    // Only a joined, idle channel of the current level can be left. The dialog comes before the
    // busy mark, so cancelling it changes nothing.
    if (!leaving || !isJoined(*leaving) || m_busy.contains(channelId))
        co_return;
    ConfirmDialog dialog{
        .title = QStringLiteral("Gruppe verlassen?"),
        .text = QStringLiteral("Du verlässt %1 und siehst keine neuen Nachrichten mehr.").arg(leaving->name),
        .cancelLabel = QStringLiteral("Abbrechen"),
        .confirmLabel = QStringLiteral("Verlassen"),
        .destructive = true};
    const bool confirmed = co_await m_deps.dialogs.confirm(std::move(dialog));
    if (!self || !confirmed)
        co_return;
    m_busy.insert(channelId);
    rebuildRows();
    // The forgetting and the refetch run even if the page closes meanwhile.
    const std::function<QCoro::Task<>()> refetch = m_deps.onChatsChanged;
    const LeaveGroupResult result = co_await m_deps.chatList.leave(channelId);
    // The room list is refetched only after a successful leave.
    if (result.ok)
        co_await refetch();
    if (!self)
        co_return;
    qDebug().noquote() << "[ChannelBrowser] leave" << channelId << "ok =" << result.ok;
    m_busy.remove(channelId);
    rebuildRows();
    // The store's message is shown either way, flagged when the leave failed.
    m_deps.snackBars.show(result.message, !result.ok);
    if (result.ok)
        co_await load();
}

std::optional<QString> ChannelBrowserPanelState::parentId() const
{
    // The last path entry's id, or none at the top level.
    return m_path.isEmpty() ? std::nullopt : std::optional<QString>(m_path.last().id);
}

std::optional<PublicChannel> ChannelBrowserPanelState::channel(const QString &channelId) const
{
    // Searches only the level now shown, so ids from other levels are not found.
    for (const PublicChannel &entry : m_channels) {
        if (entry.id == channelId)
            return entry;
    }
    return std::nullopt;
}

bool ChannelBrowserPanelState::isJoined(const PublicChannel &channel) const
{
    // A channel counts as joined by the server's flag or by a room of that id in the chat list, so
    // a join shows before the listing is reloaded.
    return channel.joined || m_deps.findRoom(channel.id).has_value();
}

void ChannelBrowserPanelState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ChannelBrowserPanelState::rebuildRows()
{
    // The query is trimmed; empty matches all, otherwise it is a case-insensitive substring of the
    // name. For example, " kaf " matches "Kaffee".
    const QString needle = m_query.trimmed();
    QList<PublicChannelListModel::Row> rows;
    for (const PublicChannel &entry : std::as_const(m_channels)) {
        const bool joined = isJoined(entry);
        if ((m_joinedOnly && !joined) || (m_discoverOnly && joined))
            continue;
        if (!needle.isEmpty() && !entry.name.contains(needle, Qt::CaseInsensitive))
            continue;
        const std::optional<ChatRoom> room = m_deps.findRoom(entry.id);
        rows.append({.id = entry.id,
                     .name = entry.name,
                     .avatarUrl = room ? room->avatarUrl : entry.avatarUrl,
                     .subtitle = subtitle(entry, joined),
                     .joined = joined,
                     .canEnter = entry.childCount >= 1,
                     .busy = m_busy.contains(entry.id)});
    }
    // Replaces the whole row list at once.
    m_model.setRows(std::move(rows));
}
