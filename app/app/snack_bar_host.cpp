#include "app/snack_bar_host.h"

SnackBarHost::SnackBarHost(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SnackBarHost::dismiss);
}

void SnackBarHost::show(const QString &text, bool error, std::chrono::milliseconds duration)
{
    m_queue.append({text, error, duration});
    if (m_queue.size() == 1)
        startCurrent();
}

void SnackBarHost::dismiss()
{
    if (m_queue.isEmpty())
        return;
    m_timer.stop();
    m_queue.removeFirst();
    if (m_queue.isEmpty())
        emit currentChanged();
    else
        startCurrent();
}

void SnackBarHost::startCurrent()
{
    m_timer.start(m_queue.first().duration);
    emit currentChanged();
}
