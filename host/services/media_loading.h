#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class QMediaPlayer;

inline constexpr QLatin1StringView awaitMediaTimedOut("loading timed out");

// Waits until the player's source has loaded (or can play) or failed: empty when it loaded, else
// the reason. Without a limit it waits as long as the source takes.
QCoro::Task<QString> awaitMediaLoaded(QMediaPlayer *player, std::optional<std::chrono::milliseconds> limit);
