/*
 * Tracks a bubble's horizontal swipe offset and requests a reply when it is released at
 * replyOffset or beyond.
 */
#include "widgets/bubble/swipe_to_reply.h"

#include <algorithm>

void SwipeToReply::dragBy(double delta)
{
    if (delta <= 0)
        return;
    setOffset(std::clamp(m_offset + delta, 0.0, maxOffset));
}

void SwipeToReply::finish()
{
    const bool reply = m_offset >= replyOffset;
    setOffset(0);
    if (reply)
        emit replyRequested();
}

void SwipeToReply::setOffset(double offset)
{
    // Adding 1 to both keeps qFuzzyCompare meaningful near zero, where comparing against 0
    // directly would never match.
    if (qFuzzyCompare(offset + 1, m_offset + 1))
        return;
    m_offset = offset;
    emit offsetChanged();
}
