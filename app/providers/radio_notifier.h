#pragma once

#include "api/request_cancellation.h"
#include "models/radio_state.h"
#include "models/radio_station.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <functional>

class ApiClient;
class Preferences;
class RadioAudioHandler;

// Holds the radio state and changes it: play, pause, stop, station switches, the default station
// and the now-playing poll of the selected station. Playback itself lives in the audio handler,
// whose playback state the radio state follows.
//
// Switches and plays supersede each other: each takes a new generation, and an older one changes
// nothing after its next wait. Switches that overlap form a burst; whether the radio was playing
// is taken before the first of them, and the radio ends on the last target.
//
// Views reach the holder of `radioProvider` as the singleton `RadioNotifier`.
class RadioNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // The cover of what plays; empty when there is none or it is no web address.
    Q_PROPERTY(QString artUrl READ artUrl NOTIFY stateChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY stateChanged)

public:
    static constexpr QLatin1StringView defaultStationKey{"radio_default_station_id"};

    struct Timing
    {
        // Milliseconds since the epoch, for the stream address.
        std::function<qint64()> now = [] { return QDateTime::currentMSecsSinceEpoch(); };
        std::chrono::milliseconds pollInterval = std::chrono::seconds(15);
        // For each now-playing request as a whole.
        std::chrono::milliseconds requestLimit = std::chrono::seconds(15);
    };

    struct Dependencies
    {
        ApiClient &api;
        RadioAudioHandler &audioHandler;
        QPointer<Preferences> preferences;
        RadioStationTable stations;
        Timing timing = {};
    };

    // Once the current frame is drawn, selects the stored default station, fetches its record and
    // starts the poll, which runs until the notifier goes. (Without a default constructor: Qt 6.4
    // would make a fresh instance for each engine with one and never call `create`.)
    explicit RadioNotifier(Dependencies dependencies, QObject *parent = nullptr);
    ~RadioNotifier() override;

    // The holder of `radioProvider` in the app-wide container, owned by C++; null when start-up
    // made no audio handler. Defined in app/app/app_wiring.cpp.
    static RadioNotifier *create(QQmlEngine *, QJSEngine *);

    const RadioState &state() const { return m_state; }
    const RadioStationTable &stations() const { return m_deps.stations; }
    bool isPlaying() const { return m_state.isPlaying; }
    bool isLoading() const { return m_state.isLoading; }
    QString artUrl() const;
    int selectedIndex() const { return m_state.selectedIndex; }

    // Plays the selected station's stream: the address its server names, else its own stream,
    // else the home stream. A failure only ends the loading.
    QCoro::Task<> play();
    // Plays when not playing, otherwise pauses.
    Q_INVOKABLE void toggle();
    QCoro::Task<> stop();
    // Selects another station and keeps playing if the radio played; the choice is stored.
    QCoro::Task<> switchStation(int index);
    // Stores the station as the default, then switches to it.
    QCoro::Task<> setDefaultStation(int index);

signals:
    void stateChanged();

private:
    enum class FetchReason { Poll, Selection };

    void start();
    void loadDefaultStation();
    QCoro::Task<> fetchNowPlaying(int index, FetchReason reason);
    void followPlaybackState();
    QUrl streamUrl() const;
    void storeDefaultStation(int index);
    void setState(const RadioState::Changes &changes);

    Dependencies m_deps;
    RadioState m_state;
    QTimer m_pollTimer;
    // Now-playing requests running, by station index.
    QHash<int, int> m_fetching;
    // Aborts the requests still running when the notifier goes, so that none outlives it.
    RequestCancellation m_requests;
    quint64 m_generation = 0;
    // Switches of the running burst, and whether the radio played before its first.
    int m_switchesRunning = 0;
    bool m_burstWasPlaying = false;
};
