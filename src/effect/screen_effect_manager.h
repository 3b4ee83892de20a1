// The screen-effect manager: one lazily made instance of each of the twelve kinds, the request and stop
// operations that callers animate them through, the per-frame update with its pacing rules, the stage's
// colour-correction blocks and the draw entry points the scene passes call.
#pragma once

#include <cstdint>

#include "src/effect/screen_effect_base.h"
#include "src/effect/screen_effect_kinds.h"
#include "src/effect/screen_effect_params.h"

class CScreenEffectManager {
public:
    CScreenEffectManager();
    virtual ~CScreenEffectManager();
    CScreenEffectManager(const CScreenEffectManager&) = delete;
    CScreenEffectManager& operator=(const CScreenEffectManager&) = delete;

    CScreenEffectBase* CreateEffect(int32_t k);
    void ResetEffect(int32_t k);
    void EnsureEffect(int32_t k);
    void Start(int32_t k, const void* record);
    // The operations an outside driver calls every frame are virtual so that a test can watch them.
    virtual int32_t Request(int32_t k, const ScreenEffectTiming& t, const void* record, float start, float end);
    int32_t RequestTimed(int32_t k, const ScreenEffectTiming& t, const void* record, float start, float end,
                         int32_t hold);
    int32_t FadeIn(int32_t k, const void* record, float start, float fade, int32_t hold);
    int32_t Transition(int32_t k, const void* record, float start, float fade);
    int32_t RequestStatic(int32_t k, const void* record);
    virtual void UpdateRequest(int32_t k, int32_t n, const ScreenEffectTiming& t, const void* record, float start,
                               float end);
    virtual void SetParam(int32_t k, int32_t n, float x);
    virtual void SetCurveAndMask(int32_t k, int32_t n, const uint8_t* curve, const ScreenMask* mask);
    void FadeOut(int32_t k, int32_t n, float frames);
    virtual void StopRequest(int32_t k, int32_t n);
    void StopAll(int32_t k);
    void FinishAutoCommit(int32_t k);
    float GetWeight(int32_t k, int32_t n) const;
    void DestroyEffect(int32_t k);
    void DestroyAll();
    void ResetAll();
    void ResetScene();
    void ResetWeather();
    void ResetClip();
    void Update();
    void LateUpdate();
    void LateUpdateClip();
    void LateUpdateEffect(int32_t k);
    void DrawEffect(int32_t k);
    void ApplyStageColorCorrect();

    // The stage's colour-correction block for region n (0..15): returns 0 when registered, else the
    // header's word 3 (or -1 when the block is refused before its header can be read). `converted`: the
    // caller knows the block was registered before, so its memory is already in the machine's byte order.
    int32_t SetColorCorrectData(int32_t n, void* block, uint32_t size, bool converted = false);
    // Every region whose block lies in the `size` bytes at `memory` is emptied: the memory is about to be
    // freed (a stage area streaming out). Returns how many regions were emptied.
    int32_t ForgetColorCorrectData(const void* memory, uint32_t size);

    // Draw entry points, called from the frame's fixed places.
    virtual void DrawPostEffects();
    virtual void DrawColorGrading();
    virtual void Draw2dEffects();
    virtual void Draw2dDisp();
    virtual void RecordAntiAliasing();
    virtual void RecordSharpening();
    // The glow source pass: the set-up before scene pass 13 (0 skips the pass) and the collection after.
    virtual int32_t ScreenGlowPassBegin();
    virtual void ScreenGlowPassEnd();

    CScreenEffectBase* Effect(int32_t k) const { return k >= 0 && k < kScreenEffectKindCount ? effects[k] : nullptr; }
    CScreenEffectColorCorrect* ColorCorrect() const;

    int32_t ccApplied = 1;
    int32_t haveStageColorCorrect = 0;
    ColorCorrectParams stageColorCorrect;
    CScreenEffectBase* effects[kScreenEffectKindCount] = {};
    int32_t spare[12] = {};
};

CScreenEffectManager* GetScreenEffectManager();
void CreateScreenEffectManager();
void DestroyScreenEffectManager();
// The slot the singleton lives in; a test may install a manager of its own there.
CScreenEffectManager*& ScreenEffectManagerSlot();

// The frame tests the manager follows: the frame step (ticks this frame), whether this frame is the paced
// half of a half-rate pair, and whether the fixed half rate is in force.
uint32_t ScreenEffectFrameStep();
bool ScreenEffectPacedFrame();
bool ScreenEffectFixedRateFrame();

// The glow record of the calling thread's render context, set by the pass-13 set-up and cleared after it.
struct ScreenGlowRecord {
    int32_t active = 0;
    int32_t savedLighting = 0;
    float constant = 1.0f;
    int32_t flag = 0;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
ScreenGlowRecord& CurrentScreenGlowRecord();
