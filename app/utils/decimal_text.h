#pragma once

#include <QString>

#include <optional>

// A decimal number written as text, blanks around it allowed ("51.34"); none for a missing or
// unreadable text.
std::optional<double> decimalFromText(const std::optional<QString> &text);
