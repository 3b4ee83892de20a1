// The stage wind: two slow periodic noises that give a flickering wind power and a wobbling wind direction,
// advanced once a frame by the stage action and read by trees, lanterns, particles and cloth.
#pragma once

#include <cstdint>

// The noise both evaluations share: a five-octave sum of 16-bit-angle sines, scaled into 0..1.
float FlickerNoiseValue(uint32_t phase);

class CStageWind {
public:
    static constexpr float kFramesPerSecond = 60.0f;

    // Base of both noises: a period in seconds, the phase step of one frame at normal speed and the phase
    // (its low 16 bits are a 16-bit angle).
    class CFlickerNoise {
    public:
        virtual ~CFlickerNoise() = default;
        virtual void Evaluate() {}
        float period = 0.0f;
        uint32_t phaseStep = 0;
        uint32_t phase = 0;
    };

    class CWindPower : public CFlickerNoise {
    public:
        CWindPower();
        void Evaluate() override;
        // Minimum clamped to 0 and below the maximum; amplitude = maximum - minimum.
        void SetRange(float minimum, float maximum);
        // A position-dependent power for swaying objects, from the last evaluation; never changes the noise.
        float GetSwayAt(const float* position) const;

        float minimum = 0.0f;
        float maxStrength = 0.8f;  // the maximum power
        float amplitude = 0.8f;
        float varying = 0.0f;      // the varying part of the last evaluation
        float power = 0.0f;        // the current power
    };

    class CWindDir : public CFlickerNoise {
    public:
        CWindDir();
        void Evaluate() override;
        // Base direction = v scaled by the reciprocal length of its x, y, z (all four lanes); a zero or
        // non-finite length keeps the old direction.
        void SetDirection(const float* v);
        // Base direction from a pitch and a yaw (16-bit angles).
        void SetDirectionAngles(int32_t pitch, int32_t yaw);

        float baseDir[4] = {};
        float current[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    };

    CStageWind();

    // Moves both phases on by their steps times the frame step and evaluates both noises.
    void Update(float frameStep = 1.0f);
    // Power period = seconds, direction period = 0.9 x seconds; each step = 65536 / trunc(60 x period), 0 when
    // that is not positive.
    void SetPeriod(float seconds);
    // The stage entry's three calls from the stage's flag record: yaw and pitch (16-bit angles), maximum and
    // minimum power, period in seconds.
    void ApplyStageSettings(int32_t yaw, int32_t pitch, float maximum, float minimum, float period);

    const float* GetDirection() const { return dir.current; }
    float GetPower() const { return power.power; }

    CWindPower power;
    CWindDir dir;
};

// The stage's wind as its readers (swaying trees, lanterns) find it: set by the stage action that owns it,
// null while there is none.
inline CStageWind* g_pStageWind = nullptr;
