#include "services/lazy_audio_stream_player.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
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
    QLibrary library(QDir(folder).filePath(QLatin1String(streamPlayerLibrary)));
    const auto init = reinterpret_cast<InitStreamPlayer>(library.resolve(streamPlayerInitEntry));
    const auto create = reinterpret_cast<CreateStreamPlayer>(library.resolve(streamPlayerCreateEntry));
    if (!init || !create)
        return {nullptr, QStringLiteral("cannot load the stream player: %1").arg(library.errorString())};
    const QString error = init();
    if (!error.isEmpty())
        return {nullptr, error};
    qDebug().noquote() << "[AudioStreams] GStreamer ready after" << clock.elapsed() << "ms";
    return {create, {}};
}

QFuture<LoadedLibrary> loadedLibrary()
{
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
        const LoadedLibrary loaded = co_await loadedLibrary();
        if (!self || generation != m_generation)
            co_return QStringLiteral("a newer request replaced this source");
        if (!loaded.create) {
            qWarning().noquote() << "[AudioStreams]" << loaded.error;
            co_return loaded.error;
        }
        if (!m_player) {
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

bool LazyAudioStreamPlayer::playing() const
{
    return m_player && m_player->playing();
}

AudioStreamPlayer::ProcessingState LazyAudioStreamPlayer::processingState() const
{
    return m_player ? m_player->processingState() : ProcessingState::Idle;
}
