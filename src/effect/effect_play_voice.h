// CEffectPlayVoice (type 10) plays one spoken line of a cut-scene from the voice preload player when its
// window begins, holds the timeline while the line is not ready yet (at most 601 updates) and stops it when
// the window is left. CEffectPlayVibration (type 1048) starts one pad-vibration pattern each time its window
// is entered.
#pragma once

#include <cstdint>

#include "src/effect/effect_play.h"
#include "src/effect/effect_play_cmn.h"

constexpr uint32_t kEffectVoiceNameBytes = 256;
constexpr uint32_t kEffectVoiceWaitUpdates = 600;

// Parameter block: start (f32), end (f32), preload value (i32), volume percent (i32), keep (i32), name
// length n, n bytes of name stored as big-endian words.
class CEffectPlayVoice final : public CEffectPlayBase {
public:
    ~CEffectPlayVoice() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float) override { return true; }
    // 1 asks the owner to hold its timeline for this frame.
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    const float* GetTimes() override { return m_times; }

    const char* Name() const { return m_name; }
    uint32_t Handle() const { return m_handle; }

private:
    float m_times[2] = {};
    int32_t m_preload = 0;
    int32_t m_volume = 100;
    int32_t m_keep = 1;
    uint32_t m_nameSize = 0;
    char m_name[kEffectVoiceNameBytes] = {};
    uint32_t m_handle = 0xFFFFFFFFu;
    float m_lastTime = -1.0f;
    float m_waitTime = -1.0f;
    uint32_t m_waitCount = 0;
};

// Kind data after the type id: pattern number (i32 at 4), a value (i32 at 8), a strength (i32 at 12).
class CEffectPlayVibration final : public CEffectPlayCmn {
public:
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;

private:
    int32_t m_sent = 0;
};
