/*
 * Keeps emoji counts in a list searched linearly, so first-seen order stays stable. set overwrites
 * a count in place, and value falls back to 0.
 */
#include "models/reaction_counts.h"

#include <algorithm>

void ReactionCounts::set(const QString &emoji, qint64 count)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [&emoji](const Entry &entry) { return entry.emoji == emoji; });
    if (found != m_entries.end())
        found->count = count;
    else
        m_entries.append({emoji, count});
}

qint64 ReactionCounts::value(const QString &emoji) const
{
    for (const Entry &entry : m_entries) {
        if (entry.emoji == emoji)
            return entry.count;
    }
    return 0;
}
