/*
 * Runs the new-group sheet. Search text is debounced through an injected one-shot timer whose
 * timeout starts a search coroutine. Results and picks live in two user list models that setPicked
 * keeps in step. A generation counter, bumped on every search-text change, lets an answer to an
 * older query be dropped. create only emits the trimmed name and the picked ids, and leaves making
 * the group to the listener.
 */
#include "screens/chat/new_group_sheet.h"

#include "services/chat/chat_service.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

NewGroupSheetState::NewGroupSheetState(ChatService &chat, std::unique_ptr<OneShotTimer> searchTimer,
                                       QObject *parent)
    : QObject(parent), m_chat(chat), m_searchTimer(std::move(searchTimer))
{
    // The task that search returns is dropped; the timer is owned here, so the connection ends
    // with this object.
    connect(m_searchTimer.get(), &OneShotTimer::timeout, this, [this] { search(); });
}

NewGroupSheetState::~NewGroupSheetState() = default;

void NewGroupSheetState::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

QString NewGroupSheetState::createLabel() const
{
    return QStringLiteral("Gruppe erstellen (%1 Mitglieder)").arg(pickedCount());
}

void NewGroupSheetState::setSearchText(const QString &text)
{
    // Stopping the timer and bumping the generation discards both a pending search and an answer
    // still on its way.
    m_searchTimer->stop();
    ++m_searchGeneration;
    const QString trimmed = text.trimmed();
    // Example: " a" trims to "a", which is too short, so the results clear. "ab " waits 400 ms and
    // then searches for "ab".
    if (trimmed.size() >= 2) {
        m_pendingQuery = trimmed;
        m_searchTimer->start(searchDelay);
        return;
    }
    // The searching flag ends here, since any answer still running will now be ignored.
    m_results.setUsers({});
    setSearching(false);
}

void NewGroupSheetState::toggle(const QString &userId)
{
    QList<ChatUser> users = m_picked.users();
    // A picked user is removed, every entry with that id. Otherwise the user is added only if it
    // is among the current results.
    if (users.removeIf([&](const ChatUser &user) { return user.id == userId; }) > 0) {
        setPicked(std::move(users));
        return;
    }
    for (const ChatUser &user : m_results.users()) {
        if (user.id == userId) {
            users.append(user);
            setPicked(std::move(users));
            return;
        }
    }
}

void NewGroupSheetState::unpick(const QString &userId)
{
    QList<ChatUser> users = m_picked.users();
    if (users.removeIf([&](const ChatUser &user) { return user.id == userId; }) > 0)
        setPicked(std::move(users));
}

void NewGroupSheetState::create()
{
    const QString trimmed = m_name.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList ids;
    // An empty pick list still emits, so a group with only a name is requested.
    for (const ChatUser &user : m_picked.users())
        ids.append(user.id);
    emit createRequested(trimmed, ids);
}

QCoro::Task<> NewGroupSheetState::search()
{
    QPointer<NewGroupSheetState> self(this);
    const quint64 generation = m_searchGeneration;
    setSearching(true);
    const QList<ChatUser> found = co_await m_chat.searchUsers(m_pendingQuery);
    // A newer text now owns the searching flag, so a stale answer changes neither results nor
    // flag.
    if (!self || generation != m_searchGeneration)
        co_return;
    m_results.setUsers(found);
    setSearching(false);
}

void NewGroupSheetState::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}

void NewGroupSheetState::setPicked(QList<ChatUser> users)
{
    // The results model gets the picked ids so it can mark them; m_picked stays the one source of
    // the picks.
    QSet<QString> ids;
    for (const ChatUser &user : std::as_const(users))
        ids.insert(user.id);
    m_picked.setUsers(std::move(users));
    m_results.setPickedIds(std::move(ids));
    emit pickedChanged();
}
