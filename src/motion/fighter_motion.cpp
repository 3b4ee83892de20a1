/*
 * Runs a fighter's share of the motion work: queued blends, tilts to slopes and steps, hand
 * placement, hit memory and the link to a partner. Starting a motion can queue a blend; the
 * evaluation then sets up layers, applies the queue, tilts bones and solves looks and arms in a
 * fixed order. The queue is a ring kept by head, tail and count, while the base class works on the
 * single member blend, so a record is copied there for its step and the result copied back. The
 * player adds cycle phases between motions and a lean under recent hits.
 */
#include "src/motion/fighter_motion.h"

#include <cmath>
#include <cstring>
#include <new>

#include "engine/base/angle.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "src/action/action_manager.h"
#include "src/mission/mission_flags.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/foot_solver.h"
#include "src/motion/jump_solver.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"
#include "src/motion/solver_math.h"

namespace {
namespace fighter_motion_impl {

constexpr int32_t kFighterBoxAttribute = -885;
constexpr uint32_t kOptionSlopeAlign = 0x40000000;
constexpr uint32_t kOptionGroundAdjustBit = 0x20000000;
constexpr uint32_t kFighterQueryMask = 0xFDDF;
constexpr uint32_t kRequestHeld = 0x20000000;
constexpr uint32_t kRequestForced = 0x40000000;
// The smallest normal float; spring velocities below it are set to zero so that they do not linger
// as denormals.
constexpr float kFlushBelow = 1.1754944e-38f;
constexpr float kSnapWithin = 1.0f / 65536.0f;
// Just below zero (minus 2 to the power -23), so that a speed blend parameter of exactly 0 still
// passes a greater-than test.
constexpr float kStillRunning = -1.1920929e-07f;
constexpr float kSameDirection = 0.8f;
constexpr uint32_t kHitEventPart = 5;
constexpr uint16_t kPlayerCollisionGroup = 0xc000;
// The cosine of five degrees: a unit normal with this y belongs to a slope of five degrees.
constexpr float kFiveDegreeSlopeY = 0.9961947f;
constexpr float kTurnRise = 0.1f, kTurnFall = 0.3f, kTurnLeanShare = 0.8f;
constexpr uint32_t kTiltEventPart = 17;
constexpr float kSlopeTiltBelow = 0.98f;
constexpr float kStepTiltCap = 0.15f;
constexpr uint32_t kStepTiltBone = 13;
constexpr float kHandNearGround = 0.09f;
constexpr float kHandCastDepth = 0.42f;
constexpr float kStepAboveMin = 0.02f, kStepAboveMax = 0.21f;
constexpr float kHandRestLift = 0.05f;

// v turned about the vertical axis by -heading.
void TurnBack(float* out, const float* v, int32_t heading) {
    const float s = vqd::angle16_sin(-heading), c = vqd::angle16_cos(-heading);
    out[0] = v[0] * c + v[2] * s;
    out[1] = v[1];
    out[2] = -v[0] * s + v[2] * c;
    out[3] = 0.0f;
}


uint32_t FrameNow() { return g_pActionManager != nullptr ? g_pActionManager->m_frameCounter : 0; }

const Motion::Skeleton* SkeletonOfBank(int32_t bank) {
    const MotionManager* m = MotionManager::Get();
    const Motion::BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    return b != nullptr && b->skeleton != nullptr ? b->skeleton->Get() : nullptr;
}

// Motion 0 stands for no motion and is refused before the manager is asked. The call does more
// than look: it asks the manager to make the motion resident.
bool IsResidentMotion(int32_t id) {
    MotionManager* m = MotionManager::Get();
    return id != 0 && m != nullptr && m->EnsureMotionResident(id) != 0;
}

}  // namespace fighter_motion_impl
}  // namespace

FighterMotion::FighterMotion(Human* owner, int32_t bank) : IFighterMotion(owner, bank) {
    using namespace fighter_motion_impl;
    tilt[1].bone = 10;
    tilt[1].stiffness = 0.125f;
    tilt[1].damping = 0.25f;
    overlay.stiffness = 0.03125f;
    overlay.damping = 0.5f;
    collision.SetBoxAttribute(kFighterBoxAttribute);
    kindFlags |= Motion::kKindFighter;
    optionFlags |= kOptionSlopeAlign | kOptionGroundAdjustBit;
    updateGroup = 2;
}

// Returns 1 when the way is open. Bit 0 of the first attribute byte closes it, and either of the
// request bits 14 and 15 opens it again; a motion without attributes is never gated.
int32_t FighterMotion::CheckMotionGate() {
    const uint8_t* attributes = GetMotionAttributes();
    const bool gated = attributes != nullptr && (attributes[0] & 1) != 0;
    return (!gated || (requestFlags & 0xC000) != 0) ? 1 : 0;
}

// Indexes other than 0 and 1 are ignored. A negative motion means no override, which
// PrepareEvaluation turns into clearing the hand's pattern override.
void FighterMotion::SetHandOverride(int32_t i, int32_t motion) {
    if (i == 0 || i == 1) handOverrides[i] = motion;
}

// A direction of all zeros marks an empty record. The unsigned subtraction keeps the age right
// when the frame counter wraps: a stamp of 0xFFFFFFFE seen at 3 is 5 frames old.
bool FighterMotion::IsFresh(const HitDirection& h, uint32_t now) {
    const bool set = h.direction[0] != 0.0f || h.direction[1] != 0.0f || h.direction[2] != 0.0f;
    return set && now - h.stamp <= kHitMemoryFrames;
}

// Remembers hits from two directions at most. A fresh record within about 37 degrees (dot above
// 0.8) is renewed, otherwise a stale one is taken, otherwise the fresh one most like the new hit
// is overwritten. d must hold four floats.
void FighterMotion::RegisterHitDirection(const float* d) {
    using namespace Motion::solver_math;
    const uint32_t now = fighter_motion_impl::FrameNow();
    float n[4] = {d[0], d[1], d[2], 0.0f};
    Normalize3(n);
    int32_t chosen = -1;
    // Below the least dot product of two unit vectors, -1, so that the first fresh record is taken
    // as best whatever its direction.
    float best = -2.0f;
    int32_t bestIndex = -1;
    for (int32_t i = 0; i < 2; ++i) {
        const HitDirection& h = hitDirections[i];
        const bool candidate = IsFresh(h, now);
        if (!candidate) continue;
        float o[4] = {h.direction[0], h.direction[1], h.direction[2], 0.0f};
        Normalize3(o);
        const float dot = Dot3(n, o);
        if (dot > fighter_motion_impl::kSameDirection && chosen < 0) chosen = i;
        if (dot > best) {
            best = dot;
            bestIndex = i;
        }
    }
    // A stale record is replaced before a fresh dissimilar one.
    if (chosen < 0) {
        for (int32_t i = 0; i < 2 && chosen < 0; ++i)
            if (!IsFresh(hitDirections[i], now)) chosen = i;
    }
    if (chosen < 0) chosen = bestIndex >= 0 ? bestIndex : 0;
    hitDirections[chosen].stamp = now;
    // The direction is stored as given, not normalized: PlayerMotion::ApplyBlend adds up its
    // forward part, so the length acts as the strength of the hit.
    for (int k = 0; k < 4; ++k) hitDirections[chosen].direction[k] = d[k];
}

int32_t FighterMotion::HasEffectBlend() const {
    for (uint32_t i = 0; i < blendCount; ++i)
        if (blendRing[(blendHead + i) % kBlendRing].kind == Motion::kBlendEffect) return 1;
    return 0;
}

void FighterMotion::SetHeadBoneRelative(bool on) {
    Motion::ILookSolver* head = lookSolvers[1];
    if (head == nullptr) return;
    head->SetBoneRelative(on);
    // The restore flags are cleared while the head is bone relative and return to their defaults
    // when that is switched off.
    head->restoreFlags = on ? 0u : Motion::ILookSolver::kRestoreDefaults;
    if (on) head->SetStiffness(0.5f);
}

void FighterMotion::RequestMotion(int32_t motion) {
    using namespace fighter_motion_impl;
    requestedMotion = motion;
    Motion::HumanMotion::RequestMotion(motion);
    // Set after the base call, so that held is off and forced is on whatever that call did to the
    // flags.
    requestFlags = (requestFlags & ~kRequestHeld) | kRequestForced;
    if (blendCount == 0) return;
    // With blends queued, the pose they blend from takes the new motion's part layers at once, so that the
    // parts of the body those layers move do not fade in from the old motion.
    MotionManager* m = MotionManager::Get();
    if (m == nullptr || m->EnsureMotionResident(motion) == 0) return;
    const Motion::MotionRecord* r = RecordOf(motion);
    if (r == nullptr) return;
    // Entry 0 is passed over. The motions named by the layer entries are bound first, because
    // ApplyPartLayers below samples from them.
    for (uint32_t i = 1; i < r->alternatives.count; ++i) {
        const Motion::ListEntry& e = r->alternatives.entries[i];
        if (!e.Unused() && e.kind == 2 && e.value != Motion::kFileNoData) EnsureBound(int32_t(e.value));
    }
    ApplyPartLayers(r->alternatives, Motion::kSlotFrom, requestedStartFrame);
}

// Repeated calls for the same motion find their record and only refresh its frame and ratio, so
// the queue does not fill with copies. The second motion is set to the current frame to run in
// step with the current one.
void FighterMotion::PushDualSwitch(int32_t motion, float ratio) {
    if (!fighter_motion_impl::IsResidentMotion(motion)) return;
    Motion::BlendState* record = nullptr;
    for (uint32_t i = 0; i < blendCount && record == nullptr; ++i) {
        Motion::BlendState& b = QueuedBlend(i);
        if (b.kind == Motion::kBlendDualSwitch && b.second.id == motion) record = &b;
    }
    if (record == nullptr) {
        const uint32_t before = blendCount;
        // SetBlend puts its record at the front, so when the count has grown the new record is
        // number 0. Its kind is then changed from custom to the dual switch.
        SetBlend(Motion::kBlendCustom, 1.0f);
        if (blendCount == before) return;  // the queue had no room
        record = &QueuedBlend(0);
    }
    record->kind = Motion::kBlendDualSwitch;
    record->second.id = motion;
    record->second.frame = current.frame;
    record->ratio = ratio;
}

uint32_t FighterMotion::CollectBlendMotions(int32_t* out) const {
    uint32_t n = 0;
    // The 3 reserves room for this entry and the two overlay motions. At n = 29 the entry goes to
    // index 29 and the overlays to 30 and 31, which fills the 32 places; at n = 30 the loop stops.
    for (uint32_t i = 0; i < blendCount && n + 3 <= Motion::kMaxUsedMotions; ++i) {
        const Motion::BlendState& b = blendRing[(blendHead + i) % kBlendRing];
        if (b.second.id != 0) out[n++] = IndexOf(b.second.id);
    }
    out[n++] = IndexOf(kOverlayB);  // 4668, then 4669
    out[n++] = IndexOf(kOverlayA);
    return n;
}

bool FighterMotion::PushBlendFront(const Motion::BlendState& b) {
    if (blendCount >= kBlendQueueLimit) return false;
    // Adding kBlendRing - 1 steps back by one without going below zero: from head 0 it gives the
    // last place of the ring.
    blendHead = (blendHead + kBlendRing - 1) % kBlendRing;
    blendRing[blendHead] = b;
    ++blendCount;
    blendTail = (blendHead + blendCount) % kBlendRing;
    return true;
}

bool FighterMotion::PushBlendBack(const Motion::BlendState& b) {
    if (blendCount >= kBlendQueueLimit) return false;
    blendRing[blendTail] = b;
    blendTail = (blendTail + 1) % kBlendRing;
    ++blendCount;
    return true;
}

// Closes the gap by moving later records forward and returns the index where the walk goes on.
// With five records, erasing two from index 1 moves 3 to 1 and 4 to 2 and leaves three. A caller
// that erases must not advance its index, or it would skip the record that moved in.
uint32_t FighterMotion::EraseBlends(uint32_t first, uint32_t n) {
    if (first >= blendCount) return blendCount;
    // Clamped by subtraction, so that a huge n cannot overflow first + n.
    if (n > blendCount - first) n = blendCount - first;
    for (uint32_t i = first; i + n < blendCount; ++i) QueuedBlend(i) = QueuedBlend(i + n);
    blendCount -= n;
    blendTail = (blendHead + blendCount) % kBlendRing;
    return first;
}

void FighterMotion::SetBlend(int32_t kind, float rate) {
    // Going back to the motion that is still fading out turns the running blend round instead of
    // stacking another. A ratio of 0.3 becomes 0.7 and the current motion takes the place of the
    // second, so the pose does not jump.
    if (kind == Motion::kBlendRun && blendCount > 0) {
        Motion::BlendState& head = QueuedBlend(0);
        if (head.kind == Motion::kBlendRun && head.second.id == pendingId) {
            head.ratio = 1.0f - head.ratio;
            head.second = current;
            return;
        }
    }
    Motion::HumanMotion::SetBlend(kind, rate);
    // At most three records come in by this path. The record goes to the front, since the newest
    // blend is applied first and the older ones get what weight it leaves.
    if (blendCount <= 2 && blend.IsRunning()) PushBlendFront(blend);
}

void FighterMotion::CreateLookSolvers() {
    const Motion::Skeleton* skeleton = fighter_motion_impl::SkeletonOfBank(bank);
    struct Slot {
        const char* names[2];
        uint32_t count;
        int32_t mode;
        float limit;
    };
    static constexpr Slot kSlots[2] = {{{"mune_n", nullptr}, 1, 3, 1.5707964f}, {{"face", "atama_n"}, 2, 0, 1.2217305f}};
    for (uint32_t s = 0; s < 2; ++s) {
        Motion::ILookSolver* solver = nullptr;
        // The names are tried in order and the first bone found is used. Slot 0 may turn 90
        // degrees to either side, slot 1 70 degrees.
        for (uint32_t i = 0; i < kSlots[s].count && solver == nullptr; ++i) {
            const uint16_t bone = Motion::FindSkeletonBone(skeleton, kSlots[s].names[i]);
            if (bone == Motion::kNoBone) continue;
            auto* look = new (std::nothrow) Motion::LookSolver(skeleton, bone, 2, Motion::LookSolver::kMaxChain,
                                                               kSlots[s].mode, false);
            if (look != nullptr) look->SetYawLimits(-kSlots[s].limit, kSlots[s].limit);
            solver = look;
        }
        // A plain ILookSolver fills the slot when no bone matched, so a slot is null only when
        // memory is short.
        lookSolvers[s] = solver != nullptr ? solver : new (std::nothrow) Motion::ILookSolver;
    }
}

void FighterMotion::CreateJumpSolver() {
    if (jumpSolver == nullptr) jumpSolver = new (std::nothrow) Motion::JumpSolver(this);
    // The fighter's body stands in the physics world, so that fighters meet and push each other apart.
    SetupCollision(4, Motion::kDefaultRadius, 0x8000, true);
    collision.SetQueryMask(fighter_motion_impl::kFighterQueryMask);
}

void FighterMotion::StartMotion() {
    // The pointer leads into the event list of the motion being left; FinishPlacement looks up the
    // new one.
    hitEvent = nullptr;
    if (requestedMotion != 0 && HasSubMotion(requestedMotion) && (requestFlags & Motion::kRequestCut) != 0)
        ClearSubMotion(1, false);
    Motion::HumanMotion::StartMotion();
    // Read after the base call, when current is already the new motion. The body is remade only
    // when the width really changes.
    const float scale = (current.id == kWideMotionA || current.id == kWideMotionB) ? 1.5f : 1.0f;
    if (scale != widthScale) {
        widthScale = scale;
        // The new width makes the body anew, which lets go of a partner: the link is broken first and made
        // again on the new body.
        Motion::HumanMotion* const heldBy = leader;
        Motion::HumanMotion* const holding = follower;
        if (heldBy != nullptr) SetLeader(nullptr);
        if (holding != nullptr) holding->SetLeader(nullptr);
        collision.SetWidthScale(scale);
        if (heldBy != nullptr) SetLeader(heldBy);
        if (holding != nullptr) holding->SetLeader(this);
    }
}

// Applies the queue front to back, each record taking its share of the weight the earlier ones
// left. Two records of 0.5 are applied at 0.5 and 0.25. Once a normal or lite blend has been
// applied, everything behind it is dropped.
void FighterMotion::ApplyBlend() {
    float remaining = 1.0f;
    bool applied = false;
    for (uint32_t i = 0; i < blendCount;) {
        Motion::BlendState& record = QueuedBlend(i);
        // This tests the member blend as the previous record's step left it, which is why it
        // counts only together with applied: on the first pass it still holds an older blend.
        const bool plain = blend.kind == Motion::kBlendNormal || blend.kind == Motion::kBlendLite;
        if (record.kind == Motion::kBlendNone || (applied && plain)) {
            EraseBlends(i, 1);
            continue;
        }
        blend = record;
        blend.ratio = record.ratio * remaining;
        const float used = blend.ratio;
        // The base version handles just the member blend; calling the virtual one here would walk
        // the queue again without end. A record whose kind comes back as none is erased on the
        // next walk.
        Motion::HumanMotion::ApplyBlend();
        // The record keeps what the step made of it: kind, ratio and the second motion's frames.
        record.kind = blend.kind;
        record.ratio = blend.ratio;
        record.second = blend.second;
        remaining -= used;
        applied = true;
        ++i;
    }
}

// The record is built here and appended at the back without touching the member blend, so a
// running blend keeps its front place. False means the motion is not resident or the queue is
// full.
bool FighterMotion::PlayEffectBlend(int32_t motion, float parameter, float ratio) {
    if (!fighter_motion_impl::IsResidentMotion(motion) || blendCount >= kBlendQueueLimit) return false;
    Motion::BlendState b;
    b.kind = Motion::kBlendEffect;
    b.second.id = motion;
    b.ratio = ratio;
    b.rate = parameter;
    return PushBlendBack(b);
}

void FighterMotion::ResetBlend() {
    blendHead = blendTail = blendCount = 0;
    Motion::HumanMotion::ResetBlend();
}

void FighterMotion::CancelPoseBlend() {
    for (uint32_t i = 0; i < blendCount;) {
        if (QueuedBlend(i).kind == Motion::kBlendKeep)
            EraseBlends(i, 1);
        else
            ++i;
    }
}

void FighterMotion::StepTiltSprings() {
    using namespace fighter_motion_impl;
    for (TiltSpring& t : tilt) {
        // Each component lands on its target on its own once it comes that close.
        for (int k = 0; k < 4; ++k) {
            // The pull towards the target is added to the old velocity, then damped. With
            // stiffness 0.125 and damping 0.25, a gap of 0.1 from rest gives 0.1 x 0.125 x 0.75 =
            // 0.009375 for this step.
            float v = ((t.target[k] - t.current[k]) * t.stiffness + t.velocity[k]) * (1.0f - t.damping);
            if (std::fabs(v) < kFlushBelow) v = 0.0f;
            t.velocity[k] = v;
            const float next = t.current[k] + v;
            t.current[k] = std::fabs(next - t.target[k]) <= kSnapWithin ? t.target[k] : next;
        }
        // The components moved separately, so the result is no longer of unit length and must be
        // normalized before it serves as a rotation.
        Motion::QuatNormalize(t.current);
    }
}

// ---- the player

PlayerMotion::PlayerMotion(Human* owner, int32_t bank) : FighterMotion(owner, bank) {
    kindFlags |= Motion::kKindPlayer;
}

bool PlayerMotion::IsCycleMotion(int32_t id) { return id == 381 || id == 432 || id == 474 || (id >= 477 && id <= 484); }

// Gives the place in the new cycle, 0 to 255 for one whole turn, or -1 when the previous motion
// sets none. It must be asked while the previous motion is still current.
int16_t PlayerMotion::CyclePhaseFor(int32_t previous, float frame, float length, float pendingLength) const {
    // The mask wraps a full turn to 0 and brings negative phases into range: 256 gives 0 and -128
    // gives 128.
    auto eighth = [](float v) { return int16_t(int32_t(v) & 0xff); };
    switch (previous) {
        case 386: case 462: case 475: case 5228: case 5455:
            return 0;
        case 387: case 437: case 476: case 2765: case 5229:
            return 128;
        case 458: case 461:
            // No phase (-1) counts as below the half too.
            return (cyclePhase < 128 && blendCount > 0) ? 128 : 0;
        case 3289: case 3290: case 5233:
            if (!(pendingLength > 0.0f)) return 0;
            // Places the new cycle so that it ends when the previous motion would have. With 10
            // frames left and a new length of 40, the phase is 30 x 256 / 40 = 192.
            return eighth((pendingLength - (length - frame)) * 256.0f / pendingLength);
        default:
            if (previous == 474 || (previous >= 477 && previous <= 484))
                return length > 0.0f ? eighth(frame * 256.0f / length) : 0;
            return -1;
    }
}

void PlayerMotion::StartMotion() {
    // Everything about the previous motion is read before the base call replaces it. Without a
    // manager the pending length falls back to 1.
    MotionManager* m = MotionManager::Get();
    const float pendingLength = m != nullptr ? m->GetMotionLength(IndexOf(pendingId)) : 1.0f;
    const int32_t previous = current.id;
    const int32_t pending = pendingId;
    cyclePhase = CyclePhaseFor(previous, current.frame, GetMotionLength(), pendingLength);
    const bool adjustHead = (previous == 3289 || previous == 3290 || previous == 5233) && (pending == 381 || pending == 432);
    FighterMotion::StartMotion();
    if (adjustHead && blendCount > 0) {
        Motion::BlendState& head = QueuedBlend(0);
        // The front record becomes a dual blend with half the ratio and twice the rate.
        head.kind = Motion::kBlendDual;
        head.ratio *= 0.5f;
        head.rate *= 2.0f;
    }
    // The length is now that of the new motion. Phase 192 in a motion of 40 frames gives 192 x 40
    // / 256 = 30. A speed blend parameter of 0 or more leaves the frame alone.
    if (cyclePhase >= 0 && !(speedBlendParameter > fighter_motion_impl::kStillRunning) && IsCycleMotion(current.id))
        current.frame = float((int32_t(cyclePhase) * int32_t(GetMotionLength())) >> 8);
}

// ---- partners: a fighter holding another drags it along with its own move

void FighterMotion::ShiftBy(const float* v) {
    if (collision.IsBoxMode()) return;
    float base[4], want[4], resolved[4];
    std::memcpy(base, position, sizeof base);
    for (int k = 0; k < 3; ++k) want[k] = base[k] + v[k];
    want[3] = base[3];
    MoveThroughCollision(want, resolved);
    for (int k = 0; k < 3; ++k) rootDisplacement[k] += resolved[k] - base[k];
    resolved[3] = base[3];
    SetPositionDirect(resolved);
}

void FighterMotion::DragPartner() {
    // The cast gives null both without a follower and when the follower is no fighter, so one test
    // covers both.
    auto* partner = dynamic_cast<IFighterMotion*>(follower);
    if (partner == nullptr || (fighterMove[0] == 0.0f && fighterMove[2] == 0.0f)) return;
    const float drag[4] = {fighterMove[0], 0.0f, fighterMove[2], 0.0f};
    partner->ShiftBy(drag);
}

// The property is stored in units of 1/100000: 150000 gives 1.5. A motion without a record or
// attributes gives 0.
float FighterMotion::GetMoveSpeedProperty(int32_t motion) {
    const Motion::MotionRecord* r = RecordOf(motion);
    return r != nullptr && r->has_attributes ? float(r->speed_property) * 0.00001f : 0.0f;
}

void FighterMotion::MoveBy(const float* velocity, const float* displacement) {
    HumanMotion::MoveBy(velocity, displacement);
    // While event part 5 holds a window whose flag bits 6-8 are 3 the fighter does not drag (unless the
    // motion's attribute bit 4 says otherwise).
    const Motion::MotionRecord* r = RecordOf(current.id);
    const bool attributeBit4 = r != nullptr && r->has_attributes && (r->attributes[0] & 0x10) != 0;
    const Motion::ListEntry* window = windows.IsActive(5) ? windows.GetFirstActiveEntry(5) : nullptr;
    // Flags of 0xC0 give 3 after the shift by 6. Clearing the move is what stops the drag, since
    // DragPartner returns on a zero move.
    if (!attributeBit4 && window != nullptr && ((window->flags >> 6) & 7u) == 3u) {
        std::memset(fighterMove, 0, sizeof fighterMove);
        return;
    }
    fighterMove[0] = velocity[0] * 0.1f;
    fighterMove[1] = 0.0f;
    fighterMove[2] = velocity[2] * 0.1f;
    fighterMove[3] = 0.0f;
}

// Puts this fighter where the partner's next motion expects it, turned by the difference between
// the root headings of the two samples. A held follower is preferred to a leader as the partner.
void FighterMotion::AlignToPartner() {
    Motion::HumanMotion* partner = follower != nullptr ? follower : leader;
    MotionManager* m = MotionManager::Get();
    if (partner == nullptr || m == nullptr) return;
    // The partner's next motion at its start and its current motion where this one is now.
    MotionManager::RootPose start, now;
    const int32_t next = partner->pendingId != 0 ? partner->pendingId : partner->current.id;
    m->SampleRootPose(&start, next, 0.0f);
    m->SampleRootPose(&now, partner->current.id, current.frame);
    const int32_t heading = partner->transform.heading + (start.heading - now.heading);
    const float s = vqd::angle16_sin(heading), c = vqd::angle16_cos(heading);
    // The start offset is taken back in the new heading. With sine 0 and cosine 1, a start
    // translation of 2 along z puts this fighter 2 behind the partner's z.
    const float x = -start.translation[0], z = -start.translation[2];
    float p[4];
    std::memcpy(p, partner->position, sizeof p);
    p[0] += x * c + z * s;
    p[2] += -x * s + z * c;
    // Slide there over five frames from where this motion stood.
    float previous[4];
    std::memcpy(previous, position, sizeof previous);
    const int32_t previousHeading = displayHeading;
    SetPositionWithCollision(p);
    SetHeading(heading);
    if (poseParam != nullptr) poseParam->Start(previous, previousHeading, 0.2f);
}

// ---- held partners: hands and anchor

void FighterMotion::ApplyArmSolvers() {
    // The arm targets have to be set before the base call at the end, which runs the solvers. The
    // hand's height above this fighter's feet is scaled to the leader's body, then lifted by the
    // difference in standing height: 1.2 at scale 1.1 with a lift of 0.2 gives 1.52.
    if (leader != nullptr) {
        // Hand flags: 0 the left hand, 1 the right; arm solvers: 0 the right arm, 1 the left.
        const float lift = leader->position[1] - position[1];
        const float scale = leader->bodyScale;
        for (uint32_t hand = 0; hand < 2; ++hand) {
            Motion::ArmReachSolver* arm = armSolvers[hand == 0 ? 1 : 0];
            if (handFlags[hand] == 0 || arm == nullptr) continue;
            float p[4];
            if (!GetPoseBoneWorldPosition(arm->endBone, p)) continue;
            p[1] = position[1] + (p[1] - position[1]) * scale + lift;
            arm->SetTarget(p, 1.0f);
        }
    }
    HumanMotion::ApplyArmSolvers();
}

void FighterMotion::GetPartnerAnchor(Motion::Transform* out) const {
    if (linkSettingUp) {
        HumanMotion::GetPartnerAnchor(out);
        return;
    }
    const Motion::MotionRecord* r = RecordOf(current.id);
    // The same attribute bit that keeps the drag alive in MoveBy makes the anchor follow the live
    // position and heading; other motions hand out the stored pair.
    if (r != nullptr && r->has_attributes && (r->attributes[0] & 0x10) != 0) {
        std::memcpy(out->position, position, sizeof out->position);
        out->heading = transform.heading;
        return;
    }
    std::memcpy(out->position, storedPosition, sizeof out->position);
    out->heading = storedHeading;
}

void FighterMotion::SetupLayers() {
    HumanMotion::SetupLayers();
    // The height correction below is for a follower that uses neither hand flag. The zero test on
    // bodyScale guards the division.
    if (follower == nullptr || follower->handFlags[0] != 0 || follower->handFlags[1] != 0 || controller == nullptr ||
        bodyScale == 0.0f)
        return;
    const float* d = rootDisplacement;
    // Compares squares, so the root must have moved more than one unit.
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] <= 1.0f) return;
    if (Motion::BoneTransform* root = controller->Slots().Slot(Motion::kSlotEvaluated)) root[0].translation[1] /= bodyScale;
}

// ---- blends from another pose, placement and partner frames

void FighterMotion::TakePoseFrom(const Motion::HumanMotion& other) {
    // Checked before the base call, so that a full queue leaves the present pose and blend
    // untouched. The new record goes to the back and gets the weight the others leave.
    if (blendCount > 2) return;
    Motion::HumanMotion::TakePoseFrom(other);
    if (blend.kind != Motion::kBlendNone) PushBlendBack(blend);
}

void FighterMotion::FinishPlacement() {
    Motion::HumanMotion::FinishPlacement();
    // Only the first used entry of part 5 is kept. The pointer leads into the motion's record and
    // is null when the motion has no such entry.
    hitEvent = nullptr;
    if (const Motion::MotionRecord* r = RecordOf(current.id))
        for (uint32_t i = 0; i < r->events.count; ++i) {
            const Motion::ListEntry& e = r->events.entries[i];
            if (!e.Unused() && e.kind == fighter_motion_impl::kHitEventPart) {
                hitEvent = &e;
                break;
            }
        }
    StepTiltSprings();
}

// Scans the current motion and the one blended with it into the same parts. That takes the
// separate steps: calling Update twice would clear the windows of the first scan, and the changed
// flags can be judged only after both.
void FighterMotion::ProcessMotionEvents() {
    windows.BeginFrame();
    if (const Motion::MotionRecord* r = RecordOf(current.id))
        windows.Scan(&r->events, current.frame, current.previousFrame);
    if (blend.IsRunning())
        if (const Motion::MotionRecord* r = RecordOf(blend.second.id))
            windows.Scan(&r->events, blend.second.frame, blend.second.previousFrame);
    windows.UpdateChanged();
    eventFlags = windows.ControlFlags(Motion::kControlFlagPart);
}

void FighterMotion::AdvanceFrames() {
    const int32_t second = blend.second.id;
    // For these motions in a linked pair, the second motion is set to the current frame before the
    // base call advances the frames.
    if ((leader != nullptr || follower != nullptr) && (second == 444 || second == 453 || second == 2417))
        blend.second.frame = current.frame;
    Motion::HumanMotion::AdvanceFrames();
}

// ---- the fighter's evaluation

void FighterMotion::ComputeTiltTargets() {
    using namespace fighter_motion_impl;
    // The identity is the default target, so when tilting is not allowed or nothing is found
    // below, the springs bring the body back upright.
    for (TiltSpring& t : tilt) {
        t.target[0] = t.target[1] = t.target[2] = 0.0f;
        t.target[3] = 1.0f;
    }
    if (!tiltAllowed) return;
    const Motion::GroundInfo& ground = GetCollisionInfo();
    const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    // The body leans with a slope of more than about 11.5 degrees.
    if (ground.hit.normal.y < kSlopeTiltBelow) {
        const float n[4] = {ground.hit.normal.x, ground.hit.normal.y, ground.hit.normal.z, 0.0f};
        float local[4];
        // The normal is brought into the fighter's own heading, because the tilt is applied to a
        // bone rotation and not in world space.
        TurnBack(local, n, transform.heading);
        if (Motion::solver_math::Normalize3(local)) Motion::solver_math::ShortestArc(tilt[0].target, up, local);
    }
    // The upper body leans onto a step under bone 13.
    float at[4];
    if (!GetPoseBoneWorldPosition(kStepTiltBone, at)) return;
    float offset[4];
    collision.GetProbeOffset(offset);
    // Probes from the bone, raised by the probe offset, down to the height of the ground already
    // found, so what it meets is higher ground under that bone.
    const ct::segment seg = ct::make_segment(ct::vec4{at[0] + offset[0], at[1] + offset[1], at[2] + offset[2], 0.0f},
                                             ct::vec4{at[0], ground.hit.point.y, at[2], 0.0f}, 0.0f);
    ct::hit_result hit{};
    if (!collision.QueryHandle(&hit, seg)) return;
    float d[4] = {hit.point.x - ground.hit.point.x, hit.point.y - ground.hit.point.y, hit.point.z - ground.hit.point.z, 0.0f};
    if (!(d[1] > 0.0f)) return;
    // The cap bounds the lean: a rise of 0.3 over a distance of 0.3 counts as 0.15 and gives about
    // 27 degrees instead of 45.
    if (d[1] > kStepTiltCap) d[1] = kStepTiltCap;
    float flat[4] = {d[0], 0.0f, d[2], 0.0f}, a[4], b[4];
    TurnBack(a, flat, transform.heading);
    TurnBack(b, d, transform.heading);
    // The arc runs from the level direction to the rising one. If either vector cannot be
    // normalized, as with no level distance, the target stays the identity.
    if (Motion::solver_math::Normalize3(a) && Motion::solver_math::Normalize3(b)) Motion::solver_math::ShortestArc(tilt[1].target, a, b);
}

void FighterMotion::RestHandsOnSteps() {
    using namespace fighter_motion_impl;
    const Motion::GroundInfo& ground = GetCollisionInfo();
    float offset[4];
    collision.GetProbeOffset(offset);
    for (Motion::ArmReachSolver* arm : armSolvers) {
        // An arm that already has a target keeps it; the step is only for idle arms.
        if (arm == nullptr || arm->active != 0) continue;
        float p[4];
        if (!GetPoseBoneWorldPosition(arm->endBone, p) || p[1] - ground.hit.point.y > kHandNearGround) continue;
        const ct::segment seg = ct::make_segment(ct::vec4{p[0] + offset[0], p[1] + offset[1], p[2] + offset[2], 0.0f},
                                                 ct::vec4{p[0], p[1] - kHandCastDepth, p[2], 0.0f}, 0.0f);
        ct::hit_result hit{};
        if (ct::segment_cast(&hit, seg, collision.QueryMask()) == 0) continue;
        const float rise = std::fabs(hit.point.y - ground.hit.point.y);
        // Height differences up to 0.02 are taken as level ground and those from 0.21 as too much.
        // The difference is absolute, so a drop counts like a rise. With the ground at 0 and a hit
        // at 0.1, the hand is aimed at 0.15.
        if (rise <= kStepAboveMin || rise >= kStepAboveMax) continue;
        const float target[4] = {hit.point.x, hit.point.y + kHandRestLift, hit.point.z, 0.0f};
        arm->SetTarget(target, 1.0f);
    }
}

// Builds the pose in a fixed order and returns false without work when the motion was already
// evaluated. The queue is applied at one of two places, before the tilts or after the arms, never
// at both.
bool FighterMotion::PrepareEvaluation() {
    using namespace fighter_motion_impl;
    if ((stateFlags2 & Motion::kHumanEvaluated) != 0) return false;
    // 1. Layers and the exhaustion overlay.
    SetupLayers();
    const float x = overlay.current;
    if (x >= 0x1p-23f) ApplyAdditivePair(kOverlayB, kOverlayA, x);
    // The head look fades as the overlay grows: weight 1 at 0, 0.5 at 0.25 and 0 at 0.5.
    if (lookSolvers[1] != nullptr) lookSolvers[1]->SetMaxWeight((0.5f - x) * 2.0f);
    overlay.Step(0.0f);
    // 2. Dual blends mix whole poses first.
    bool early = false;
    for (uint32_t i = 0; i < blendCount && !early; ++i) {
        const int32_t k = QueuedBlend(i).kind;
        early = k == Motion::kBlendDual || k == Motion::kBlendDualSwitch || k == Motion::kBlendDualPlain || k == Motion::kBlendDualCurve;
    }
    if (early) ApplyBlend();
    // 3.-5. Tilts to slopes and steps while the motion allows them on the ground.
    tiltAllowed = windows.IsActive(kTiltEventPart) && IsOnGround();
    ComputeTiltTargets();
    if (pose != nullptr && controller != nullptr) {
        // The locals are fetched before the slot is changed, and the matrices are invalidated
        // after it, or later bone positions would come from matrices without the tilt.
        pose->GetLocals();
        Motion::BoneTransform* slot = controller->Slots().Slot(Motion::kSlotEvaluated);
        for (const TiltSpring& t : tilt) {
            if (slot == nullptr || t.bone < 0 || uint32_t(t.bone) >= controller->boneCount) continue;
            float q[4];
            // The spring's rotation is the left factor, so it turns the bone in its parent's
            // space, on top of the animated rotation.
            Motion::QuatMul(q, t.current, slot[t.bone].rotation);
            Motion::QuatNormalize(q);
            std::memcpy(slot[t.bone].rotation, q, sizeof q);
        }
        pose->InvalidateMatrices();
    }
    // 6. Ground adjustment and the looks.
    ApplyGroundAdjust();
    ApplyLookSolvers(true);
    // 7. Hands resting on a low step.
    if (tiltAllowed) RestHandsOnSteps();
    // 8. Arms, the rest of the queue, the hand overrides and the hand patterns.
    ApplyArmSolvers();
    if (!early) ApplyBlend();
    const Motion::MotionRecord* r = RecordOf(current.id);
    const uint32_t attributes = r != nullptr && r->has_attributes
                                    ? uint32_t(r->attributes[0]) | uint32_t(r->attributes[1]) << 8 | uint32_t(r->attributes[2]) << 16 |
                                          uint32_t(r->attributes[3]) << 24
                                    : 0u;
    for (uint32_t i = 0; i < 2; ++i) {
        // Bits 16 and 17, the low bits of the third attribute byte, let the motion keep its own
        // pattern for hand 0 and hand 1 against an override.
        if ((attributes & (1u << (16 + i))) != 0 || handOverrides[i] < 0)
            ClearHandPatternOverride(i);
        else
            SetHandPattern(i, int16_t(handOverrides[i]));
    }
    ApplyHandPatternsToSlot(Motion::kSlotEvaluated);
    return true;
}

// ---- the player

void PlayerMotion::Initialize() {
    FighterMotion::Initialize();
    collision.SetGroup(fighter_motion_impl::kPlayerCollisionGroup);
    collision.SetKind(0);
}

// While the mission conditions hold, a slope of five degrees or more already counts: a normal y of
// 0.99, about 8 degrees, gives true. Otherwise the fighter's own rule decides.
bool PlayerMotion::IsOnSurfaceKind4() {
    if (IsMissionFlagBit31() != 0 && (IsEscapeMissionActive() != 0 || IsPursuitMissionActive() != 0))
        return GetCollisionInfo().hit.normal.y <= fighter_motion_impl::kFiveDegreeSlopeY;
    return FighterMotion::IsOnSurfaceKind4();
}

void PlayerMotion::ApplyBlend() {
    using namespace fighter_motion_impl;
    FighterMotion::ApplyBlend();
    const int32_t id = current.id;
    const bool may = IsMissionFlagBit30() != 0 ? (id == 381 || id == 432 || id == 474) : speedBlendParameter > kStillRunning;
    // The weight is dropped at once here, without the gradual fall used below.
    if (!may) {
        turnWeight = 0.0f;
        return;
    }
    // Hits from ahead within the last 15 frames push the upper body.
    const uint32_t now = FrameNow();
    float sum = 0.0f;
    for (const HitDirection& h : hitDirections) {
        if (!IsFresh(h, now)) continue;
        float local[4];
        TurnBack(local, h.direction, transform.heading);
        // Local z points ahead, so hits from behind add nothing and do not cancel those from the
        // front.
        if (local[2] > 0.0f) sum += local[2];
    }
    const float goal = sum < 1.0f ? sum : 1.0f;
    // The weight rises by 0.1 and falls by 0.3 a call without passing the goal: 0 to 1 takes ten
    // calls, 1 to 0 goes over 0.7, 0.4 and 0.1.
    if (goal > turnWeight)
        turnWeight = turnWeight + kTurnRise < goal ? turnWeight + kTurnRise : goal;
    else
        turnWeight = turnWeight - kTurnFall > goal ? turnWeight - kTurnFall : goal;
    if (turnWeight <= -kStillRunning) return;
    // The lean motion as a Run blend over the pose, in step with the current motion.
    const Motion::BlendState kept = blend;
    blend = Motion::BlendState{};
    blend.kind = Motion::kBlendRun;
    blend.second.id = leanLayer.leanMotion;
    blend.ratio = turnWeight * kTurnLeanShare;
    // The base version again, so that the queue applied above is not walked a second time. At full
    // weight the lean takes a ratio of 0.8.
    Motion::HumanMotion::ApplyBlend();
    blend = kept;
}
