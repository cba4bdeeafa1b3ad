/*
 * The driver is installed for its whole lifetime. step adds the time first, so advance() reads the
 * new elapsed value.
 */
#include "stepped_animation_driver.h"

SteppedAnimationDriver::SteppedAnimationDriver()
{
    install();
}

SteppedAnimationDriver::~SteppedAnimationDriver()
{
    uninstall();
}

void SteppedAnimationDriver::step(std::chrono::milliseconds by)
{
    m_elapsed += by.count();
    advance();
}
