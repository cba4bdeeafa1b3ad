#include "services/app_folders_service.h"

#include <QDir>
#include <QStandardPaths>

namespace {

QString existing(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    QDir().mkpath(path);
    return path;
}

} // namespace

QString AppFoldersService::documentsFolder() const
{
    return existing(QStandardPaths::DocumentsLocation);
}

QString AppFoldersService::temporaryFolder() const
{
    return existing(QStandardPaths::TempLocation);
}

QString AppFoldersService::dataFolder() const
{
    return existing(QStandardPaths::AppDataLocation);
}
