#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QTimer>

#include <chrono>
#include <functional>

// The countdown under a sign-in code: counts the code's lifetime down once a second and asks for
// a new code when it has run out.
class QrExpiryBarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the sign-in page for each code")
    Q_PROPERTY(int remaining READ remaining NOTIFY remainingChanged)
    // The filled share, 0 to 1.
    Q_PROPERTY(double progress READ progress NOTIFY remainingChanged)
    // Below a fifth of the lifetime the bar turns light red.
    Q_PROPERTY(bool low READ low NOTIFY remainingChanged)
    Q_PROPERTY(QString text READ text NOTIFY remainingChanged)

public:
    QrExpiryBarState(int lifetimeSeconds, std::chrono::milliseconds second, std::function<void()> renew,
                     QObject *parent = nullptr);

    int remaining() const { return m_remaining; }
    double progress() const;
    bool low() const { return progress() < 0.2; }
    QString text() const;

    // No further count and no renewal.
    void stop();

signals:
    void remainingChanged();

private:
    void tick();

    int m_lifetime;
    int m_remaining;
    std::function<void()> m_renew;
    QTimer m_timer;
};
