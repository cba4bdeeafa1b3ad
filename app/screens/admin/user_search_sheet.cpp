/*
 * Backs a search sheet for picking a member: typing restarts a one-shot timer, and only when it
 * fires does `search` query the server with the trimmed text. `m_generation` is raised by every
 * edit and by `close`, so an answer from an older search is dropped. `choose` records a member and
 * closes; `close` emits `finished` once, after which edits and choices are ignored.
 */
#include "screens/admin/user_search_sheet.h"

#include "services/chat/chat_service.h"
#include "utils/one_shot_timer.h"

#include <QPointer>

UserSearchSheetState::UserSearchSheetState(ChatService &chat, std::unique_ptr<OneShotTimer> searchTimer,
                                           QObject *parent)
    : QObject(parent), m_chat(chat), m_searchTimer(std::move(searchTimer))
{
    // The query is read when the timer fires, so only the text typed last is searched.
    connect(m_searchTimer.get(), &OneShotTimer::timeout, this, [this] { search(m_query.trimmed()); });
}

UserSearchSheetState::~UserSearchSheetState() = default;

void UserSearchSheetState::setQuery(const QString &query)
{
    if (query == m_query || m_closed)
        return;
    m_query = query;
    emit queryChanged();
    m_searchTimer->stop();
    // A search still waiting will find a newer generation and drop its answer.
    ++m_generation;
    setSearching(false);
    // Blank text clears the results at once and starts no search.
    if (query.trimmed().isEmpty()) {
        m_results.setUsers({});
        return;
    }
    m_searchTimer->start(searchDelay);
}

void UserSearchSheetState::choose(int row)
{
    if (m_closed || row < 0 || row >= m_results.rowCount())
        return;
    m_chosen = m_results.users().at(row);
    close();
}

void UserSearchSheetState::close()
{
    // Only the first close emits `finished`, whether it comes from `choose` or a dismissal.
    if (m_closed)
        return;
    m_closed = true;
    m_searchTimer->stop();
    ++m_generation;
    emit finished();
}

QCoro::Task<> UserSearchSheetState::search(QString query)
{
    QPointer<UserSearchSheetState> self(this);
    // The generation is read, not raised; only edits and `close` make an answer stale.
    const quint64 generation = m_generation;
    setSearching(true);
    QList<ChatUser> found = co_await m_chat.searchUsers(query);
    if (!self || generation != m_generation)
        co_return;
    m_results.setUsers(std::move(found));
    setSearching(false);
}

void UserSearchSheetState::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
}
