/*
 * Gives a placeholder page its fixed info and a back action through the router, with showBack
 * re-read whenever the router changes.
 */
#include "navigation/placeholder_screen.h"

#include "navigation/router.h"

PlaceholderScreenState::PlaceholderScreenState(PageInfo info, Router &router, QObject *parent)
    : QObject(parent), m_page(std::move(info)), m_router(&router)
{
    connect(&router, &Router::changed, this, &PlaceholderScreenState::showBackChanged);
}

bool PlaceholderScreenState::showBack() const
{
    // The guarded pointer reads null once the router is gone, which gives false.
    return m_page.topLevel && m_router && m_router->canPop();
}

void PlaceholderScreenState::back()
{
    if (m_router)
        m_router->back();
}
