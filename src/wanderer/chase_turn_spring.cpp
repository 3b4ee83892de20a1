/*
 * Smooths a heading in signed fractions of a turn, where the jump between half and minus half must
 * not send it the long way round.
 */
#include "src/wanderer/chase_turn_spring.h"

namespace {

constexpr float kTurnSpringTiny = 3.76e-37f;
constexpr float kTurnSpringSnap = 1.0f / 65536.0f;

}  // namespace

float TurnFold(float value) {
    // For 0.75 the second truncation removes 1 and leaves -0.25.
    float r = value - std::trunc(value);
    return r - std::trunc(r + r);
}

float TurnFractionOf(int32_t heading) { return TurnFold(float(heading & 0xFFFF) / 65536.0f); }

// Negative fractions give negative headings: -0.25 becomes -16384.
int32_t TurnHeadingOf(float fraction) { return int32_t(std::lround(fraction * 65536.0f)); }

void TurnSpring::Step(float dt, float drive) {
    const float d = target - current;
    float w = 0.0f;
    // From 0.4 to -0.4, d is -0.8 and w is -1, so the pull is +0.2.
    if (std::fabs(d) >= 0.5f) w = d > 0 ? 1.0f : -1.0f;
    velocity = stiffness * 30.0f * dt * (d - w) + drive * 30.0f * dt + velocity;
    velocity -= velocity * damping;
    if (std::fabs(velocity) < kTurnSpringTiny) velocity = 0.0f;
    // Adding w puts next in the target's turn, so the snap test compares like with like.
    float next = current + velocity + w;
    if (std::fabs(next - target) <= kTurnSpringSnap) next = target;
    current = TurnFold(next);
}

void TurnSpring::Reset(int32_t heading, float stiffnessValue, float dampingValue) {
    current = target = TurnFractionOf(heading);
    velocity = 0.0f;
    stiffness = stiffnessValue;
    damping = dampingValue;
}
