#pragma once

#include "platform/app_folders.h"

// The XDG folders of the current user.
class AppFoldersService : public AppFolders
{
    Q_OBJECT
public:
    using AppFolders::AppFolders;

    QString documentsFolder() const override;
    QString temporaryFolder() const override;
    QString dataFolder() const override;
};
