#pragma once

#include "platform/app_folders.h"

// The XDG folders of the current user. The data folder, which holds the message cache, the media
// and avatar caches and downloads, is owner-only: made so, and put right at start when it is not.
class AppFoldersService : public AppFolders
{
    Q_OBJECT
public:
    explicit AppFoldersService(QObject *parent = nullptr);

    QString documentsFolder() const override;
    QString temporaryFolder() const override;
    QString dataFolder() const override;
};
