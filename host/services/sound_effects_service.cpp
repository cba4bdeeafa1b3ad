#include "services/sound_effects_service.h"

#include "platform/sound_effect_player.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

std::unique_ptr<SoundEffectPlayer> SoundEffectsService::createPlayer()
{
    if (!m_create) {
        QLibrary library(
            QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(soundPlayerLibrary)));
        m_create = reinterpret_cast<CreateSoundEffectPlayer>(library.resolve(soundPlayerEntry));
        if (!m_create) {
            qWarning().noquote() << "[Sounds] cannot load the sound player:" << library.errorString();
            return nullptr;
        }
    }
    return std::unique_ptr<SoundEffectPlayer>(m_create());
}
