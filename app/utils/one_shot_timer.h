#pragma once

#include <QObject>

#include <chrono>

// A timer that fires once per start. Services take one so that tests can let time pass by hand
// instead of waiting; the program uses EventLoopTimer.
class OneShotTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts from zero again when already running.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};
