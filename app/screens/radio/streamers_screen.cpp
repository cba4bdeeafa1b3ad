/*
 * Runs the streamers page. Construction wires the list model's text callbacks to this object and
 * starts fetch, which replaces the whole list when the chat service answers. toggle flips a row's
 * subscription at once and marks the streamer busy by id. sendToggle later clears that mark and,
 * on failure, restores the old value wherever the streamer now sits. stationTap tunes the radio
 * when the row's station is in the table, then goes back.
 */
#include "screens/radio/streamers_screen.h"

#include "navigation/router.h"
#include "navigation/snack_bar_host.h"
#include "providers/radio_notifier.h"
#include "services/chat/chat_service.h"

namespace {

// Matches UtcTime's microsecond epoch values.
constexpr qint64 microsPerMinute = 60'000'000;

// The station's position in the table by id, or none.
std::optional<int> stationIndex(const RadioStationTable &stations, const QString &stationId)
{
    for (size_t index = 0; index < stations.size(); ++index) {
        if (stations.at(index).id == stationId)
            return int(index);
    }
    return std::nullopt;
}

} // namespace

StreamersScreenState::StreamersScreenState(Dependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(std::move(dependencies)),
      m_streamers({.stationName = [this](const QString &stationId) { return stationName(stationId); },
                   .lastLiveText =
                       [this](const StreamerInfo &streamer) {
                           // now is read on each call, so the text reflects the moment the row is
                           // read.
                           return lastLiveText(streamer.lastLive, m_deps.now());
                       }})
{
    load();
}

QString StreamersScreenState::lastLiveText(std::optional<UtcTime> lastLive, UtcTime now)
{
    if (!lastLive)
        return QStringLiteral("Noch nie live");
    // A time ahead of the clock counts as just now.
    const qint64 minutes = std::max<qint64>(
        0, (now.microsecondsSinceEpoch() - lastLive->microsecondsSinceEpoch()) / microsPerMinute);
    if (minutes < 60)
        return QStringLiteral("vor %1 Min").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("vor %1 Std").arg(hours);
    const qint64 days = hours / 24;
    if (days <= 6)
        return QStringLiteral("vor %1 Tagen").arg(days);
    // For example, 150 minutes gives 2 Std and 3 days gives 3 Tagen. With 10 days, 1.43 weeks
    // rounds to 1; with 11 days, 1.57 rounds to 2.
    return QStringLiteral("vor %1 Wochen").arg(qRound64(double(days) / 7));
}

QString StreamersScreenState::stationName(const QString &stationId) const
{
    const std::optional<int> index = stationIndex(m_deps.stations, stationId);
    return index ? m_deps.stations.at(size_t(*index)).name : stationId;
}

void StreamersScreenState::load()
{
    fetch();
}

QCoro::Task<> StreamersScreenState::fetch()
{
    QPointer<StreamersScreenState> self(this);
    // setLoading emits only on a real change, so a reload started while already loading sends
    // nothing.
    setLoading(true);
    QList<StreamerInfo> list = co_await m_deps.chat.fetchStreamers();
    if (!self)
        co_return;
    // A reload resets the whole model and rows may move, which is why sendToggle looks its
    // streamer up again by id.
    m_streamers.setStreamers(std::move(list));
    setLoading(false);
}

void StreamersScreenState::toggle(int row)
{
    if (row < 0 || row >= m_streamers.rowCount())
        return;
    // A copy, because replace below overwrites the row a reference would point to.
    const StreamerInfo before = m_streamers.streamers().at(row);
    // A second tap while the change is pending is ignored, so the shown value and the request in
    // flight cannot drift apart.
    if (m_busy.contains(before.id))
        return;
    m_busy.insert(before.id);
    m_streamers.replace(row, before.copyWith(!before.subscribed));
    // Not awaited; the coroutine runs to its first await here.
    sendToggle(before);
}

QCoro::Task<> StreamersScreenState::sendToggle(StreamerInfo before)
{
    QPointer<StreamersScreenState> self(this);
    ChatService &chat = m_deps.chat;
    // before still holds the old state, so a subscribed streamer is unsubscribed and an
    // unsubscribed one is subscribed.
    QCoro::Task<bool> change =
        before.subscribed ? chat.unsubscribeStreamer(before.id) : chat.subscribeStreamer(before.id);
    const bool done = co_await change;
    if (!self)
        co_return;
    // Cleared on success and failure alike, so the pill accepts taps again.
    m_busy.remove(before.id);
    if (done)
        co_return;
    // A reload meanwhile may have moved the streamer or brought the server's own state.
    const int row = m_streamers.rowOf(before.id);
    // The row is rewritten only when it still differs, so a list that already shows the old value
    // gets no extra dataChanged.
    if (row >= 0 && m_streamers.streamers().at(row).subscribed != before.subscribed)
        m_streamers.replace(row, m_streamers.streamers().at(row).copyWith(before.subscribed));
    m_deps.snackBars.show(QStringLiteral("Fehler – bitte erneut versuchen"), SnackBarHost::Kind::Error);
}

void StreamersScreenState::stationTap(int row)
{
    // An out-of-range row does nothing, not even going back.
    if (row < 0 || row >= m_streamers.rowCount())
        return;
    const std::optional<int> index = stationIndex(m_deps.stations, m_streamers.streamers().at(row).stationId);
    if (index && m_deps.radio) {
        qDebug().noquote() << "[StreamersScreen] tuning to station" << *index;
        // Not awaited: the page leaves at once.
        m_deps.radio->switchStation(*index);
    }
    // Goes back whether or not the station was found and whether or not a radio exists.
    m_deps.router.back();
}

void StreamersScreenState::back()
{
    m_deps.router.back();
}

void StreamersScreenState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}
