#pragma once

#include <QString>

class AppFolders;

// Where a database or cache file lives: below the application's data folder, never the
// working directory. Empty when the folders service is missing.
QString appDataFilePath(const AppFolders *folders, const QString &fileName);
