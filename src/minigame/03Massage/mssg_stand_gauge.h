// The stand level the player keeps in range: two buttons tilt it, the masseuse's timeline pushes change how
// hard and how fast it moves, and its band sets the heart's pace.
#pragma once

#include <cstdint>

#include "src/ptc/ptc_instance.h"

class CSIXAXISListener;

constexpr int32_t kMssgLevelMax = 100000;
constexpr int32_t kMssgPendingPushes = 4;
constexpr int32_t kMssgPushDelay = 30;
// The particle each timeline push shows beside the gauge.
constexpr uint32_t kMssgPushParticle = 0x6B25393;

class CMssgStandGauge {
public:
    struct Band {
        int32_t low, high;
    };
    struct Push {
        int32_t delay = -1;
        float strength = 0.0f;
        int32_t step = 0;
        int32_t drift = 0;
    };

    CMssgStandGauge();
    virtual ~CMssgStandGauge();

    void Prime(float strength, int32_t step, int32_t drift);
    // Takes the first free pending slot (false, and nothing shown, when all four are busy); the push shows
    // its particle (blue for a negative drift, red otherwise) in the first free particle link.
    bool QueuePush(float strength, int32_t step, int32_t drift);
    void Start();
    void Step(CSIXAXISListener* listener);
    void FadeOut();
    void FadeStep();
    void Reset();
    float GetOverRatio() const;
    bool IsEmpty() const { return m_level <= 0; }
    int32_t GetBand() const { return m_band; }
    // Draws the picture of every push particle still alive at the indicator.
    void DrawPushes();

    Band* m_bands;
    int32_t m_bandCount = 5;
    int32_t m_band = 0;
    int32_t m_delta = 0;
    int32_t m_tilt = 0x4000;
    int32_t m_level = 0;
    float m_anchorIndicator = 0.0f, m_anchorLow = 0.0f, m_anchorHigh = 0.0f, m_anchorArrow = 0.0f;
    float m_alpha = 0.0f;
    int32_t m_fadeMode = 0;
    float m_strength = 0.0f;
    int32_t m_step = 0;
    int32_t m_drift = 0;
    Push m_pending[kMssgPendingPushes];
    PtcLink m_particles[kMssgPendingPushes];
    int32_t m_pressUp = 0;    // button bit 1
    int32_t m_pressDown = 0;  // button bit 0

private:
    void PlaceIndicator();
};
