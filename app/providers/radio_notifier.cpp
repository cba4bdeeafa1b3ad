/*
 * Keeps the radio state for the views and drives the audio handler, which reports playback back
 * through `followPlaybackState`. Start-up runs one tick after construction: it restores the stored
 * station, fetches its now-playing record and starts the poll timer, which fetches again for
 * whatever station is selected. `play` and `switchStation` share `m_generation`, so only the
 * latest of them may act after a wait. Overlapping switches share `m_switchesRunning` and
 * `m_burstWasPlaying`, which decide whether playback resumes. Each state change goes through
 * `setState`, the only place that emits `stateChanged`.
 */
#include "providers/radio_notifier.h"

#include "api/api_client.h"
#include "platform/preferences.h"
#include "services/radio/radio_audio_handler.h"
#include "utils/web_url.h"

#include <QDebug>

namespace {

// Counts a switch as running from construction to destruction, also when the notifier goes
// meanwhile.
class RunningSwitch
{
public:
    // The count is raised at once, so a second switch that starts while this one waits sees a
    // burst already running.
    RunningSwitch(const QObject *owner, int &count) : m_owner(owner), m_count(count) { ++m_count; }
    ~RunningSwitch()
    {
        // Once the notifier is destroyed the referenced counter is gone with it, so it is left
        // alone.
        if (m_owner)
            --m_count;
    }
    RunningSwitch(const RunningSwitch &) = delete;
    RunningSwitch &operator=(const RunningSwitch &) = delete;

private:
    QPointer<const QObject> m_owner;
    int &m_count;
};

bool validIndex(int index, const RadioStationTable &stations)
{
    return index >= 0 && index < int(stations.size());
}

} // namespace

// The station table must hold at least one entry: station 0 is the home station shown before any
// record arrives, and its stream is the last fallback.
RadioNotifier::RadioNotifier(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies))
{
    const RadioStation &home = m_deps.stations[0];
    m_state.nowPlaying = NowPlaying::unknown(home.name, home.tagline);
    m_pollTimer.setInterval(m_deps.timing.pollInterval);
    connect(&m_pollTimer, &QTimer::timeout, this,
            [this] { fetchNowPlaying(m_state.selectedIndex, FetchReason::Poll); });
    // The signal only reports later changes; the direct call below takes on the handler's state as
    // it is now.
    connect(&m_deps.audioHandler, &RadioAudioHandler::playbackStateChanged, this,
            &RadioNotifier::followPlaybackState);
    // Whenever the handler asks for a source, it gets a freshly built stream address through
    // `play`.
    connect(&m_deps.audioHandler, &RadioAudioHandler::sourceWanted, this, [this] { play(); });
    followPlaybackState();
    // After the frame being built: the first now-playing request does not hold up the first picture.
    QTimer::singleShot(0, this, &RadioNotifier::start);
}

RadioNotifier::~RadioNotifier()
{
    // The aborted requests resume their callers at once; a new generation keeps a switch waiting
    // on one from playing.
    ++m_generation;
    m_requests.cancel();
}

QString RadioNotifier::artUrl() const
{
    // The address is kept only when `webUrl` yields one; a record without art, or with art it
    // rejects, gives an empty string.
    const std::optional<QUrl> art = m_state.nowPlaying.art ? webUrl(*m_state.nowPlaying.art) : std::nullopt;
    return art ? art->toString() : QString();
}

void RadioNotifier::start()
{
    // This must come before the fetch, which reads `selectedIndex` and so asks for the restored
    // station, not station 0.
    loadDefaultStation();
    fetchNowPlaying(m_state.selectedIndex, FetchReason::Selection);
    m_pollTimer.start();
}

void RadioNotifier::loadDefaultStation()
{
    const std::optional<QString> stored =
        m_deps.preferences ? m_deps.preferences->getString(defaultStationKey) : std::nullopt;
    // No preferences or nothing stored keeps station 0; a stored id found in no station has the
    // same effect.
    if (!stored)
        return;
    for (int index = 0; index < int(m_deps.stations.size()); ++index) {
        const RadioStation &station = m_deps.stations[index];
        if (station.id == *stored) {
            setState(
                {.nowPlaying = NowPlaying::unknown(station.name, station.tagline), .selectedIndex = index});
            return;
        }
    }
}

QCoro::Task<> RadioNotifier::fetchNowPlaying(int index, FetchReason reason)
{
    // A slow station is asked once at a time by the poll.
    if (reason == FetchReason::Poll && m_fetching.value(index) > 0) {
        qDebug().noquote() << "[Radio] poll skips" << m_deps.stations[index].id
                           << "- its answer is still awaited";
        co_return;
    }
    // Selection fetches always run and are counted too, so a poll arriving while one waits is
    // skipped.
    ++m_fetching[index];
    const QPointer<RadioNotifier> self(this);
    const RadioStation station = m_deps.stations[index];
    QCoro::Task<ApiResult<NowPlaying>> fetching =
        m_deps.api.getNowPlaying(station.nowPlayingUrl, m_deps.timing.requestLimit, m_requests);
    const ApiResult<NowPlaying> answer = co_await fetching;
    // If the notifier is gone, its counter is gone too, so nothing is decremented.
    if (!self)
        co_return;
    --m_fetching[index];
    if (!answer.ok()) {
        qDebug().noquote() << "[Radio] now playing of" << station.id << "failed:" << answer.error();
        co_return;
    }
    // The answer of a station no longer selected would show under the wrong name.
    if (index != m_state.selectedIndex) {
        qDebug().noquote() << "[Radio] dropped the now playing of" << station.id << "- no longer selected";
        co_return;
    }
    const NowPlaying &record = answer.value();
    setState({.nowPlaying = record});
    m_deps.audioHandler.updateNowPlaying(record.title, record.artist, record.art);
}

QCoro::Task<> RadioNotifier::play()
{
    // Taking a new generation makes any older play or switch still waiting stop after its wait.
    const quint64 generation = ++m_generation;
    const QPointer<RadioNotifier> self(this);
    // Loading shows at once, before the handler reports Loading or Buffering.
    setState({.isLoading = true});
    const QUrl url = streamUrl();
    qDebug().noquote() << "[Radio] play" << url.toString(QUrl::RemoveQuery);
    QCoro::Task<QString> opening = m_deps.audioHandler.setSource(url);
    const QString error = co_await opening;
    // A newer play or switch owns the state now; this opening must not start playback over it.
    if (!self || generation != m_generation)
        co_return;
    if (!error.isEmpty()) {
        qDebug().noquote() << "[Radio] cannot play:" << error;
        setState({.isLoading = false});
        co_return;
    }
    // The record is taken after the wait, so it is the one current when playback starts.
    const NowPlaying &record = m_state.nowPlaying;
    m_deps.audioHandler.updateNowPlaying(record.title, record.artist, record.art);
    m_deps.audioHandler.play();
}

void RadioNotifier::toggle()
{
    // A pause rather than a stop, so the source stays set.
    if (m_state.isPlaying)
        m_deps.audioHandler.pause();
    else
        play();
}

QCoro::Task<> RadioNotifier::stop()
{
    // The radio state changes only when the handler reports it through `playbackStateChanged`.
    m_deps.audioHandler.stop();
    co_return;
}

QCoro::Task<> RadioNotifier::switchStation(int index)
{
    if (!validIndex(index, m_deps.stations)) {
        qWarning().noquote() << "[Radio] no station" << index;
        co_return;
    }
    // Reselecting the current station does nothing, and nothing is stored either.
    if (index == m_state.selectedIndex)
        co_return;
    const quint64 generation = ++m_generation;
    // Only the first switch of a burst records whether the radio played. Example: while playing, a
    // switch to 2 takes generation 5 and records true, then stops the audio; a switch to 3 during
    // its fetch takes generation 6 and keeps the true. The first finds 5 ≠ 6 and ends; the second
    // plays station 3.
    if (m_switchesRunning == 0)
        m_burstWasPlaying = m_state.isPlaying;
    const QPointer<RadioNotifier> self(this);
    const RunningSwitch running(this, m_switchesRunning);

    // Stopping and clearing before the new name is shown keeps the old stream from playing under
    // it.
    m_deps.audioHandler.stop();
    m_deps.audioHandler.clearSource();
    const RadioStation &station = m_deps.stations[index];
    setState({.nowPlaying = NowPlaying::unknown(station.name, station.tagline), .selectedIndex = index});
    storeDefaultStation(index);

    co_await fetchNowPlaying(index, FetchReason::Selection);
    // The burst's flag, not the current `isPlaying`, decides, since this switch has itself stopped
    // the audio.
    if (!self || generation != m_generation || !m_burstWasPlaying)
        co_return;
    co_await play();
}

QCoro::Task<> RadioNotifier::setDefaultStation(int index)
{
    if (!validIndex(index, m_deps.stations)) {
        qWarning().noquote() << "[Radio] no station" << index;
        co_return;
    }
    // This is stored before the switch because `switchStation` returns without storing when the
    // station is already selected.
    storeDefaultStation(index);
    co_await switchStation(index);
}

void RadioNotifier::followPlaybackState()
{
    const RadioAudioHandler::PlaybackState &playback = m_deps.audioHandler.playbackState();
    const bool preparing = playback.processingState == AudioStreamPlayer::ProcessingState::Loading ||
                           playback.processingState == AudioStreamPlayer::ProcessingState::Buffering;
    // Loading counts only while not playing, so buffering during playback does not show as
    // loading.
    setState({.isPlaying = playback.playing, .isLoading = !playback.playing && preparing});
}

QUrl RadioNotifier::streamUrl() const
{
    const RadioStation &station = m_deps.stations[m_state.selectedIndex];
    // Address order: the record's listen address when `webUrl` accepts it, else the station's
    // stream, else station 0's stream.
    QUrl url = m_deps.stations[0].streamUrl;
    if (const std::optional<QUrl> named =
            m_state.nowPlaying.listenUrl ? webUrl(*m_state.nowPlaying.listenUrl) : std::nullopt)
        url = *named;
    else if (!station.streamUrl.isEmpty())
        url = station.streamUrl;
    // A fresh address each time, so that nothing on the way serves a cached stream.
    const QString time = QStringLiteral("t=") + QString::number(m_deps.timing.now());
    // An existing query is kept and the time appended. Example: query "a=1" and `now()` 5000 give
    // "a=1&t=5000"; no query gives "t=5000".
    url.setQuery(url.hasQuery() ? url.query(QUrl::FullyEncoded) + QLatin1Char('&') + time : time,
                 QUrl::TolerantMode);
    return url;
}

void RadioNotifier::storeDefaultStation(int index)
{
    if (m_deps.preferences)
        m_deps.preferences->setString(defaultStationKey, m_deps.stations[index].id);
}

void RadioNotifier::setState(const RadioState::Changes &changes)
{
    RadioState next = m_state.copyWith(changes);
    // Nothing is emitted when the copy equals the current state, so repeated identical playback
    // reports notify no view.
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}
