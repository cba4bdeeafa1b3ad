#pragma once

#include <QFunctionPointer>
#include <QString>

// One entry of a player library, or why it could not be had.
struct PlayerLibraryEntry
{
    QFunctionPointer function = nullptr;
    QString error;
};

// The entry `entry` of the shared library `library` in `folder`. The players load their library
// this way with their first player, so a start loads neither Qt Multimedia nor GStreamer.
PlayerLibraryEntry resolvePlayerEntry(const QString &folder, const char *library, const char *entry);
