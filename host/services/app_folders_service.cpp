/*
 * Hands out the user's standard documents, temporary and application data folders, creating each
 * one when it is asked for. At construction the data folder is created, and if any group or other
 * permission bit is set it is reset to owner-only. A warning is logged when that fails, and a
 * notice when a folder that already existed had to be changed.
 */
#include "services/app_folders_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Creates the folder and any parents before returning its path; a folder that is already there is
// left unchanged.
QString existing(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    QDir().mkpath(path);
    return path;
}

// Read, write and search for the owner alone, as mode 0700.
constexpr QFileDevice::Permissions ownerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions othersAndGroup = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;

} // namespace

AppFoldersService::AppFoldersService(QObject *parent) : AppFolders(parent)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const bool existed = QFileInfo::exists(data);
    QDir().mkpath(data);
    // No group or other bit is set, so there is nothing to change.
    if ((QFile::permissions(data) & othersAndGroup) == 0)
        return;
    // Replaces every permission bit, so all group and other rights go in one call. Only a folder
    // that was already there gets a notice, because one just created is not worth reporting.
    if (!QFile::setPermissions(data, ownerOnly))
        qWarning().noquote() << "[AppFolders] cannot make the data folder owner-only:" << data;
    else if (existed)
        qInfo().noquote() << "[AppFolders] the data folder was open to others; it is owner-only now:" << data;
}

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
