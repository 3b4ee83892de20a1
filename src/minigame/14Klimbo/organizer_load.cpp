// The booth's set-up after its files: the protagonist of a booth that stands alone, the meshes it waits
// for, the claws and render elements of the machines, the story's layouts at load, the render matrices and
// the onlookers the mission calls for.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/model/model_instance.h"
#include "src/sixaxis_slot.h"
#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/entity/entity_registry.h"
#include "src/fighter/fighter_spawn_record.h"
#include "src/fighter/stalker_manager.h"
#include "src/fighter/name_key.h"
#include "src/human.h"
#include "src/human_draw.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/minigame/14Klimbo/render_element.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_resource_manager.h"
#include "src/msg/scenario_state.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace mg_ufo {

namespace {

constexpr int32_t kFlagStoryLayoutsOff = 847;
// AreMeshesLoaded stops at the first of these that isn't ready, so the order decides only how
// early the check gives up, never its result.
constexpr int32_t kMeshWaitOrder[] = {28, 29, 39, 40, 41, 42, 43, 44, 30, 31, 32, 33, 34, 35, 36, 37, 38};
constexpr int32_t kFirstLaterMesh = 45;
constexpr int32_t kWindowFront = 30;
constexpr int32_t kWindowLeft = 31;
constexpr int32_t kWindowRight = 32;
constexpr int32_t kPrizeOutWindows[2] = {33, 34};
constexpr int32_t kFloorMask0 = 35;
constexpr int32_t kHubMesh = 28;
constexpr int32_t kArmMesh = 29;
constexpr int32_t kAudienceFixedParam = 175;
constexpr const char* kStandAloneModel = "c_cm_hodan";

// An empty slot counts as ready, so a mesh that was never made can't hold the booth back.
bool MeshReady(const mesh* m) { return m == nullptr || m->IsLoaded(); }

bux::mat44 TranslationRows(const bux::vec4& t) {
    bux::mat44 m = bux::mat_identity();
    m.r[3] = bux::vec4{t.x, t.y, t.z, 1.0f};
    return m;
}

}  // namespace

bux::mat44 BoothSceneTransform() {
    // Row vectors: p' = ((p + second) R) + first.
    const float h = std::sqrt(0.5f);
    // The square root of 0.5 is both the sine and cosine of 45 degrees, half the turn, so this
    // quaternion is a quarter turn about the y axis.
    const bux::mat44 r = bux::rotation_rows(bux::vec4{0, h, 0, h});
    return bux::multiply(bux::multiply(TranslationRows(bux::vec4{0.849794f, -0.070463f, -0.499325f, 0}), r),
                         TranslationRows(bux::vec4{-0.867248f, 0.308668f, -0.89668f, 0}));
}

// Gives -1 when the stage action is absent or of another type.
int32_t StageAreaNumber() {
    const auto* stage = dynamic_cast<const CActionStage*>(GetActionById(kStageActionId));
    return stage != nullptr ? stage->GetCurrentAreaId() : -1;
}

// Only a stand-alone booth asks for its own fighter, and without a fighter manager playerSlot
// keeps its old value. The phase and both timers are reset in either case.
void organizer::CreatePlayerCharacter() {
    if ((flags & kUfoStandAlone) != 0) {
        FighterSpawnRecord r;
        r.flags = 0;
        MakeNameKey(r.modelKey, kStandAloneModel);
        std::strncpy(r.displayName, "名無し", sizeof r.displayName - 1);
        std::strncpy(r.eventMotionName, "eMID_NONE", sizeof r.eventMotionName - 1);
        r.role = kRolePlayer;
        if (CActionFighterManager* fm = GetFighterManager()) playerSlot = fm->RequestFighter(r);
    }
    phase = kPhaseOutside;
    phaseTime = 0;
    holdTime = 0;
}

// Never blocks: it returns without the flag while a mesh is still loading, and a later call starts
// the check again. Until the flag is set, DrawBooth and DrawPrizeSetExtras draw nothing.
void organizer::AreMeshesLoaded() {
    for (int32_t i : kMeshWaitOrder)
        if (!MeshReady(meshes[i])) return;
    for (int32_t i = kFirstLaterMesh; i < kUfoMeshes; ++i)
        if (!MeshReady(meshes[i])) return;
    // The prize models are not waited for: a prize whose model is late is simply not drawn yet.
    flags |= kUfoMeshesLoaded;
}

void organizer::SetUpMachines() {
    // The claws come before the walk over the scene, so that bodies they add to it get render
    // elements too.
    BuildClaws();
    for (uint32_t i = 0; i < scene.node_count(); ++i)
        if (bux::node* n = scene.node_at(i)) AddRenderElement(n);
    // DrawWindowMesh multiplies by this matrix last, after the mesh's own rotation and position,
    // which are therefore relative to the booth.
    for (int32_t i = kWindowFront; i <= kPrizeOutWindows[1]; ++i)
        if (meshes[i] != nullptr) meshes[i]->matrix = scene.transform;
    // Indexed from mesh 30: mesh 31 gets mode 0, which makes DrawWindowMesh leave the directional
    // light alone, while mesh 32 gets mode 2 and is lit from that mode's direction.
    static constexpr int32_t kLightModes[5] = {1, 0, 2, 1, 1};
    for (int32_t i = 0; i < 5; ++i)
        if (meshes[kWindowFront + i] != nullptr) meshes[kWindowFront + i]->lightMode = kLightModes[i];
    // Meshes 30 to 32 get no element here because DrawPrizeSetExtras draws them itself.
    for (int32_t i : kPrizeOutWindows) AddMeshRenderElement(meshes[i]);
}

void organizer::PlaceStoryLayoutsAtLoad() {
    if (protagonist != kStoryLayoutProtagonist) return;
    if (StageAreaNumber() != kStoryLayoutArea) return;
    if (CScenarioState::TestNamedFlag(kFlagStoryLayoutsOff, 1) != 0) return;
    const bool asked = CScenarioState::TestNamedFlag(kFlagStoryLayoutAsked, 1) != 0;
    const bool done = CScenarioState::TestNamedFlag(kFlagStoryLayoutDone, 1) != 0;
    const bool end = CScenarioState::TestNamedFlag(kFlagStoryLayoutEnd, 1) != 0;
    // Asked but not done places layouts 21 and 23; asked, done and ended places 22 and 23. Asked
    // and done without the end flag matches neither branch, so the prize sets stay as they were.
    if (asked && !done) {
        prizeSet[0] = prizeSet[1] = 0;
        PlaceStoryLayout21();
        PlaceStoryLayout23();
    } else if (asked && end && done) {
        prizeSet[0] = prizeSet[1] = 0;
        PlaceStoryLayout22();
        PlaceStoryLayout23();
    }
}

// A filled user_data marks a body that already has its element, so a repeated call adds no second
// one. The organizer owns the element until ReleaseRenderObjects deletes it.
void organizer::AddRenderElement(bux::node* n) {
    if (n == nullptr || owner == nullptr || n->user_data != nullptr) return;
    n->user_data = new render_element(this, owner, n, nullptr);
}

void organizer::AddMeshRenderElement(mesh* m) {
    if (m == nullptr || owner == nullptr || m->renderElement != nullptr) return;
    m->renderElement = new render_element(this, owner, nullptr, m);
}

// Each pointer is cleared after its delete, so a second call finds nothing to free. The cast
// relies on user_data holding nothing but a render_element.
void organizer::ReleaseRenderObjects() {
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        if (n == nullptr) continue;
        delete static_cast<render_element*>(n->user_data);
        n->user_data = nullptr;
    }
    for (mesh*& m : meshes) {
        if (m == nullptr) continue;
        // The element goes before its mesh, since the only pointer used to reach it is stored in
        // the mesh.
        delete m->renderElement;
        m->renderElement = nullptr;
        delete m;
        m = nullptr;
    }
}

// Row vectors again: the body's rotation, then its position within the booth, then the booth's
// place in the world.
bux::mat44 organizer::BodyPlacement(const bux::node* n) const {
    return bux::multiply(bux::multiply(bux::rotation_rows(n->orientation), TranslationRows(n->position)),
                         scene.transform);
}

// Claw bodies carry special slot values that map to meshes 28 and 29; for other bodies the slot is
// itself the mesh index. Callers must accept null, which is returned for a slot outside the table.
mesh* organizer::BodyMesh(const bux::node* n) const {
    if (n == nullptr || n->blueprint == nullptr) return nullptr;
    int32_t slot = int32_t(n->blueprint->slot);
    if (slot == int32_t(kClawHubSlot)) slot = kHubMesh;
    else if (slot == int32_t(kClawArmSlot)) slot = kArmMesh;
    return slot >= 0 && slot < kUfoMeshes ? meshes[slot] : nullptr;
}

void organizer::UpdateRenderMatrices() {
    for (uint32_t i = 0; i < scene.node_count(); ++i) {
        bux::node* n = scene.node_at(i);
        // A hidden body keeps its last matrix.
        if (n == nullptr || (n->flags & 0x40u) != 0) continue;
        // The centre stays zero while the model is missing, so the matrix is still valid and is
        // corrected by the first update after the model arrives.
        bux::vec4 c{};
        if (const mesh* m = BodyMesh(n); m != nullptr && m->GetMesh() != nullptr && m->GetMesh()->model != nullptr) {
            const float* b = m->GetMesh()->model->bounds[0];
            c = bux::vec4{b[0], b[1], b[2], 0};
        }
        // Row vectors: the model is moved by the offset and off its centre first, then placed.
        const bux::mat44 shift = TranslationRows(bux::xyz(n->model_offset - c));
        // With a model offset of 0.1 in y and a bounds centre at 0.5, the shift is -0.4, which
        // puts the centre of the model 0.1 above the body's origin before the body is placed.
        n->draw_matrix = bux::multiply(shift, BodyPlacement(n));
    }
}

void organizer::UpdateMachineVisible() {
    machineVisible = 0;
    if (g_pCullingFOV == nullptr) return;
    // A camera index out of range falls back to view 0, which keeps the array read in bounds.
    const int32_t v = SceneCameras.currentCamera >= 0 && SceneCameras.currentCamera < kSceneCameraCount
                          ? SceneCameras.currentCamera
                          : 0;
    const auto* view = reinterpret_cast<const float(*)[4]>(SceneCameras.view[v]);
    auto seen = [&](int32_t i, const bux::mat44& place) {
        const mesh* m = meshes[i];
        if (m == nullptr || m->GetMesh() == nullptr || m->GetMesh()->model == nullptr) return false;
        const auto* model = m->GetMesh()->model;
        return g_pCullingFOV->IsOrientedBoxVisible(nullptr, model->bounds[0], model->bounds[1],
                                                   reinterpret_cast<const float(*)[4]>(&place), view) != 0;
    };
    for (int32_t i : {kWindowFront, kWindowLeft, kWindowRight})
        if (seen(i, scene.transform)) {
            machineVisible = 1;
            return;
        }
    // Tested only when no window is in view. This mesh takes no scene transform because DrawBooth
    // also places it directly in world space.
    machineVisible = seen(kFloorMask0, bux::mat_identity()) ? 1 : 0;
}

void organizer::UpdateTargetAndAudience() {
    audienceKind = 0;
    targetEntity = 0;
    // The player's followers are the story's targets here: the first one registered with value 1 (one the
    // follower manager never moves away) is the onlooker called for, sized by his own height.
    if (const auto* stalkers = dynamic_cast<const CActStalkerManager*>(GetActionById(kStalkerManagerActionId))) {
        // The count is capped so the loop can't run past the follower arrays.
        const uint32_t n = std::min(stalkers->count, CActStalkerManager::kMaxStalkers);
        for (uint32_t i = 0; i < n; ++i)
            if (stalkers->values[i] == 1 && stalkers->stalkerIds[i] != -1) {
                audienceKind = 1;
                targetEntity = uint32_t(stalkers->stalkerIds[i]);
                break;
            }
    }
    if (audienceKind != 0 && g_pEntityManager != nullptr)
        if (const auto* target = dynamic_cast<const Human*>(g_pEntityManager->FindById(targetEntity));
            target != nullptr && target->m_humanDraw != nullptr) {
            // A height class outside the table leaves audienceParam at its previous value.
            const int32_t row = target->m_humanDraw->m_heightClass;
            if (row >= 0 && row < kHumanHeightRows) audienceParam = HumanHeightTable[row].centimetres;
        }
    // Runs before the pad is read, so that the held buttons below can override the mode it sets.
    UpdateTargetMode();
    if ((flags & kUfoStandAlone) == 0 || listener == nullptr) return;
    const PadButtonState* pad = listener->GetInputState();
    if (pad == nullptr) return;
    // Only the buttons this listener may read count as held.
    const uint32_t held = pad->held & static_cast<uint32_t>(pad->reader != nullptr ? pad->reader->buttons : -1);
    // Bit 6 forces kind 1 with mode 0, or mode 1 with bit 7, or else mode 2 with bit 5; only modes
    // 1 and 2 are also kept in stickyTargetMode. Without bit 6, bit 4 gives kind 2, or kind 3 with
    // bit 5. With neither held, the follower's result stands.
    if ((held & (1u << 6)) != 0) {
        audienceKind = 1;
        targetMode = 0;
        if ((held & (1u << 7)) != 0) targetMode = stickyTargetMode = 1;
        else if ((held & (1u << 5)) != 0) targetMode = stickyTargetMode = 2;
    } else if ((held & (1u << 4)) != 0) {
        audienceKind = (held & (1u << 5)) != 0 ? 3 : 2;
    }
}

// Makes the onlookers once; the flag turns later calls away.
void organizer::CreateAudience() {
    if ((flags & kUfoAudienceMade) != 0 || audienceKind == 0) return;
    if (audience != nullptr) {
        flags |= kUfoAudienceMade;
        return;
    }
    const Motion::ResourceManager* motions = MotionManager::Get();
    // Returns without setting the flag while motions are still loading, so a later call tries
    // again.
    if (motions != nullptr && !motions->IsIdle()) return;
    const float up[4] = {0, 1, 0, 0};
    // Only kind 1 is sized by audienceParam; the other kinds use the fixed value.
    audience = new human_audience(up, 0.0f, audienceKind, audienceKind == 1 ? audienceParam : kAudienceFixedParam);
    EnqueueSibling(audience);
    AddChild(audience);
    flags |= kUfoAudienceMade;
}

}  // namespace mg_ufo
