// The fall (state 13) and the jump (state 21).
#include <cmath>
#include <vector>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_manager.h"

#include "src/fighter/fighter.h"
#include "src/fighter/fighter_math.h"
#include "src/fighter/fighter_motion_view.h"
#include "src/motion/fighter_motion.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/human_motion.h"
#include "src/util/collision_query.h"

namespace {
namespace fighter_air {

constexpr int32_t kFallMotion = 388;
constexpr int32_t kJumpOffMotion = 390;
constexpr int32_t kLedgeLowMotion = 74;
constexpr int32_t kLedgeHighMotion = 75;
constexpr int32_t kJumpCode = 96;  // the jump's code in the fighter's action set (its moveset)
constexpr float kLandingHeight = 0.2f;
constexpr uint16_t kPressHeavy = 1u << 1;  // heavy attack, pressed this frame
constexpr uint32_t kStateFlagWallBump = 1u << 20;
// The box under the feet that a jump's descent bumps into objects with.
constexpr float kBumpHalf[3] = {0.2f, 0.05f, 0.2f};
constexpr float kBumpDrop = 0.65f;
constexpr uint8_t kPartOn = 2;
constexpr uint8_t kPartOver = 3;
constexpr int32_t kJumpPart = 25;
constexpr float kStill[4] = {};
// The ledge probe: it starts this far ahead of the feet (where the fighter is about to come down), just
// under their height so the edge it steps off is not what it finds, and looks this far down.
constexpr float kLedgeProbeAhead = 0.5f;
constexpr float kLedgeProbeStart = 0.1f;
constexpr float kLedgeProbeLength = 100.0f;
constexpr uint32_t kLedgeProbeMask = 0xFFFF;
constexpr float kHighLedgeDrop = 1.0f;

}  // namespace fighter_air
}  // namespace

void Fighter::SetMotionMoveVector(const float* v) {
    for (int k = 0; k < 4; ++k) moveVector[k] = v[k];
    if (m_motion != nullptr) m_motion->SetMoveVector(moveVector);
}

void Fighter::RequestFall(uint8_t variant) {
    fallVariant = variant;
    requestedState = kStateFall;
}

uint8_t Fighter::TakeFallVariant() {
    // A marked ledge comes first (the mark is used up); running or dashing off an edge jumps off it.
    if (battleFlags & 1u) {
        battleFlags &= ~1u;
        return 3;
    }
    if (state == kStateNeutral && (neutralMode == 5 || neutralMode == 7)) return 1;
    return 0;
}

void Fighter::FallThink() {
    // A heat action may start in the air.
    if (!CanStartHeatAction()) return;
    ShowPrompt(3, 35);
    if (inputRecord.pressed & fighter_air::kPressHeavy) StartHeatAction();
}

float Fighter::MeasureLedgeDrop() {
    using namespace fighter_air;
    EntityVec4 p;
    GetPosition(&p);
    const Vec4f ahead = RotateVectorY16(Vec4f{0, 0, kLedgeProbeAhead, 0}, GetAngle());
    const Brix::vec4 from{p.x + ahead.x, p.y - kLedgeProbeStart, p.z + ahead.z, 0.0f};
    const Brix::vec4 to{from.x, from.y - kLedgeProbeLength, from.z, 0.0f};
    uint8_t hit = 0;
    // Without ground in reach the probe's whole length is the drop.
    const Brix::vec4 ground = CheckLineCollision(&hit, from, to, kLedgeProbeMask, nullptr);
    return from.y - (hit != 0 ? ground.y : to.y);
}

void Fighter::FallEnter() {
    ClearInputHistory();
    phase = 0;
    airFrames = 0;
    if (fallVariant == 1) {
        // Jumping off: a fixed throw, higher in neutral mode 5, along the way the fighter faces (a throw fixed
        // in the world would go backwards for a fighter facing -z).
        const bool mode5 = neutralMode == 5;
        const Vec4f ahead = RotateVectorY16(Vec4f{0, 0, mode5 ? 5.4f : 7.71f, 0}, GetAngle());
        const float throwVector[4] = {ahead.x, mode5 ? 2.0844f : 3.27f, ahead.z, 0.0f};
        SetMotionMoveVector(throwVector);
        PlayBodyMotion(fighter_air::kJumpOffMotion);
    } else if (fallVariant == 3) {
        ledgeDrop = MeasureLedgeDrop();
        PlayBodyMotion(ledgeDrop > fighter_air::kHighLedgeDrop ? fighter_air::kLedgeHighMotion
                                                               : fighter_air::kLedgeLowMotion);
    } else {
        PlayBodyMotion(fighter_air::kFallMotion);
    }
}

void Fighter::FallUpdate() {}

void Fighter::FallLateUpdate() {
    if (phase == 1) {
        if (bodyMotion.done) ReturnToNeutral(1);
        return;
    }
    if (feetHeight <= fighter_air::kLandingHeight) {
        airFrames = 0;
        if (fallVariant == 3) {
            // Off a ledge the fighter lands lying.
            reactionWord = 0x30;
            RequestDownAt(kNoSlot, 10000, 0);
        } else if (IsDead()) {
            reactionWord = 0x10;
            RequestDown(kNoSlot, 0, nullptr, 1);
        } else if (bodyMotion.part[3] != 0) {
            phase = 1;
            PlayBodyMotion(fallVariant == 1 ? 391 : 389);
        } else {
            ReturnToNeutral(0);
        }
        return;
    }
    if (airFrames < 255) ++airFrames;  // held at 255 instead of wrapping
}

int32_t Fighter::CollectObjectsBelow(float drop, const float half[3], std::vector<reactive_object*>* found) {
    CActArmsDispose* arms = GetArmsDispose();
    if (arms == nullptr) return 0;
    EntityVec4 p;
    GetPosition(&p);
    ArmsBox box;
    box.centre[0] = p.x;
    box.centre[1] = p.y - drop;
    box.centre[2] = p.z;
    for (int i = 0; i < 3; ++i) box.half[i] = half[i];
    return arms->CollectInBox(found, box, 0);
}

bool Fighter::JumpTouchesObject() {
    std::vector<reactive_object*> found;
    return CollectObjectsBelow(fighter_air::kBumpDrop, fighter_air::kBumpHalf, &found) > 0;
}

void Fighter::JumpThink() {}

void Fighter::JumpEnter() {
    if (IsChasing()) SavePlacement();
    phase = 0;
    PlayBodyMotion(CollectMovesetMotion(moveset, fighter_air::kJumpCode));
}

void Fighter::JumpUpdate() {
    if (phase == 0) phase = 1;
    // Take-off: a running jump (neutral modes 5 and 7) is pushed by its motion's jump window, whose record
    // carries the push as signed 128ths (sideways, up) per run mode, turned with the fighter.
    if (phase == 1 && bodyMotion.part[25] == fighter_air::kPartOn && (neutralMode == 5 || neutralMode == 7))
        if (const FighterMotion* fm = GetFighterMotion())
            if (const Motion::ListEntry* e = fm->GetPropertyRecord(fighter_air::kJumpPart)) {
                const uint32_t shift = neutralMode == 5 ? 0u : 16u;
                const float x = float(int8_t((e->flags >> shift) & 0xFF)) / 128.0f * 60.0f;
                const float up = float(int8_t((e->flags >> (shift + 8)) & 0xFF)) / 128.0f * 60.0f;
                const Vec4f push = RotateVectorY16(Vec4f{x, up, 0, 0}, GetAngle());
                const float* now = m_motion->GetMoveVector();
                const float v[4] = {now[0] + push.x, now[1] + push.y, now[2] + push.z, now[3]};
                SetMotionMoveVector(v);
            }
    // The descent starts when the take-off window is over, or at the latest when the motion ends (a motion
    // whose window runs to its end would otherwise never land).
    if (phase == 1 && ((bodyMotion.part[25] == 0 && bodyMotion.frame > 0.0f) || bodyMotion.done)) phase = 3;
}

void Fighter::JumpLateUpdate() {
    const int32_t turn = int16_t(inputRecord.stickAngle) >> 4;
    if (IsProtagonist() && feetHeight > 0.0f) {
        if (inputRecord.stickMagnitude >= 0.25f) {
            // Air steering: toward the stick's world direction by the stick's strength a second.
            const Vec4f stickDir = RotateVectorY16(Vec4f{0, 0, 1, 0}, inputRecord.stickHeading);
            const Vec4f facing = RotateVectorY16(Vec4f{0, 0, 1, 0}, GetAngle());
            // Scaled by the frame-rate factor, so a 30-frame world steers as far a second.
            const float factor = g_FrameRateRatio != 0.0f ? g_FrameRateRatio : 1.0f;
            const float speed = inputRecord.stickMagnitude / 60.0f * factor;
            float steered[4];
            const float* now = m_motion != nullptr ? m_motion->GetMoveVector() : moveVector;
            for (int k = 0; k < 4; ++k) steered[k] = now[k];
            steered[0] += (stickDir.x - facing.x) * speed;
            steered[2] += (stickDir.z - facing.z) * speed;
            SetMotionMoveVector(steered);
            if (std::abs(int32_t(int16_t(inputRecord.stickAngle))) <= 20480 && turn != 0)
                SetAngle((GetAngle() - turn) & 0xFFFF);
        }
    } else if (turn != 0) {
        SetAngle((GetAngle() - turn) & 0xFFFF);
    }
    if (phase == 3 && bodyMotion.part[26] == fighter_air::kPartOver && JumpTouchesObject()) {
        SetMotionMoveVector(fighter_air::kStill);
        RequestSpecialAction(0, 4, 0);
        return;
    }
    if ((phase == 2 || phase == 3) && bodyMotion.done) {
        // A jump into a wall ends in the bump; a landing on loose objects kicks them and bumps too.
        const bool wall = phase == 3 && (stateFlags & fighter_air::kStateFlagWallBump) != 0;
        if (wall || KickObjectsOnLanding()) {
            SetMotionMoveVector(fighter_air::kStill);
            RequestSpecialAction(0, 4, 0);
        } else {
            ReturnToNeutral(3);  // 1 outside chases
        }
    }
}
