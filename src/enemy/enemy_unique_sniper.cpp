// Kind 29, the sharpshooter: sweeps its aim line over the area, holds it on the target until the lock time of
// the difficulty level has passed, then shoots a short volley.
#include <cmath>

#include "engine/base/angle.h"
#include "engine/system/debug_output.h"
#include "src/action/action_fighter_manager.h"
#include "src/enemy/enemy_kind_common.h"
#include "src/enemy/enemy_kind_think.h"
#include "src/enemy/enemy_kind_think_common.h"
#include "src/enemy/enemy_unique_aim_line.h"
#include "src/fighter/enemy.h"
#include "src/hact/hact_manager.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/wanderer/random15.h"

namespace {
namespace sniper_impl {

// Each think call goes to Step, which refreshes the fighter's entry in a shared line table from
// the gun's position and the fighter's facing, updates the on-target counters and passes its
// findings in a Frame to Phases. Phases chooses the next phase and turns the fighter, and the line
// picks up that facing on a later pass. A result of kRunAgain sends control through Step again at
// once. The line has to be attached before the first think, as the install does, because Step
// gives up without one.
constexpr int32_t kLineSlots = 32;
// A null owner marks a free slot. Callers receive pointers into the table, which stay usable
// because the array never moves.
struct LineSlot {
    const Fighter* owner = nullptr;
    EnemyAimLine line;
};
LineSlot g_lines[kLineSlots];

constexpr float kTiny = 1.1920929e-7f;  // 2^-23
constexpr uint32_t kAimed = 0x80000000u;
constexpr int32_t kStagePrison = 74;
// Differs from 1 and 2, the results that Step hands back to the caller of the think function.
constexpr int32_t kRunAgain = -100;

// Indices into kindScratch. kSweepFrame has two uses: the position within a sweep in phase 5, and
// the countdown of the rest between sweeps in phase 6.
enum Work : int32_t {
    kPhase = 0,
    kShots = 1,
    kOnFrames = 2,
    kOffFrames = 3,
    kHoldFrames = 4,
    kSweeps = 5,
    kAimWord = 6,
    kSweepFrame = 7,
    kSweepLength = 8,
    kSweepsStarted = 9,
    kSweepOffset = 10,
    kSweepPause = 11,
    kAlpha = 12,
    kOutOfView = 13,
};

void Root(const Fighter& f, float out[3]) {
    out[0] = f.m_position.x;
    out[1] = f.m_position.y;
    out[2] = f.m_position.z;
}

float Horizontal(const float a[3], const float b[3]) {
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dz * dz);
}

bool Aimed(const EnemyControl& c) { return (uint32_t(c.kindScratch[kAimWord]) & kAimed) != 0; }
// Changes just the top bit and keeps the rest of the word.
void SetAimed(EnemyControl& c, bool on) {
    const uint32_t w = uint32_t(c.kindScratch[kAimWord]);
    c.kindScratch[kAimWord] = int32_t(on ? w | kAimed : w & ~kAimed);
}

// The point of the line's axis nearest to p (horizontally; at the line's height).
void NearestOnAxis(const EnemyAimLine& line, const float p[3], float out[3]) {
    const float fx = line.forward[0], fz = line.forward[2];
    const float len2 = fx * fx + fz * fz;
    float t = 0.0f;
    // Projects p onto the axis. With the origin at zero and forward (0, 0, 1), a point at x 3, z 5
    // gives t = 5. t is not clamped, so the result may lie behind the origin; a forward with no
    // horizontal part leaves t at 0 and yields the origin.
    if (len2 > kTiny) t = ((p[0] - line.origin[0]) * fx + (p[2] - line.origin[2]) * fz) / len2;
    out[0] = line.origin[0] + fx * t;
    out[1] = line.origin[1] + line.forward[1] * t;
    out[2] = line.origin[2] + fz * t;
}

// The angle r of a sweep's offset: the draw scaled to 2^32 in f32 and cut to 16 bits. The product reaches
// 2^32 for the largest draw, so it is converted through 64 bits (a 32-bit conversion would overflow).
int32_t SweepOffsetAngle(uint32_t draw) {
    // The factor is about 1/32767. A draw of 1 becomes 131076, whose low 16 bits are 4; the
    // largest draw, 32767, becomes 2^32 and wraps to angle 0.
    const float r = float(draw) * 3.0518509e-5f * 4294967296.0f;
    const int64_t wide = int64_t(std::trunc(double(r)));
    return int32_t(uint64_t(wide) & 0xFFFFu);
}

void SetFacing(EnemyControl& c, int32_t angle) {
    if (c.fighter == nullptr) return;
    ekinds::SetMotionFacing(*c.fighter, angle);
}

void ClearControlActive(EnemyControl& c) {
    if (c.fighter != nullptr) c.controlActive = 0;
}

// The on-target count at which phase 8 moves on to shooting. No case returns zero, which phase 8
// relies on when it divides by the result.
int32_t LockThreshold(int32_t difficulty) {
    switch (difficulty) {
    case 0: return 180;
    case 1: return 90;
    case 2: return 60;
    case 3: return 30;
    default: return 90;
    }
}

// A weapon of kind 6 in either hand is enough; a hand without a parameter record is skipped.
bool TargetHoldsGun(const Fighter& t) {
    for (int32_t hand : {0, 1}) {
        const WeaponParamRecord* p = HumanArmsSlots::GetHeldParam(&t.m_arms, hand);
        if (p != nullptr && p->kind == 6) return true;
    }
    return false;
}

// What one pass of Step worked out for Phases. The aim point may differ from the target's root,
// since Step can raise it and limit its x.
struct Frame {
    EnemyAimLine* line;
    float aim[3];
    bool inSight;
    float x;  // horizontal distance from the axis point nearest the gun to the aim point
};

int32_t Step(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in);

// The line leaves the gun along the fighter's facing; it touches the nearest fighter ahead whose body (the
// character cylinder's 0.35 radius about its root) the axis passes through with nothing in between.
constexpr float kBodyRadius = 0.35f;

// Works in the horizontal plane, so height plays no part in the radius test: 0.3 off the axis
// passes (0.09 against 0.1225), 0.4 does not. Fighters behind the gun are rejected by t. The
// output is written just before returning true.
bool LineTouches(const EnemyAimLine& line, const Fighter& f, float* along) {
    float root[3];
    Root(f, root);
    const float fx = line.forward[0], fz = line.forward[2];
    const float len2 = fx * fx + fz * fz;
    if (len2 <= kTiny) return false;
    const float t = ((root[0] - line.origin[0]) * fx + (root[2] - line.origin[2]) * fz) / len2;
    if (t <= 0.0f) return false;
    const float px = line.origin[0] + fx * t - root[0], pz = line.origin[2] + fz * t - root[2];
    if (px * px + pz * pz > kBodyRadius * kBodyRadius) return false;
    if (ekinds::KindSegmentBlocked(line.origin, root, 2048)) return false;
    *along = t;
    return true;
}

void AimLineFromGun(EnemyAimLine& line, const Fighter& self, const float gunAt[3], const Fighter* target) {
    // Turns the 16-bit facing into radians: 0x4000 is a quarter turn and gives forward (1, 0, 0).
    // The direction is level and of unit length, so t in LineTouches is a distance.
    const float a = float(self.m_angle & 0xFFFF) * (3.14159265358979f / 32768.0f);
    for (int32_t i = 0; i < 3; ++i) line.origin[i] = gunAt[i];
    line.forward[0] = std::sin(a);
    line.forward[1] = 0.0f;
    line.forward[2] = std::cos(a);
    line.hitSlot = -1;
    float best = 0.0f;
    auto consider = [&](const Fighter* f) {
        float t = 0.0f;
        if (f == nullptr || f == &self || !LineTouches(line, *f, &t)) return;
        // best means nothing until a slot has been recorded, so hitSlot is checked first.
        if (line.hitSlot != -1 && t >= best) return;
        line.hitSlot = f->GetSlot();
        best = t;
    };
    if (const CActionFighterManager* m = GetFighterManager())
        for (int32_t slot = 0; slot < kFighterSlots; ++slot)
            if (m->IsLive(slot)) consider(m->GetFighter(slot));
    // The target is tried even if the loop did not reach it. Trying it twice changes nothing,
    // because an equal distance does not replace the recorded one.
    consider(target);
}

}  // namespace sniper_impl
}  // namespace

EnemyAimLine* AttachEnemyAimLine(const Fighter& f) {
    using namespace sniper_impl;
    // A second attach returns the line already held instead of using up another slot.
    if (EnemyAimLine* l = GetEnemyAimLine(f)) return l;
    for (LineSlot& s : g_lines) {
        if (s.owner != nullptr) continue;
        s.owner = &f;
        s.line = EnemyAimLine{};
        return &s.line;
    }
    vqd::debug_print("aim line: all %d lines are in use; fighter slot %d gets none\n", kLineSlots, f.GetSlot());
    return nullptr;
}

EnemyAimLine* GetEnemyAimLine(const Fighter& f) {
    for (sniper_impl::LineSlot& s : sniper_impl::g_lines)
        if (s.owner == &f) return &s.line;
    return nullptr;
}

// Frees the slot and resets its line; a fighter without one is left alone. A pointer kept from
// before then refers to a slot that the next attach may give to someone else.
void DetachEnemyAimLine(const Fighter& f) {
    for (sniper_impl::LineSlot& s : sniper_impl::g_lines)
        if (s.owner == &f) s = sniper_impl::LineSlot{};
}

// Measures the signed turn from the line's direction to the point, seen from the axis point
// nearest the fighter's root rather than from the gun. A half turn is 32768 units, so a point
// square to the side gives a magnitude of 16384. A point with no horizontal offset gives 0.
int32_t EnemyControl::AimAngle(const EnemyAimLine& line, const Fighter& f, const float point[3]) {
    float self[3], q[3];
    sniper_impl::Root(f, self);
    sniper_impl::NearestOnAxis(line, self, q);
    const float vx = point[0] - q[0], vz = point[2] - q[2];
    const float fx = line.forward[0], fz = line.forward[2];
    const float cross = fx * vz - fz * vx;
    const float dot = fx * vx + fz * vz;
    if (cross == 0.0f && dot == 0.0f) return 0;
    return ekinds::S16(int32_t(std::trunc(std::atan2(double(cross), double(dot)) * 32768.0 / 3.14159265358979)));
}

namespace ekinds {

void InstallKind29(EnemyControl& c) {
    using namespace sniper_impl;
    // Runs first so that the settings below, the think function among them, replace what it may
    // have set.
    EnemyControl::InstallKind4(c);
    SetMotionStyle(c, 10, 305);
    c.think = &ThinkKind29;
    ThinkInClass(c, 3, true);
    ThinkInClass(c, 15, true);
    // Negative is the value phase 11 waits for, so the timer starts out as already expired.
    c.kindTimers[1] = -1;
    for (int32_t w : {kPhase, kOnFrames, kOffFrames, kHoldFrames, kSweeps, kAimWord, kOutOfView}) c.kindScratch[w] = 0;
    // The sharpshooter carries its aim line from the start; the enemy lets go of it when it goes.
    if (c.fighter != nullptr) AttachEnemyAimLine(*c.fighter);
}

int32_t ThinkKind29(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    // Phases that move on run the whole routine again in the same frame; the chain is short (at most phases
    // 1, 2, 7, 8, 9, 10), so a bound of 16 passes never cuts a legal chain.
    for (int32_t pass = 0; pass < 16; ++pass) {
        // Each pass repeats all of Step, so the on-target and off-target counters move once per
        // pass, not once per frame. Phase 7 zeroes them before a hold begins.
        const int32_t r = sniper_impl::Step(c, s, in);
        if (r != sniper_impl::kRunAgain) return r;
    }
    return 1;
}

}  // namespace ekinds

namespace {
namespace sniper_impl {

int32_t Phases(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in, Frame& fr);

int32_t Step(EnemyControl& c, const EnemySituation& s, FighterInputRecord& in) {
    using namespace ekinds;
    if (c.fighter == nullptr) return 1;
    EnemyAimLine* line = GetEnemyAimLine(*c.fighter);
    if (line == nullptr) return 1;
    // 1. Heat action, busy, no target.
    if (IsHActActive()) {
        // Hidden and put back to the starting green for the length of the heat action. The phase
        // and its counters are untouched and carry on afterwards.
        line->visible = false;
        line->locked = true;
        line->colour = 0xFF00FF00u;
        return 1;
    }
    // While a sequence is running or queued the phases stand still, and the line keeps the values
    // of the last full pass.
    if (!c.IsIdle() || c.IsQueueNonEmpty()) return 2;
    if (s.target == nullptr) return 1;

    // 2. The line and the aim point.
    Frame fr{line, {}, false, 0.0f};
    line->visible = CurrentStageId() == kStagePrison;
    line->width = 0.125f;
    line->length = 0.5f;
    float self[3];
    Root(*c.fighter, self);
    Root(*s.target, fr.aim);
    // If the way to the root is blocked, the aim point is raised by 0.2 and tested again. The
    // raise stays even if the second test fails too; inSight holds that second result.
    if (KindSegmentBlocked(self, fr.aim, 2048)) fr.aim[1] += 0.2f;
    fr.inSight = !KindSegmentBlocked(self, fr.aim, 2048);
    // Comes after the sight tests, which therefore use the target's real x. Phase 5 limits its
    // sweep against the same x of -3.
    if (fr.aim[0] > -3.0f) fr.aim[0] = -3.0f;

    // 3. The gun, the downward blend and X.
    const reactive_object* gun = nullptr;
    // Hand 1 is preferred; hand 0 is tried when hand 1 is empty.
    for (int32_t hand : {1, 0}) {
        if (gun == nullptr) gun = c.fighter->m_arms.GetObjectInHand(hand);
    }
    if (gun == nullptr) return 1;
    EntityVec4 gp;
    const_cast<reactive_object*>(gun)->GetPosition(&gp);
    const float gunAt[3] = {gp.x, gp.y, gp.z};
    AimLineFromGun(*line, *c.fighter, gunAt, s.target);
    float p[3];
    // The line's origin has just been set to the gun, so p is the gun's own position and X is its
    // horizontal distance to the aim point.
    NearestOnAxis(*line, gunAt, p);
    fr.x = Horizontal(p, fr.aim);
    // X is tested before it divides: a gun right under the aim point has no downward angle to blend.
    if (fr.x < kTiny) return 1;
    // The downward angle as a share of 60 degrees. A gun 1 above an aim point 1 away looks down 45
    // degrees and gives 0.75; a gun below the aim point gives 0.
    float weight = float(std::atan((p[1] - fr.aim[1]) / fr.x) * 180.0 / 3.14159265358979) / 60.0f;
    weight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
    const int32_t motion = c.fighter->aiMotion.motionId;
    if (motion == 6423)
        PlayMotionBlendLayer(*c.fighter, 6422, weight);
    else if (motion == 6421)
        PlayMotionBlendLayer(*c.fighter, 6420, weight);

    // 4. Lock flag, colour, view and on-target counters.
    line->locked = Aimed(c) && (motion == 6422 || motion == 6423);
    float pa = float(c.kindScratch[kAlpha]) / 255.0f;
    pa = pa < 0.0f ? 0.0f : (pa > 1.0f ? 1.0f : pa);
    // Eases out, so the colour changes fastest early on: an alpha of 51 is 20 percent of the range
    // but gives 36 percent of the change, colour 0xFF00A449. Alpha 0 is the starting green and 255
    // ends at 0xFF0000CC.
    const float v = (1.0f - (1.0f - pa) * (1.0f - pa)) * 255.0f;
    line->colour = 0xFF000000u | ((uint32_t(255 - int32_t(std::trunc(v))) << 8) & 0xFF00u) |
                   (uint32_t(int32_t(std::trunc(0.8f * v))) & 0xFFu);
    float targetRoot[3];
    Root(*s.target, targetRoot);
    // Tests the target's real root, not the adjusted aim point, so this counter and inSight can
    // disagree.
    if (!KindSegmentBlocked(self, targetRoot, 2048))
        c.kindScratch[kOutOfView] = 0;
    else
        ++c.kindScratch[kOutOfView];
    if (line->hitSlot == s.target->GetSlot() && Aimed(c)) {
        ++c.kindScratch[kOnFrames];
        c.kindScratch[kOffFrames] = 0;
    } else {
        // A miss takes one frame off the count instead of clearing it: 40 on-target frames
        // followed by 5 misses leave 35. The off count, in contrast, restarts at every hit.
        if (c.kindScratch[kOnFrames] > 0) --c.kindScratch[kOnFrames];
        ++c.kindScratch[kOffFrames];
    }
    return Phases(c, s, in, fr);
}

int32_t Phases(EnemyControl& c, const EnemySituation& s, FighterInputRecord& /*in*/, Frame& fr) {
    using namespace ekinds;
    int32_t* w = c.kindScratch;
    // The aimed-at point is stored in the control's home position, so these phases overwrite
    // whatever was there.
    float* focus = c.homePosition;
    const bool targetInView = w[kOutOfView] == 0;
    float self[3];
    Root(*c.fighter, self);
    switch (w[kPhase]) {
    // Entered from the install alone, as no phase leads back here. The fighter faces a fixed angle
    // until the target first comes into view.
    case 0:
        SetAimed(c, false);
        SetFacing(c, -4928);
        ClearControlActive(c);
        if (targetInView) w[kPhase] = 1;
        return 1;
    case 1:
        SetAimed(c, false);
        if (s.target->GetState() == 4 || s.target->GetState() == 6) return 1;
        // A wait of 60 to 239. Phase 2 then goes straight to the hold if the target is in view, or
        // starts sweeping if it is not.
        c.kindTimers[0] = int32_t(enemy_kinds::NextShared15() % 180u) + 60;
        w[kPhase] = 2;
        return kRunAgain;
    case 2:
        if (c.kindTimers[0] > 0) return 1;
        w[kPhase] = targetInView ? 7 : 3;
        return kRunAgain;
    case 3:
        w[kSweeps] = 0;
        w[kPhase] = 4;
        return kRunAgain;
    case 4: {
        ++w[kSweeps];
        Root(*s.target, focus);
        const float d = Horizontal(self, focus);
        if (d <= kTiny) return 1;
        // The angle that spans 2 units sideways at distance d; at d = 2 it is 45 degrees, 8192
        // units. The random offset below is at most a quarter of it, here 2048 either way.
        const int32_t spread = vqd::math_atan_angle16(2.0f / d);
        ++w[kSweepsStarted];
        w[kSweepFrame] = 0;
        w[kOnFrames] = w[kOffFrames] = 0;
        w[kSweepLength] = 360;
        const int32_t r = SweepOffsetAngle(enemy_kinds::NextShared15());
        w[kSweepPause] = 0;
        w[kSweepOffset] = int32_t(std::trunc(vqd::angle16_sin(r) * float(spread) * 0.25f));
        w[kPhase] = 5;
        return kRunAgain;
    }
    case 5: {
        // Frames in one full swing. A sweep lasts 360 frames whatever h is, so the first holds one
        // swing, the second one and a half and later ones two.
        const int32_t h = w[kSweeps] <= 1 ? 360 : (w[kSweeps] == 2 ? 240 : 180);
        if (w[kSweepFrame] % (h / 2) != 0) {
            fr.line->visible = CurrentStageId() == kStagePrison;
            // The angle is computed from kSweepFrame, so holding that back during a pause keeps
            // the swing still.
            if (w[kSweepPause] > 0)
                --w[kSweepPause];
            else
                ++w[kSweepFrame];
        } else {
            if (fr.inSight && s.targetPosture != 2) {
                w[kPhase] = 7;
                return kRunAgain;
            }
            w[kSweepPause] = int32_t(enemy_kinds::NextShared15() % 30u) + 15;
            Root(*s.target, focus);
            fr.line->visible = false;
            // Steps off the half-swing boundary; without this the next frame would land in this
            // branch again.
            ++w[kSweepFrame];
        }
        fr.line->locked = w[kSweepPause] == 0;
        if (w[kSweepFrame] == w[kSweepLength]) {
            w[kSweepFrame] = int32_t(enemy_kinds::NextShared15() % 60u) + 60;
            w[kPhase] = 6;
            return kRunAgain;
        }
        if (fr.line->hitSlot == s.target->GetSlot() && Aimed(c) && s.targetPosture != 2) {
            w[kPhase] = 7;
            return kRunAgain;
        }
        const float d = Horizontal(self, focus);
        if (d > kTiny) {
            // Starts a quarter turn in, where the sine peaks, so the half-swing pauses fall at the
            // ends of the arc. With h = 360 the step is 182, and frame 180 gives 49144, almost the
            // opposite peak at 0xC000. Even-numbered sweeps start from the other side.
            int32_t a = (0x10000 / h) * w[kSweepFrame] + 0x4000;
            if ((w[kSweepsStarted] & 1) == 0) a += 0x8000;
            const int32_t y = vqd::math_atan2_angle16(focus[0] - self[0], focus[2] - self[2]);
            const float spread = float(vqd::math_atan_angle16(2.0f / d));
            int32_t f = S16(int32_t(std::trunc(vqd::angle16_sin(a & 0xFFFF) * spread + float(y))) + w[kSweepOffset]);
            // e is the distance to the plane x = -3. The limit is the facing at which a line of
            // length X would reach that plane: with e = 3 and X = 5 its tangent is 3/4, about 37
            // degrees. When X is no longer than e the plane is out of reach and no limit applies.
            const float e = std::fabs(self[0] + 3.0f);
            const float q = fr.x * fr.x - e * e;
            if (f > 0 && q > kTiny && std::sqrt(q) > kTiny) {
                const int32_t limit = vqd::math_atan_angle16(e / std::sqrt(q));
                if (f > limit) f = limit;
            }
            SetFacing(c, f);
            ClearControlActive(c);
        }
        SetAimed(c, true);
        w[kAlpha] = 0;
        return 1;
    }
    case 6:
        SetAimed(c, false);
        if (w[kSweepFrame] > 0) {
            --w[kSweepFrame];
            return 1;
        }
        w[kPhase] = 4;
        return kRunAgain;
    case 7:
        for (int32_t i = 0; i < 3; ++i) focus[i] = fr.aim[i];
        // Clears what the sweep counted, so the lock has to be earned during the hold.
        w[kOnFrames] = w[kOffFrames] = w[kHoldFrames] = 0;
        w[kPhase] = 8;
        return kRunAgain;
    case 8: {
        ++w[kHoldFrames];
        SetAimed(c, true);
        const int32_t b = LockThreshold(c.difficulty);
        // Feeds the colour on the next pass: at difficulty 2, 30 of 60 frames give 127.
        w[kAlpha] = w[kOnFrames] * 255 / b;
        if (w[kOnFrames] >= b) {
            w[kPhase] = 9;
            return kRunAgain;
        }
        // Gives up after 300 frames if the count stands at zero, after more than 240 misses in a
        // row, or when the fighter itself enters state 4.
        if ((w[kHoldFrames] >= 300 && w[kOnFrames] == 0) || w[kOffFrames] > 240 || c.fighter->GetState() == 4) {
            w[kPhase] = 1;
            return kRunAgain;
        }
        // Follows the target for up to 59 frames out of view, then keeps turning towards the last
        // point stored.
        if (w[kOutOfView] < 60)
            for (int32_t i = 0; i < 3; ++i) focus[i] = fr.aim[i];
        int32_t turn = EnemyControl::AimAngle(*fr.line, *c.fighter, focus);
        // At most 96 units per frame, roughly half a degree, so a target that moves fast enough
        // can slip off the line.
        turn = turn < -96 ? -96 : (turn > 96 ? 96 : turn);
        enemy_kinds::KindTurnBy(*c.fighter, turn);
        ClearControlActive(c);
        return 1;
    }
    case 9:
        SetAimed(c, false);
        w[kPhase] = 10;
        w[kShots] = 0;
        return kRunAgain;
    case 10: {
        ++w[kShots];
        // A second and third shot need a target in posture 1 with a gun in hand; otherwise the
        // volley ends after this one.
        const bool again = w[kShots] < 3 && TargetHoldsGun(*s.target) && s.targetPosture == 1;
        w[kPhase] = again ? 11 : 12;
        // The delay comes from the generator's state before it advances and is 12, 14, 16 or 18.
        // Low bits of 1 give 12 and low bits of 0 wrap round to 18.
        const uint32_t before = g_Random15State;
        enemy_kinds::NextShared15();
        c.kindTimers[1] = 12 + 2 * int32_t((before - 1u) & 3u);
        c.controlActive = 1;
        ClearSequence(c);
        c.PushSequence(61);
        return 2;
    }
    case 11:
        // Step has to find the fighter idle with an empty queue before this is tested, so the next
        // shot waits for both the previous sequence and the timer.
        if (c.kindTimers[1] < 0) {
            w[kPhase] = 10;
            Extras(*c.fighter).actionRequest = 4;
        }
        return 1;
    case 12:
        w[kPhase] = 1;
        return kRunAgain;
    default:
        return 1;
    }
}

}  // namespace sniper_impl
}  // namespace

namespace ekinds {

// Makes the file-local conversion callable from outside.
int32_t SniperSweepOffsetAngle(uint32_t draw) { return sniper_impl::SweepOffsetAngle(draw); }

}  // namespace ekinds
