#include "services/player_library.h"

#include <QDir>
#include <QLibrary>

PlayerLibraryEntry resolvePlayerEntry(const QString &folder, const char *library, const char *entry)
{
    // A library already loaded is only looked up again; none is ever unloaded.
    QLibrary file(QDir(folder).filePath(QLatin1StringView(library)));
    const QFunctionPointer function = file.resolve(entry);
    if (!function)
        return {nullptr, file.errorString()};
    return {function, {}};
}
