// CEffectPlayTrack (type 1000) draws a ribbon behind up to four moving points during its window: points on
// bones of the owner's model, or points the owner supplies. The track manager owns the ribbons; the
// element starts one when its window is entered, feeds it the points every frame, lets it stop growing
// while the time stands still and lets it fade after the window while it keeps following the points.
#pragma once

#include <cstdint>

#include "src/effect/effect_play_cmn.h"

constexpr uint32_t kTrackParamBytes = 204;
constexpr uint32_t kTrackOldParamBytes = 152;
constexpr uint32_t kTrackSourceBytes = 96;
constexpr uint32_t kTrackSourceNameOffset = 80;

class HumanArmsSlots;

class CEffectPlayTrack final : public CEffectPlayCmn {
public:
    CEffectPlayTrack();
    ~CEffectPlayTrack() override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    // Four points (x, y, z, w), the point count after them, a 16-byte track-data name at byte 80.
    void SetHeldObjectData(const void* record96) override;
    void SetAttachParams(const EffectAttachParams* params) override;

    // The source record as last given (points, count, track-data name).
    const uint8_t* SourceRecord() const { return m_source; }
    // The hand value of the swing (0, 1 or 2).
    bool IsHand1() const { return HandValue() == 1; }
    bool IsHand0() const { return HandValue() == 0; }
    bool IsHand2() const { return HandValue() == 2; }

    int32_t Track() const { return m_track; }
    bool Ended() const { return m_ended != 0; }
    bool Failed() const { return m_failed != 0; }
    // The swing's duration in frames as last told to the holder (fade included).
    float Duration() const { return m_duration; }
    // The parameters: the defaults with the kind data over them.
    void BuildParams(uint8_t out[kTrackParamBytes]) const;

private:
    uint32_t HandValue() const { return uint32_t(KindInt(12)); }
    int32_t BonePoints(const uint8_t* params, const void* model, const float* matrices, int32_t matrixCount,
                       float (*points)[4]) const;

    uint8_t m_source[kTrackSourceBytes] = {};
    EffectAttachParams m_attach;
    int32_t m_track = -1;
    float m_lastTime = -1.0f;
    int32_t m_ended = 0;
    int32_t m_moving = 0;
    int32_t m_failed = 0;
    float m_duration = 0.0f;
};

// The pass of a human or a heat action over its effect elements: a track element takes its track-data name
// from the object held in the swinging hand (hand value 1: held slot 0, any other: held slot 1), keeping the
// points its owner gave it. Other elements and an empty hand are left alone.
void BindTrackToSwingingHand(CEffectPlayBase* player, const HumanArmsSlots* hands);
