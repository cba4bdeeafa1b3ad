#pragma once

#include "models/update_info.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <chrono>
#include <functional>
#include <optional>

class AppFolders;
class QNetworkAccessManager;
class UrlOpener;

// The forced-update dialog: downloads the installer into the program's own folder, checks it
// and hands it to the system. It closes (Escape) only while no download runs.
class UpdateDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shown by UpdateChecker")
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    // 0 to 1; 0 while the size is unknown or nothing arrived yet.
    Q_PROPERTY(double progress READ progressValue NOTIFY changed)
    Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString buttonText READ buttonText NOTIFY changed)
    Q_PROPERTY(bool canClose READ canClose NOTIFY changed)
    // The last package was refused: nothing on this system can install it, so the dialog offers
    // a way out.
    Q_PROPERTY(bool refused READ refused NOTIFY changed)

public:
    struct Dependencies
    {
        QNetworkAccessManager &network;
        QPointer<AppFolders> folders;
        QPointer<UrlOpener> opener;
        // Checks a downloaded package before anything opens it: empty when it may be opened,
        // else the reason it may not.
        std::function<QCoro::Task<QString>(QString path)> verify = &refuseUnverified;
        // A download that receives nothing for this long fails.
        std::chrono::milliseconds stallLimit{60000};
    };

    UpdateDialogState(UpdateInfo info, Dependencies dependencies, QObject *parent = nullptr);

    // This platform has no signature check for installer packages: none is trusted.
    static QCoro::Task<QString> refuseUnverified(QString path);

    QString text() const;
    bool downloading() const { return m_progress.has_value(); }
    double progressValue() const { return m_progress.value_or(0); }
    QString progressText() const;
    QString errorText() const { return m_error; }
    QString buttonText() const;
    bool canClose() const { return !downloading(); }
    bool refused() const { return m_refused; }
    // Where downloads go: "updates" below the program's data folder; empty without folders.
    QString targetPath() const;

    // The button; ignored while a download runs.
    Q_INVOKABLE void downloadAndInstall();

signals:
    void changed();

private:
    QCoro::Task<> run();
    void fail(const QString &error);

    UpdateInfo m_info;
    Dependencies m_deps;
    std::optional<double> m_progress;
    QString m_error;
    bool m_refused = false;
};
