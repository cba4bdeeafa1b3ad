/*
 * Queues snack bars and shows the head of the queue for its duration. The single-shot timer's
 * timeout dismisses that entry, which starts the next one or, when none remain, reports the empty
 * state. Every property reads from the queue head, so currentChanged is their one notification.
 */
#include "navigation/snack_bar_host.h"

#include "theme/app_theme.h"

SnackBarHost::SnackBarHost(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::dismiss);
}

void SnackBarHost::show(const QString &text, Kind kind, std::chrono::milliseconds duration)
{
    m_queue.append({text, kind, duration});
    // Only the first entry starts at once; later ones wait for dismissals.
    if (m_queue.size() == 1)
        startCurrent();
}

void SnackBarHost::show(const QString &text, bool error, std::chrono::milliseconds duration)
{
    show(text, error ? Kind::Error : Kind::Normal, duration);
}

void SnackBarHost::dismiss()
{
    // An empty queue makes dismiss do nothing.
    if (m_queue.isEmpty())
        return;
    m_timer.stop();
    m_queue.removeFirst();
    if (m_queue.isEmpty())
        emit currentChanged();
    else
        startCurrent();
}

QColor SnackBarHost::background() const
{
    switch (kind()) {
    case Kind::Error:
        return AppTheme::error();
    case Kind::Success:
        return AppTheme::success();
    case Kind::Warning:
        return AppTheme::warning();
    case Kind::Normal:
        break;
    }
    // Normal kind, and the empty state, fall through to the theme's snack colours.
    return AppTheme::snackBackground();
}

QColor SnackBarHost::foreground() const
{
    switch (kind()) {
    case Kind::Error:
        return AppTheme::onError();
    case Kind::Success:
        return AppTheme::onSuccess();
    case Kind::Warning:
        return AppTheme::onWarning();
    case Kind::Normal:
        break;
    }
    return AppTheme::text();
}

void SnackBarHost::startCurrent()
{
    m_timer.start(m_queue.first().duration);
    emit currentChanged();
}
