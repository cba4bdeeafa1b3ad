/*
 * Backs the QML title bar. It passes button, move and resize requests on to the window control and
 * mirrors the window's maximised state. A single change signal refreshes the flag, the tooltip and
 * the icon together.
 */
#include "app/window_frame.h"

#include "platform/window_control.h"
#include "theme/app_icons.h"

WindowFrameState::WindowFrameState(WindowControl *control, QObject *parent)
    : QObject(parent), m_control(control)
{
    // With no control the flag stays false and nothing is connected.
    if (!m_control)
        return;
    m_maximized = m_control->isMaximized();
    connect(m_control, &WindowControl::maximizedChanged, this, &WindowFrameState::setMaximized);
}

QString WindowFrameState::maximizeTooltip() const
{
    return m_maximized ? QStringLiteral("Wiederherstellen") : QStringLiteral("Maximieren");
}

QString WindowFrameState::maximizeIcon() const
{
    return m_maximized ? AppIcons::fullscreenExit() : AppIcons::fullscreen();
}

void WindowFrameState::minimize()
{
    if (m_control)
        m_control->minimize();
}

void WindowFrameState::toggleMaximize()
{
    if (m_control)
        m_control->toggleMaximized();
}

void WindowFrameState::close()
{
    if (m_control)
        m_control->close();
}

void WindowFrameState::startMove()
{
    if (m_control)
        m_control->startMove();
}

void WindowFrameState::startResize(int edges)
{
    // Edge resizing is refused while the window is maximised.
    if (m_control && !m_maximized)
        m_control->startResize(edges);
}

void WindowFrameState::setMaximized(bool maximized)
{
    // The signal is skipped when the state has not changed, so bindings to the three properties
    // refresh only on a real change.
    if (maximized == m_maximized)
        return;
    m_maximized = maximized;
    emit maximizedChanged();
}
