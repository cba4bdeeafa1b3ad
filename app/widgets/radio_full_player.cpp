/*
 * Keeps the full player's page texts and on-air row in step with the radio and the streamer
 * catalog. followRadio runs at construction and on each radio state change: it rebuilds the page
 * titles and artists, then calls followCatalog, which also runs whenever the catalog lease
 * reports. Both emit only on a real change. showPageAt and toggleStreamerSubscribe act on the
 * radio and the chat service. finishClose ends it all: it drops the catalog listening and lease,
 * emits closed once, then opens any location queued by the shortcuts.
 */
#include "widgets/radio_full_player.h"

#include "navigation/app_locations.h"
#include "providers/app_providers.h"
#include "providers/radio_notifier.h"
#include "services/chat/chat_service.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace {

// Drag-end thresholds: a downward speed above 400 px/s, or a release below 45% of the slide,
// closes the player.
constexpr qreal closingSpeed = 400;
constexpr qreal closingSlide = 0.45;

} // namespace

// m_page starts at the radio's selected station, or 0 without a radio.
RadioFullPlayerState::RadioFullPlayerState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_page(selectedIndex()),
      m_catalog(m_deps.container.watch(streamerCatalogProvider))
{
    // The listening is held in a member so the callback ends when finishClose or destruction
    // resets it.
    if (m_catalog)
        m_catalogListening = m_catalog->listen([this] { followCatalog(); });
    if (m_deps.radio)
        connect(m_deps.radio, &RadioNotifier::stateChanged, this, &RadioFullPlayerState::followRadio);
    followRadio();
}

RadioFullPlayerState::~RadioFullPlayerState() = default;

qreal RadioFullPlayerState::draggedSlide(qreal slide, qreal dy, qreal height)
{
    // A zero, negative or NaN height, or a non-finite dy, cannot be divided into a slide, so the
    // slide is only clamped. Example: slide 1, dy 120, height 800 gives 0.85.
    if (!(height > 0) || !std::isfinite(dy))
        return std::clamp(slide, 0.0, 1.0);
    return std::clamp(slide - dy / height, 0.0, 1.0);
}

bool RadioFullPlayerState::closesOnDragEnd(qreal slide, qreal velocity)
{
    // Either test closes: slide 0.6 at 500 closes, slide 0.3 at rest closes, slide 0.6 at 100 goes
    // back.
    return velocity > closingSpeed || slide < closingSlide;
}

int RadioFullPlayerState::pageAt(qreal contentX, qreal width, int count)
{
    if (!(width > 0) || !std::isfinite(contentX) || count < 1)
        return 0;
    // Rounds to the nearest page: contentX 250, width 400 gives 0.625 + 0.5 = 1.125, page 1; the
    // clamp keeps overscroll within 0 to count - 1.
    return std::clamp(static_cast<int>(std::floor(contentX / width + 0.5)), 0, count - 1);
}

QString RadioFullPlayerState::pageTitle(const RadioStation &station, const NowPlaying &nowPlaying,
                                        bool selected)
{
    // An empty field in the record falls back to the station, so the selected page never shows a
    // blank title.
    return selected && !nowPlaying.title.isEmpty() ? nowPlaying.title : station.name;
}

QString RadioFullPlayerState::pageArtist(const RadioStation &station, const NowPlaying &nowPlaying,
                                         bool selected)
{
    return selected && !nowPlaying.artist.isEmpty() ? nowPlaying.artist : station.tagline;
}

std::optional<StreamerInfo> RadioFullPlayerState::onAirStreamer(const StreamerCatalog &catalog,
                                                                const QString &stationId,
                                                                const QString &streamerName)
{
    // A blank or whitespace-only name yields none before any lookup.
    if (streamerName.trimmed().isEmpty())
        return std::nullopt;
    const auto found = catalog.constFind(streamerKey(stationId, streamerName));
    if (found == catalog.constEnd())
        return std::nullopt;
    return *found;
}

bool RadioFullPlayerState::subscribed() const
{
    if (!m_onAir)
        return false;
    // An override written by a successful change wins over the catalog's flag for that id for as
    // long as the player lives.
    return m_subscribedOverride.value(m_onAir->id, m_onAir->subscribed);
}

void RadioFullPlayerState::showPageAt(qreal contentX, qreal width)
{
    const int page = pageAt(contentX, width, static_cast<int>(m_deps.stations.size()));
    // Emits and switches only when the page really changes, and never after close.
    if (m_closed || page == m_page)
        return;
    m_page = page;
    emit pageChanged();
    if (!m_deps.radio)
        return;
    qDebug().noquote() << "[RadioFullPlayer] paging to station" << page;
    // Not awaited: the radio orders overlapping switches itself.
    m_deps.radio->switchStation(page);
}

void RadioFullPlayerState::toggleStreamerSubscribe()
{
    // One request per streamer at a time; the busy set keeps subscriptionBusy true until the
    // answer arrives.
    if (m_closed || !m_onAir || m_busyStreamers.contains(m_onAir->id))
        return;
    m_busyStreamers.insert(m_onAir->id);
    emit onAirChanged();
    // Not awaited; the current flag decides whether the request unsubscribes or subscribes.
    sendSubscription(*m_onAir, subscribed());
}

QCoro::Task<> RadioFullPlayerState::sendSubscription(StreamerInfo streamer, bool subscribed)
{
    QPointer<RadioFullPlayerState> self(this);
    ChatService &chat = m_deps.chat;
    QCoro::Task<bool> change =
        subscribed ? chat.unsubscribeStreamer(streamer.id) : chat.subscribeStreamer(streamer.id);
    const bool done = co_await change;
    // An answer after the player closed is dropped.
    if (!self || m_closed)
        co_return;
    if (done) {
        // On success the new flag is shown at once and the catalog provider is invalidated; the
        // busy mark is cleared whether or not it succeeded.
        m_subscribedOverride.insert(streamer.id, !subscribed);
        m_deps.container.invalidate(streamerCatalogProvider);
    }
    m_busyStreamers.remove(streamer.id);
    emit onAirChanged();
}

void RadioFullPlayerState::openStreamersAfterClose()
{
    leaveFor(AppLocations::streamers);
}

void RadioFullPlayerState::openSongRequestsAfterClose()
{
    leaveFor(AppLocations::wunschbox);
}

void RadioFullPlayerState::leaveFor(const QString &location)
{
    // Ignored after close; a later shortcut before close replaces an earlier one.
    if (!m_closed)
        m_leavingFor = location;
}

void RadioFullPlayerState::finishClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // The listening is reset before the lease, the same order the member declarations give on
    // destruction.
    m_catalogListening = AsyncHolder::Listening();
    m_catalog.reset();
    // Copied to locals before emitting closed, because the holder may remove the player in
    // response.
    const std::optional<QString> leavingFor = m_leavingFor;
    const std::function<void(const QString &)> openLocation = m_deps.openLocation;
    emit closed();
    if (leavingFor && openLocation)
        openLocation(*leavingFor);
}

const NowPlaying &RadioFullPlayerState::nowPlaying() const
{
    // Without a radio every read returns the same static default record.
    static const NowPlaying defaultRecord = NowPlaying::defaultRecord();
    return m_deps.radio ? m_deps.radio->state().nowPlaying : defaultRecord;
}

int RadioFullPlayerState::selectedIndex() const
{
    return m_deps.radio ? m_deps.radio->selectedIndex() : 0;
}

void RadioFullPlayerState::followRadio()
{
    QStringList titles;
    QStringList artists;
    const int selected = selectedIndex();
    for (int i = 0; i < static_cast<int>(m_deps.stations.size()); ++i) {
        const bool isSelected = i == selected;
        // Only the selected station uses the radio's record; the others get the default, so their
        // texts fall back to the station.
        const NowPlaying &record = isSelected ? nowPlaying() : NowPlaying::defaultRecord();
        titles.append(pageTitle(m_deps.stations.at(i), record, isSelected));
        artists.append(pageArtist(m_deps.stations.at(i), record, isSelected));
    }
    // A poll with an unchanged record redraws nothing.
    if (titles != m_titles || artists != m_artists) {
        m_titles = titles;
        m_artists = artists;
        emit pagesChanged();
    }
    followCatalog();
}

void RadioFullPlayerState::followCatalog()
{
    const NowPlaying &record = nowPlaying();
    // A name counts only while live; a missing name becomes empty.
    const QString name = record.isLive ? record.streamerName.value_or(QString()).trimmed() : QString();
    // A catalog that is absent or has no value yet reads as empty, so onAir is none.
    const StreamerCatalog catalog = m_catalog && m_catalog->value() ? *m_catalog->value() : StreamerCatalog();
    const std::optional<StreamerInfo> onAir =
        onAirStreamer(catalog, m_deps.stations.at(selectedIndex()).id, name);
    if (record.isLive == m_live && name == m_onAirName && onAir == m_onAir)
        return;
    m_live = record.isLive;
    m_onAirName = name;
    m_onAir = onAir;
    emit onAirChanged();
}
