/*
 * Resolves one factory from the media player library in the application's directory, warning under
 * the caller's tag when it cannot.
 */
#include "services/media_player_entry.h"
#include "services/player_library.h"

#include <QCoreApplication>
#include <QDebug>

QFunctionPointer resolveMediaPlayerEntry(const char *entry, const char *tag)
{
    const PlayerLibraryEntry resolved =
        resolvePlayerEntry(QCoreApplication::applicationDirPath(), mediaPlayerLibrary, entry);
    if (!resolved.function)
        qWarning().noquote()
            << QStringLiteral("[%1] cannot load the media players:").arg(QLatin1StringView(tag))
            << resolved.error;
    return resolved.function;
}
