/*
 * Reads the trimmed text as a C-locale decimal, so "51,34" gives none, and a missing text gives
 * none as well.
 */
#include "utils/decimal_text.h"

std::optional<double> decimalFromText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}
