/*
 * Backs a placeholder screen whose back button shows only for a top-level spec while the router
 * can pop.
 */
#include "screens/placeholder_screen.h"

#include "app/router.h"

PlaceholderScreenState::PlaceholderScreenState(Spec spec, Router &router, QObject *parent)
    : QObject(parent), m_spec(std::move(spec)), m_router(&router)
{
    // Every router change makes QML read showBack again, since canPop follows the stack.
    connect(&router, &Router::changed, this, &PlaceholderScreenState::showBackChanged);
}

bool PlaceholderScreenState::showBack() const
{
    return m_spec.topLevel && m_router && m_router->canPop();
}

void PlaceholderScreenState::back()
{
    if (m_router)
        m_router->pop();
}
