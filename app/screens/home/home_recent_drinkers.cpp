/*
 * Holds the list of drinkers within windowSeconds for the home page and refreshes it from an
 * injected fetch. refresh starts run unless a fetch is already in flight; run merges the result
 * into the held list through mergeWithDiff and emits changed. A failed fetch leaves the held list
 * as it was, and the loading flag is raised only until the first successful load.
 */
#include "screens/home/home_recent_drinkers.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

QString drinkIdentity(const RecentDrinker24hDrink &drink)
{
    // Identity of one drink: timestamp, kind and subtype; a missing subtype and an empty one give
    // the same identity.
    return QString::number(drink.ts) + u'|' + drink.drink + u'|' + drink.drinkSubtype.value_or(QString());
}

RecentDrinker24h merged(const RecentDrinker24h &previous, const RecentDrinker24h &fresh, qint64 oldest)
{
    QList<RecentDrinker24hDrink> drinks;
    QHash<QString, qsizetype> positions;
    for (const QList<RecentDrinker24hDrink> *source : {&previous.drinks, &fresh.drinks}) {
        for (const RecentDrinker24hDrink &drink : *source) {
            // Drinks older than the window start are dropped from both lists.
            if (drink.ts < oldest)
                continue;
            const QString identity = drinkIdentity(drink);
            if (const auto known = positions.constFind(identity); known != positions.constEnd()) {
                // A drink seen again keeps its first position but takes the later copy's data, so
                // fresh values win over previous ones.
                drinks[*known] = drink;
                continue;
            }
            positions.insert(identity, drinks.size());
            drinks.append(drink);
        }
    }
    std::stable_sort(
        drinks.begin(), drinks.end(),
        [](const RecentDrinker24hDrink &a, const RecentDrinker24hDrink &b) { return a.ts > b.ts; });
    RecentDrinker24h drinker = fresh;
    drinker.drinks = drinks;
    // Fields come from the fresh record; where it lacks one, the previous record's value is kept,
    // and lastTs never goes backward.
    if (!fresh.userId)
        drinker.userId = previous.userId;
    if (fresh.clientId.isEmpty())
        drinker.clientId = previous.clientId;
    if (fresh.displayName.isEmpty())
        drinker.displayName = previous.displayName;
    if (!fresh.avatarUrl)
        drinker.avatarUrl = previous.avatarUrl;
    drinker.lastTs = std::max(previous.lastTs, fresh.lastTs);
    return drinker;
}

} // namespace

HomeRecentDrinkers::HomeRecentDrinkers(Fetch fetch, Clock clock, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_clock(std::move(clock))
{
    // Deferred to the event loop, so the first changed signal comes after the creator has had the
    // chance to connect to it.
    QTimer::singleShot(0, this, &HomeRecentDrinkers::refresh);
}

void HomeRecentDrinkers::refresh()
{
    // Overlapping refreshes are dropped, not queued.
    if (m_inFlight)
        return;
    m_inFlight = true;
    if (!m_loadedOnce && !m_loading) {
        m_loading = true;
        emit changed();
    }
    run();
}

QCoro::Task<> HomeRecentDrinkers::run()
{
    QPointer<HomeRecentDrinkers> self(this);
    // The callable is copied into the coroutine frame, so it stays alive across the await even if
    // this object is destroyed meanwhile.
    const Fetch fetch = m_fetch;
    const std::optional<QList<RecentDrinker24h>> fresh = co_await fetch();
    if (!self)
        co_return;
    if (fresh) {
        m_drinkers = mergeWithDiff(m_drinkers, *fresh, m_clock());
        m_loadedOnce = true;
    }
    m_loading = false;
    m_inFlight = false;
    emit changed();
}

QList<RecentDrinker24h> HomeRecentDrinkers::mergeWithDiff(const QList<RecentDrinker24h> &previous,
                                                          const QList<RecentDrinker24h> &fresh,
                                                          qint64 nowSeconds)
{
    // An empty fetch result clears the list; a first load takes the fresh list as it is, without
    // sorting.
    if (fresh.isEmpty())
        return {};
    if (previous.isEmpty())
        return fresh;
    QHash<QString, const RecentDrinker24h *> byKey;
    for (const RecentDrinker24h &drinker : previous)
        byKey.insert(drinker.key, &drinker);
    QList<RecentDrinker24h> result;
    result.reserve(fresh.size());
    for (const RecentDrinker24h &drinker : fresh) {
        const RecentDrinker24h *before = byKey.value(drinker.key);
        // Drinkers missing from the fresh list are dropped; matched ones are merged by key,
        // cutting drinks older than nowSeconds - windowSeconds.
        result.append(before ? merged(*before, drinker, nowSeconds - windowSeconds) : drinker);
    }
    std::stable_sort(result.begin(), result.end(), [](const RecentDrinker24h &a, const RecentDrinker24h &b) {
        return a.lastTs > b.lastTs;
    });
    return result;
}
