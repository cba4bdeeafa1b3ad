#pragma once

#include "models/event.h"
#include "providers/async_holder.h"
#include "providers/bands_provider.h"
#include "providers/events_provider.h"
#include "providers/provider_lease.h"
#include "screens/events/events_list_model.h"
#include "screens/events/events_search.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <functional>

class EventsSplitContext;
class Preferences;
class ProviderContainer;
class Router;

// The events list of the shell's left panel: upcoming events from today, the bands, the search
// over both and, when the settings ask for it, past events loaded backwards in 30-day windows as
// the list nears its top.
class EventsScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the desktop shell")
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    // Either holder loads: the list shows only a spinner.
    Q_PROPERTY(bool loading READ loading NOTIFY holdersChanged)
    // Both holders failed: the error view instead of the list.
    Q_PROPERTY(bool failed READ failed NOTIFY holdersChanged)
    Q_PROPERTY(bool loadingPast READ loadingPast NOTIFY pastChanged)
    Q_PROPERTY(EventsListModel *rows READ rows CONSTANT)

public:
    struct Dependencies
    {
        ProviderContainer &providers;
        Router &router;
        // "show_past_events" is read once, at creation.
        QPointer<Preferences> preferences;
        // None outside the desktop split: a tap pushes the event's location.
        QPointer<EventsSplitContext> split;
        // "Now", for today and the past windows; none: the system's clock.
        std::function<QDateTime()> clock = {};
    };

    static constexpr int pastWindowDays = 30;
    static constexpr qsizetype pastEventsPerLoad = 15;
    static constexpr int pastRequestsPerLoad = 12;
    // Closer to the top than this, the list loads older events.
    static constexpr double pastLoadDistance = 80;

    explicit EventsScreenState(Dependencies deps, QObject *parent = nullptr);

    QString query() const { return m_query; }
    bool loading() const;
    bool failed() const;
    bool loadingPast() const { return m_loadingPast; }
    EventsListModel *rows() { return &m_rows; }

    // Every change of the search field's text.
    Q_INVOKABLE void setSearchText(const QString &text);
    Q_INVOKABLE void clearSearch();
    // "Nochmal versuchen": both holders load again.
    Q_INVOKABLE void retry();
    // The list's distance from its top, after each scroll and, while all rows fit, each layout.
    Q_INVOKABLE void scrollCheck(double distanceFromTop);
    // A tap on the event or band card of that row.
    Q_INVOKABLE void openRow(int row);

    QCoro::Task<> runLoadPast();

signals:
    void queryChanged();
    void holdersChanged();
    void pastChanged();
    // The view empties the search field and takes its focus.
    void searchCleared();

private:
    void rebuild();

    Dependencies m_deps;
    ProviderLease<EventsHolder> m_upcoming;
    ProviderLease<BandsHolder> m_bands;
    AsyncHolder::Listening m_upcomingListening;
    AsyncHolder::Listening m_bandsListening;
    EventsListModel m_rows;
    QString m_query;
    QList<Event> m_past;
    bool m_showPast = false;
    bool m_loadingPast = false;
    bool m_hasMorePast = true;
    QDateTime m_pastCursor;
};
