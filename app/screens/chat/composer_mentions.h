#pragma once

#include "models/chat_member.h"

#include <QList>
#include <QString>

#include <optional>

// Mentions as the composer writes them: the query after the last "@", which chips fit the row
// and the markup a chosen member becomes.
namespace ComposerMentions {

// The chip row's height, insets and gaps are fixed; its chips are estimated from their names.
inline constexpr qreal rowInsets = 24;

// The text between the last "@" before `caret` and the caret; none without an "@", or when that
// text holds "[", "]" or a blank. Empty right after an "@".
std::optional<QString> query(const QString &text, int caret);

// How many of `members`, in order, fit a row `width` wide (its insets included).
int chipsThatFit(const QList<ChatMember> &members, qreal width);

// "@[Name|id] ". A "]" or "|" in the name becomes a blank: every reader would end the name there.
QString markup(const ChatMember &member);

} // namespace ComposerMentions
