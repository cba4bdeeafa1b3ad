#include "services/media_player_entry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>

QFunctionPointer resolveMediaPlayerEntry(const char *entry, const char *tag)
{
    QLibrary library(
        QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(mediaPlayerLibrary)));
    const QFunctionPointer function = library.resolve(entry);
    if (!function)
        qWarning().noquote() << QStringLiteral("[%1] cannot load the media players:").arg(QLatin1String(tag))
                             << library.errorString();
    return function;
}
