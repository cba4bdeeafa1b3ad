#pragma once

#include "utils/one_shot_timer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class Preferences;
class SoundEffects;
class SoundEffectPlayer;

// Sounds while writing in a conversation: a key click per typed character, a looping eraser while
// characters are deleted, and a spoken question clip for a message of question marks only. The
// user can switch them off ("chat_keystroke_sounds"). No failure here ever reaches the user.
class ChatSoundService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    struct Options
    {
        QPointer<Preferences> preferences;
        QPointer<SoundEffects> sounds;
        // Ends the eraser loop; an EventLoopTimer when none is given.
        std::unique_ptr<OneShotTimer> eraserStopTimer;
    };

    explicit ChatSoundService(Options options, QObject *parent = nullptr);
    ~ChatSoundService() override;

    // The one wired to the real platform; defined in app/app/app_wiring.cpp.
    static ChatSoundService &instance();

    bool enabled() const { return m_enabled; }

    // Reads the stored choice (on when none is stored). False without a preferences store.
    QCoro::Task<bool> loadPrefs();
    QCoro::Task<> setEnabled(bool flag);

    // Callers do not wait for these.
    QCoro::Task<> playTyping();
    QCoro::Task<> playFragezeichen();
    // Readies the eraser so the first deletion sounds at once; runs even when sounds are off.
    QCoro::Task<> preloadErasing();

    // Starts the eraser loop or keeps it going; it stops 300 ms after the last call.
    void onBackspace();
    // Silences key clicks, also those whose clip is still loading.
    void stopTypingLoop();

    // The sound for a message sent or arriving in the open chat: a question clip for a text of
    // one or more question marks only, a key click for anything else.
    void playForMessage(const QString &text);
    static bool isOnlyQuestionMarks(const QString &text);

signals:
    void enabledChanged();

private:
    SoundEffectPlayer *poolPlayer(std::vector<std::unique_ptr<SoundEffectPlayer>> &pool, std::size_t size,
                                  qint64 &index, const char *context);
    SoundEffectPlayer *eraserPlayer(const char *context);
    std::unique_ptr<SoundEffectPlayer> newSfxPlayer(const char *context);
    QCoro::Task<> startErasingNow();
    void stopErasing();

    QPointer<Preferences> m_preferences;
    QPointer<SoundEffects> m_sounds;
    std::vector<std::unique_ptr<SoundEffectPlayer>> m_typingPool;
    qint64 m_typingIndex = 0;
    std::vector<std::unique_ptr<SoundEffectPlayer>> m_questionPool;
    qint64 m_questionIndex = 0;
    bool m_enabled = true;
    qint64 m_typingGeneration = 0;
    std::unique_ptr<SoundEffectPlayer> m_eraserPlayer;
    std::unique_ptr<OneShotTimer> m_eraserStopTimer;
    bool m_erasing = false;
    bool m_eraserLoaded = false;
};
