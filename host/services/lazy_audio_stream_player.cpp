/*
 * Defers loading the stream player library until the first setSource, then forwards every call to
 * the player it creates. The load runs once per process behind a shared QFuture, so every instance
 * and every later call reuses its result, a failure included. A generation counter, raised by
 * setSource, stop and clearSource, lets a setSource that waited on the load see that it was
 * superseded.
 */
#include "services/lazy_audio_stream_player.h"

#include "services/player_library.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QElapsedTimer>
#include <QPointer>
#include <QtConcurrent>

namespace {

struct LoadedLibrary
{
    CreateStreamPlayer create = nullptr;
    QString error;
};

// Runs once per process, away from the UI thread: the plug-in scan of a first GStreamer start
// takes seconds.
LoadedLibrary loadLibrary(const QString &folder)
{
    QElapsedTimer clock;
    clock.start();
    // Both entries come from the same library in the application folder; when both are missing,
    // the error names the init entry.
    const PlayerLibraryEntry initEntry =
        resolvePlayerEntry(folder, streamPlayerLibrary, streamPlayerInitEntry);
    const PlayerLibraryEntry createEntry =
        resolvePlayerEntry(folder, streamPlayerLibrary, streamPlayerCreateEntry);
    const auto init = reinterpret_cast<InitStreamPlayer>(initEntry.function);
    const auto create = reinterpret_cast<CreateStreamPlayer>(createEntry.function);
    if (!init || !create)
        return {nullptr, QStringLiteral("cannot load the stream player: %1")
                             .arg(init ? createEntry.error : initEntry.error)};
    // An empty string from init means success; any other text becomes the load's error.
    const QString error = init();
    if (!error.isEmpty())
        return {nullptr, error};
    qDebug().noquote() << "[AudioStreams] GStreamer ready after" << clock.elapsed() << "ms";
    return {create, {}};
}

QFuture<LoadedLibrary> loadedLibrary()
{
    // The function-local static starts the load on the first call only, and C++ makes that start
    // thread-safe; later calls get the same future, finished or not.
    static const QFuture<LoadedLibrary> loading =
        QtConcurrent::run(loadLibrary, QCoreApplication::applicationDirPath());
    return loading;
}

} // namespace

LazyAudioStreamPlayer::LazyAudioStreamPlayer(StreamPlayerOptions options, QObject *parent)
    : AudioStreamPlayer(parent), m_options(std::move(options))
{}

LazyAudioStreamPlayer::~LazyAudioStreamPlayer() = default;

QCoro::Task<QString> LazyAudioStreamPlayer::setSource(QUrl url)
{
    const quint64 generation = ++m_generation;
    if (!m_player) {
        const QPointer<LazyAudioStreamPlayer> self(this);
        // The object may be destroyed during the wait, so it is checked through the QPointer
        // before any member is touched.
        const LoadedLibrary loaded = co_await loadedLibrary();
        if (!self || generation != m_generation)
            co_return QStringLiteral("a newer request replaced this source");
        if (!loaded.create) {
            qWarning().noquote() << "[AudioStreams]" << loaded.error;
            co_return loaded.error;
        }
        if (!m_player) {
            // The player is made only once, and its stateChanged is forwarded as this object's
            // own.
            m_player.reset(loaded.create(m_options));
            connect(m_player.get(), &AudioStreamPlayer::stateChanged, this, &AudioStreamPlayer::stateChanged);
        }
    }
    co_return co_await m_player->setSource(url);
}

void LazyAudioStreamPlayer::play()
{
    if (m_player)
        m_player->play();
}

void LazyAudioStreamPlayer::pause()
{
    if (m_player)
        m_player->pause();
}

void LazyAudioStreamPlayer::stop()
{
    // The generation is raised even before a player exists, so a setSource still waiting on the
    // load returns the superseded error instead of starting.
    ++m_generation;
    if (m_player)
        m_player->stop();
}

void LazyAudioStreamPlayer::clearSource()
{
    ++m_generation;
    if (m_player)
        m_player->clearSource();
}

// Until the player exists the state reads as not playing and Idle.
bool LazyAudioStreamPlayer::playing() const
{
    return m_player && m_player->playing();
}

AudioStreamPlayer::ProcessingState LazyAudioStreamPlayer::processingState() const
{
    return m_player ? m_player->processingState() : ProcessingState::Idle;
}
