#pragma once

#include "models/chat_message.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The small texts of a bubble: its time line, its deleted state and its reaction chips.
namespace BubbleMeta {
Q_NAMESPACE
QML_ELEMENT

// "user_gone" shows no icon: it keeps its body.
enum class DeletedIcon { None, Bin, Gavel };
Q_ENUM_NS(DeletedIcon)

// The time line of a message that is not deleted: "bearbeitet • " is the view's (in italics).
// "09:05" for a `createdAt` at 09:05 local time.
QString timeLine(const ChatMessage &message);

// For a deleted message: the text in its bubble, empty for "user_gone", which keeps its body.
QString deletedText(const QString &deletedState);
DeletedIcon deletedIcon(const QString &deletedState);
// "09:05 • (Konto gelöscht)" for "user_gone", the time alone for the other states.
QString deletedTimeLine(const ChatMessage &message);

// "👍 2": the emoji, a thin space and the count.
QString reactionChipLabel(const QString &emoji, qint64 count);

} // namespace BubbleMeta
