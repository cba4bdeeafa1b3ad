/*
 * Manages the program's private scratch folder for uploads. The first reserve checks the path with
 * isOwnCacheFolder. It then prepares the folder on the thread pool: creating it owner-only and
 * deleting files older than leftoverAge. After that it hands out unique file names, claimed in
 * m_reserved before their existence is checked on disk. release deletes a file and then frees its
 * name.
 */
#include "services/media/media_work_folder.h"

#include "utils/cache_folder.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrentRun>

namespace {

bool prepareFolder(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    // Sets owner-only read, write and enter rights. The result is not checked.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The cutoff is now minus 24 hours. Files, including hidden ones, modified before it are
    // removed, and subfolders are left alone.
    const QDateTime oldest = QDateTime::currentDateTimeUtc().addSecs(
        -std::chrono::duration_cast<std::chrono::seconds>(MediaWorkFolder::leftoverAge).count());
    const QFileInfoList files = QDir(path).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &file : files) {
        if (file.lastModified() < oldest)
            QFile::remove(file.absoluteFilePath());
    }
    return true;
}

} // namespace

MediaWorkFolder::MediaWorkFolder(QString path, QObject *parent) : QObject(parent), m_path(std::move(path)) {}

QCoro::Task<QString> MediaWorkFolder::reserve(QString stem, QString suffix)
{
    QPointer<MediaWorkFolder> self(this);
    if (!isOwnCacheFolder(m_path)) {
        qDebug().noquote() << "[MediaUpload] no work folder of its own (" + m_path + "); nothing is kept";
        co_return QString();
    }
    // m_prepared is set only after a successful preparation, so a failed one is tried again on the
    // next reserve.
    if (!m_prepared) {
        // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
        QFuture<bool> preparedJob = QtConcurrent::run([path = m_path] { return prepareFolder(path); });
        const bool prepared = co_await preparedJob;
        if (!self || !prepared)
            co_return QString();
        m_prepared = true;
    }
    const QDir folder(m_path);
    for (int attempt = 1;; ++attempt) {
        // "voice" with "m4a" tries "voice.m4a", then "voice-2.m4a", "voice-3.m4a" and so on.
        const QString name = attempt == 1 ? stem : QStringLiteral("%1-%2").arg(stem).arg(attempt);
        const QString candidate = folder.filePath(suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix);
        if (m_reserved.contains(candidate))
            continue;
        // Claimed before the await, so a reserve running during the disk check skips this name.
        m_reserved.insert(candidate);
        QFuture<bool> takenJob = QtConcurrent::run([candidate] { return QFileInfo::exists(candidate); });
        const bool taken = co_await takenJob;
        if (!self)
            co_return QString();
        if (!taken)
            co_return candidate;
        // The file exists on disk, so the claim is dropped and the next suffix is tried.
        m_reserved.remove(candidate);
    }
}

QCoro::Task<> MediaWorkFolder::release(QString path)
{
    QPointer<MediaWorkFolder> self(this);
    // The removal result is ignored. The name is freed only after the removal has finished, so it
    // is never handed out while the old file still exists.
    QFuture<bool> removal = QtConcurrent::run([path] { return QFile::remove(path); });
    co_await removal;
    if (self)
        m_reserved.remove(path);
}
