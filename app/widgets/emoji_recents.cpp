/*
 * Keeps the process-wide list of recent emojis, moving each chosen emoji to the front.
 */
#include "widgets/emoji_recents.h"

EmojiRecents *EmojiRecents::create(QQmlEngine *, QJSEngine *)
{
    EmojiRecents *recents = &instance();
    QQmlEngine::setObjectOwnership(recents, QQmlEngine::CppOwnership);
    return recents;
}

void EmojiRecents::record(const QString &emoji)
{
    if (emoji.isEmpty())
        return;
    m_emojis.removeAll(emoji);
    m_emojis.prepend(emoji);
    // A 29th entry drops the oldest one.
    if (m_emojis.size() > limit)
        m_emojis.resize(limit);
    emit changed();
}
