#pragma once

#include "models/recent_drinker24h.h"

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// The home feed's drinkers of the last 24 hours. One refresh runs at a time: a refresh asked
// for while one runs is dropped, the next tick catches up. A fresh list is merged into the shown
// one so that drinks the server no longer lists for a listed drinker stay, for up to 24 hours.
class HomeRecentDrinkers : public QObject
{
    Q_OBJECT
public:
    // The server's list; none on failure.
    using Fetch = std::function<QCoro::Task<std::optional<QList<RecentDrinker24h>>>()>;
    // Seconds since the Unix epoch.
    using Clock = std::function<qint64()>;

    static constexpr qint64 windowSeconds = 24 * 3600;

    // Starts the first refresh right after the current step.
    HomeRecentDrinkers(Fetch fetch, Clock clock, QObject *parent = nullptr);

    const QList<RecentDrinker24h> &drinkers() const { return m_drinkers; }
    bool isLoading() const { return m_loading; }
    bool hasLoadedOnce() const { return m_loadedOnce; }

    void refresh();

    // Drinkers missing from `fresh` go; a listed drinker keeps the union of its drinks that are
    // not older than the window, newest first. Sorted by the newest drink.
    static QList<RecentDrinker24h> mergeWithDiff(const QList<RecentDrinker24h> &previous,
                                                 const QList<RecentDrinker24h> &fresh, qint64 nowSeconds);

signals:
    void changed();

private:
    QCoro::Task<> run();

    Fetch m_fetch;
    Clock m_clock;
    QList<RecentDrinker24h> m_drinkers;
    bool m_loading = true;
    bool m_loadedOnce = false;
    bool m_inFlight = false;
};
