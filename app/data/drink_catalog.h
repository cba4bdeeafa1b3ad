#pragma once

#include <QString>

#include <optional>

// German labels and emojis of drink kinds ("beer", "coffee", ...) and their subtypes. Kinds are
// compared exactly; a subtype is looked up trimmed and in lower case in its kind's table.
namespace DrinkCatalog {

// "Bier" for an absent or unknown kind.
QString drinkLabel(const std::optional<QString> &drink);
// A subtype missing from its kind's table reads as its key with "_" turned into blanks.
QString subtypeLabel(const std::optional<QString> &drink, const QString &subtype);
// The subtype's label when a non-empty subtype is given, else the kind's.
QString displayLabel(const std::optional<QString> &drink, const std::optional<QString> &subtype);
QString emoji(const std::optional<QString> &drink, const std::optional<QString> &subtype);

} // namespace DrinkCatalog
