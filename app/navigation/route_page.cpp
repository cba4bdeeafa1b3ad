/*
 * Holds one page's info and its state; an update to the same location is ignored, and finishing
 * only announces the result to listeners.
 */
#include "navigation/route_page.h"

RoutePage::RoutePage(PageInfo info, QObject *parent) : QObject(parent), m_page(std::move(info)) {}

void RoutePage::setState(QObject *state)
{
    m_state = state;
    if (m_state)
        m_state->setParent(this);
}

void RoutePage::update(const QString &location, const QVariantMap &inputs)
{
    if (location == m_page.location)
        return;
    m_page.location = location;
    m_page.inputs = inputs;
    emit locationChanged();
}

void RoutePage::finish(const QVariant &result)
{
    emit finished(result);
}
