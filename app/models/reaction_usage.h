#pragma once

#include <QHash>
#include <QString>

#include <optional>

// How often the user reacted with each emoji, as the text stored under "chat_reaction_usage".
namespace ReactionUsage {

using Counts = QHash<QString, int>;

// None when the text is not a JSON object or holds a value that is not a number. Counts are cut
// towards zero; null, zero and negative ones are left out.
std::optional<Counts> read(const QString &stored);
QString write(const Counts &counts);

} // namespace ReactionUsage
