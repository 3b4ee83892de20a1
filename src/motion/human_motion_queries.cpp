// The human motion's smaller services: requests by name, action-set lookups, the speed blend's root travel,
// event-window starts, bone positions, collision set-up and the immediate pose reset.
#include <cmath>
#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/render_thread.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_sample.h"
#include "src/fighter/name_key.h"
#include "engine/model/motion_thread.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/motion/foot_solver.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"
#include "src/motion/motion_tables.h"

namespace {
namespace human_queries_impl {

// Answer for no matching window, and also the starting bound of the search for the nearest later
// start.
constexpr float kNoWindow = 10000.0f;

// out = a x b (row vectors: a first, then b).
void MultiplyRows(const float* a, const float* b, float* out) {
    // out must not overlap a or b, because both are still read after the first element is written.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float v = 0.0f;
            for (int k = 0; k < 4; ++k) v += a[4 * r + k] * b[4 * k + c];
            out[4 * r + c] = v;
        }
}

}  // namespace human_queries_impl
}  // namespace

namespace Motion {

void HumanMotion::RequestMotionByName(const char* name) {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionProperty* p = m != nullptr ? m->GetPropertyFile() : nullptr;
    // A missing manager, property file or name ends up like an unknown name: motion 0 is
    // requested.
    const int32_t id = p != nullptr && name != nullptr ? p->FindByName(name) : kNoData;
    RequestMotion(id == kNoData ? 0 : id);
}

void HumanMotion::RequestActionSetMotion(int32_t key, bool locomotion) {
    RequestActionSetMotion(key);
    // Without the flag the earlier locomotionKey stays as it was.
    if (locomotion) locomotionKey = key;
}

int32_t HumanMotion::GetActionSetMotionByName(const char* keyName) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    const int32_t key = sets != nullptr && keyName != nullptr ? sets->FindKey(keyName) : -1;
    return key >= 0 ? GetActionSetMotion(key) : 0;
}

uint32_t HumanMotion::CollectActionSetMotions(int32_t* out, uint32_t capacity, int32_t key) const {
    const MotionManager* m = MotionManager::Get();
    const CFileMotionSet* sets = m != nullptr ? m->GetActionSetFile() : nullptr;
    return sets != nullptr && out != nullptr ? sets->CollectRun(out, capacity, actionSet, key) : 0;
}

void HumanMotion::ClearSubMotionRequestAndSet(int32_t id) {
    subMotionRequest = SubMotionRequest{};
    SetMotionId(id);
}

int32_t HumanMotion::FirstLocomotionMotion() const {
    // Entry 0 is tried last, so it is used only when 1 to 3 are all empty: {5, 0, 0, 9} gives 9.
    for (int32_t i : {1, 2, 3, 0})
        if (speedBlendMotions[i] != 0) return speedBlendMotions[i];
    return kLeanBaseMotion;
}

// Tries the motion pairs (0,1) and (1,2) in turn and returns pair number plus ratio. A ratio of
// 1.4 in the first pair moves on, and 0.25 in the second then gives 1.25. A ratio below 0 stops at
// the pair's lower end, and a travel beyond both pairs returns 3.
float HumanMotion::SpeedBlendParameterFor(float travel) const {
    MotionManager* m = MotionManager::Get();
    if (m == nullptr) return 0.0f;
    for (int32_t pair = 0; pair < 2; ++pair) {
        const float r = m->GetTravelRatio(travel, speedBlendMotions[pair], speedBlendMotions[pair + 1]);
        if (r < 0.0f) return float(pair);
        if (r <= 1.0f) return float(pair) + r;
    }
    return 3.0f;
}

float HumanMotion::GetSpeedBlendTravel() const {
    MotionManager* m = MotionManager::Get();
    // The length test also protects the division by speedBlendLength below.
    if (m == nullptr || !m->IsMotionSetResident(speedBlendFrom) || !m->IsMotionSetResident(speedBlendTo) ||
        speedBlendLength < 0x1p-23f)
        return 0.0f;
    // The travel is a function of the blend's motions, weight and length alone; the frame stamp keeps a
    // motion set loaded again under the same number from answering with the old data.
    SpeedBlendTravelMemo& memo = speedBlendTravelMemo;
    const uint32_t frame = vqd::gs_frame_count();
    // Weight and length are compared exactly, so the slightest change computes the travel again.
    if (memo.manager == m && memo.frame == frame && memo.from == speedBlendFrom && memo.to == speedBlendTo &&
        memo.weight == speedBlendWeight && memo.length == speedBlendLength)
        return memo.travel;
    float travel[4] = {};
    // The interval handed over runs from 0 to the reciprocal of the length, 0.025 for a length of
    // 40. Only the third component of the result is kept.
    m->BlendRootTravel(travel, speedBlendWeight, speedBlendFrom, speedBlendTo, 0.0f, 1.0f / speedBlendLength, false);
    memo = SpeedBlendTravelMemo{m, frame, speedBlendFrom, speedBlendTo, speedBlendWeight, speedBlendLength, travel[2]};
    return travel[2];
}

// A window holding the frame, both ends included, answers at once with its own start; otherwise
// the nearest later start wins. With windows 10-20 and 30-40, frame 15 gives 10, frame 25 gives 30
// and frame 45 gives kNoWindow. A result not above the frame thus means the frame is inside a
// window.
float HumanMotion::GetEventWindowStart(uint32_t part, int32_t id, float frame) const {
    const MotionRecord* r = RecordOf(id);
    if (r == nullptr) return human_queries_impl::kNoWindow;
    float next = human_queries_impl::kNoWindow;
    for (uint32_t i = 0; i < r->events.count; ++i) {
        const ListEntry& e = r->events.entries[i];
        if (e.Unused() || e.kind != part) continue;
        const float start = float(e.start), end = float(e.end);
        if (start <= frame && frame <= end) return start;
        if (start > frame && start < next) next = start;
    }
    return next;
}

uint32_t HumanMotion::FindMotionListIndex() const {
    const MotionManager* m = MotionManager::Get();
    const int32_t i = m != nullptr ? m->FindMotionIndex(this) : -1;
    return i < 0 ? 0xffffffffu : uint32_t(i);
}

// Takes the bone's translation row through the world matrix. With no matrices or a bone out of
// range the local position stays zero, so the result is the world matrix's own translation. out
// needs room for four floats, the last set to 0.
void HumanMotion::GetBoneWorldPosition(uint32_t n, float* out) {
    // The matrix job writes the bones, so it has to end before they are read.
    WaitMatrixJob();
    const float* w = GetWorldMatrix();
    float local[3] = {0.0f, 0.0f, 0.0f};
    if (bones != nullptr && n < boneCount) std::memcpy(local, bones + 16 * size_t(n) + 12, sizeof local);
    for (int k = 0; k < 3; ++k) out[k] = local[0] * w[k] + local[1] * w[4 + k] + local[2] * w[8 + k] + w[12 + k];
    out[3] = 0.0f;
}

void HumanMotion::GetBonePosition(uint32_t n, float* out) {
    // Evaluating first makes the position follow the current motion state; GetBoneWorldPosition
    // alone reads the matrices as last built.
    EvaluateNow();
    GetBoneWorldPosition(n, out);
}

// Returns a pointer into the controller's evaluated slot, not a copy, and checks n against the
// controller's own bone count.
BoneTransform* HumanMotion::GetPoseSlotBone(uint32_t n) const {
    if (controller == nullptr || n >= controller->boneCount) return nullptr;
    BoneTransform* slot = controller->Slots().Slot(kSlotEvaluated);
    return slot != nullptr ? slot + n : nullptr;
}

// Puts bone times world on the calling thread's matrix stack. A bone that is out of range loads
// the world matrix alone, so callers still get a usable placement.
void HumanMotion::LoadBoneMatrix(uint32_t n) {
    WaitMatrixJob();
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return;
    const float* w = GetWorldMatrix();
    if (bones == nullptr || n >= boneCount) {
        stack->load(w);
        return;
    }
    float m[16];
    human_queries_impl::MultiplyRows(bones + 16 * size_t(n), w, m);
    stack->load(m);
}

void HumanMotion::LoadBoneMatrixUpdated(uint32_t n) {
    // Bone 0 is loaded without an evaluation, from the matrices as they stand.
    if (n > 0) EvaluateNow();
    LoadBoneMatrix(n);
}

// Places the stack's top at a node sampled from the motion data, relative to bone 0. The first sub
// motion is used only when asked for and its id is not 0, else the current motion.
int32_t HumanMotion::AttachToNode(const uint8_t key[32], bool useSubMotion) {
    MotionManager* m = MotionManager::Get();
    const bool sub = useSubMotion && subMotions[0].id != 0;
    const int32_t index = IndexOf(sub ? subMotions[0].id : current.id);
    vqd::cgs_channel_record node;
    // Sampling comes before the stack is touched, so a failure returns 0 with the top unchanged.
    if (m == nullptr || !m->SampleNode(&node, key, index, sub ? subMotions[0].frame : current.frame)) return 0;
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr) return 0;
    LoadBoneMatrix(0);
    stack->translate(node.translation[0], node.translation[1], node.translation[2]);
    // The rotation is applied only when bit 0 of the node's channels is set, and after the
    // translation, so it turns about the node's position.
    if ((node.channels & 1u) != 0) stack->rotate_quat(node.rotation);
    return 1;
}

int32_t HumanMotion::AttachToNode(const char* name, bool useSubMotion) {
    if (name == nullptr) return 0;
    uint8_t key[32];
    MakeNameKey(key, name);
    return AttachToNode(key, useSubMotion);
}

void HumanMotion::SetBoneMatrix(uint32_t n, const float* matrix) {
    // A build still running could overwrite the matrix set here.
    WaitMatrixJob();
    if (pose == nullptr || matrix == nullptr) return;
    // The bones below follow.
    if (float* m = pose->EditMatrix(n, 1)) std::memcpy(m, matrix, 16 * sizeof(float));
}

// Leaves the result on the thread's matrix stack and returns its top, so the pointer holds these
// values only until that top changes. Bone -1, or one out of range, starts from the world matrix.
const float* HumanMotion::ComputeAttachMatrix(const AttachPoint& a, const float* world, const float* boneMatrices, uint32_t boneCount,
                                              bool direct) {
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (stack == nullptr || stack->top == nullptr || world == nullptr) return nullptr;
    float bone[16], m[16];
    const bool inRange = boneMatrices != nullptr && a.bone >= 0 && uint32_t(a.bone) < boneCount;
    // Bone -2 reads matrix 8, so it needs at least nine matrices.
    if (a.bone == -1 || (a.bone != -2 && !inRange) || (a.bone == -2 && (boneMatrices == nullptr || boneCount <= 8))) {
        std::memcpy(m, world, sizeof m);
    } else {
        // Bone -2: bone 4 with its translation halfway toward bone 8's.
        const uint32_t n = a.bone == -2 ? 4u : uint32_t(a.bone);
        std::memcpy(bone, boneMatrices + 16 * size_t(n), sizeof bone);
        // Elements 12 to 14 are the translation: 1.0 on bone 4 and 1.4 on bone 8 give 1.2.
        if (a.bone == -2)
            for (int k = 12; k < 15; ++k) bone[k] = 0.5f * (bone[k] + boneMatrices[16 * 8 + k]);
        // With direct the bone matrix is used as it is, without the world matrix applied.
        if (direct)
            std::memcpy(m, bone, sizeof m);
        else
            human_queries_impl::MultiplyRows(bone, world, m);
    }
    // Element 13 is the Y translation, so the height comes from the world matrix while X and Z
    // still follow the bone.
    if ((a.flags & kAttachKeepHeight) != 0) m[13] = world[13];
    if (a.mode == 1 || (a.mode == 2 && a.bone != -1)) {
        const float* rotation = a.mode == 1 || a.bone == -1 ? world : bone;
        // Only elements 0 to 11, the axis rows, are replaced; the position worked out above stays
        // in 12 to 14.
        for (int k = 0; k < 12; ++k) m[k] = rotation[k];
    }
    stack->load(m);
    return stack->top;
}

void HumanMotion::SetupCollision(uint32_t kind, float radius, uint16_t group, bool cylinderFlag) {
    collision.SetCylinderFlag(cylinderFlag);
    collision.SetRadius(radius);
    collision.SetGroup(group);
    collision.SetKind(kind);
    // Enabled last, once the other settings are in place.
    collision.SetEnabled(true);
}

void HumanMotion::SetLookSolvers(bool keepTarget) {
    for (ILookSolver* s : lookSolvers)
        if (s != nullptr) s->SetKeepTarget(keepTarget);
}

// Acts on look solver 1 only. A higher class divides the rate by less: 16 gives a stiffness of
// 0.5, 2 and 8 for classes 0, 1 and 2. Class 3 ignores the rate and resets the solver, and an
// unknown class counts as 1.
void HumanMotion::SetLookRate(int32_t speedClass, float rate) {
    ILookSolver* head = lookSolvers[1];
    if (head == nullptr) return;
    switch (speedClass) {
        case 0: head->SetStiffness(rate / 32.0f); break;
        case 1: head->SetStiffness(rate / 8.0f); break;
        case 2: head->SetStiffness(rate / 2.0f); break;
        case 3: head->Reset(); break;
        default: head->SetStiffness(rate / 8.0f); break;
    }
}

void HumanMotion::SetArmTarget(uint32_t arm, const float* position, float weight) {
    if (arm < 2 && armSolvers[arm] != nullptr && position != nullptr) armSolvers[arm]->SetTarget(position, weight);
}

void HumanMotion::ReachArm(uint32_t arm, const float* position, float weight) {
    // A queued build still writes the matrices: it ends before the pose is touched.
    WaitMatrixJob();
    // The target must be set before the solvers run, and the matrices are built last so they
    // include the solved arm. An invalid arm or null position sets no target, but the solve and
    // the build still run.
    SetArmTarget(arm, position, weight);
    ApplyArmSolvers();
    BuildMatricesNow();
}

void HumanMotion::SetFootSolving(bool on, float height) {
    if (footSolver == nullptr) return;
    // Switching off keeps the solver and sets both feet's reach height to 0.
    for (uint32_t foot = 0; foot < 2; ++foot) footSolver->GetFoot(foot).reachHeight = on ? height : 0.0f;
}

void HumanMotion::LoadBoneMatrixOfFootBone(uint32_t foot) {
    if (footSolver == nullptr || foot >= 2) return;
    const uint16_t bone = footSolver->GetFoot(foot).bone;
    // 0xffff marks a foot without a bone. The stack is then left alone, whereas LoadBoneMatrix
    // would load the world matrix for such an index.
    if (bone != 0xffff) LoadBoneMatrix(bone);
}

int32_t HumanMotion::BindMotion(int32_t id) {
    MotionManager* m = MotionManager::Get();
    return m != nullptr ? m->BindMotionToBank(id, bank) : 0;
}

// Restarts the motion and brings pose, matrices and placement up to date within the call, so bones
// can be read straight after it.
void HumanMotion::ResetPose(int32_t id) {
    WaitMatrixJob();
    MotionManager* m = MotionManager::Get();
    // A motion whose set is not in memory is replaced by the fallback before anything is sampled.
    const int32_t use = m != nullptr && m->IsMotionSetResident(id) ? id : kMotionFallback;
    SetMotionId(use);
    RestartMotion();
    stateFlags2 |= kHumanPoseReset;
    // The pose is built at once, as an update would leave it.
    SetupLayers();
    // The build fills one matrix per controller bone, so the buffer must have room for them all.
    if (controller != nullptr && bones != nullptr && boneCapacity >= controller->boneCount) {
        controller->BuildModelMatrices(bones, controller->poseSlots);
        // The pose's local transforms no longer match the matrices just written, so they are
        // marked invalid.
        if (pose != nullptr) pose->InvalidateLocals();
    }
    // The world matrix is flagged stale before the root position is refreshed and the placement
    // finished.
    stateFlags2 |= kHumanEvaluated | kHumanWorldStale;
    RefreshRootPosition();
    FinishPlacement();
    stateFlags2 |= kHumanPlacementSet;
    SetMotionId(use);
}

}  // namespace Motion
