/*
 * Converts the stored emoji-usage text into counts and back, as a compact JSON object keyed by
 * emoji.
 */
#include "models/reaction_usage.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace ReactionUsage {

std::optional<Counts> read(const QString &stored)
{
    // Empty text gives none, the same as text that is not a JSON object.
    if (stored.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    Counts counts;
    const QJsonObject object = document.object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        // A null entry is skipped without failing the whole read, but any other value that is not
        // a number does fail it.
        if (entry.value().isNull())
            continue;
        if (!entry.value().isDouble())
            return std::nullopt;
        // Each count is truncated and then capped: 3.9 becomes 3, -0.5 becomes 0 and is dropped,
        // and 5e10 becomes INT_MAX.
        const double whole = std::trunc(entry.value().toDouble());
        if (whole > 0)
            counts.insert(entry.key(), whole >= double(INT_MAX) ? INT_MAX : int(whole));
    }
    return counts;
}

QString write(const Counts &counts)
{
    QJsonObject object;
    for (auto entry = counts.begin(); entry != counts.end(); ++entry)
        object.insert(entry.key(), entry.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace ReactionUsage
