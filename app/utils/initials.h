#pragma once

#include <QString>

// The letters that stand for a name in an avatar: the first character of the first word, and
// of the last word when there are several, upper-cased. A character is a whole grapheme
// cluster, so an emoji or a flag is never cut in half. Empty for a blank name.
QString initialsOf(const QString &name);

// The first character of `text`, a whole grapheme cluster, upper-cased; empty for an empty text.
QString initialOf(const QString &text);
