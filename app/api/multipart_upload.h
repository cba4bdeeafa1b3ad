#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;

using namespace std::chrono_literals;

// One local file sent as multipart form data, as the app server's upload routes take it.
struct MultipartFileRequest
{
    QUrl url;
    // Sent as "Authorization: Bearer <token>", the request's only header of its own.
    QByteArray bearerToken;
    // The form part's name, e.g. "file".
    QByteArray fieldName;
    QString filePath;
    // The file name the server sees.
    QString fileName;
    QByteArray mimeType;
    // Limit for the answer's status and headers; the body is then read without limit. Zero: none.
    std::chrono::milliseconds headersTimeout = 0ms;
};

struct MultipartAnswer
{
    // HTTP status; 0 when no answer arrived, and then `error` says why.
    int status = 0;
    QByteArray body;
    QString error;
};

// Sends a file from disk without loading it into memory.
class MultipartUpload
{
public:
    // The part's Content-Disposition value. A double quote, CR or LF in the file name is
    // percent-escaped as browsers do, so the name cannot break out of its quotes.
    static QByteArray contentDisposition(const QByteArray &fieldName, const QString &fileName);

    static QCoro::Task<MultipartAnswer> send(QNetworkAccessManager &network, MultipartFileRequest request);
};
