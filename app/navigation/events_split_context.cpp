#include "navigation/events_split_context.h"

#include "app/desktop_shell_state.h"

#include <QUrl>

EventsSplitContext::EventsSplitContext(DesktopShellState &shell, QObject *parent)
    : QObject(parent), m_shell(shell)
{
    connect(&m_shell, &DesktopShellState::pathChanged, this, &EventsSplitContext::follow);
    follow();
}

void EventsSplitContext::select(const QString &slugOrId)
{
    m_shell.selectEvent(slugOrId);
}

void EventsSplitContext::follow()
{
    // The location carries the slug encoded as one segment.
    const std::optional<QString> segment = DesktopShellState::selectedEventSlugFor(m_shell.path());
    const QString slug = segment ? QUrl::fromPercentEncoding(segment->toUtf8()) : QString();
    if (slug == m_selectedSlug)
        return;
    m_selectedSlug = slug;
    emit selectedSlugChanged();
}
