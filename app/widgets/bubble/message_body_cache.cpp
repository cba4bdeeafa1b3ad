/*
 * Keeps rendered message bodies in one process-wide QCache, whose cost is the length of each
 * rendering's HTML. The cache drops the least recently used entries when the total cost is
 * exceeded.
 */
#include "widgets/bubble/message_body_cache.h"

#include <QCache>
#include <QHash>

namespace {

// In characters of HTML: a few thousand ordinary messages.
constexpr qsizetype cacheCharacters = 8 * 1024 * 1024;

} // namespace

RenderedBody cachedMessageBody(const ChatMessage &message, const QString &text, bool isMe)
{
    // Without an id no key can tell messages apart, so the body is rendered every time.
    if (message.id.isEmpty())
        return renderMessageBody(text, isMe);
    static QCache<QString, RenderedBody> cache(cacheCharacters);
    // The \x1f separator keeps the fields from running together. An unedited message uses 0 for
    // its edit time.
    const QString key = message.id + QLatin1Char('\x1f') +
                        QString::number(message.editedAt ? message.editedAt->microsecondsSinceEpoch() : 0) +
                        QLatin1Char('\x1f') + QLatin1Char(isMe ? '1' : '0') + QLatin1Char('\x1f') +
                        QString::number(qHash(text), 16);
    if (const RenderedBody *kept = cache.object(key))
        return *kept;
    RenderedBody rendered = renderMessageBody(text, isMe);
    // QCache owns the copy. Its cost is at least 1, so an empty rendering still counts.
    cache.insert(key, new RenderedBody(rendered), std::max<qsizetype>(1, rendered.html.size()));
    return rendered;
}
