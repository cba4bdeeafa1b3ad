#pragma once

#include "models/qr_poll_answer.h"
#include "screens/sign_in/qr_expiry_bar.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <optional>

class LocalSession;
class QrLoginApi;
class Router;

// The sign-in page: shows a short-lived code as a QR code, polls the app server until a
// signed-in phone has confirmed it, then waits while the session is taken over and moves on.
class QrLoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the route table")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
    // The text the QR code carries; empty while there is no code.
    Q_PROPERTY(QString qrText READ qrText NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // The countdown of the code on screen; null while loading or in error.
    Q_PROPERTY(QrExpiryBarState *expiryBar READ expiryBar NOTIFY changed)

public:
    struct Timing
    {
        std::chrono::milliseconds pollInterval{2000};
        // A code's lifetime counts in these.
        std::chrono::milliseconds second{1000};
    };

    struct Dependencies
    {
        Router &router;
        const QrLoginApi &api;
        LocalSession &session;
        Timing timing;
    };

    // `next`: where to go after sign-in; absent means "/chats".
    QrLoginScreenState(Dependencies dependencies, std::optional<QString> next, QObject *parent = nullptr);
    ~QrLoginScreenState() override;

    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    bool scanning() const { return m_scanning; }
    std::optional<QString> code() const { return m_code; }
    QString qrText() const;
    int lifetimeSeconds() const { return m_lifetime; }
    QString subtitle() const;
    QrExpiryBarState *expiryBar() const { return m_bar; }
    bool pollActive() const { return m_pollTimer.isActive(); }
    bool expiryActive() const { return m_expiryTimer.isActive(); }
    bool handOffStarted() const { return m_handOffStarted; }

    // Requests a new code and shows it; also the "Erneut versuchen" button.
    Q_INVOKABLE void retry() { initSession(); }

    QCoro::Task<> initSession();

signals:
    void changed();

private:
    void stopTimers();
    void startPolling();
    QCoro::Task<> poll(QString code);
    QCoro::Task<> handleConfirmed(QrPollAnswer answer);
    void dropBar();

    Dependencies m_deps;
    std::optional<QString> m_next;
    std::optional<QString> m_code;
    bool m_loading = true;
    QString m_error;
    bool m_scanning = false;
    int m_lifetime = 300;
    QTimer m_pollTimer;
    QTimer m_expiryTimer;
    QPointer<QrExpiryBarState> m_bar;
    // Answers to an older code request than the latest are dropped.
    quint64 m_generation = 0;
    bool m_handOffStarted = false;
};
