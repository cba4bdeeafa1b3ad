/*
 * Tracks who else is typing in one chat. Start and stop events add and remove a user, and each
 * start rearms that user's expiry timer from the injected factory. Any change to the list emits
 * changed. close ends all handling and drops the timers.
 */
#include "screens/chat/typing_members.h"

#include "models/typing_event.h"
#include "utils/one_shot_timer.h"

#include <utility>

TypingMembers::TypingMembers(QString chatId, std::function<std::optional<QString>()> myUserId,
                             std::function<std::unique_ptr<OneShotTimer>()> makeTimer, QObject *parent)
    : QObject(parent), m_chatId(std::move(chatId)), m_myUserId(std::move(myUserId)),
      m_makeTimer(std::move(makeTimer))
{}

TypingMembers::~TypingMembers() = default;

QString TypingMembers::text() const
{
    // Names are not shown: one typer gives the bare verb, and more give a count, such as "3
    // tippen…".
    if (m_users.isEmpty())
        return {};
    if (m_users.size() == 1)
        return QStringLiteral("tippt…");
    return QStringLiteral("%1 tippen…").arg(m_users.size());
}

void TypingMembers::onTyping(const TypingEvent &typing)
{
    const std::optional<QString> me = m_myUserId();
    // Ignores events after close, events for other chats, events without a user and the viewer's
    // own.
    if (m_closed || typing.chatId != m_chatId || typing.userId.isEmpty() || (me && typing.userId == *me))
        return;
    if (typing.state == TypingEvent::State::Start)
        start(typing.userId);
    else
        stop(typing.userId);
}

void TypingMembers::start(const QString &userId)
{
    // Erasing first destroys the earlier timer, so a repeated start only rearms the expiry.
    m_timers.erase(userId);
    std::unique_ptr<OneShotTimer> timer = m_makeTimer();
    connect(timer.get(), &OneShotTimer::timeout, this, [this, userId] {
        // Expiry removes the user, but the spent timer stays in the map until the next start, stop
        // or close for the user.
        m_users.removeAll(userId);
        emit changed();
    });
    timer->start(expiry);
    m_timers[userId] = std::move(timer);
    // changed fires only when the user is new, not when a timer is rearmed.
    if (!m_users.contains(userId)) {
        m_users.append(userId);
        emit changed();
    }
}

void TypingMembers::stop(const QString &userId)
{
    m_timers.erase(userId);
    if (m_users.removeAll(userId) > 0)
        emit changed();
}

void TypingMembers::close()
{
    m_closed = true;
    // m_users keeps its entries, so text() still shows the last state.
    m_timers.clear();
}
