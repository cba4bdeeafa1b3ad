#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// A plain GET whose body goes to a file as it arrives, on a disk thread of its own, and that
// stops at a size limit. Only status 200 counts; after any failure no file is left.
class FileDownload
{
public:
    struct Result
    {
        // HTTP status; 0 when no answer arrived.
        int status = 0;
        // Empty on success.
        QString error;

        bool ok() const { return error.isEmpty(); }
    };

    // The failure's text when the body would pass the limit.
    static QString tooLargeText();

    // The failure's text when `lifetime` went before the download ended.
    static QString cancelledText();

    // Writes the body of `url` to `path`, replacing the file there, creating missing folders.
    // When `lifetime` is given and is destroyed meanwhile, the download stops and fails.
    static QCoro::Task<Result> toFile(QNetworkAccessManager &network, QUrl url, QString path, qint64 maxBytes,
                                      QPointer<QObject> lifetime = {});
};
