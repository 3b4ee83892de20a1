/*
 * Reads and steers a human's body for two humans acting together, and builds the chips that go
 * with it. Bone, arm and look requests go straight to the human's motion, while following goes
 * through the motion module found by name. A missing human, motion, solver or module turns a
 * request into a no-op or a fallback value, so callers need no checks of their own for these. The
 * chip makers ask a table of hooks first and build the real chip only where the hook is null. The
 * installed body and the hooks are global state shared by all callers.
 */
#include "src/wanderer/pair_body.h"

#include "src/human.h"
#include "src/motion/foot_solver.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_module.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wander_variants.h"

namespace {

PairBody g_pairDefaultBody;
PairBody* g_pairBody = nullptr;
PairChipHooks g_pairChipHooks;

// The name key is built once, on the first call. A module of another type under that name also
// gives null, through the cast.
MotionModule* PairModuleOf(Human* human) {
    static const NameKey kModuleKey = NameKeyOf(kMotionModuleName);
    return human != nullptr ? dynamic_cast<MotionModule*>(human->FindModule(kModuleKey)) : nullptr;
}

// The bounds check keeps the index to 0 or 1. The slot itself may still be null, so callers test
// the result.
Motion::ArmReachSolver* PairArmSolver(Human* human, int32_t solver) {
    if (human == nullptr || human->m_motion == nullptr || solver < 0 || solver > 1) return nullptr;
    return human->m_motion->armSolvers[solver];
}

}  // namespace

PairBody& GetPairBody() { return g_pairBody != nullptr ? *g_pairBody : g_pairDefaultBody; }
// Keeps only the pointer: the body must outlive its installation, and null brings the default body
// back.
void SetPairBody(PairBody* body) { g_pairBody = body; }
PairChipHooks& GetPairChipHooks() { return g_pairChipHooks; }

// Without a motion the entity's own position stands in for whichever bone was asked; without a
// human the result is a default-constructed vector.
EntityVec4 PairBody::BonePosition(Human* human, uint32_t bone) {
    EntityVec4 p;
    if (human == nullptr) return p;
    if (human->m_motion == nullptr) {
        human->GetPosition(&p);
        return p;
    }
    float out[4] = {};
    human->m_motion->GetBonePosition(bone, out);
    return EntityVec4{out[0], out[1], out[2], out[3]};
}

// The target counts as a point: w is set to 1 and the caller's w is ignored.
void PairBody::SetArmTarget(Human* human, int32_t solver, const EntityVec4& target, float weight) {
    if (Motion::ArmReachSolver* arm = PairArmSolver(human, solver)) {
        const float t[4] = {target.x, target.y, target.z, 1.0f};
        arm->SetTarget(t, weight);
    }
}

void PairBody::SetHandRotation(Human* human, int32_t solver, const float rotation[4]) {
    if (Motion::ArmReachSolver* arm = PairArmSolver(human, solver))
        for (int i = 0; i < 4; ++i) arm->extraRotation[i] = rotation[i];
}

void PairBody::AimLook(Human* human, const EntityVec4& point) {
    if (human == nullptr || human->m_motion == nullptr) return;
    const float p[4] = {point.x, point.y, point.z, 1.0f};
    for (Motion::ILookSolver* look : human->m_motion->lookSolvers)
        if (look != nullptr) look->SetTarget(p);
}

// Both modules are looked up before anything changes, so when either is missing an earlier pairing
// stays as it was. The pairing is made on the follower's module, which makes the follower the
// human to hand to StopFollow. Unlike the arm target, the offset keeps its own w.
void PairBody::FollowPartner(Human* follower, Human* leader, const EntityVec4& offset) {
    MotionModule* mine = PairModuleOf(follower);
    MotionModule* theirs = PairModuleOf(leader);
    if (mine == nullptr || theirs == nullptr) return;
    const float o[4] = {offset.x, offset.y, offset.z, offset.w};
    mine->PairWith(theirs, o);
}

void PairBody::StopFollow(Human* human) {
    if (MotionModule* module = PairModuleOf(human)) module->Unpair();
}

// The human's own info record wins over the one of its draw; 0 is the answer when neither exists.
int32_t PairBody::HumanInfoKind(Human* human) {
    if (human == nullptr) return 0;
    const human_draw::CHumanInfo* info = human->m_info != nullptr ? human->m_info : human->GetDraw()->m_info;
    return info != nullptr ? human_draw::CHumanInfo::GetKindCode(info) : 0;
}

// The humans' info records end before the asked word, so every word past them reads 0 (a pair never
// idles for ever on it and walks its gestures instead).
int32_t PairBody::CharacterRecordWord(Human*, int32_t) { return 0; }

// A hook replaces both creation and Begin, and its result is returned as it is, even null.
AIChip* PairMakeWandering(float lateralOffset, PathEdge* start, int32_t avoidCrosswalks, int32_t staggering,
                          int32_t fixedSpeed, int32_t noLookAround) {
    PairChipHooks& h = GetPairChipHooks();
    if (h.wandering != nullptr) return h.wandering(lateralOffset, start, avoidCrosswalks, staggering, fixedSpeed, noLookAround);
    auto* chip = static_cast<AIChip_Wandering*>(CreateAIChipWandering());
    if (chip != nullptr) chip->Begin(lateralOffset, start, avoidCrosswalks, staggering, fixedSpeed, noLookAround);
    return chip;
}

AIChip* PairMakeWanderingRandomOffset() {
    PairChipHooks& h = GetPairChipHooks();
    if (h.wanderingRandomOffset != nullptr) return h.wanderingRandomOffset();
    auto* chip = static_cast<AIChip_Wandering*>(CreateAIChipWandering());
    if (chip != nullptr) chip->BeginWithRandomOffset();
    return chip;
}

AIChip* PairMakeWalkerLookAt(Entity* target) {
    PairChipHooks& h = GetPairChipHooks();
    if (h.walkerLookAt != nullptr) return h.walkerLookAt(target);
    auto* chip = static_cast<AIChip_WalkerLookAt*>(CreateAIChipWalkerLookAt());
    if (chip != nullptr) chip->SetTarget(target);
    return chip;
}

AIChip* PairMakePartsMot(Human* partner, int32_t motionA, int32_t actionSetKey, int32_t motionB, int32_t motionC) {
    PairChipHooks& h = GetPairChipHooks();
    if (h.partsMot != nullptr) return h.partsMot(partner, motionA, actionSetKey, motionB, motionC);
    auto* chip = static_cast<AIChip_WanderingPartsMot*>(CreateAIChipWanderingPartsMot());
    if (chip != nullptr) chip->Begin(partner, motionA, actionSetKey, motionB, motionC);
    return chip;
}

// Differs from PairMakePartsMot in the third argument, a motion here and an action-set key there.
// Both are int32_t, so the compiler will not catch a mix-up.
AIChip* PairMakePartsMotWithMotion(Human* partner, int32_t motionA, int32_t motionD, int32_t motionB, int32_t motionC) {
    PairChipHooks& h = GetPairChipHooks();
    if (h.partsMotWithMotion != nullptr) return h.partsMotWithMotion(partner, motionA, motionD, motionB, motionC);
    auto* chip = static_cast<AIChip_WanderingPartsMot*>(CreateAIChipWanderingPartsMot());
    if (chip != nullptr) chip->BeginWithMotion(partner, motionA, motionD, motionB, motionC);
    return chip;
}
