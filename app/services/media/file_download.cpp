#include "services/media/file_download.h"

#include "api/owned_reply.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>
#include <QtConcurrentRun>

#include <memory>

QString FileDownload::tooLargeText()
{
    return QStringLiteral("Datei zu groß");
}

QCoro::Task<FileDownload::Result> FileDownload::toFile(QNetworkAccessManager &network, QUrl url, QString path,
                                                       qint64 maxBytes)
{
    Result result;
    // One disk thread writes the chunks in the order they arrive.
    QThreadPool disk;
    disk.setMaxThreadCount(1);
    auto file = std::make_shared<QFile>(path);
    // The first failed write, kept on the disk thread: a short file must not pass as complete.
    auto writeError = std::make_shared<QString>();
    // Each future is named, then awaited: g++ 12 destroys a lambda inside a co_await expression twice.
    QFuture<QString> opening = QtConcurrent::run(&disk, [file] {
        QDir().mkpath(QFileInfo(file->fileName()).absolutePath());
        return file->open(QIODevice::WriteOnly | QIODevice::Truncate) ? QString() : file->errorString();
    });
    result.error = co_await opening;
    if (!result.ok())
        co_return result;

    OwnedReply reply(network.get(QNetworkRequest(url)));
    QNetworkReply *raw = reply.get();
    bool tooLarge = false;
    qint64 received = 0;
    const auto stop = [raw, &tooLarge] {
        tooLarge = true;
        raw->abort();
    };
    // An announced size says it before the first byte.
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, maxBytes, stop] {
        if (raw->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
            stop();
    });
    const auto takeData = [raw, file, writeError, &disk, &received, &tooLarge, maxBytes, stop] {
        if (tooLarge || !raw->isOpen())
            return;
        const QByteArray chunk = raw->readAll();
        if (chunk.isEmpty())
            return;
        received += chunk.size();
        if (received > maxBytes) {
            stop();
            return;
        }
        disk.start([file, writeError, chunk] {
            if (file->write(chunk) != chunk.size() && writeError->isEmpty())
                *writeError = file->errorString();
        });
    };
    QObject::connect(raw, &QNetworkReply::readyRead, raw, takeData);

    co_await raw;
    takeData();
    result.status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool broken = tooLarge || raw->error() != QNetworkReply::NoError || result.status != 200;
    // Queued after the last chunk, so the file is complete (or gone) once this is done.
    QFuture<QString> closing = QtConcurrent::run(&disk, [file, writeError, broken] {
        file->close();
        if (writeError->isEmpty() && file->error() != QFileDevice::NoError)
            *writeError = file->errorString();
        if (broken || !writeError->isEmpty())
            QFile::remove(file->fileName());
        return *writeError;
    });
    const QString writeFailure = co_await closing;
    if (tooLarge)
        result.error = tooLargeText();
    else if (raw->error() != QNetworkReply::NoError)
        result.error = raw->errorString();
    else if (result.status != 200)
        result.error = QStringLiteral("Server: %1").arg(result.status);
    else
        result.error = writeFailure;
    co_return result;
}
