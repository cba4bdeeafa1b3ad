#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

struct ConfirmDialog;
class DialogHost;
class QrCodeScanner;
class QrLoginApi;
class Router;

// The phone-side confirmation: scans a desktop's sign-in code with the camera and, once the
// user agrees, confirms it with this device's session.
class QrScanLoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(bool resultOpen READ resultOpen NOTIFY changed)
    Q_PROPERTY(bool resultSuccess READ resultSuccess NOTIFY changed)
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString resultButton READ resultButton NOTIFY changed)

public:
    struct Dependencies
    {
        Router &router;
        DialogHost &dialogs;
        const QrLoginApi &api;
        // Missing: the page shows no picture and reports nothing.
        QPointer<QrCodeScanner> scanner;
    };

    // The question before a scanned desktop sign-in code is confirmed: it grants access to the
    // account, so it is always asked.
    static ConfirmDialog signInQuestion();

    explicit QrScanLoginScreenState(Dependencies dependencies, QObject *parent = nullptr);
    ~QrScanLoginScreenState() override;

    bool processing() const { return m_processing; }
    bool resultOpen() const { return m_resultOpen; }
    bool resultSuccess() const { return m_resultSuccess; }
    QString resultText() const { return m_resultText; }
    QString resultButton() const;

    // One scanner report: the texts of the codes in view. A sign-in code asks the user to
    // confirm it.
    void onDetect(const QStringList &texts);
    // The result dialog's button: closes it and the page.
    Q_INVOKABLE void closeResult();
    // The top bar's close button.
    Q_INVOKABLE void close();
    // Where the view shows the camera's picture (a video output's sink).
    Q_INVOKABLE void setPreviewSink(QObject *sink);

signals:
    void changed();

private:
    QCoro::Task<> confirm(QString code);
    void startCamera();
    void stopCamera();

    Dependencies m_deps;
    bool m_processing = false;
    bool m_resultOpen = false;
    bool m_resultSuccess = false;
    QString m_resultText;
};
