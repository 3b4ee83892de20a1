// The sound elements of a timeline. CEffectPlaySE (type 3) plays a sound-effect cue at the element's current
// matrix, follows that position while the cue plays, feeds the cue's timeline-position control and stops it
// when the window is left. CEffectPlayBGM (type 11) takes charge of a music stream: it starts a stream the
// cut-scene preloaded or adopts one already playing, shapes its volume with a curve and stops it when its
// window is left.
#pragma once

#include <cstdint>

#include "src/effect/effect_play.h"

class Human;

// Sound-effect flags.
constexpr uint32_t kEffectSeKeep = 0x1;          // keep playing after the window
constexpr uint32_t kEffectSeOption20 = 0x2;      // play option 0x20
constexpr uint32_t kEffectSeOption40 = 0x4;      // play option 0x40
constexpr uint32_t kEffectSeHasPosition = 0x8;   // the cue has the timeline-position control (set by the element)
constexpr uint32_t kEffectSeEmitterGiven = 0x10; // the block carries the four emitter values

// Parameter block: start (i32), end (i32), cue id (sheet << 16 | cue), flags; four f32 emitter values when
// flags bit 4 is set; then the voice owner.
class CEffectPlaySE final : public CEffectPlayBase {
public:
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float) override { return true; }
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    const float* GetTimes() override { return m_times; }

    uint32_t CueId() const { return m_cueId; }
    uint32_t Flags() const { return m_flags; }
    uint32_t Handle() const { return m_handle; }
    void SetOwnerHuman(Human* human) { m_ownerHuman = human; }
    Human* OwnerHuman() const { return m_ownerHuman; }

private:
    void MakeEmitter(void* emitter) const;

    float m_times[2] = {};
    uint32_t m_cueId = 0;
    uint32_t m_flags = 0;
    float m_emitter[4] = {4.0f, 1.0f, 40.0f, 0.01f};
    uint32_t m_voiceOwner = 0;
    uint32_t m_handle = 0xFFFFFFFFu;
    float m_lastTime = -1.0f;
    Human* m_ownerHuman = nullptr;
};

// Music modes.
enum : uint32_t { kEffectBgmStartStop = 0, kEffectBgmStartOnly = 1, kEffectBgmAdopt = 2, kEffectBgmAdoptStop = 3 };
constexpr uint32_t kEffectBgmNameBytes = 256;
constexpr uint32_t kEffectBgmWaitFrames = 600;

// Parameter block: start (i32), end (i32), preload id, keep, name size, mode, point count, point count x
// (time i32, volume i32), then the name as big-endian words.
class CEffectPlayBGM final : public CEffectPlayBase {
public:
    ~CEffectPlayBGM() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float) override { return true; }
    // 1 while it waits for its preloaded stream (the owner holds its timeline), else 0.
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    const float* GetTimes() override { return m_times; }

    const char* Name() const { return m_name; }
    uint32_t Handle() const { return m_handle; }
    uint32_t Mode() const { return m_mode; }
    uint32_t PointCount() const { return m_pointCount; }
    // The volume curve at x (time since the window's start); advances the current segment by at most one.
    float CurveAt(float x);

private:
    float m_times[2] = {};
    uint32_t m_preloadId = 0;
    uint32_t m_keep = 1;
    uint32_t m_mode = kEffectBgmStartStop;
    uint32_t m_pointCount = 0;
    uint32_t m_nameSize = 0;
    char m_name[kEffectBgmNameBytes] = {};
    float* m_points = nullptr;  // (time, volume) pairs
    uint32_t m_handle = 0xFFFFFFFFu;
    float m_lastTime = -1.0f;
    float m_retryTime = -1.0f;
    uint32_t m_retryCount = 0;
    uint32_t m_pointIndex = 0;
};
