/*
 * Plays chat sounds: a random typing click or, for a message made only of question marks, one of
 * the question clips, plus a looping eraser sound held while backspaces keep coming. Players come
 * from an injected sound-effects service and are created lazily: a typing pool of six and a
 * question pool of two, both used in turn, and one eraser player. A stored flag, read by loadPrefs
 * and written by setEnabled, gates all playback. A typing generation counter lets stopTypingLoop
 * silence clicks still loading, and a one-shot timer restarted by each onBackspace stops the
 * eraser 300 ms after the last one. Each coroutine holds a QPointer and quits if the service is
 * destroyed while a clip loads.
 */
#include "services/chat/chat_sound_service.h"

#include "platform/platform_registry.h"
#include "platform/preferences.h"
#include "platform/sound_effects.h"
#include "utils/event_loop_timer.h"

#include <QDebug>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// loadPrefs reads a missing value under this key as true, so sounds are on by default.
const QString preferenceKey = QStringLiteral("chat_keystroke_sounds");
constexpr std::size_t typingPoolSize = 6;
constexpr std::size_t questionPoolSize = 2;
constexpr double typingVolume = 0.6;
constexpr double questionVolume = 0.85;
constexpr std::chrono::milliseconds eraserStopDelay{300};
const QString eraserClip = QStringLiteral("assets/audio/typing/erasing/eraser.ogg");

// 17 clicks; there has never been a number 5.
const QStringList &typingClips()
{
    // Built once, on the first call, as a function-local static; later calls return the same list.
    static const QStringList clips = [] {
        QStringList list;
        for (int n = 1; n <= 18; ++n) {
            if (n != 5)
                list << QStringLiteral("assets/audio/typing/%1.ogg").arg(n);
        }
        return list;
    }();
    return clips;
}

const QStringList &questionClips()
{
    static const QStringList clips = [] {
        QStringList list;
        // Five clips in all, kept as mp3 files unlike the ogg typing clips.
        for (const char *name : {"OderWarum", "OderWas", "OderWer", "OderWie", "OderWiesoDenn"})
            list << QStringLiteral("assets/audio/fragezeichen/%1.mp3").arg(QLatin1StringView(name));
        return list;
    }();
    return clips;
}

const QString &randomClip(const QStringList &clips)
{
    // QRandomGenerator::bounded(n) gives a value from 0 to n-1, so the list must not be empty;
    // both lists used here hold clips.
    return clips.at(QRandomGenerator::global()->bounded(int(clips.size())));
}

void logFailure(const char *context, const QString &error)
{
    qDebug().noquote() << QStringLiteral("[ChatSoundService] %1: %2").arg(QLatin1StringView(context), error);
}

} // namespace

ChatSoundService::ChatSoundService(Options options, QObject *parent)
    : QObject(parent), m_preferences(std::move(options.preferences)), m_sounds(std::move(options.sounds)),
      m_eraserStopTimer(std::move(options.eraserStopTimer))
{
    // When no timer is injected, an EventLoopTimer is created so the eraser always has a stop
    // timer, which the connect below relies on.
    if (!m_eraserStopTimer)
        m_eraserStopTimer = std::make_unique<EventLoopTimer>();
    connect(m_eraserStopTimer.get(), &OneShotTimer::timeout, this, &ChatSoundService::stopErasing);
}

ChatSoundService::~ChatSoundService() = default;

QCoro::Task<bool> ChatSoundService::loadPrefs()
{
    // Returns false only when no preferences store exists; playback then keeps its current enabled
    // state.
    if (!m_preferences) {
        logFailure("loadPrefs",
                   PlatformRegistry::missingServiceError(QString::fromLatin1(Preferences::serviceName)));
        co_return false;
    }
    const bool stored = m_preferences->getBool(preferenceKey).value_or(true);
    // enabledChanged is emitted only when the stored value differs from the current one.
    if (stored != m_enabled) {
        m_enabled = stored;
        emit enabledChanged();
    }
    co_return true;
}

QCoro::Task<> ChatSoundService::setEnabled(bool flag)
{
    // Turning sounds off first stops the typing players; a running eraser loop is not stopped here
    // and ends when its timer fires.
    if (!flag)
        stopTypingLoop();
    if (flag != m_enabled) {
        m_enabled = flag;
        emit enabledChanged();
    }
    // The flag is stored even when it did not change; without a store it is lost on the next
    // start.
    if (m_preferences)
        m_preferences->setBool(preferenceKey, flag);
    co_return;
}

QCoro::Task<> ChatSoundService::playTyping()
{
    if (!m_enabled)
        co_return;
    const qint64 generation = m_typingGeneration;
    // Each call takes the next player in the pool, so up to six clicks can sound at once before a
    // player is reused.
    SoundEffectPlayer *player = poolPlayer(m_typingPool, typingPoolSize, m_typingIndex, "typing");
    if (!player)
        co_return;
    QPointer<ChatSoundService> self(this);
    const QString error = co_await player->load(randomClip(typingClips()));
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        logFailure("typing", error);
        co_return;
    }
    // A stopTypingLoop while the clip loaded silences this click.
    if (m_typingGeneration != generation)
        co_return;
    player->setVolume(typingVolume);
    player->seekToStart();
    player->play();
}

QCoro::Task<> ChatSoundService::playFragezeichen()
{
    if (!m_enabled)
        co_return;
    // Question clips are not tied to the typing generation, so stopTypingLoop neither stops nor
    // cancels them.
    SoundEffectPlayer *player = poolPlayer(m_questionPool, questionPoolSize, m_questionIndex, "fragezeichen");
    if (!player)
        co_return;
    QPointer<ChatSoundService> self(this);
    const QString error = co_await player->load(randomClip(questionClips()));
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        logFailure("fragezeichen", error);
        co_return;
    }
    player->seekToStart();
    player->setVolume(questionVolume);
    player->play();
}

QCoro::Task<> ChatSoundService::preloadErasing()
{
    // Once the clip has loaded, later calls do nothing; a failed load leaves the flag false so a
    // later call tries again.
    if (m_eraserLoaded)
        co_return;
    SoundEffectPlayer *player = eraserPlayer("preloadErasing");
    if (!player)
        co_return;
    player->setLooping(true);
    QPointer<ChatSoundService> self(this);
    const QString error = co_await player->load(eraserClip);
    if (!self)
        co_return;
    if (!error.isEmpty()) {
        logFailure("preloadErasing", error);
        co_return;
    }
    player->setVolume(typingVolume);
    // The player is stopped right after loading so it sits ready but silent until the first
    // backspace.
    player->stop();
    m_eraserLoaded = true;
}

void ChatSoundService::onBackspace()
{
    if (!m_enabled)
        return;
    // Only the first backspace of a run starts the sound; later ones just push the stop back.
    if (!m_erasing) {
        m_erasing = true;
        startErasingNow();
    }
    // For example, backspaces at 0, 200 and 400 ms keep the loop running until 700 ms, when the
    // timer calls stopErasing.
    m_eraserStopTimer->start(eraserStopDelay);
}

void ChatSoundService::stopTypingLoop()
{
    // Raising the generation cancels clicks whose clip is still loading; stop handles the ones
    // already playing. An empty pool makes the loop do nothing.
    ++m_typingGeneration;
    for (const std::unique_ptr<SoundEffectPlayer> &player : m_typingPool)
        player->stop();
}

void ChatSoundService::playForMessage(const QString &text)
{
    if (isOnlyQuestionMarks(text))
        playFragezeichen();
    else
        playTyping();
}

bool ChatSoundService::isOnlyQuestionMarks(const QString &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'?'; });
}

QCoro::Task<> ChatSoundService::startErasingNow()
{
    SoundEffectPlayer *player = eraserPlayer("erasing");
    if (!player)
        co_return;
    QPointer<ChatSoundService> self(this);
    // This path loads the clip when preloadErasing has not yet done so, and sets the same looping
    // and volume.
    if (!m_eraserLoaded) {
        player->setLooping(true);
        const QString error = co_await player->load(eraserClip);
        if (!self)
            co_return;
        if (!error.isEmpty()) {
            logFailure("erasing", error);
            co_return;
        }
        player->setVolume(typingVolume);
        m_eraserLoaded = true;
    }
    // The stop timer may have run out while the clip loaded.
    if (!m_erasing)
        co_return;
    player->seekToStart();
    player->play();
}

void ChatSoundService::stopErasing()
{
    // Clearing m_erasing first makes a startErasingNow that is still loading return without
    // playing.
    m_erasing = false;
    m_eraserStopTimer->stop();
    if (m_eraserPlayer)
        m_eraserPlayer->stop();
}

SoundEffectPlayer *ChatSoundService::poolPlayer(std::vector<std::unique_ptr<SoundEffectPlayer>> &pool,
                                                std::size_t size, qint64 &index, const char *context)
{
    // The whole pool is built on first use; if any player cannot be created the pool is cleared,
    // so the next call tries again from scratch.
    if (pool.empty()) {
        for (std::size_t i = 0; i < size; ++i) {
            std::unique_ptr<SoundEffectPlayer> player = newSfxPlayer(context);
            if (!player) {
                pool.clear();
                return nullptr;
            }
            pool.push_back(std::move(player));
        }
    }
    // The running index is taken modulo the pool size. For example, index 7 with size 6 picks slot
    // 1 and then moves to 8.
    SoundEffectPlayer *player = pool.at(std::size_t(index % qint64(size))).get();
    ++index;
    return player;
}

SoundEffectPlayer *ChatSoundService::eraserPlayer(const char *context)
{
    // A failed creation leaves the pointer null, so the next call tries again.
    if (!m_eraserPlayer)
        m_eraserPlayer = newSfxPlayer(context);
    return m_eraserPlayer.get();
}

std::unique_ptr<SoundEffectPlayer> ChatSoundService::newSfxPlayer(const char *context)
{
    // Without a sound-effects service, every call logs the missing service and returns null.
    if (!m_sounds) {
        logFailure(context,
                   PlatformRegistry::missingServiceError(QString::fromLatin1(SoundEffects::serviceName)));
        return nullptr;
    }
    return m_sounds->createPlayer();
}
