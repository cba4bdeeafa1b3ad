#pragma once

#include <QString>

// An update the user must install: the version shown and the installer's address.
struct UpdateInfo
{
    QString version;
    QString url;
};
