#pragma once

#include "models/chat_message.h"
#include "models/pending_queued_message.h"

#include <QList>
#include <QString>

// The texts waiting in the offline queue join `shown` as the user's own messages under their
// local ids, unless a message of that id is already there; `queued` in queue order, oldest first.
// They are appended newest first; the final order is left to the caller.
// `ownName` empty names them "Du".
QList<ChatMessage> mergeQueuedTexts(QList<ChatMessage> shown, const QList<PendingQueuedMessage> &queued,
                                    const QString &ownName, const QString &ownId);
