#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The build names the files a test uses (the doubles' scripts, the program, its tools) relative to
// the folder of the test executables: an absolute path would make each checkout's objects differ,
// and ccache could not share them between checkouts.
inline QString pathFromTestBinaries(const char *relative)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QString::fromUtf8(relative));
}
