/*
 * Builds a file's path inside the data folder, or returns empty without folders.
 */
#include "utils/app_paths.h"

#include "platform/app_folders.h"

#include <QDir>

QString appDataFilePath(const AppFolders *folders, const QString &fileName)
{
    if (!folders)
        return {};
    return QDir(folders->dataFolder()).filePath(fileName);
}
