// The battle-finish effect (action 118): the short sequence that closes a street battle. From its creation
// the world runs at half speed under a blur; one of its two variants then frames the end with a dead camera
// and a cue, the second also darkening the screen; the battle mission ends it once it reports finished.
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

constexpr int32_t kFinishBattleActionId = 118;
constexpr uint32_t kFinishBattlePassMask = 0x400000;  // the 2-D pass
constexpr float kFinishBattleTimeScale = 0.5f;
constexpr int32_t kFinishBattleTimeGroups = 5;
constexpr int32_t kFinishBattleBlurKind = 1;
constexpr uint32_t kFinishBattleCue = 0x00020038;  // sheet 2, cue 56
constexpr int32_t kFinishBattleCueCategory = 18;
constexpr int32_t kFinishBattleCameraFrames = 240;
constexpr uint32_t kFinishBattleFirstFrames = 240;   // the first variant ends after this many frames
constexpr uint32_t kFinishBattleDarkFrames = 420;    // the second at this many
constexpr uint32_t kFinishBattleHeldFrames = 5;      // the counter's limit while the ability screen shows
constexpr uint32_t kFinishBattleSpriteOrder = 0x3000;
constexpr int32_t kFinishBattleScreenTarget = 2;
// The story flag that keeps the finishing camera off: entries 1254 and 1255 of the flag-name table.
constexpr int32_t kFinishBattleNoCameraFlagEntry = 1254;

// The blur's parameter block for the finish.
struct FinishBattleBlurBlock {
    int32_t values[4];     // 180, 255, 255, 255
    uint8_t reserved[16];
    int32_t mode;
    float amount;
    uint8_t tail[8];
};
static_assert(sizeof(FinishBattleBlurBlock) == 48, "the blur takes a 48-byte block");

// The overlay colour (ARGB) of the darkening variant after `frames` counted frames.
uint32_t FinishBattleOverlayColour(uint32_t frames);

class CActionEffectFinishBattle : public CActionBase {
public:
    CActionEffectFinishBattle(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionEffectFinishBattle() override;

    void Update() override;
    void Draw() override;
    void CreateDrawNode() override;

    void StartFinish() { Start(1); }
    void StartFinishDark() { Start(2); }
    bool IsInFirstVariant() const { return m_state == 1; }
    // The state query others ask of the effect: whether it plays its first (plain) variant.
    uint32_t Query(uint32_t* out) override {
        if (out != nullptr) *out = IsInFirstVariant() ? 1u : 0u;
        return IsInFirstVariant() ? 1u : 0u;
    }
    // Polled by the battle mission each frame; never true while the ability screen shows.
    bool IsFinished();

    int32_t GetState() const { return m_state; }
    uint32_t GetCounter() const { return m_counter; }
    int32_t GetCameraId() const { return m_cameraId; }

private:
    void Start(int32_t variant);
    void TakeCamera(int32_t variant);

    int32_t m_state = 0;     // 0 created, 1 first variant, 2 darkening variant
    uint32_t m_counter = 0;  // frames counted in state 1 or 2
    int32_t m_cameraId = -1;
};
