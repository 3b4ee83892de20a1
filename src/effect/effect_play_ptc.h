// Particle, blood and weather elements. CEffectPlayPtc (type 1002) spawns one particle effect of the particle
// manager at the element's matrix and keeps it placed, scaled and fed its kind data while it plays;
// CEffectPlayBlood (1003) leaves a blood decal through the blood manager where the ground below allows it;
// CEffectPlayRain (1074, 1077, 1086, 1088) feeds the frame's rain or snow request to its weather manager.
#pragma once

#include <cstdint>

#include "src/effect/effect_play_cmn.h"
#include "src/ptc/ptc_instance.h"

// Kind data of a particle element (after the type id): particle id (u32 at 4), flags (u32 at 8), a value at
// 12, a direction (3 x f32 at 64), a value at 80, scale factors (3 x f32 at 84).
constexpr uint32_t kEffectPtcKindBytes = 96;
constexpr uint32_t kEffectPtcOrient = 0x1;         // orient along the direction
constexpr uint32_t kEffectPtcLocalDirection = 0x8;  // the direction is in the element's space
constexpr uint32_t kEffectPtcCamera = 0x200;        // attached to the current camera
constexpr uint32_t kEffectPtcDirection = 0x400;     // a direction is given
// The kind id a human's event play answers as a parent: its particles stay active at every time.
constexpr uint32_t kEffectHumanEventPlayKind = 0xE584BF6Au;

class CEffectPlayPtc final : public CEffectPlayCmn {
public:
    static constexpr uint32_t kNoKindData = 0x1;
    static constexpr uint32_t kSourceLoading = 0x2;
    static constexpr uint32_t kHumanEventParent = 0x4;

    ~CEffectPlayPtc() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    bool IsFinished() override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    void KillInstances() override { KillInstance(); }
    void Validate() override;
    void SetAttachParams(const EffectAttachParams* params) override;

    CPtcInstance* Instance() const { return m_instance.get(); }
    uint32_t State() const { return m_state; }
    float LastTime() const { return m_lastTime; }

private:
    bool HasParticleKind() const { return HasKind(kEffectPtcKindBytes); }
    void KillInstance();
    bool SpawnSuppressed(uint32_t id) const;

    PtcLink m_instance;
    EffectAttachParams m_attach;
    float m_lastTime = -1.0f;
    uint32_t m_state = 0;
    float m_cameraReference = 1.0f;
    float m_orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// Kind data of a blood element (after the type id): the blood description (64 bytes at 4) and the ground
// flags at 68 (bit 4: allowed on class-1 ground, bit 5: on class-2 ground; either keeps it off class 0).
constexpr uint32_t kEffectBloodKindBytes = 72;
constexpr uint32_t kEffectBloodRecordBytes = 64;

// The class of a ground attribute byte (0 plain, 1, 2, 3 and more: surfaces blood always takes).
int32_t EffectBloodGroundClass(uint8_t attribute);

class CEffectPlayBlood final : public CEffectPlayCmn {
public:
    CEffectPlayBlood();
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void SetAttachParams(const EffectAttachParams* params) override;

    int32_t Handle() const { return m_handle; }

private:
    EffectAttachParams m_attach;
    int32_t m_handle = -1;
};

// The weather element: its type names its manager (1074 second rain, 1077 front rain, 1086 third rain,
// 1088 snow); its request is that manager's whole parameter block (kind data from byte 4), then start and
// end. It starts and stops its manager as a timeline rain, which leaves a stage-owned one alive.
class CEffectPlayRain final : public CEffectPlayCmn {
public:
    ~CEffectPlayRain() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    int32_t Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) override { return 0; }
    void Stop() override;

private:
    void Leave();
    int32_t m_kind = -1;  // index of the weather manager among the four, -1 none
};

// Live rain elements of each weather manager (second rain, front rain, third rain, snow).
int32_t EffectRainElementsOf(int32_t actionId);
