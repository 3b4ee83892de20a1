/*
 * Keeps a fixed number of timed animations for a screen effect and blends them in each frame. A
 * slot index is the handle callers hold, while a linked list keeps the order in which animations
 * were added and are applied. Update advances the self-timed animations, applies those with
 * weight, and commits or stops the finished ones. Externally driven ones get their position
 * through SetParam instead, which belongs after Update because Update clears their weight and sets
 * the static lock.
 */
#include "src/effect/screen_effect_base.h"

#include <algorithm>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"

// ---- animations

void CScreenEffectAnimation::Evaluate(float x) {
    // A window of 0 to 0 marks a static animation. Evaluate gives it no weight, whereas Advance
    // gives it full weight.
    if ((start == 0.0f && end == 0.0f) || (x < start && x > end)) {
        weight = 0.0f;
        evaluated = 0;
        return;
    }
    if (HasWeightCurve()) {
        // An empty curve or a window of no length gives nothing to read.
        if (timing.curveLength == 0 || end == start || x < start || x > end) {
            weight = 0.0f;
        } else {
            // Picks a curve entry by truncation, without blending neighbours. With 5 entries and a
            // window of 0 to 100, x = 50 gives 0.5 × 4 = 2, so curve[2] is used; the last entry is
            // reached at x = end.
            const float at = (x - start) / (end - start) * float(timing.curveLength - 1);
            int64_t i = at > 0.0f ? int64_t(std::min(at, float(timing.curveLength - 1))) : 0;
            i = std::clamp<int64_t>(i, 0, int64_t(timing.curveLength) - 1);
            weight = float(curve[i]) / 255.0f;
        }
    } else {
        // Without a curve the weight is a trapezoid. For start 10, end 50, fade-in 10 and fade-out
        // 20 it is 1 from 20 to 30, and 0.5 at both 15 and 40. Testing the plateau first also
        // keeps a fade-out of 0 from dividing, since its range is then empty.
        const float fi = float(timing.fadeIn);
        const float fo = float(timing.fadeOut);
        if (start + fi <= x && x <= end - fo)
            weight = 1.0f;
        else if (start <= x && x < start + fi)
            weight = (x - start) / fi;  // fi > 0 here: with fi = 0 the range is empty
        else if (end - fo < x && x <= end)
            weight = 1.0f - (x - (end - fo)) / fo;
        else
            weight = 0.0f;
    }
    if (!(weight == weight)) weight = 0.0f;  // a window read from data may hold NaN
    // The phase is the plain position in the window, held to 0 to 1, and ignores the fades and the
    // curve.
    if (x < start)
        phase = 0.0f;
    else if (x > end)
        phase = 1.0f;
    else
        phase = end != start ? (x - start) / (end - start) : 1.0f;
    if (!(phase == phase)) phase = 0.0f;
    evaluated = 1;
}

// Moves one frame on and returns 0 once the animation is finished, else 1. A static animation does
// not finish by itself.
int32_t CScreenEffectAnimation::Advance() {
    if (start == 0.0f && end == 0.0f) {
        weight = 1.0f;
        evaluated = 1;
        return 1;
    }
    time += 1.0f;
    const float fi = float(timing.fadeIn);
    if (end > 0.0f) {
        Evaluate(time);
    } else {
        // With no positive end the fade-in runs and then stays at full weight. Time is held at
        // start + fade-in, so a later FadeOut starts from full weight however long the animation
        // has been running.
        time = std::min(std::max(time, 0.0f), start + fi);
        // A fade-in of no length is at full weight at once.
        weight = fi > 0.0f ? std::min(std::max((time - start) / fi, 0.0f), 1.0f) : 1.0f;
    }
    // Tested before the hold flag, so a transition ends on reaching full weight even if it is also
    // held. A held animation stays in its slot past its end until something stops it.
    if ((mode & kScreenEffectAutoCommit) != 0 && time >= start + fi) return 0;
    if ((mode & kScreenEffectHold) != 0) return 1;
    if (end > 0.0f && time > end) return 0;
    return 1;
}

void CScreenEffectAnimation::SetTiming(const ScreenEffectTiming& t, float s, float e) {
    timing = t;
    start = s;
    end = e;
}

void CScreenEffectAnimation::Restart(const ScreenEffectTiming& t, float s, float e, const void* record) {
    SetTiming(t, s, e);
    time = 0.0f;
    weight = 0.0f;
    phase = 0.0f;
    evaluated = 0;
    stopRequested = 0;
    SetParams(record);
}

// Joins the neighbours but does not touch the owning effect's head and tail, which Stop must
// correct itself.
void CScreenEffectAnimation::Unlink() {
    if (prev != nullptr) prev->next = next;
    if (next != nullptr) next->prev = prev;
    prev = next = nullptr;
}

void CScreenEffectAnimation::LinkBetween(CScreenEffectAnimation* before, CScreenEffectAnimation* after) {
    prev = before;
    next = after;
    if (before != nullptr) before->next = this;
    if (after != nullptr) after->prev = this;
}

// ---- kinds

CScreenEffectBase::~CScreenEffectBase() {
    for (CScreenEffectAnimation*& a : slots) {
        delete a;
        a = nullptr;
    }
    head = tail = nullptr;
}

void CScreenEffectBase::Commit(CScreenEffectAnimation* animation) {
    if (animation != nullptr) SetParams(animation->Record());
}

// Takes the lowest free slot but appends to the list's tail. After slot 0 of three is stopped, the
// next animation reuses index 0 and is applied last. Returns -1 when the slots are full or the
// allocation fails.
int32_t CScreenEffectBase::AddAnimation(const ScreenEffectTiming& t, const void* record, float s, float e) {
    int32_t n = 0;
    while (n < kScreenEffectSlots && slots[n] != nullptr) ++n;
    if (n == kScreenEffectSlots) return -1;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_EFFECT, 0);
    CScreenEffectAnimation* a = NewAnimation();
    vqd::heap_pop_category();
    if (a == nullptr) return -1;
    slots[n] = a;
    a->SetTiming(t, s, e);
    a->SetParams(record);
    a->LinkBetween(tail, nullptr);
    if (head == nullptr) head = a;
    tail = a;
    return n;
}

int32_t CScreenEffectBase::Request(const ScreenEffectTiming& t, const void* record, float s, float e) {
    const int32_t n = AddAnimation(t, record, s, e);
    // Makes Update skip Advance for this animation, so its weight comes from SetParam.
    if (n >= 0) slots[n]->externallyDriven = 1;
    return n;
}

int32_t CScreenEffectBase::RequestTimed(const ScreenEffectTiming& t, const void* record, float s, float e,
                                        int32_t hold) {
    const int32_t n = AddAnimation(t, record, s, e);
    if (n >= 0 && hold != 0) slots[n]->mode |= kScreenEffectHold;
    return n;
}

int32_t CScreenEffectBase::FadeIn(const void* record, float s, float fade, int32_t hold) {
    ScreenEffectTiming t;
    t.fadeIn = ScreenEffectTruncU32(fade);
    // An end of -1 selects the open-ended branch of Advance: fade in, then stay.
    return RequestTimed(t, record, s, -1.0f, hold);
}

// For s = 0 and a fade of 30 the window ends at 130, but the animation commits and stops at frame
// 30 with full weight.
int32_t CScreenEffectBase::Transition(const void* record, float s, float fade) {
    ScreenEffectTiming t;
    t.fadeIn = ScreenEffectTruncU32(fade);
    // The window outlasts the fade from wherever it starts; the auto-commit ends it first.
    const int32_t n = AddAnimation(t, record, s, s + float(t.fadeIn) + 100.0f);
    if (n >= 0) slots[n]->mode |= kScreenEffectAutoCommit;
    return n;
}

int32_t CScreenEffectBase::RequestStatic(const void* record) { return AddAnimation(ScreenEffectTiming(), record, 0, 0); }

void CScreenEffectBase::UpdateRequest(int32_t n, const ScreenEffectTiming& t, const void* record, float s, float e) {
    CScreenEffectAnimation* a = Slot(n);
    if (a == nullptr) return;
    a->SetTiming(t, s, e);
    a->SetParams(record);
}

// Does nothing while a static animation holds the lock. An unchanged position still evaluates,
// applies and marks the effect as driven, but does not mark it as changed.
void CScreenEffectBase::SetParam(int32_t n, float x) {
    if (staticLock != 0) return;
    CScreenEffectAnimation* a = Slot(n);
    if (a == nullptr) return;
    a->Evaluate(x);
    if (a->weight != 0.0f) Apply(a);
    if (x != lastPosition) {
        lastPosition = x;
        changed = 1;
    }
    driven = 1;
}

// Deletes the animation, so pointers to it end here and the index may be handed out again.
void CScreenEffectBase::Stop(int32_t n) {
    CScreenEffectAnimation* a = Slot(n);
    if (a == nullptr) return;
    if (a->prev != nullptr)
        a->prev->next = a->next;
    else
        head = a->next;
    if (a->next != nullptr)
        a->next->prev = a->prev;
    else
        tail = a->prev;
    a->prev = a->next = nullptr;
    delete a;
    slots[n] = nullptr;
}

// Just sets a mark; the animation lives on until PurgeStopped runs.
void CScreenEffectBase::FlagStop(int32_t n) {
    if (CScreenEffectAnimation* a = Slot(n)) a->stopRequested = 1;
}

void CScreenEffectBase::SetHold(int32_t n, int32_t hold) {
    if (CScreenEffectAnimation* a = Slot(n)) {
        if (hold != 0)
            a->mode |= kScreenEffectHold;
        else
            a->mode &= uint8_t(~kScreenEffectHold);
    }
}

void CScreenEffectBase::FadeOut(int32_t n, float frames) {
    CScreenEffectAnimation* a = Slot(n);
    if (a == nullptr) return;
    a->timing.fadeOut = ScreenEffectTruncU32(frames);
    // Leaves one frame of plateau before the fade. With start 0, fade-in 10 and fade-out 20 the
    // end is 31: full weight up to 11, then down to 0 at 31.
    a->end = float(a->timing.fadeIn) + a->start + float(a->timing.fadeOut) + 1.0f;
}

void CScreenEffectBase::SetCurveAndMask(int32_t n, const uint8_t* curve, const ScreenMask* mask) {
    if (CScreenEffectAnimation* a = Slot(n)) a->SetCurveAndMask(curve, mask);
}

void CScreenEffectBase::StopAll() {
    for (int32_t n = 0; n < kScreenEffectSlots; ++n) Stop(n);
}

void CScreenEffectBase::FinishAutoCommit() {
    for (int32_t n = 0; n < kScreenEffectSlots; ++n) {
        CScreenEffectAnimation* a = slots[n];
        if (a == nullptr || (a->mode & kScreenEffectAutoCommit) == 0) continue;
        // Commit reads the animation's record, so it must come before Stop deletes it.
        Commit(a);
        Stop(n);
    }
}

float CScreenEffectBase::GetWeight(int32_t n) const {
    const CScreenEffectAnimation* a = Slot(n);
    return a != nullptr ? a->weight : 0.0f;
}

int32_t CScreenEffectBase::FindSlot(const CScreenEffectAnimation* animation) const {
    for (int32_t n = 0; n < kScreenEffectSlots; ++n)
        if (animation != nullptr && slots[n] == animation) return n;
    return -1;
}

void CScreenEffectBase::EvaluateAll(float x) {
    for (CScreenEffectAnimation* a = head; a != nullptr; a = a->next) a->Evaluate(x);
}

void CScreenEffectBase::PurgeStopped() {
    for (int32_t n = 0; n < kScreenEffectSlots; ++n)
        if (slots[n] != nullptr && slots[n]->stopRequested != 0) Stop(n);
}

// The oldest evaluated animation with a mask wins, as the list is walked from its head.
const ScreenMask* CScreenEffectBase::FindAnimationMask() const {
    for (const CScreenEffectAnimation* a = head; a != nullptr; a = a->next)
        if (a->HasMask() && a->evaluated != 0) return a->mask;
    return nullptr;
}

void CScreenEffectBase::Update() {
    BeginFrame();
    staticLock = 0;
    CScreenEffectAnimation* a = head;
    while (a != nullptr) {
        // Read before Stop can delete the current animation.
        CScreenEffectAnimation* next = a->next;
        // A driven animation that gets no SetParam call this frame therefore keeps weight 0.
        a->weight = 0.0f;
        if (a->externallyDriven == 0) {
            const int32_t r = a->Advance();
            if (a->weight != 0.0f) {
                Apply(a);
                a->evaluated = 1;
            }
            // The lock is rebuilt each frame, so it goes away in the first Update after the static
            // animation is stopped.
            if (a->start == 0.0f && a->end == 0.0f) staticLock = 1;
            changed = 1;
            if (r == 0) {
                if ((a->mode & kScreenEffectAutoCommit) != 0) Commit(a);
                Stop(FindSlot(a));
            }
        }
        a = next;
    }
    // An effect with no animations left also reports a change.
    if (head == nullptr) changed = 1;
}
