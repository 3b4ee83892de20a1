/*
 * Keeps one dressed figure on show in an editor: it owns the figure's draw object, plays an idle
 * motion on it, turns its head and gaze by a shared face state, and fades a glow in over it on
 * request. Update runs once per frame and does the work in a fixed order: rebuild or load the
 * draw, create the motion and the pose buffers once the model is there, advance the motion, then
 * prepare matrices and face channels for drawing. The Draw methods come after it and submit what
 * was prepared. Since loading spans several updates, the steps return quietly while their model is
 * missing and are tried again on the next one.
 */
#include "src/minigame/02CabaIkusei/cabaiku_edit_human.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/heap.h"
#include "engine/gs/matrix_stack_heap.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_bind.h"
#include "engine/model/motion_ctrl.h"
#include "src/cloth_bone.h"
#include "src/cloth_human.h"
#include "src/cloth_obj_mesh.h"
#include "src/human_draw.h"
#include "src/mesh.h"
#include "src/mesh_human.h"
#include "src/minigame/02CabaIkusei/cabaiku_effects.h"
#include "src/minigame/02CabaIkusei/cabaiku_figure.h"
#include "src/minigame/02CabaIkusei/cabaiku_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_save.h"
#include "src/motion/bank_skeleton.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/look_solver.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_pose.h"

using namespace cabaiku_edit_human;

namespace {
namespace cabaiku_edit_human_impl {

// Upper limit on the model's node count; a model above it gets no pose buffer and is drawn without
// the idle motion.
constexpr uint32_t kMaxPoseNodes = 1024;
constexpr int32_t kHeapChara = 5;
constexpr int32_t kClothMeshCylinder = 10, kClothBreastFulcrum = 11, kClothBreastTip = 12;
// The editor's breast cloth, by the breast object's position among the leading ones.
constexpr float kBreastGravity[4] = {0.1f, 0.1f, 0.2f, 0.2f};
// In these tables a column is one breast object: columns 0 and 1 share their values, and so do 2
// and 3.
constexpr float kBreastStiffness[4] = {1.0f, 1.0f, 3.0f, 3.0f};
constexpr float kBreastSwingA[4] = {2.0f, 2.0f, 2.5f, 2.5f};
constexpr float kBreastSwingB[4] = {2.0f, 2.0f, 0.5f, 0.5f};
constexpr float kBreastBlend = 0.1f, kBreastDamping = 0.1f;
constexpr int32_t kHoldChannel = 23, kBlinkChannel = 5;
// Bits 0 to 5, 10 and 11 are clear, so those parts stay out of the glow.
constexpr uint64_t kHighlightPartMask = 0xFFFFFFFFFFFFF380ull | 0x40ull;
constexpr uint64_t kOverlayPartMask = 0x3000;
constexpr float kLookHeight = 1.65f;

// The 16-bit angle's turn about the vertical axis of a direction (x, z).
void TurnY(float angle16, float& x, float& z) {
    const float a = angle16 * (6.2831853f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    // Both results are taken from the old x and z before either is overwritten. A quarter turn,
    // 0x4000, takes (0, 1) to (1, 0), the same sense as ModelMatrix.
    const float nx = x * c + z * s;
    const float nz = -x * s + z * c;
    x = nx;
    z = nz;
}

// The loaded model of the draw, or null while it loads.
vqd::cgs_model* DrawModel(const CHumanDraw* draw) {
    return draw != nullptr && draw->m_skeleton != nullptr ? draw->m_skeleton->model : nullptr;
}

}  // namespace cabaiku_edit_human_impl
}  // namespace

// The face state is borrowed: it may be null, is never deleted here, and must outlive this object.
CCabaikuEditHuman::CCabaikuEditHuman(CCabaikuFace* face) : m_face(face) {}

CCabaikuEditHuman::~CCabaikuEditHuman() {
    delete[] m_pose;
    m_pose = nullptr;
    DestroyMotion();
    delete m_draw;
    m_draw = nullptr;
}

// Frees in reverse order of creation, the control before the binding it was made from. Safe to
// call with nothing created, which CreateMotion relies on.
void CCabaikuEditHuman::DestroyMotion() {
    m_look.reset();
    if (m_motionCtrl != nullptr) vqd::cgs_motion_ctrl_delete(m_motionCtrl);
    m_motionCtrl = nullptr;
    if (m_motionBind != nullptr) vqd::cgs_motion_bind_release(m_motionBind);
    m_motionBind = nullptr;
}

void CCabaikuEditHuman::RequestHighlight(uint32_t bodyParts) {
    // A request already standing wins: a repeated call neither restarts the delay nor changes the
    // body parts.
    if ((m_highlightFlags & kHighlightRequested) != 0) return;
    m_highlightDelay = kHighlightDelay;
    m_highlightFlags = bodyParts | kHighlightRequested;
}

void CCabaikuEditHuman::ModelMatrix(float (&out)[16]) const {
    const float a = float(m_heading) * (6.2831853f / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    // Row-vector layout, with the translation in the last row. At heading 0x4000 the figure's
    // local +z points along world +x.
    const float m[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, kStandZ, 1};
    std::memcpy(out, m, sizeof m);
}

void CCabaikuEditHuman::Update(int16_t heading) {
    m_heading = heading;
    // The channel block goes across a rebuild, so an expression does not snap back.
    HumanFaceState channels;
    const bool kept = m_draw != nullptr;
    // Copied before the draw can be deleted below. On the first update there is no draw, so
    // nothing is carried over.
    if (kept) channels = m_draw->m_face;
    // The counter is 1 after the update that builds a draw, so a draw serves kRebuildEvery updates
    // and is replaced on the next. The new one asks for the model name again, which picks up a
    // changed outfit.
    if (m_rebuildCounter == kRebuildEvery) {
        // Only the draw goes: the motion binding keeps its own hold on the model, so the idle motion runs on.
        delete m_draw;
        m_draw = nullptr;
        m_rebuildCounter = 0;
    }
    if (m_rebuildCounter == 0) {
        vqd::heap_push_category(cabaiku_edit_human_impl::kHeapChara, 0);
        m_draw = new CHumanDraw(GetCabaikuHostessModelName(), 0, 165, -1, 1, nullptr, 0);
        vqd::heap_pop_category();
    }
    ++m_rebuildCounter;
    if (m_draw != nullptr) {
        CHumanDraw::UpdateDrawObjects(m_draw);
        CHumanDraw::UpdateLoadState(m_draw);
        // Repeated on each update because the cloth set appears only once loading has got that
        // far, and a rebuild brings a new set with its own values.
        ApplyClothSettings();
        if (kept) m_draw->m_face = channels;
    }
    if (m_motionBind == nullptr) CreateMotion();
    if (m_pose == nullptr) CreatePoseBuffer();
    AdvanceMotion();
    PrepareDraw();
    if (m_highlightDelay > 0) --m_highlightDelay;
    // The delay is lowered before this test, so a delay of n starts the rise on the nth update.
    // The rise closes a fifth of the gap each time, 0, 0.2, 0.36, 0.488, while the fall keeps 0.6
    // of the value.
    if ((m_highlightFlags & kHighlightRequested) != 0 && m_highlightDelay == 0) m_highlight += (1.0f - m_highlight) * 0.2f;
    else m_highlight += (0.0f - m_highlight) * 0.4f;
}

void CCabaikuEditHuman::ApplyClothSettings() {
    using namespace cabaiku_edit_human_impl;
    CClothHuman* set = m_draw != nullptr ? m_draw->m_cloth : nullptr;
    if (set == nullptr) return;
    int32_t breast = 0;
    for (uint32_t i = 0; i < set->Count(); ++i) {
        CClothObjChara* o = set->At(i);
        if (o == nullptr) continue;
        const int32_t kind = o->GetKind();
        if (kind == kClothBreastFulcrum || kind == kClothBreastTip) {
            // Only the breast objects that lead the set, four at most, have a column.
            if (breast >= 4 || uint32_t(breast) != i) continue;
            // The cast is unchecked and rests on the kind test above.
            auto* b = static_cast<CClothObjBoneBreastBase*>(o);
            b->m_animWeight = b->m_animWeightDefault = kBreastBlend;
            b->m_gravityScale = kBreastGravity[breast];
            b->m_stiffness = b->m_stiffnessDefault = kBreastStiffness[breast];
            b->m_damping = b->m_dampingDefault = kBreastDamping;
            b->m_swingA = b->m_swingADefault = kBreastSwingA[breast];
            b->m_swingB = b->m_swingBDefault = kBreastSwingB[breast];
            ++breast;
        } else if (kind == kClothMeshCylinder) {
            o->m_animWeight = o->m_animWeightDefault = 1.0f;
            o->m_drawMode = 4;
        }
    }
}

void CCabaikuEditHuman::CreateMotion() {
    DestroyMotion();
    vqd::cgs_model* model = cabaiku_edit_human_impl::DrawModel(m_draw);
    if (model == nullptr) return;  // tried again on the next update
    const MotionManager* motions = MotionManager::Get();
    const CFileMotionProperty* property = motions != nullptr ? motions->GetPropertyFile() : nullptr;
    if (property == nullptr) return;
    // Two lookups: the idle id selects a property, and that property's value is the number of the
    // motion's data entry.
    const Motion::DataEntry* entry = motions->GetDataEntry(int32_t(property->GetValue(kIdleMotionId)));
    if (entry == nullptr || entry->motion == nullptr) return;
    m_motionBind = vqd::cgs_motion_bind_create(model, 1);
    if (m_motionBind == nullptr) return;
    vqd::cgs_motion_bind_set(m_motionBind, 0, entry->motion);
    m_motionCtrl = vqd::cgs_motion_ctrl_create(m_motionBind, 1);
}

void CCabaikuEditHuman::CreatePoseBuffer() {
    const vqd::cgs_model* model = cabaiku_edit_human_impl::DrawModel(m_draw);
    // An empty or oversized model leaves the buffer null, so the next update tries again.
    if (model == nullptr || model->node_count == 0 || model->node_count > cabaiku_edit_human_impl::kMaxPoseNodes) return;
    // Fixed from here on, also across rebuilds; m_pose and m_bones both have this many elements.
    m_poseCount = model->node_count;
    m_pose = new vqd::cgs_local_pose[m_poseCount];
    m_bones = std::make_unique<float[][16]>(m_poseCount);
    for (uint32_t i = 0; i < m_poseCount; ++i) m_pose[i] = vqd::cgs_local_pose{{0, 0, 0, 0}, {0, 0, 0, 1}};
}

void CCabaikuEditHuman::AdvanceMotion() {
    if (m_motionCtrl == nullptr) return;
    const MotionManager* motions = MotionManager::Get();
    const float step = motions != nullptr ? motions->GetFrameStep() : 1.0f;
    for (uint32_t layer = 0; layer < m_motionCtrl->layer_count; ++layer) m_motionCtrl->advance_layer(step, layer);
}

// Bends the evaluated matrices in place so that the figure looks at the gaze point. On any early
// return they keep the plain motion, as happens while a rebuilt draw is loading.
void CCabaikuEditHuman::SolveLook(float (*bones)[16], uint32_t count) {
    using namespace cabaiku_edit_human_impl;
    const vqd::cgs_model* model = DrawModel(m_draw);
    if (model == nullptr || bones == nullptr || m_pose == nullptr || count < m_poseCount) return;
    if (m_skeletonModel != model) {
        // The solver was given a pointer to the old skeleton, so it goes first. The model is
        // remembered even when Build fails, so a failed model is not built again on each frame.
        m_look.reset();
        m_skeleton = std::make_unique<Motion::BankSkeleton>();
        if (!m_skeleton->Build(model)) m_skeleton.reset();
        m_skeletonModel = model;
    }
    const Motion::Skeleton* skeleton = m_skeleton != nullptr ? m_skeleton->Get() : nullptr;
    // The counts must agree, because the copy at the end moves m_poseCount matrices out of a pose
    // sized by the skeleton.
    if (skeleton == nullptr || skeleton->count != m_poseCount) return;
    const int32_t face = m_skeleton->FindBone("face");
    if (face < 0) return;
    if (m_look == nullptr) m_look = std::make_unique<Motion::LookSolver>(skeleton, face, uint16_t(2), 16u, 0, false);
    float gaze[3] = {0.0f, 0.0f, -1.0f};
    if (m_face != nullptr) std::memcpy(gaze, m_face->m_gaze, sizeof gaze);
    // The half turn makes the default gaze of -z point out of the figure's front. At heading 0 the
    // target is (0, 1.65, kStandZ + 1); at 0x4000 it is (1, 1.65, kStandZ). The sum is made in 32
    // bits so that it cannot wrap.
    TurnY(float(0x8000 + int32_t(m_heading)), gaze[0], gaze[2]);
    const float target[4] = {gaze[0], kLookHeight + gaze[1], kStandZ + gaze[2], 1.0f};
    m_look->SetTarget(target);
    m_look->Update();
    float world[16];
    ModelMatrix(world);
    Motion::Pose pose(skeleton, m_pose, &bones[0][0], -1);
    // The local poses in m_pose do not match the matrices just evaluated, so they must not be
    // taken as current.
    pose.InvalidateLocals();
    m_look->Apply(pose, world);
    std::memcpy(bones, pose.GetMatrices(), sizeof(float) * 16 * m_poseCount);
}

void CCabaikuEditHuman::PrepareDraw() {
    using namespace cabaiku_edit_human_impl;
    if (m_draw == nullptr) return;
    vqd::gs_set_matrix_stack_identity();
    const float (*pose)[16] = nullptr;
    uint32_t poseCount = 0;
    if (m_motionCtrl != nullptr && m_bones != nullptr && m_poseCount != 0) {
        // The motion's matrices go to a buffer of the figure's own; the draw copies them for its skinning.
        m_motionCtrl->evaluate(&m_bones[0][0]);
        SolveLook(m_bones.get(), m_poseCount);
        pose = m_bones.get();
        poseCount = m_poseCount;
    }
    // Every other channel fades out over the face's blend while the pattern's channel fades in.
    const float blend = m_face != nullptr && m_face->m_blend > 0.0f ? m_face->m_blend : 8.0f;
    const float s = 1.0f / blend;
    // This has to precede the single-channel calls, which override it for their own channel. With
    // the fallback blend of 8 the speeds are -0.125 and 0.125.
    m_draw->SetAllEffectChannelSpeeds(-s);
    if (m_face != nullptr && (m_face->m_flags & kCabFaceHolding) != 0) m_draw->m_face.extraBSpeed = 0.0625f;
    (void)kHoldChannel;
    m_draw->SetEffectChannelSpeed(kBlinkChannel, s);
    // Patterns 0 to 4 are channel numbers; 5, used when there is no face state, raises no
    // expression.
    const uint32_t pattern = m_face != nullptr ? m_face->m_expression : 5;
    if (pattern < 5) m_draw->SetEffectChannelSpeed(int32_t(pattern), s);
    if (m_face != nullptr) m_draw->SetHeadTurn(m_face->m_headYaw, m_face->m_headPitch);
    m_draw->UpdateEffectChannels();
    float world[16];
    ModelMatrix(world);
    // The pose is null with a count of 0 until both the motion and the buffers exist.
    m_draw->PrepareDraw(pose, poseCount, world, 0);
}

// Shares the test for a missing or hidden figure among the plain passes; DrawSort repeats it
// because it has more to do.
void CCabaikuEditHuman::DrawPass(void (CHumanDraw::*pass)(float), float opacity) {
    if (m_draw == nullptr || m_hidden != 0) return;
    (m_draw->*pass)(opacity);
}

void CCabaikuEditHuman::DrawOpaque() { DrawPass(&CHumanDraw::DrawOpaque, 1.0f); }
void CCabaikuEditHuman::DrawOpaqueLuminanceMap() { DrawPass(&CHumanDraw::DrawOpaqueLuminanceMap, 1.0f); }
void CCabaikuEditHuman::DrawSortLuminanceMap() { DrawPass(&CHumanDraw::DrawSortLuminanceMap, 1.0f); }

void CCabaikuEditHuman::DrawSort() {
    using namespace cabaiku_edit_human_impl;
    if (m_draw == nullptr || m_hidden != 0) return;
    m_draw->DrawSort(1.0f);
    if (!(m_highlight > 0.0f)) return;
    // The glow over the figure leaves out the parts of the worn group-2 accessories.
    const CabaikuGirlRecord girl = GetCurrentCabaikuGirl();
    uint64_t worn = 0;
    // With no valid girl the worn mask stays 0, and nothing is taken out of the glow.
    if (girl.IsValid()) std::memcpy(&worn, girl.Bytes() + cabaiku_block::kWornMaskAt, 8);
    const uint64_t mask = kHighlightPartMask & ~(worn & CabaikuDressGroupMask(2));
    g_HumanPartMask = mask;
    m_draw->DrawOverlay();
    // This overlay pass covers bits 12 and 13 whatever is worn, so the glow's mask has to be set
    // again after it.
    g_HumanPartMask = kOverlayPartMask;
    m_draw->DrawOverlay();
    g_HumanPartMask = mask;
    m_draw->DrawOpaque(m_highlight);
    m_draw->DrawSort(m_highlight);
    // The mask is global, so leaving it set would carry the glow's selection of parts into later
    // drawing.
    g_HumanPartMask = 0;
}
