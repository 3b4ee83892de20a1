// The BGM manager (action 127): its update gates, the ambience flag and the two background streams'
// volumes. Minimal for now: the gates and flags, the reverb send, and the last volume request kept for
// inspection.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kBgmManagerActionId = 127;

class CActionSoundBGMManager : public CActionBase {
public:
    using CActionBase::CActionBase;

    void Resume() {}
    void SetStreamVolumes(int32_t first, int32_t second, int32_t fadeFrames) {
        m_streamFirst = first;
        m_streamSecond = second;
        m_streamFade = fadeFrames;
        ++m_streamRequests;
    }
    void RestoreStreamVolumes(int32_t fadeFrames) {
        m_streamFirst = m_streamSecond = -1;
        m_streamFade = fadeFrames;
        ++m_streamRequests;
    }

    uint8_t m_updateGate1 = 1;
    uint8_t m_updateGate2 = 0;
    uint8_t m_sphereGate = 1;
    uint8_t m_ambience = 0;
    uint8_t m_volumeScaling = 0;
    float m_volumeFactor = 1.0f;
    // Multiplies the music and shop-music volumes while a conversation ducks them.
    float m_duckFactor = 1.0f;
    // The reverb send every cue voice gets while enabled.
    uint8_t m_reverbEnabled = 0;
    float m_reverbLevel = 0.0f;

    int32_t m_streamFirst = -1;
    int32_t m_streamSecond = -1;
    int32_t m_streamFade = 0;
    int32_t m_streamRequests = 0;
};
