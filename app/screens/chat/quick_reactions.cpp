#include "screens/chat/quick_reactions.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace QuickReactions {

const QStringList &defaults()
{
    static const QStringList list{QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"),
                                  QStringLiteral("😂"), QStringLiteral("😮"),
                                  QStringLiteral("😢"), QStringLiteral("😡")};
    return list;
}

std::optional<Usage> readUsage(const QString &stored)
{
    if (stored.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(stored.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    Usage usage;
    const QJsonObject object = document.object();
    for (auto entry = object.begin(); entry != object.end(); ++entry) {
        if (entry.value().isNull())
            continue;
        if (!entry.value().isDouble())
            return std::nullopt;
        const double whole = std::trunc(entry.value().toDouble());
        if (whole > 0)
            usage.insert(entry.key(), whole >= double(INT_MAX) ? INT_MAX : int(whole));
    }
    return usage;
}

QString writeUsage(const Usage &usage)
{
    QJsonObject object;
    for (auto entry = usage.begin(); entry != usage.end(); ++entry)
        object.insert(entry.key(), entry.value());
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QStringList compute(const Usage &usage)
{
    QList<std::pair<QString, int>> entries;
    for (auto entry = usage.begin(); entry != usage.end(); ++entry)
        entries.append({entry.key(), entry.value()});
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList chosen;
    for (const auto &entry : std::as_const(entries)) {
        if (chosen.size() == count)
            break;
        chosen.append(entry.first);
    }
    for (const QString &fallback : defaults()) {
        if (chosen.size() == count)
            break;
        if (!chosen.contains(fallback))
            chosen.append(fallback);
    }
    return chosen;
}

QPointF barPosition(QPointF press, qreal windowWidth, int reactions)
{
    const qreal width = 40.0 * reactions + 68;
    const qreal left = std::clamp(press.x() - width / 2, 8.0, std::max(8.0, windowWidth - width - 8));
    const qreal above = press.y() - 68;
    return {left, above < 60 ? press.y() + 16 : above};
}

} // namespace QuickReactions
