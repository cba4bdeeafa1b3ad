/*
 * Holds one routed page's spec (location and inputs) and its state object, which it parents to
 * itself; update changes both only when the location differs.
 */
#include "app/route_page.h"

RoutePage::RoutePage(Spec spec, QObject *parent) : QObject(parent), m_spec(std::move(spec)) {}

void RoutePage::setState(QObject *state)
{
    m_state = state;
    if (m_state)
        m_state->setParent(this);
}

void RoutePage::update(const QString &location, const QVariantMap &inputs)
{
    if (location == m_spec.location)
        return;
    m_spec.location = location;
    m_spec.inputs = inputs;
    emit locationChanged();
}
