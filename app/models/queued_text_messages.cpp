/*
 * Adds the offline queue's texts to the shown messages as the user's own text messages. Each uses
 * its local id as both id and localId.
 */
#include "models/queued_text_messages.h"

#include <QSet>

QList<ChatMessage> mergeQueuedTexts(QList<ChatMessage> shown, const QList<PendingQueuedMessage> &queued,
                                    const QString &ownName, const QString &ownId)
{
    if (queued.isEmpty())
        return shown;
    // Holds the ids of shown messages and of texts already added. A local id that appears twice in
    // the queue is added once, and the copy nearer the queue's end wins.
    QSet<QString> ids;
    for (const ChatMessage &message : std::as_const(shown))
        ids.insert(message.id);
    // Newest queued first: a stable newest-first sort then keeps texts queued within the same
    // millisecond in their queue order.
    for (auto queuedText = queued.crbegin(); queuedText != queued.crend(); ++queuedText) {
        const PendingQueuedMessage &text = *queuedText;
        if (ids.contains(text.localId))
            continue;
        ids.insert(text.localId);
        ChatMessage own;
        own.id = text.localId;
        own.localId = text.localId;
        own.chatId = text.chatId;
        own.senderId = ownId;
        own.senderName = ownName.isEmpty() ? QStringLiteral("Du") : ownName;
        own.body = text.body;
        own.type = MessageType::text;
        // The local queue time becomes a UTC instant through its milliseconds since the epoch, so
        // the time zone does not shift the moment.
        own.createdAt = UtcTime::fromMSecsSinceEpoch(text.createdAt.toMSecsSinceEpoch());
        own.replyToId = text.replyToId;
        shown.append(std::move(own));
    }
    return shown;
}
