#pragma once

#include <QString>

#include <optional>

// Server text may carry lone UTF-16 surrogates (cut emojis); each becomes U+FFFD so the text can be
// shown, stored and encoded again. Valid pairs stay. An absent text gives "".
QString sanitizeUtf16(const std::optional<QString> &text);
