// The item model window: a carving, a fish or a crane prize as a turnable 3-D model in a frame.
#include "src/menu/item_model_window.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/heap_category.h"
#include "engine/gs/gs_model_draw.h"
#include "engine/gs/model_palette.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/model_instance.h"
#include "engine/model/motion_thread.h"
#include "src/action/action_manager.h"
#include "src/entity/model_meshes.h"
#include "src/file/file_mesh.h"
#include "src/item_inventory.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "port/button_assignment.h"

namespace {
namespace item_model_window {

constexpr uint32_t kListenerRow = 7;
constexpr int32_t kCueCategory = 0;
// Mesh settings of the model: kind value, flag byte and creation flags of a plain object mesh.
constexpr int32_t kMeshKindValue = 0;
constexpr uint8_t kMeshFlagByte = 1;
constexpr uint32_t kMeshCreationFlags = 16;
// The model keeps a little room around its bounding sphere; a model without a size gets a small one.
constexpr float kViewMargin = 1.1f;
// Floor for the radius in ModelPlacement: a radius of 0 would give a distance of 0 and put the
// model's centre on the eye.
constexpr float kSmallestRadius = 0.01f;

struct CarvingModel {
    int32_t number;
    const char* name;
};
// The names carry neither folder nor extension; FormatModelPath adds both when the model is
// loaded.
const CarvingModel kCarvingModels[] = {
    {985, "o_hs_woodcarving_success_adv"}, {986, "o_hs_woodcarving_adv_b"}, {987, "o_hs_woodcarving_adv_c"},
    {988, "o_hs_woodcarving_adv_a"},       {989, "o_hs_bearcarvedwood"},
};
// The item ids the completion page views: by fish kind 0-17 and by crane prize 0-22.
const int32_t kFishViewItems[CActionItemModelWindow::kFishKinds] = {243, 242, 234, 244, 245, 246, 247, 248, 249,
                                                                    250, 251, 252, 253, 241, 256, 254, 255, 257};
// IsCranePrizeItem tests only whether an id is in this table, so the order here decides nothing in
// this code, whereas the position in the fish table is the fish kind itself.
const int32_t kCraneViewItems[CActionItemModelWindow::kCranePrizes] = {
    300, 301, 302, 303, 304, 529, 524, 523, 525, 527, 528, 526, 309, 310, 312, 311, 305, 306, 308, 307, 531, 532, 530};

void Cue(uint32_t cue) { snd_cue::Play(cue, nullptr, 0, kCueCategory); }

}  // namespace item_model_window
}  // namespace

CActionItemModelWindow::CActionItemModelWindow(int32_t id, int32_t priority, int32_t heap, int32_t parent)
    : CActionBase(id, priority, heap, parent) {
    COwnedSIXAXISListener::Attach(&m_listener, 0, item_model_window::kListenerRow);
    m_layout.Create(kLayoutName, 1);
}

// ReleaseModel may already have run from Close; it leaves a null pointer behind, so running it
// again here is harmless. The listener attached in the constructor is given back last.
CActionItemModelWindow::~CActionItemModelWindow() {
    ReleaseModel();
    COwnedSIXAXISListener::Release(&m_listener);
}

void CActionItemModelWindow::CreateDrawNode() { new CDrawBase(this, nullptr, kItemWindowDrawPass, 1); }

const char* CActionItemModelWindow::CarvingModelName(int32_t model) {
    for (const item_model_window::CarvingModel& m : item_model_window::kCarvingModels)
        if (m.number == model) return m.name;
    return nullptr;
}

// Searches the table because the ids do not follow the kinds: item 243 is kind 0, 234 is kind 2
// and 241 is kind 13. An id that is no fish gives -1, which ShowItem and KnowsItem test for.
int32_t CActionItemModelWindow::FishKindOfItem(int32_t itemId) {
    for (int32_t k = 0; k < kFishKinds; ++k)
        if (item_model_window::kFishViewItems[k] == itemId) return k;
    return -1;
}

bool CActionItemModelWindow::IsCranePrizeItem(int32_t itemId) {
    for (int32_t id : item_model_window::kCraneViewItems)
        if (id == itemId) return true;
    return false;
}

bool CActionItemModelWindow::KnowsItem(int32_t itemId) { return FishKindOfItem(itemId) >= 0 || IsCranePrizeItem(itemId); }

// Leaves either a whole path or an empty string in the buffer, so a failed call cannot leave half
// a path. Without a usable buffer nothing is written at all.
bool CActionItemModelWindow::FormatModelPath(char* out, size_t size, const char* name) {
    if (out == nullptr || size == 0) return false;
    out[0] = '\0';
    if (name == nullptr || name[0] == '\0') return false;
    const int n = std::snprintf(out, size, "%s%s.gmd", kModelFolder, name);
    // snprintf returns the length the text needed without its terminator, so n equal to size
    // already means a cut: a 64-character path does not fit 64 bytes.
    if (n < 0 || size_t(n) >= size) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Builds the matrix that puts the bounding sphere (centre in 0 to 2, radius in 3) in front of an
// eye at the origin. It depends on its arguments alone; the camera it assumes is the one DrawModel
// sets.
void CActionItemModelWindow::ModelPlacement(const float sphere[4], int32_t yaw, int32_t pitch, float out[16]) {
    using namespace item_model_window;
    const float radius = std::fabs(sphere[3]) > kSmallestRadius ? std::fabs(sphere[3]) : kSmallestRadius;
    // Angles count 65536 to the full circle, so multiplying by pi / 65536 turns the field of view
    // into radians and halves it in one go: 8192 would be 45 degrees and gives 22.5.
    const float halfFov = float(kFov) * (3.14159265359f / 65536.0f);
    // The sine, not the tangent, because the edge of the view has to touch the sphere's side
    // rather than cut through it at the centre's depth. With a half angle of 30 degrees and a
    // radius of 1 the distance is 1.1 / 0.5 = 2.2.
    const float distance = radius * kViewMargin / std::sin(halfFov);
    // Applied to a vertex last to first: centred on the sphere, turned by heading, then pitch, then pushed
    // down the camera's view (-z).
    vqd::t_matrix_stack<2> s;
    s.translate(0.0f, 0.0f, -distance);
    s.rotate_x16(pitch);
    s.rotate_y16(yaw);
    s.translate(-sphere[0], -sphere[1], -sphere[2]);
    std::memcpy(out, s.top, 16 * sizeof(float));
}

CMesh* CActionItemModelWindow::GetModelMesh() const {
    if (m_modelFile == nullptr || !m_modelFile->IsLoaded()) return nullptr;
    CMesh* mesh = m_modelFile->GetMesh();
    return mesh != nullptr && mesh->model != nullptr ? mesh : nullptr;
}

// Having no file counts as settled: when LoadModel refuses the name, the window still gets from
// loading to shown, with an empty frame, instead of waiting forever.
bool CActionItemModelWindow::IsModelSettled() const { return m_modelFile == nullptr || m_modelFile->IsLoaded(); }

// Callers set m_modelName first. The old model goes before the new path is formed, because
// ReleaseModel also empties m_modelPath; a null, empty or overlong name therefore ends with no
// model at all.
void CActionItemModelWindow::LoadModel() {
    ReleaseModel();
    if (!FormatModelPath(m_modelPath, sizeof m_modelPath, m_modelName)) return;
    using namespace item_model_window;
    // The category holds for this one allocation; the pop must stay paired with the push, or later
    // allocations would land in the instance category too.
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    m_modelFile = new CFileMeshT<CMesh>(m_modelPath, vqd::eHEAP_CATEGORY_INSTANCE, kMeshKindValue, nullptr, kMeshFlagByte,
                                        0, 1, 0, kMeshCreationFlags, nullptr);
    vqd::heap_pop_category();
}

void CActionItemModelWindow::ReleaseModel() {
    delete m_modelFile;
    m_modelFile = nullptr;
    m_modelPath[0] = '\0';
}

// An unknown number returns before anything changes, so the model on view stays. Setting the item
// id to 0 keeps Draw from printing an item name under a carving.
bool CActionItemModelWindow::SetModel(int32_t model, int32_t /*value*/, int32_t /*flag*/) {
    const char* name = CarvingModelName(model);
    if (name == nullptr) return false;
    m_model = model;
    m_modelName = name;
    m_fishKind = -1;
    m_itemId = 0;
    m_state = kLoading;
    LoadModel();
    return true;
}

bool CActionItemModelWindow::ShowFish(int32_t kind, int32_t /*value*/, int32_t flag) {
    // The kind indexes the item table directly, so this check is what keeps the read inside its 18
    // entries.
    if (kind < 0 || kind >= kFishKinds) return false;
    m_fishKind = kind;
    m_itemId = item_model_window::kFishViewItems[kind];
    m_modelName = GetItemModelName(uint32_t(m_itemId));
    m_requestedCatch = flag != 0 ? 1 : 0;
    m_state = kLoading;
    LoadModel();
    return true;
}

// Fish are tried first and go through ShowFish, which records the kind; a crane prize has none and
// stores -1. Item 234 becomes kind 2, item 300 takes the crane path, and an id in neither table
// returns false with the window unchanged.
bool CActionItemModelWindow::ShowItem(int32_t itemId) {
    const int32_t kind = FishKindOfItem(itemId);
    if (kind >= 0) return ShowFish(kind, 1, 0);
    if (!IsCranePrizeItem(itemId)) return false;
    m_itemId = itemId;
    m_fishKind = -1;
    m_modelName = GetItemModelName(uint32_t(itemId));
    m_state = kLoading;
    LoadModel();
    return true;
}

void CActionItemModelWindow::Close() {
    // A second call must not restart the animation or refill the countdown, which would keep the
    // window open longer.
    if (m_state == kClosing) return;
    m_state = kClosing;
    m_animation = kCloseAnimation;
    m_animationFlags = kCloseAnimationFlags;
    m_closeFrames = kClosingFrames;
    if (CSEObj* frame = m_layout.Obj(kFrameObject)) frame->SetAnim(kCloseAnimation, kCloseAnimationFlags);
    // The model leaves with the input; only the frame plays its way out.
    ReleaseModel();
}

void CActionItemModelWindow::Update() {
    switch (m_state) {
        case kLoading: {
            // Stepped on its own line rather than inside the condition, so the layout advances on
            // every update while the model is still loading.
            const bool layout = m_layout.Step();
            if (layout && IsModelSettled()) m_state = kShown;
            break;
        }
        case kShown: {
            // Leaving is tested before turning, and the break skips the turn, since Close has just
            // released the model.
            if (ListenerButton(m_listener, ConfirmButtonIndex) != 0 || ListenerButton(m_listener, CancelButtonIndex) != 0) {
                m_lastCue = kItemCueCancel;
                item_model_window::Cue(kItemCueCancel);
                Close();
                break;
            }
            const uint32_t held = ListenerPressed(m_listener, kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight);
            // The mask wraps the angle within 0 to 65535: a step of 256 to the left from 0 gives
            // -256, which becomes 65280. Opposite directions held together cancel out, and pitch
            // has no stop, so the model can be tipped right over.
            if ((held & kPadMenuLeft) != 0) m_yaw = (m_yaw - kTurnStep) & 0xFFFF;
            if ((held & kPadMenuRight) != 0) m_yaw = (m_yaw + kTurnStep) & 0xFFFF;
            if ((held & kPadMenuUp) != 0) m_pitch = (m_pitch - kTurnStep) & 0xFFFF;
            if ((held & kPadMenuDown) != 0) m_pitch = (m_pitch + kTurnStep) & 0xFFFF;
            break;
        }
        case kClosing: {
            // Gone once the closing time has run and the closing animation has played; an animation that
            // never ends (a looping one in the data) holds it ten closing times at most.
            CSEObj* frame = m_layout.Obj(kFrameObject);
            // The count runs on below zero to serve as the time limit as well. Started at 20, it
            // lets the window go from the 20th update if the animation has played, and ends it
            // regardless at -200, on the 220th.
            --m_closeFrames;
            const bool played = frame == nullptr || frame->IsFinished();
            if ((m_closeFrames <= 0 && played) || m_closeFrames <= -kClosingFrames * 10) Kill();
            break;
        }
        default: m_layout.Step(); break;
    }
}

void CActionItemModelWindow::Draw() {
    if (m_state != kShown) return;
    DrawModel();
    if (m_itemId != 0) m_layout.Print(kFrameObject, CseNodeId(0, 0, kNameNode), GetItemName(uint16_t(m_itemId)));
}

// Draws with a camera of its own and then restores the pass's matrices. The early return comes
// before any render state is touched, so a missing mesh needs no restoring.
void CActionItemModelWindow::DrawModel() {
    CMesh* mesh = GetModelMesh();
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    if (mesh == nullptr || stack == nullptr) return;
    const vqd::cgs_model* model = mesh->model;
    // The window's own camera: from the origin down -z, the pass's view and projection put back after.
    float view[16], projection[16];
    const vqd::render_context* context = vqd::gs_current_render_context();
    // Without a context these two arrays stay unfilled, which is why the restore at the end
    // repeats the same test.
    if (context != nullptr) {
        std::memcpy(view, context->transform.view.m, sizeof view);
        std::memcpy(projection, context->transform.projection.m, sizeof projection);
    }
    static constexpr float kEye[3] = {0.0f, 0.0f, 0.0f}, kLook[3] = {0.0f, 0.0f, -1.0f}, kUp[3] = {0.0f, 1.0f, 0.0f};
    vqd::gs_set_view_look_at(kEye, kLook, kUp);
    float aspect = 16.0f / 9.0f;
    // The height is checked before dividing; with no context or a height of 0 the 16:9 default
    // stands.
    if (context != nullptr && context->transform.viewport_size.v[1] > 0.0f)
        aspect = context->transform.viewport_size.v[0] / context->transform.viewport_size.v[1];
    vqd::gs_set_perspective(kFov, kNear, kFar, aspect);
    if (CActLightManager* lights = GetLightManager(); lights != nullptr && vqd::gs_lighting_enabled())
        lights->BindCharaDirLight();
    // If the push fails only the model is skipped; the camera is still restored below. The pop
    // belongs inside this block so that it matches a push that succeeded.
    if (stack->push()) {
        float placement[16];
        ModelPlacement(model->bounds[0], m_yaw, m_pitch, placement);
        stack->load(placement);
        RigidModelDraw request;
        request.model = model;
        // The palette is worked out while the placement is on top of the stack. When there are no
        // nodes, or no palette comes back, the placement is set as the world matrix instead.
        if (model->nodes != nullptr && model->node_count != 0) {
            float (*palette)[16] = vqd::gs_model_calc_node_world(model, nullptr);
            if (palette != nullptr) {
                request.palette = vqd::gs_model_calc_node_matrices(model, palette, palette);
                request.paletteCount = model->node_count;
            }
        }
        if (request.palette == nullptr) vqd::gs_set_world_matrix(placement);
        DrawRigidModel(request);
        stack->pop();
    }
    if (context != nullptr) {
        vqd::gs_set_view_matrix(view);
        vqd::gs_set_projection_matrix(projection);
    }
}
