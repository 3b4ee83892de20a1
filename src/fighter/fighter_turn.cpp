/*
 * Turns the fighter by a relative angle, at most speed per call, and its motion by the same step.
 */
#include "src/fighter/fighter.h"

#include "src/motion/human_motion.h"

void Fighter::TurnTo(int32_t angle, int32_t speed) {
    const int32_t step = speed < 0 ? 0 : speed;
    const int32_t delta = angle > step ? step : (angle < -step ? -step : angle);
    m_angle = (m_angle + delta) & 0xFFFF;
    if (m_motion != nullptr) m_motion->Turn(delta);
}
