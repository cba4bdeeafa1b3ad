#pragma once

#include "models/now_playing.h"
#include "models/radio_station.h"
#include "models/streamer_info.h"
#include "providers/async_value.h"
#include "providers/provider_lease.h"
#include "providers/radio_notifier.h"
#include "providers/streamer_catalog.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ChatService;
class ProviderContainer;

// The full-window radio player while it is open: the page shown, the texts of the three station
// pages, the streamer on air with the subscription chip, and the two shortcuts that leave the
// player. Also the rules of how a drag moves and ends it.
class RadioFullPlayerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell while the player is open")
    // None when start-up made no audio handler: the pages then show the stations themselves.
    Q_PROPERTY(RadioNotifier *radio READ radio CONSTANT)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    // The name of the station shown.
    Q_PROPERTY(QString pageName READ pageName NOTIFY pageChanged)
    Q_PROPERTY(QStringList titles READ titles NOTIFY pagesChanged)
    Q_PROPERTY(QStringList artists READ artists NOTIFY pagesChanged)
    // Whether the selected station is live.
    Q_PROPERTY(bool live READ live NOTIFY onAirChanged)
    // The streamer on air in capitals; empty without a name.
    Q_PROPERTY(QString onAirName READ onAirName NOTIFY onAirChanged)
    // Whether the catalog knows the streamer on air: only then is there a chip.
    Q_PROPERTY(bool hasStreamer READ hasStreamer NOTIFY onAirChanged)
    Q_PROPERTY(bool subscribed READ subscribed NOTIFY onAirChanged)
    // The streamer's subscription request is running.
    Q_PROPERTY(bool subscriptionBusy READ subscriptionBusy NOTIFY onAirChanged)

public:
    struct Dependencies
    {
        QPointer<RadioNotifier> radio;
        RadioStationTable stations;
        ProviderContainer &container;
        ChatService &chat;
        // Opens a location over the current page; taken when the player opens.
        std::function<void(const QString &location)> openLocation;
    };

    explicit RadioFullPlayerState(Dependencies dependencies, QObject *parent = nullptr);
    ~RadioFullPlayerState() override;

    // The slide after a vertical drag by `dy` pixels (down positive) in a window `height` high:
    // 0 is hidden below, 1 in place.
    Q_INVOKABLE static qreal draggedSlide(qreal slide, qreal dy, qreal height);
    // Whether a drag that ends at `slide` with `velocity` (pixels per second, down positive)
    // closes the player; otherwise it goes back in place.
    Q_INVOKABLE static bool closesOnDragEnd(qreal slide, qreal velocity);
    // The page under the middle of a sideways list of `count` pages each `width` wide.
    static int pageAt(qreal contentX, qreal width, int count);

    // The texts of a station's page: the selected page shows the radio's record where it has
    // one, every other page the station itself.
    static QString pageTitle(const RadioStation &station, const NowPlaying &nowPlaying, bool selected);
    static QString pageArtist(const RadioStation &station, const NowPlaying &nowPlaying, bool selected);
    // The catalog's entry for the streamer named on air at a station; none without a name.
    static std::optional<StreamerInfo> onAirStreamer(const StreamerCatalog &catalog, const QString &stationId,
                                                     const QString &streamerName);

    RadioNotifier *radio() const { return m_deps.radio; }
    int page() const { return m_page; }
    QString pageName() const { return m_deps.stations.at(m_page).name; }
    QStringList titles() const { return m_titles; }
    QStringList artists() const { return m_artists; }
    bool live() const { return m_live; }
    QString onAirName() const { return m_onAirName.toUpper(); }
    bool hasStreamer() const { return m_onAir.has_value(); }
    bool subscribed() const;
    bool subscriptionBusy() const { return m_onAir && m_busyStreamers.contains(m_onAir->id); }

    // The sideways list moved: the page under its middle becomes the page shown, and the radio
    // switches to its station without waiting.
    Q_INVOKABLE void showPageAt(qreal contentX, qreal width);
    // The chip: subscribes to the streamer on air, or unsubscribes.
    Q_INVOKABLE void toggleStreamerSubscribe();
    // The shortcuts: the location opens once the player has closed.
    Q_INVOKABLE void openStreamersAfterClose();
    Q_INVOKABLE void openSongRequestsAfterClose();
    // The player has slid out; only the first call counts.
    Q_INVOKABLE void finishClose();

signals:
    void pageChanged();
    void pagesChanged();
    void onAirChanged();
    // Once, after the player has slid out: its holder removes it.
    void closed();

private:
    const NowPlaying &nowPlaying() const;
    int selectedIndex() const;
    void followRadio();
    void followCatalog();
    void leaveFor(const QString &location);
    QCoro::Task<> sendSubscription(StreamerInfo streamer, bool subscribed);

    Dependencies m_deps;
    int m_page = 0;
    QStringList m_titles;
    QStringList m_artists;
    // The on-air row as last shown: live flag, trimmed name, the catalog's streamer.
    bool m_live = false;
    QString m_onAirName;
    std::optional<StreamerInfo> m_onAir;
    ProviderLease<AsyncValue<StreamerCatalog>> m_catalog;
    // Declared after the lease: stops before the catalog is released.
    AsyncHolder::Listening m_catalogListening;
    // Subscription flags written after a successful change, by streamer id.
    QHash<qint64, bool> m_subscribedOverride;
    QSet<qint64> m_busyStreamers;
    std::optional<QString> m_leavingFor;
    bool m_closed = false;
};
