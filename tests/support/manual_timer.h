#pragma once

#include "utils/one_shot_timer.h"

// A one-shot timer whose time passes only when the test says so.
class ManualTimer : public OneShotTimer
{
    Q_OBJECT
public:
    using OneShotTimer::OneShotTimer;

    void start(std::chrono::milliseconds interval) override;
    void stop() override;
    bool isActive() const override { return m_active; }

    // Lets `elapsed` pass; fires when the running interval ends within it.
    void advance(std::chrono::milliseconds elapsed);

    std::chrono::milliseconds interval() const { return m_interval; }

private:
    bool m_active = false;
    std::chrono::milliseconds m_interval{0};
    std::chrono::milliseconds m_remaining{0};
};
