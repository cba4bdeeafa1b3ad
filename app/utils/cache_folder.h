#pragma once

#include <QString>

// Whether a cache may keep and delete files in `folder`: only in an absolute one. An empty or
// relative name would mean the working directory, whatever it holds.
bool isOwnCacheFolder(const QString &folder);
