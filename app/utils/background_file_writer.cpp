#include "utils/background_file_writer.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrentRun>

BackgroundFileWriter::BackgroundFileWriter(const QString &path)
    : m_file(std::make_shared<QFile>(path)), m_writeError(std::make_shared<QString>())
{
    m_disk.setMaxThreadCount(1);
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    m_disk.waitForDone();
}

QCoro::Task<QString> BackgroundFileWriter::open()
{
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<QString> opening = QtConcurrent::run(&m_disk, [file = m_file] {
        QDir().mkpath(QFileInfo(file->fileName()).absolutePath());
        // Unbuffered: what has arrived is on disk, not in a buffer of the file object.
        return file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)
                   ? QString()
                   : file->errorString();
    });
    co_return co_await opening;
}

void BackgroundFileWriter::write(QByteArray chunk)
{
    m_disk.start([file = m_file, writeError = m_writeError, chunk] {
        if (file->write(chunk) != chunk.size() && writeError->isEmpty())
            *writeError = file->errorString();
    });
}

QCoro::Task<QString> BackgroundFileWriter::finish(bool discard)
{
    // Queued after the last chunk, so the file is complete (or gone) once this is done.
    QFuture<QString> closing =
        QtConcurrent::run(&m_disk, [file = m_file, writeError = m_writeError, discard] {
            file->close();
            if (writeError->isEmpty() && file->error() != QFileDevice::NoError)
                *writeError = file->errorString();
            if (discard || !writeError->isEmpty())
                QFile::remove(file->fileName());
            return *writeError;
        });
    co_return co_await closing;
}

QCoro::Task<> BackgroundFileWriter::remove()
{
    QFuture<bool> removal =
        QtConcurrent::run(&m_disk, [file = m_file] { return QFile::remove(file->fileName()); });
    co_await removal;
}
