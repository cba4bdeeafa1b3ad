#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QThreadPool>

#include <memory>

class QFile;

// Writes a download into one file on a thread of its own, the chunks in the order they arrive,
// so the UI thread never waits on the disk. The first failed write is kept: a short file must
// not pass as complete. Open once, write, then finish once.
class BackgroundFileWriter
{
public:
    explicit BackgroundFileWriter(const QString &path);
    ~BackgroundFileWriter();

    // Makes the folder and opens the file, truncated; the error text, or empty.
    QCoro::Task<QString> open();
    void write(QByteArray chunk);
    // Closes the file after the last chunk and removes it when `discard` or a write failed;
    // the first write error, or empty.
    QCoro::Task<QString> finish(bool discard);
    // Removes the finished file (one that was refused after it was written).
    QCoro::Task<> remove();

private:
    QThreadPool m_disk;
    std::shared_ptr<QFile> m_file;
    std::shared_ptr<QString> m_writeError;
};
