/*
 * Plays one chosen motion of a heat-action scene on a character whose world placement comes from
 * the scene's matrix. CreateController makes a private binding and a controller over it, and
 * AttachMotionData fills the binding's slots. For each pose the slot, time and base matrix are set
 * first, and Evaluate then samples them. EvaluateAsync builds the bone matrices and reads the
 * character's position and heading back from the root bone. The evaluated bit in stateFlags2
 * limits this work to one run until UpdateMotion or Evaluate clears it.
 */
#include "src/motion/hact_motion.h"

#include <cmath>
#include <cstring>

#include "engine/model/matrix_stack.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_object.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/motion/motion_ctrl.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"

namespace {
namespace hact_motion_impl {

constexpr int32_t kUpdateGroupHAct = 3;
constexpr uint32_t kHActInitialised = 0x1;

// out = a x b for row-vector matrices: a's rows carried through b.
void HActBoneTimesWorld(const float* a, const float* b, float* out) {
    // Entries of out are written while a and b are still being read, so out must not overlap
    // either input.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r * 4 + c] = a[r * 4] * b[c] + a[r * 4 + 1] * b[4 + c] + a[r * 4 + 2] * b[8 + c] + a[r * 4 + 3] * b[12 + c];
}

}  // namespace hact_motion_impl
}  // namespace

namespace Motion {

HActMotion::HActMotion(Human* owner, int32_t bankNumber, int32_t slotCount) : IFighterMotion(owner, bankNumber), m_slotCount(slotCount) {
    kindFlags |= kKindHAct;
    updateGroup = hact_motion_impl::kUpdateGroupHAct;
}

HActMotion::HActMotion(const void* model, int32_t slotCount) : HActMotion(nullptr, -1, slotCount) { m_model = model; }

HActMotion::~HActMotion() {
    // A queued matrix job works on the controller's pose slots, so it must end before they are
    // freed. The base destructor waits as well, but it runs only after this body.
    WaitMatrixJob();
    // The controller plays the binding: it goes first.
    delete controller;
    controller = nullptr;
    delete pose;
    pose = nullptr;
    if (binding != nullptr) vqd::cgs_motion_bind_release(binding);
    binding = nullptr;
}

void HActMotion::Initialize() {
    HumanMotion::Initialize();
    hactFlags |= hact_motion_impl::kHActInitialised;
    // A heat action played in the wide arena gives its characters a wider body.
    if (GetActionById(kWideRadiusAction) != nullptr) collision.SetRadius(kWideRadius);
}

void HActMotion::CreateController() {
    const MotionManager* m = MotionManager::Get();
    const BankRecord* b = m != nullptr ? m->GetBank(bank) : nullptr;
    if (controller != nullptr || b == nullptr || b->model == nullptr || m_slotCount <= 0) return;
    binding = vqd::cgs_motion_bind_create(b->model, uint32_t(m_slotCount));
    if (binding == nullptr) return;
    auto* c = HumanMotionCtrl::Create(bank, binding, kBoneMotionSlots);
    if (c == nullptr) return;
    c->faceScale = bodyScale;
    controller = c;
}

void HActMotion::RequestUsedMotions() {
    // The heat action's data are bound as they are attached; the motion manager's tables are not used.
}

void HActMotion::UpdateMotion() {
    // This replaces the whole human update: no requests, blends or root motion run here, and the
    // next EvaluatePose may sample again.
    stateFlags2 &= ~kHumanEvaluated;
    RequestUsedMotions();
}

bool HActMotion::IsMotionValid() const {
    const vqd::cgs_motion_entry* e = binding != nullptr ? binding->slot(motionNumber) : nullptr;
    return e != nullptr && e->motion != nullptr;
}

int32_t HActMotion::GetMotionFrames() const { return IsMotionValid() ? binding->slot(motionNumber)->motion->length : kInvalidFrames; }

// An invalid motion answers 1 here, not the 60 of GetMotionFrames, so a caller dividing by the
// length never meets zero from that case.
float HActMotion::GetMotionLength() const { return IsMotionValid() ? float(binding->slot(motionNumber)->motion->length) : 1.0f; }

int32_t HActMotion::GetMotionFrameCount() const { return IsMotionValid() ? binding->slot(motionNumber)->motion->length : 1; }

bool HActMotion::SetFrame(float frame) {
    hactFrame = frame;
    // The frame is stored even when the motion is invalid; only the answer tells the caller.
    current.frame = frame;
    return IsMotionValid();
}

void HActMotion::SetWorldMatrix(const float* m) {
    if (m == nullptr) return;
    std::memcpy(hactWorld, m, sizeof hactWorld);
    position[0] = m[12];
    position[1] = m[13];
    position[2] = m[14];
    stateFlags2 |= kHumanWorldStale;
}

// GetWorldMatrix calls this when the stale flag is set. The scene's matrix is copied whole, not
// composed from position and heading, so evaluation moving the position does not alter it.
void HActMotion::RebuildWorldMatrix() { std::memcpy(worldMatrix, hactWorld, sizeof worldMatrix); }

bool HActMotion::AttachMotionData(void* image, uint32_t size, int32_t n) {
    if (binding == nullptr) return false;
    // An explicit n leaves the running counter alone. With n = -1 the counter advances only after
    // a successful bind, so a rejected image leaves its slot for the next call.
    const int32_t slot = n >= 0 ? n : attachCounter;
    if (slot < 0 || uint32_t(slot) >= binding->slot_count) return false;
    vqd::cgs_motion* motion = ResourceManager::MakeMotionObject(image, size);
    if (motion == nullptr) return false;
    const bool bound = vqd::cgs_motion_bind_set(binding, uint32_t(slot), motion) >= 0;
    vqd::cgs_motion_release(motion);  // the binding holds its own reference
    if (bound && n < 0) ++attachCounter;
    return bound;
}

void HActMotion::EvaluatePose(uint32_t) { EvaluateAsync(); }

void HActMotion::EvaluateAsync() {
    if ((stateFlags2 & kHumanEvaluated) != 0) return;
    stateFlags2 |= kHumanEvaluated;
    WaitMatrixJob();
    // Leaving here keeps the evaluated bit set and the placement as it was.
    if (controller == nullptr || pose == nullptr || bones == nullptr || boneCapacity < controller->boneCount) return;
    stateFlags2 |= kHumanPoseComputed;
    if (!IsMotionValid()) {
        SetBindPose();
    } else {
        controller->set_layer(motionNumber, vqd::kMotionModeNoLoop, 0);
        controller->layers[0].time = hactFrame;
        // Sampling rewrites the local pose, so older matrices are dropped first; once new matrices
        // are built they become the valid side and the locals are dropped.
        pose->InvalidateMatrices();
        if (controller->SampleLayerToSlot(0, kSlotEvaluated) >= 0) {
            ApplyArmSolvers();
            controller->BuildModelMatrices(bones, controller->poseSlots);
            pose->InvalidateLocals();
        }
    }
    // The character stands where its root bone is under the scene's matrix, one unit below it, and faces
    // where the root faces there: a root that turns during the scene turns the character.
    float rootWorld[16];
    hact_motion_impl::HActBoneTimesWorld(bones, hactWorld, rootWorld);
    // A root at world height 2.5 leaves 2.5 in transform.position, while position gets 1.5.
    float p[4] = {rootWorld[12], rootWorld[13], rootWorld[14], position[3]};
    std::memcpy(transform.position, p, sizeof transform.position);
    transform.heading = GetMatrixHeading(rootWorld);
    float at[4] = {p[0], p[1] - kRootAboveGround, p[2], p[3]};
    std::memcpy(position, at, sizeof position);
    stateFlags2 |= kHumanWorldStale | kHumanRootStale;
}

void HActMotion::ApplyArmSolvers() {
    if (skipHands == 0) HumanMotion::ApplyArmSolvers();
}

int32_t HActMotion::AddMotionFile(const char* path, int32_t index) {
    if (int32_t(m_files.size()) >= m_slotCount) return -1;
    // Inserting at 1 among three files moves the old entries 1 and 2 to 2 and 3.
    if (index < 0 || index > int32_t(m_files.size())) index = int32_t(m_files.size());
    m_files.insert(m_files.begin() + index, path != nullptr ? path : "");
    return index;
}

void HActMotion::SetBaseMatrix(const float* matrix) {
    if (matrix == nullptr) return;
    std::memcpy(m_base, matrix, sizeof m_base);
    SetWorldMatrix(matrix);
}

void HActMotion::SelectSlot(int32_t slot) {
    m_slot = slot;
    SetMotionNumber(slot);
}

void HActMotion::SetTime(float seconds) {
    m_time = seconds;
    // 2.5 seconds select frame 75.
    SetFrame(seconds * kDataFramesPerSecond);
}

void HActMotion::Evaluate() {
    ++m_evaluations;
    // Each call is a new pose at the time just given.
    stateFlags2 &= ~kHumanEvaluated;
    EvaluateAsync();
}

void HActMotion::SetHandIK(bool on) {
    m_handIK = on;
    skipHands = on ? 0 : 1;
}

}  // namespace Motion
