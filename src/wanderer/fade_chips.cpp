/*
 * Runs four chips that act on a human for a limited time: two ramp its one-shot alpha, one waits
 * for it to reach the ground, and one carries it between two points along a motion. Each is set up
 * by a Begin call that stores its inputs, is stepped by Update until that returns done, and hands
 * its state back in Exit. The collision and status bits changed in Begin sit on the human itself,
 * so other chips see them while one of these runs. The edge action measures its motion once at the
 * start, and Update then only replays it with those figures.
 */
#include "src/wanderer/fade_chips.h"

#include <cmath>

#include "engine/base/angle.h"
#include "src/human.h"
#include "src/wanderer/react_common.h"
#include "src/wanderer/wanderer.h"

namespace {

// These numbers only mark that a chip has left its begin state; the edge action alone tests the
// state, to queue its motion once.
constexpr uint32_t kFadeStepState = 66;
constexpr uint32_t kFadeOutStepState = 62;
constexpr uint32_t kFallStepState = 63;
constexpr uint32_t kEdgeActionStepState = 211;
constexpr int32_t kFadeStandMotion = 95;
// The probe starts 20 above the owner's present height and ends 80 below it.
constexpr float kFallProbeUp = 20.0f;
constexpr float kFallProbeLength = 100.0f;
constexpr uint32_t kFallProbeMask = 0xFFFF;

// The flag is raised with the value on each call, and the fades call this again every running
// step. A null human is ignored, so callers need no test of their own.
void FadeSetTransparency(Human* h, float alpha) {
    if (h == nullptr) return;
    h->m_oneShotAlphaFlag = 1;
    h->m_oneShotAlpha = alpha;
}

// (x, z) of the motion's frame turned to world axes by a 16-bit heading (z is the heading's forward).
EntityVec4 FadeRotate(float x, float z, int32_t heading) {
    // The mask wraps negative headings, so turning by -h undoes a turn by h: -0x4000 is read as
    // 0xC000.
    const float s = vqd::angle16_sin(heading & 0xFFFF), c = vqd::angle16_cos(heading & 0xFFFF);
    return EntityVec4{x * c + z * s, 0, -x * s + z * c, 0};
}

}  // namespace

// ---- fades

void AIChip_FadeIn::Begin(float step, int32_t steps) {
    m_alphaStep = step;
    m_stepsLeft = steps;
    // Starting from the alpha stored on the human lets a fade that follows another carry on from,
    // say, 0.4 without a jump.
    m_alpha = m_owner != nullptr ? m_owner->m_oneShotAlpha : 1.0f;
}

void AIChip_FadeIn::Exit() { FadeSetTransparency(m_owner, 1.0f); }

// Ends at full alpha or when the step count runs out, whichever comes first. From 0 with a step of
// 0.1 and a count of 3, the updates show 0.1, 0.2, 0.3 and 0.4, the fourth takes the count to -1
// and ends the chip, and Exit sets 1.0.
int32_t AIChip_FadeIn::Update() {
    SetState(kFadeStepState);
    m_alpha += m_alphaStep;
    if (m_alpha >= 1.0f) return kAIChipDone;
    FadeSetTransparency(m_owner, m_alpha);
    if (--m_stepsLeft < 0) return kAIChipDone;
    return kAIChipRunning;
}

void AIChip_FadeOut::Begin(float step, int32_t hideWhenDone) {
    m_alphaStep = step;
    m_hideWhenDone = hideWhenDone;
    m_alpha = m_owner != nullptr ? m_owner->m_oneShotAlpha : 1.0f;
    GetReactBody().SetCollisionOn(m_owner, false);
    if (m_owner != nullptr) m_owner->m_statusWord |= kWalkerFading;
}

// Leaves the human at alpha 0 whatever value the fade had reached, so an early end also hides it.
void AIChip_FadeOut::Exit() {
    Human* owner = m_owner;
    if (owner == nullptr) return;
    owner->m_statusWord &= ~kWalkerFading;
    FadeSetTransparency(owner, 0.0f);
    // The wanderer manager's recycling reads both bits.
    uint32_t flags = owner->GetFlags() & ~kEntityFlagPinned;
    // A zero m_hideWhenDone clears the recycle bit instead of leaving it alone, so a bit set
    // before the fade does not survive it.
    flags = m_hideWhenDone != 0 ? flags | kEntityFlagRecycleAlways : flags & ~kEntityFlagRecycleAlways;
    owner->SetFlags(flags);
    // The action set's standing motion, when the set holds one (the queue refuses an entry it lacks).
    m_motionCommand = GetReactBody().QueueSetMotion(owner, kFadeStandMotion, false);
}

int32_t AIChip_FadeOut::Update() {
    SetState(kFadeOutStepState);
    m_alpha -= m_alphaStep;
    // The test is for below zero: an alpha of exactly 0 is still shown for one step.
    if (m_alpha < 0.0f) return kAIChipDone;
    FadeSetTransparency(m_owner, m_alpha);
    return kAIChipRunning;
}

// ---- fall

void AIChip_Fall::Begin() {
    ReactBody& body = GetReactBody();
    // The record has to be saved before the next two calls change the collision, since Exit
    // restores from it.
    body.SaveCollision(m_owner, &m_savedCollision);
    body.ClearCollisionHoldBit(m_owner);
    body.SetGroundCollision(m_owner, false);
}

void AIChip_Fall::Exit() { GetReactBody().RestoreCollision(m_owner, m_savedCollision); }

// Looks one step ahead and acts only on landing: until then the owner's position is left alone
// here.
int32_t AIChip_Fall::Update() {
    SetState(kFallStepState);
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (owner == nullptr) return kAIChipDone;
    EntityVec4 velocity, move;
    body.GetMotionMove(owner, &velocity, &move);
    // While the hold bit is set the velocity is dropped and only the motion's own move counts
    // toward the next position.
    if (body.CollisionHoldBit(owner)) velocity = EntityVec4{};
    const EntityVec4 p = ReactPositionOf(owner);
    const EntityVec4 n{p.x + (velocity.x + move.x) / 30.0f, p.y + (velocity.y + move.y) / 30.0f,
                       p.z + (velocity.z + move.z) / 30.0f, 1.0f};
    const EntityVec4 from{n.x, p.y + kFallProbeUp, n.z, 1.0f};
    const EntityVec4 to{n.x, from.y - kFallProbeLength, n.z, 1.0f};
    EntityVec4 hit;
    // Ground counts once it lies above the next height. With the owner at 5.0 and a next height of
    // 4.8, a hit at 4.9 lands it there, while one at 4.5 lets it fall on.
    if (body.LineHit(from, to, kFallProbeMask, &hit) && hit.y > n.y) {
        body.WarpTo(owner, hit);
        return kAIChipDone;
    }
    return kAIChipRunning;
}

// ---- edge action

void AIChip_PathEdgeAction::Begin(int32_t entry, const EntityVec4& from, const EntityVec4& to, float peakHeight) {
    BeginMotion(GetReactBody().ActionSetMotion(m_owner, entry), from, to, peakHeight);
}

// Takes every measurement Update relies on, so it must run before the first step. A motion of zero
// or less gets length 0, which skips the sampling loop, and Update then ends at once.
void AIChip_PathEdgeAction::BeginMotion(int32_t motion, const EntityVec4& from, const EntityVec4& to,
                                        float peakHeight) {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    m_actionMotion = motion;
    m_fromPoint = from;
    m_toPoint = to;
    m_peakHeight = peakHeight;
    m_motionLength = motion > 0 ? body.MotionLength(motion) : 0.0f;
    m_elapsed = 0;
    m_startHeight = ReactPositionOf(owner).y;
    m_segmentHeading = ReactHeadingOf(to.x - from.x, to.z - from.z);
    // Starts far below any expected root height, so that the first sampled frame replaces it.
    m_maxRootHeight = -10000.0f;
    for (int32_t frame = 0; float(frame) < m_motionLength; ++frame) {
        const EntityVec4 r = body.SampleRoot(motion, float(frame));
        if (r.y > m_maxRootHeight) m_maxRootHeight = r.y;
    }
    const EntityVec4 r0 = body.SampleRoot(motion, 0.0f), r1 = body.SampleRoot(motion, m_motionLength);
    m_startRootHeight = r0.y;
    m_rootTravel = ReactHorizontalLength(r1.x - r0.x, r1.z - r0.z);
    // The second point seen from the first, in the frame the motion is played in, less what the root
    // covers by itself: the rest is spread over the walk.
    const EntityVec4 d = FadeRotate(to.x - from.x, to.z - from.z, -m_segmentHeading);
    // For points 5 apart and a root that covers 4 straight forward, d is (0, 5) and the correction
    // is (0, 1).
    m_correction = EntityVec4{d.x - (r1.x - r0.x), 0, d.z - (r1.z - r0.z), 0};
    body.SetCollisionOn(owner, false);
    if (owner != nullptr) owner->m_statusWord |= kWalkerHeldByChip | kWalkerEdgeAction | kWalkerEdgeActionB;
}

void AIChip_PathEdgeAction::Exit() {
    if (m_owner != nullptr) m_owner->m_statusWord &= ~(kWalkerHeldByChip | kWalkerEdgeAction | kWalkerEdgeActionB);
}

int32_t AIChip_PathEdgeAction::Update() {
    ReactBody& body = GetReactBody();
    Human* owner = m_owner;
    if (owner == nullptr || m_actionMotion <= 0) return kAIChipDone;
    // The motion is queued in the first step and its command kept; later steps only move the owner
    // along it.
    if (State() == kAIChipStateBegin) {
        m_motionCommand = body.QueueMotion(owner, m_actionMotion, true);
        SetState(kEdgeActionStepState);
    }
    if (m_elapsed >= m_motionLength) return kAIChipDone;
    body.SetPlayRate(owner, kEdgeActionPlayRate);
    float d = body.FrameTime() * kEdgeActionPlayRate * 0.5f;
    // The last step stops at the motion's end, so that the owner lands on the second point.
    if (m_elapsed + d > m_motionLength) d = m_motionLength - m_elapsed;
    const EntityVec4 r0 = body.SampleRoot(m_actionMotion, m_elapsed);
    const EntityVec4 r1 = body.SampleRoot(m_actionMotion, m_elapsed + d);
    // Share of the correction for this step: by the root's own travel, or by time when the root stays put.
    float f = 0.0f;
    // With a root travel of 4, a step in which the root covers 0.2 takes 0.05 of the correction.
    if (m_rootTravel > kReactEpsilon) f = ReactHorizontalLength(r1.x - r0.x, r1.z - r0.z) / m_rootTravel;
    else if (m_motionLength > 0.0f) f = d / m_motionLength;
    const EntityVec4 step = FadeRotate(r1.x - r0.x + m_correction.x * f, r1.z - r0.z + m_correction.z * f,
                                       m_segmentHeading);
    EntityVec4 p = ReactPositionOf(owner);
    p.x += step.x;
    p.z += step.z;
    const float rise = m_maxRootHeight - m_startRootHeight;
    // Scales the root's rise so that its highest sample reaches m_peakHeight above the starting
    // height. With a rise of 0.8 and a peak of 1.2, a root 0.4 above its start puts the owner 0.6
    // up. A flat motion would divide by nearly zero, so it keeps the starting height.
    if (r0.y < m_startRootHeight || rise <= kReactEpsilon) p.y = m_startHeight;
    else p.y = (r0.y - m_startRootHeight) * m_peakHeight / rise + m_startHeight;
    body.WarpTo(owner, p);
    body.SetHeading(owner, m_segmentHeading);
    m_elapsed += d;
    return kAIChipRunning;
}

AIChip* CreateAIChipPathEdgeAction() {
    return CreateAIChipOfKind<AIChip_PathEdgeAction>(AIChip_PathEdgeAction::kKind);
}
