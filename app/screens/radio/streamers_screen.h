#pragma once

#include "models/radio_station.h"
#include "screens/radio/streamer_list_model.h"
#include "utils/utc_time.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>

#include <functional>
#include <optional>

class ChatService;
class RadioNotifier;
class Router;
class SnackBarHost;

// The streamers known to the app server: live state, station, when last live and a subscribe
// pill; a tap on the station tunes the radio to it and leaves the page.
class StreamersScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(StreamerListModel *streamers READ streamers CONSTANT)

public:
    struct Dependencies
    {
        Router &router;
        SnackBarHost &snackBars;
        ChatService &chat;
        // Null where the program has no radio: station taps then only leave the page.
        QPointer<RadioNotifier> radio;
        RadioStationTable stations;
        std::function<UtcTime()> now = &UtcTime::now;
    };

    // Loads the list at once.
    explicit StreamersScreenState(Dependencies dependencies, QObject *parent = nullptr);

    // "Noch nie live", or how long ago in minutes, hours, days or weeks, each cut to whole units.
    static QString lastLiveText(std::optional<UtcTime> lastLive, UtcTime now);
    // The name of the station with this id; the id itself for an unknown one.
    QString stationName(const QString &stationId) const;

    bool loading() const { return m_loading; }
    StreamerListModel *streamers() { return &m_streamers; }

    Q_INVOKABLE void load();
    // The pill: flips at once and sends the change; a failure flips it back. A pill whose change
    // is still under way ignores taps.
    Q_INVOKABLE void toggle(int row);
    // The station text: tunes to the station when it is one of the table's, then leaves.
    Q_INVOKABLE void stationTap(int row);
    Q_INVOKABLE void back();

signals:
    void loadingChanged();

private:
    QCoro::Task<> fetch();
    QCoro::Task<> sendToggle(StreamerInfo before);
    void setLoading(bool loading);

    Dependencies m_deps;
    StreamerListModel m_streamers;
    bool m_loading = true;
    // Streamers whose subscription change is under way.
    QSet<qint64> m_busy;
};
