// The second gallery's time-of-day backgrounds: small presets that turn the sun path to a random side, set
// the sun cycle's hour, draw sky, cloud and ground shading between two rows of fixed tables, and (at
// night) hang a moon in the sky. While one lives it moves the hour toward its end at a rate the level
// controller adjusts so that the end comes with the level's end.
#pragma once

#include <cstdint>

class EffectSolarCycle;

namespace MGShooting {

enum MGShooting2BackgroundKind : int32_t {
    kShooting2Evening = 0,
    kShooting2MoonRise = 1,
    kShooting2Night = 2,
    kShooting2MoonSet = 3,
    kShooting2Mooning = 4,
    kShooting2Day = 5,
    kShooting2MaskWorld = 6,
    kShooting2BackgroundKinds = 7,
};

class MGShooting2Background {
public:
    // The background of that kind, preset on the sun cycle (and the environment's sky, clouds and ground
    // when there is an environment); null for an unknown kind or when it cannot be allocated.
    static MGShooting2Background* Create(int32_t kind, EffectSolarCycle* sunCycle);
    virtual ~MGShooting2Background() = default;
    MGShooting2Background(const MGShooting2Background&) = delete;
    MGShooting2Background& operator=(const MGShooting2Background&) = delete;

    // One frame: the hour moves by the rate, never past the end hour.
    virtual void Update(float step);
    // The share of the level done (0..1): the rate becomes what reaches the end hour when it reaches 1.
    void SetLevelFraction(float fraction);

    EffectSolarCycle* m_sunCycle = nullptr;
    float m_startHour = 0.0f;
    float m_endHour = 0.0f;
    float m_rate = 0.0f;
    float m_lastFraction = 0.0f;
    float m_accumulatedStep = 0.0f;

protected:
    MGShooting2Background() = default;
    void Preset(int32_t kind);
};

// The night kinds own the sky's moon: it goes with them.
class MGShooting2BackgroundMoonBase : public MGShooting2Background {
public:
    ~MGShooting2BackgroundMoonBase() override;
};

class MGShooting2BackgroundEvening final : public MGShooting2Background {};
class MGShooting2BackgroundMoonRise final : public MGShooting2BackgroundMoonBase {};
class MGShooting2BackgroundNight final : public MGShooting2BackgroundMoonBase {};
class MGShooting2BackgroundMoonSet final : public MGShooting2BackgroundMoonBase {};
class MGShooting2BackgroundMooning final : public MGShooting2Background {};
class MGShooting2BackgroundDay final : public MGShooting2Background {};
class MGShooting2BackgroundMaskWorld final : public MGShooting2Background {};

}  // namespace MGShooting
