#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <functional>

class QrCodeScanner;

// What one scanner page is for: its title, the hint under the frame and the codes it takes.
struct QrScannerPurpose
{
    QString title;
    QString hint;
    std::function<bool(const QString &)> accepts;

    // The home page's: friend, gathering and desktop sign-in codes.
    static QrScannerPurpose home();
    // The friends page's: chat user ids.
    static QrScannerPurpose friends();
};

// The camera page that reads one QR code. It runs the camera while it is shown, takes the first
// code of a report, trimmed, and closes with it when its purpose takes it; anything else is
// refused and scanning goes on. Its result is the text, or nothing when it is closed otherwise.
class QrScannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the page that scans")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(bool torchAvailable READ torchAvailable NOTIFY cameraChanged)
    Q_PROPERTY(bool torchOn READ torchOn NOTIFY cameraChanged)
    // Why there is no picture; empty while the camera runs.
    Q_PROPERTY(QString cameraProblem READ cameraProblem NOTIFY cameraChanged)

public:
    struct Dependencies
    {
        // Missing: the page says there is no camera.
        QPointer<QrCodeScanner> scanner;
        std::function<void(const QString &)> showError;
    };

    QrScannerState(QrScannerPurpose purpose, Dependencies dependencies, QObject *parent = nullptr);
    ~QrScannerState() override;

    QString title() const { return m_purpose.title; }
    QString hint() const { return m_purpose.hint; }
    bool torchAvailable() const;
    bool torchOn() const { return m_torchOn; }
    QString cameraProblem() const { return m_cameraProblem; }

    // One scanner report: the texts of the codes in view, the most central first.
    void onDetect(const QStringList &texts);
    // Where the view shows the camera's picture (a video output's sink).
    Q_INVOKABLE void setPreviewSink(QObject *sink);
    Q_INVOKABLE void toggleTorch();
    // The back arrow: closes without a result.
    Q_INVOKABLE void close() { emit closeRequested(QVariant()); }

signals:
    void cameraChanged();
    // The page should close with `result`: the accepted text, or null.
    void closeRequested(const QVariant &result);

private:
    void onFailed(const QString &error);

    QrScannerPurpose m_purpose;
    Dependencies m_deps;
    bool m_accepted = false;
    bool m_torchOn = false;
    QString m_cameraProblem;
};
