#pragma once

#include <QHash>
#include <QPointF>
#include <QStringList>

#include <optional>

// The six reactions of the quick bar, chosen from how often the user reacted with each emoji,
// and where the bar opens.
namespace QuickReactions {

inline constexpr int count = 6;
// The heart carries the emoji presentation selector.
const QStringList &defaults();

using Usage = QHash<QString, int>;

// The stored "chat_reaction_usage": none when it is not a JSON object or holds a value that is
// not a number. Counts are cut towards zero; null, zero and negative ones are left out.
std::optional<Usage> readUsage(const QString &stored);
QString writeUsage(const Usage &usage);

// The most used first (ties by their UTF-16 text), filled up from the defaults to six.
QStringList compute(const Usage &usage);

// The bar's top-left corner for a press at `press` (window coordinates) in a window
// `windowWidth` wide, with `reactions` reactions: centred above the press, below it near the
// top, never closer than 8 to a side.
QPointF barPosition(QPointF press, qreal windowWidth, int reactions);

} // namespace QuickReactions
