// Elements that run other players. CEffectPlayEffectEventPlayer owns one effect-event player (an aura, a
// shock wave, a sea top, rain on a window...) and switches it on and off with its window. CEffectPlayEventPlay
// (type 1050) plays a nested list of elements, stored in its extra data, on its own time base that starts at
// the element's start, under the matrix that was current when the owner updated it.
#pragma once

#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_play_cmn.h"
#include "src/hact/hact_effect_list.h"
#include "src/shader_set/shader_set.h"

class CEffectPlayEffectEventPlayer final : public CEffectPlayCmn {
public:
    ~CEffectPlayEffectEventPlayer() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void SetAttachParams(const EffectAttachParams* params) override;
    void SetHumanDraw(CHumanDraw* draw) override { m_humanDraw = draw; }
    void SetHuman(Human* human) override { m_human = human; }

    EffectEventPlayer* Player() const { return m_player; }

private:
    EffectEventPlayer* m_player = nullptr;
    CHumanDraw* m_humanDraw = nullptr;
    uint8_t m_fighterSlot = kEffectNoFighterSlot;
    Human* m_human = nullptr;
};

// The time a nested list sees once its element's window is over: past every nested window.
constexpr float kEffectNestedAfterEnd = 10000.0f;
constexpr uint32_t kEffectNestedCapacity = 16;

class CEffectPlayEventPlay final : public CEffectPlayCmn {
public:
    using NestedList = TVEffectList<CEffectPlayEventPlay, kEffectNestedCapacity>;

    CEffectPlayEventPlay();
    ~CEffectPlayEventPlay() override;
    // Inside the window; on leaving it the nested list is run once with the after-end time, so nested
    // elements let go of what they hold.
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;

    const NestedList* Nested() const { return m_list; }

private:
    void Bind(EffectListEntry& entry);
    int32_t RunNested(float time, const void* model, const float* matrices, int32_t matrixCount,
                      CEffectPlayParentBase* parent);

    NestedList* m_list = nullptr;
    float m_saved[16];
    bool m_wasActive = false;
};

// Face blood (type 1073): Begin waits for a human draw, then shows one of the patterns the element allows
// (kind i32 at 8, bit n for pattern n, picked with the 15-bit generator) and switches the draw's face blood
// on.
class CharaFaceBloodEventPlayer final : public EffectEventPlayer {
public:
    bool Begin(const EffectEventParams& params) override;
};

// Shadow-map blur (type 1069): Begin puts the element's value (kind i32 at 8) in force on the shader set's
// blur stack; End and destruction take it back, so the value before comes back.
class ShadowmapBlurEventPlayer final : public EffectEventPlayer {
public:
    bool Begin(const EffectEventParams& params) override;
    void End() override { m_node.Unlink(); }

    CShaderSet::ShadowmapBlurNode m_node;
};
