/*
 * Holds the first refused token until clear(), and refusedChanged fires only when that state
 * flips.
 */
#include "api/session_refusal.h"

void SessionRefusal::report(const QString &token)
{
    if (token.isEmpty() || m_token)
        return;
    m_token = token;
    emit refusedChanged();
}

void SessionRefusal::clear()
{
    if (!m_token)
        return;
    m_token.reset();
    emit refusedChanged();
}
