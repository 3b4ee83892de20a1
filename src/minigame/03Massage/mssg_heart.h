// The heart: pulses at a pace set by the stand level's band and reports a beat at each pulse peak.
#pragma once

#include <cstdint>

class CMssgHeart {
public:
    struct BandPace {
        float scale, speed;
    };

    CMssgHeart();
    virtual ~CMssgHeart();

    void Start();
    void Step(int32_t band, bool withSound);
    bool IsBeat() const { return m_prevPhase < 0x4000 && m_phase >= 0x4000; }
    void FadeOut();
    void FadeStep();

    BandPace* m_paces;
    int32_t m_paceCount = 5;
    int32_t m_lastBand = -1;
    int32_t m_phase = 0;
    int32_t m_prevPhase = 0;
    int32_t m_wobblePhase = 0;
    int32_t m_wobbleFrames = 0;
    float m_alpha = 0.0f;
    int32_t m_fadeMode = 0;
    // The pulse scale last set on the heart's nodes.
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
};
