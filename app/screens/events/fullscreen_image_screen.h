#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class ShareSheet;
class SnackBarHost;

// The flyer over the whole window, zoomable, with "Flyer teilen": the picture is downloaded
// and handed with the event's text to the share sheet.
class FullscreenImageScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the event page")
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)

public:
    struct Dependencies
    {
        QNetworkAccessManager &network;
        SnackBarHost &snackBars;
        // None: sharing fails.
        QPointer<ShareSheet> shareSheet;
    };

    static constexpr std::chrono::milliseconds downloadTimeout{12000};

    FullscreenImageScreenState(Dependencies dependencies, QString imageUrl, QString shareText,
                               QObject *parent = nullptr);

    // The MIME type of a file name: ".png", ".webp" and ".gif" in any case, else JPEG.
    static QString mimeTypeFromUrl(const QString &name);
    // The last segment of the address's path; "flyer.jpg" without one.
    static QString fileNameOf(const QUrl &url);

    QString imageUrl() const { return m_imageUrl; }

    // Back, also on Escape.
    Q_INVOKABLE void close() { emit closeRequested(); }
    Q_INVOKABLE void share() { shareFlyer(); }

    QCoro::Task<> shareFlyer();

signals:
    void closeRequested();

private:
    Dependencies m_deps;
    QString m_imageUrl;
    QString m_shareText;
};
