/*
 * Chooses the emojis of the quick reaction bar and where the bar opens; both are pure functions of
 * their arguments.
 */
#include "screens/chat/quick_reactions.h"

#include <algorithm>

namespace QuickReactions {

const QStringList &defaults()
{
    static const QStringList list{QStringLiteral("👍"), QStringLiteral("\u2764\uFE0F"),
                                  QStringLiteral("😂"), QStringLiteral("😮"),
                                  QStringLiteral("😢"), QStringLiteral("😡")};
    return list;
}

QStringList compute(const Usage &usage)
{
    QList<std::pair<QString, int>> entries;
    for (auto entry = usage.begin(); entry != usage.end(); ++entry)
        entries.append({entry.key(), entry.value()});
    // Higher count first, then QString order. Example: counts a:3, b:5, c:3 give b, a, c, and the
    // defaults fill the rest.
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QStringList chosen;
    for (const auto &entry : std::as_const(entries)) {
        if (chosen.size() == count)
            break;
        chosen.append(entry.first);
    }
    // Defaults already chosen from usage are skipped. With no usage at all, the result is the six
    // defaults in order.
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
    // Six reactions make 40·6 + 68 = 308 wide. In a window 360 wide, a press at x 20 clamps left
    // to 8, and a press at x 350 clamps it to 44.
    const qreal width = 40.0 * reactions + 68;
    // When the bar is wider than the window minus its margins, the upper bound falls back to 8, so
    // clamp still gets a valid range.
    const qreal left = std::clamp(press.x() - width / 2, 8.0, std::max(8.0, windowWidth - width - 8));
    const qreal above = press.y() - 68;
    // The bar moves below the press when its top would be under 60. Example: a press at y 100
    // gives above 32, so the top goes to 116.
    return {left, above < 60 ? press.y() + 16 : above};
}

} // namespace QuickReactions
