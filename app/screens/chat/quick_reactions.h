#pragma once

#include "models/reaction_usage.h"

#include <QPointF>
#include <QStringList>

// The six reactions of the quick bar, chosen from how often the user reacted with each emoji,
// and where the bar opens.
namespace QuickReactions {

inline constexpr int count = 6;
// The heart carries the emoji presentation selector.
const QStringList &defaults();

using Usage = ReactionUsage::Counts;

// The most used first (ties by their UTF-16 text), filled up from the defaults to six.
QStringList compute(const Usage &usage);

// The bar's top-left corner for a press at `press` (window coordinates) in a window
// `windowWidth` wide, with `reactions` reactions: centred above the press, below it near the
// top, never closer than 8 to a side.
QPointF barPosition(QPointF press, qreal windowWidth, int reactions);

} // namespace QuickReactions
