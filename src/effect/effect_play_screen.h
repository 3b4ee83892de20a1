// Screen-effect and shadow elements. CEffectPlayScreenEffect drives one screen-effect kind from a timeline:
// it makes one request to the screen-effect manager when it first plays, refreshes that request's
// parameters every frame, hands over the kind's curves and the element's time, and stops the request when
// its window is left. CEffectPlayDrawFarShadow and CEffectPlayStgShadowOff switch program-wide shadow
// settings for their window. The gradation parameter block's defaults and the conversion of its older
// layouts are shared with the introduction caption.
#pragma once

#include <cstdint>

#include "src/effect/cutscene_switches.h"  // StageShadowOffSwitch, which the shadow pass reads
#include "src/effect/effect_play_cmn.h"
#include "src/effect/effect_startup_data.h"
#include "src/effect/screen_effect_params.h"

constexpr uint32_t kGradationParamBytes = 344;

// Program-wide shadow switch the scene reads: far shadows drawn (stage shadows off is the cut-scene's
// StageShadowOffSwitch, which the shadow pass reads).
inline int32_t g_EffectFarShadowSwitch = 0;
// The screen anchor of the start-up data under the name the screen gradation reads it by: the
// screen-position element (1028) sets it to the projected position of its matrix less (0.5, 0.5), then the
// projection's depth and w.
inline float (&EffectScreenPoint)[4] = g_EffectScreenAnchor;

// Fills the defaulted words of a gradation block (the caller clears it first).
void ResetGradationParams(uint8_t* block);
// The byte size of an older gradation layout named by its size word (140, 164 or 172), or 0 for the
// 344-byte layout.
uint32_t OldGradationBytes(uint32_t sizeWord);
// Converts an older block of oldBytes (140, 164 or 172) into a zeroed, defaulted 344-byte block; false for
// any other size.
bool ConvertGradationParams(const uint8_t* old, uint32_t oldBytes, uint8_t* out);

class CEffectPlayScreenEffect final : public CEffectPlayCmn {
public:
    CEffectPlayScreenEffect();
    ~CEffectPlayScreenEffect() override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
    void SetAttachParams(const EffectAttachParams* params) override;

    int32_t RequestId() const { return m_request; }
    // The parameter block handed to the manager with the last request or refresh.
    const uint8_t* Params() const { return m_params; }

private:
    void StopRequestOfKind();

    int32_t m_request = -1;
    EffectAttachParams m_attach;
    uint8_t m_params[kGradationParamBytes] = {};
    ScreenMask m_mask;  // this frame's copy of the element's mask
};

class CEffectPlayDrawFarShadow final : public CEffectPlayCmn {
public:
    ~CEffectPlayDrawFarShadow() override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;
};

class CEffectPlayStgShadowOff final : public CEffectPlayCmn {
public:
    ~CEffectPlayStgShadowOff() override;
    bool Setup(const uint8_t* block, uint32_t size) override;
    bool IsActive(float time) override;
    int32_t Update(float time, const void* model, const float* matrices, int32_t matrixCount,
                   CEffectPlayParentBase* parent, int32_t flag) override;
    void Stop() override;

private:
    bool m_entered = false;
    bool m_left = false;
};

// The ripple element (type 1034) only occupies its window.
class CEffectPlayRipple final : public CEffectPlayCmn {
public:
    int32_t Update(float, const void*, const float*, int32_t, CEffectPlayParentBase*, int32_t) override { return 0; }

    uint64_t m_value = 0;
};
