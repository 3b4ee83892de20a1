// TurnSpring: a damped spring over headings kept as signed fractions of a turn, which always turns the short
// way round; the walking and chasing chips smooth their headings with it.
#pragma once

#include <cmath>
#include <cstdint>

struct TurnSpring {
    float current = 0.0f;
    float target = 0.0f;
    float velocity = 0.0f;
    float stiffness = 0.5f;
    float damping = 0.75f;

    // One step of dt seconds with an extra drive; a difference of half a turn or more wraps.
    void Step(float dt, float drive);
    // Both values from a 16-bit heading, at rest.
    void Reset(int32_t heading, float stiffnessValue, float dampingValue);
};

// A value folded into (-0.5, 0.5]: the integer part goes, then the integer part of twice the remainder.
float TurnFold(float value);
// A 16-bit heading as a signed fraction of a turn.
float TurnFractionOf(int32_t heading);
// A signed fraction of a turn as a 16-bit heading, rounded to the nearest step.
int32_t TurnHeadingOf(float fraction);
