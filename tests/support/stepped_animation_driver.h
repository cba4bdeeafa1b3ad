#pragma once

#include <QAnimationDriver>

#include <chrono>

// Drives every animation of the process while it lives: animation time moves only when the test
// steps it, so what a test reads in the middle of a slide does not depend on how busy the machine
// is. Animations run by wall-clock time again once it is gone.
class SteppedAnimationDriver : public QAnimationDriver
{
    Q_OBJECT
public:
    SteppedAnimationDriver();
    ~SteppedAnimationDriver() override;

    // Moves animation time on by `by` and advances every running animation to it.
    void step(std::chrono::milliseconds by);

    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
