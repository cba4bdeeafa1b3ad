#pragma once

#include "utils/one_shot_timer.h"

#include <QTimer>

// A one-shot timer on the event loop.
class EventLoopTimer : public OneShotTimer
{
    Q_OBJECT
public:
    explicit EventLoopTimer(QObject *parent = nullptr);

    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    bool isActive() const override;

private:
    QTimer m_timer;
};
