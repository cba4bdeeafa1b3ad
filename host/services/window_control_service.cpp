/*
 * Carries out window requests on one Quick window and turns its changes into maximizedChanged and
 * resumed. Most methods forward straight to QWindow. centerOnScreen picks the screen under the
 * cursor. followActivation tracks whether the window has left the front since it was first in
 * front.
 */
#include "services/window_control_service.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <utility>

WindowControlService::WindowControlService(QQuickWindow *window, QObject *parent)
    : WindowControl(parent), m_window(window)
{
    // Fires on every state change, so the same value can repeat: minimized, then normal, both
    // report false.
    connect(window, &QWindow::windowStateChanged, this,
            [this](Qt::WindowState state) { emit maximizedChanged(state == Qt::WindowMaximized); });
    connect(window, &QWindow::activeChanged, this, &WindowControlService::followActivation);
    // Being in front depends on both activity and minimisation, so a change to either is checked
    // again.
    connect(window, &QWindow::windowStateChanged, this, &WindowControlService::followActivation);
}

void WindowControlService::followActivation()
{
    const bool inFront = m_window->isActive() && !(m_window->windowStates() & Qt::WindowMinimized);
    if (!inFront) {
        // Leaving the front counts only after the window has been in front once, so the first
        // showing never emits resumed: active, then minimized, then active gives one resumed.
        m_away = m_everActive;
        return;
    }
    m_everActive = true;
    // Clearing the flag makes repeated activations emit only once per absence.
    if (std::exchange(m_away, false))
        emit resumed();
}

void WindowControlService::setFrameless(bool frameless)
{
    m_window->setFlag(Qt::FramelessWindowHint, frameless);
}

void WindowControlService::setTitle(const QString &title)
{
    m_window->setTitle(title);
}

void WindowControlService::setSize(const QSize &size)
{
    m_window->resize(size);
}

void WindowControlService::setMinimumSize(const QSize &size)
{
    m_window->setMinimumSize(size);
}

void WindowControlService::setBackgroundColor(const QColor &color)
{
    m_window->setColor(color);
}

void WindowControlService::restoreNormal()
{
    m_window->setWindowStates(Qt::WindowNoState);
}

void WindowControlService::centerOnScreen()
{
    // Compositors that place windows themselves (Wayland) ignore positions; leave it to them.
    if (QGuiApplication::platformName().startsWith(QLatin1StringView("wayland")))
        return;
    // The screen under the cursor, else the primary one; with neither the window stays where it
    // is.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window's size is centred in the screen's available area: 800x600 on an available 0,0
    // 1920x1040 gets its top-left at (560,220).
    QRect frame(QPoint(), m_window->size());
    frame.moveCenter(screen->availableGeometry().center());
    m_window->setScreen(screen);
    m_window->setPosition(frame.topLeft());
}

void WindowControlService::showAndFocus()
{
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void WindowControlService::minimize()
{
    m_window->showMinimized();
}

void WindowControlService::toggleMaximized()
{
    // Decided from the current visibility, so a window maximised by the user toggles back to
    // normal.
    if (m_window->visibility() == QWindow::Maximized)
        m_window->showNormal();
    else
        m_window->showMaximized();
}

bool WindowControlService::isMaximized() const
{
    return m_window->visibility() == QWindow::Maximized;
}

void WindowControlService::close()
{
    m_window->close();
}

void WindowControlService::startMove()
{
    m_window->startSystemMove();
}

void WindowControlService::startResize(int edges)
{
    // The integer holds Qt::Edges bits, e.g. Qt::LeftEdge | Qt::TopEdge for a corner.
    m_window->startSystemResize(Qt::Edges(edges));
}
