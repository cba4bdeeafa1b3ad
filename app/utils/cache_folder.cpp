/*
 * Accepts a cache folder only when it is named and absolute.
 */
#include "utils/cache_folder.h"

#include <QDir>

bool isOwnCacheFolder(const QString &folder)
{
    return !folder.isEmpty() && QDir::isAbsolutePath(folder);
}
