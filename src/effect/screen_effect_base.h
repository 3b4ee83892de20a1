// The animation slots every screen-effect kind shares: an animation blends a target record toward the
// kind's working record by a weight that rises and falls over its window, either advanced one frame at a
// time (self-timed) or placed by an outside driver each frame; a kind keeps 32 slots and the list of its
// active animations in the order they were added.
#pragma once

#include <cstdint>
#include <cstring>

#include "src/effect/screen_effect_params.h"

class CScreenEffectAnimation {
public:
    CScreenEffectAnimation() = default;
    virtual ~CScreenEffectAnimation() = default;
    CScreenEffectAnimation(const CScreenEffectAnimation&) = delete;
    CScreenEffectAnimation& operator=(const CScreenEffectAnimation&) = delete;
    virtual void SetParams(const void* record) = 0;
    virtual void GetParams(void* record) const = 0;
    virtual const void* Record() const = 0;

    // Weight and phase at position x.
    void Evaluate(float x);
    // One frame of a self-timed animation; 0 when it has finished.
    int32_t Advance();
    void Restart(const ScreenEffectTiming& t, float s, float e, const void* record);
    void SetTiming(const ScreenEffectTiming& t, float s, float e);
    void SetCurveAndMask(const uint8_t* c, const ScreenMask* m) {
        curve = c;
        mask = m;
    }
    void Unlink();
    void LinkBetween(CScreenEffectAnimation* before, CScreenEffectAnimation* after);
    bool HasWeightCurve() const { return (timing.flags & kScreenEffectTimingCurve) != 0 && curve != nullptr; }
    bool HasMask() const { return (timing.flags & kScreenEffectTimingMask) != 0 && mask != nullptr; }

    ScreenEffectTiming timing;
    float start = 0.0f;
    float end = 0.0f;
    float weight = 0.0f;
    float phase = 0.0f;
    int32_t evaluated = 0;
    int32_t externallyDriven = 0;
    uint8_t mode = 0;  // bit 0 auto-commit, bit 1 hold
    float time = 0.0f;
    const uint8_t* curve = nullptr;
    const ScreenMask* mask = nullptr;
    int32_t stopRequested = 0;
    CScreenEffectAnimation* prev = nullptr;
    CScreenEffectAnimation* next = nullptr;
};

constexpr uint8_t kScreenEffectAutoCommit = 0x1;
constexpr uint8_t kScreenEffectHold = 0x2;

// An animation carrying one record of a kind's layout.
template <class P>
class CScreenEffectAnimationOf : public CScreenEffectAnimation {
public:
    CScreenEffectAnimationOf() = default;
    explicit CScreenEffectAnimationOf(const P& defaults) : params(defaults) {}
    // Records may come straight from byte-packed element data, so they are copied, not dereferenced.
    void SetParams(const void* record) override {
        if (record != nullptr) std::memcpy(&params, record, sizeof params);
    }
    void GetParams(void* record) const override {
        if (record != nullptr) *static_cast<P*>(record) = params;
    }
    const void* Record() const override { return &params; }
    P params;
};

class CScreenEffectBase {
public:
    CScreenEffectBase() = default;
    virtual ~CScreenEffectBase();
    CScreenEffectBase(const CScreenEffectBase&) = delete;
    CScreenEffectBase& operator=(const CScreenEffectBase&) = delete;

    virtual void SetParams(const void* record) = 0;
    virtual void GetParams(void* record) const = 0;
    virtual CScreenEffectAnimation* NewAnimation() = 0;
    virtual void BeginFrame() = 0;
    virtual void Apply(CScreenEffectAnimation* animation) = 0;
    virtual void LateUpdate() {}
    virtual void Draw() {}
    virtual void Commit(CScreenEffectAnimation* animation);
    virtual void GetWorking(void*) const {}

    // Request operations (no instance creation here); slots are 0..31, -1 when refused.
    int32_t AddAnimation(const ScreenEffectTiming& t, const void* record, float s, float e);
    int32_t Request(const ScreenEffectTiming& t, const void* record, float s, float e);
    int32_t RequestTimed(const ScreenEffectTiming& t, const void* record, float s, float e, int32_t hold);
    int32_t FadeIn(const void* record, float s, float fade, int32_t hold);
    int32_t Transition(const void* record, float s, float fade);
    int32_t RequestStatic(const void* record);
    void UpdateRequest(int32_t n, const ScreenEffectTiming& t, const void* record, float s, float e);
    void SetParam(int32_t n, float x);
    void Stop(int32_t n);
    void FlagStop(int32_t n);
    void SetHold(int32_t n, int32_t hold);
    void FadeOut(int32_t n, float frames);
    void SetCurveAndMask(int32_t n, const uint8_t* curve, const ScreenMask* mask);
    void StopAll();
    void FinishAutoCommit();
    float GetWeight(int32_t n) const;
    int32_t FindSlot(const CScreenEffectAnimation* animation) const;
    void EvaluateAll(float x);
    void PurgeStopped();
    void Update();

    CScreenEffectAnimation* Slot(int32_t n) const { return n >= 0 && n < kScreenEffectSlots ? slots[n] : nullptr; }
    CScreenEffectAnimation* Head() const { return head; }
    // The first active animation with a mask that was evaluated this frame.
    const ScreenMask* FindAnimationMask() const;

    CScreenEffectAnimation* slots[kScreenEffectSlots] = {};
    CScreenEffectAnimation* head = nullptr;
    CScreenEffectAnimation* tail = nullptr;
    float lastPosition = 0.0f;
    int32_t changed = 0;
    int32_t driven = 0;
    int32_t staticLock = 0;
};

// Truncation of a float that may come from data: NaN gives 0 and values beyond the range saturate.
inline int32_t ScreenEffectTruncI32(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483648.0f) return int32_t(-2147483647 - 1);
    return int32_t(v);
}
inline uint32_t ScreenEffectTruncU32(float v) {
    if (!(v > 0.0f)) return 0;  // NaN and values at or below 0
    if (v >= 4294967040.0f) return 0xFFFFFFFFu;
    return uint32_t(v);
}

// The shared blend of one value toward a target by a weight (integers go through float and truncate).
inline float ScreenEffectBlend(float w, float a, float t) { return w + (a - w) * t; }
inline int32_t ScreenEffectBlend(int32_t w, int32_t a, float t) {
    return ScreenEffectTruncI32(float(w) + (float(a) - float(w)) * t);
}
inline uint32_t ScreenEffectBlend(uint32_t w, uint32_t a, float t) {
    return ScreenEffectTruncU32(float(w) + (float(a) - float(w)) * t);
}

// A kind that keeps a base and a working record of one layout.
template <class P>
class CScreenEffectKindOf : public CScreenEffectBase {
public:
    CScreenEffectKindOf() = default;
    explicit CScreenEffectKindOf(const P& initial) : base(initial), working(initial) {}
    void SetParams(const void* record) override {
        if (record == nullptr) return;
        std::memcpy(&base, record, sizeof base);
        working = base;
    }
    void GetParams(void* record) const override {
        if (record != nullptr) *static_cast<P*>(record) = base;
    }
    void BeginFrame() override { working = base; }
    void GetWorking(void* record) const override {
        if (record != nullptr) *static_cast<P*>(record) = working;
    }
    static const P& RecordOf(const CScreenEffectAnimation* a) { return *static_cast<const P*>(a->Record()); }
    P base;
    P working;
};
