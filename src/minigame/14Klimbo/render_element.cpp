/*
 * Draws one booth item per element, either a scene body or a free mesh, and tells the scene passes
 * whether to take it and at what depth. The constructor registers the element with its action.
 * UpdateVisibility then culls it against the current camera and writes the node depth, while Draw
 * hands the item to the organizer for the current pass. Light values changed for one item are put
 * back before Draw returns, since other draws use the same light manager.
 */
#include "src/minigame/14Klimbo/render_element.h"

#include <cmath>

#include "engine/gs/render_context.h"
#include "engine/model/model_instance.h"
#include "src/action/action_manager.h"
#include "src/action/action_root.h"
#include "src/hact/hact_manager.h"
#include "src/light_manager/light_manager.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_mesh.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/minigame/14Klimbo/ufo_mesh.h"
#include "src/scene/culling.h"
#include "src/scene/scene_pass.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace mg_ufo {

namespace {

constexpr uint32_t kBodyHidden = 0x40;
constexpr uint32_t kBodyShadowless = 0x80000;
constexpr uint32_t kBodyPrize = 0x200000;
constexpr float kHighAboveY = 1.2f;
constexpr uint32_t kPrizeAmbient = 0xFFA0A0A0u;
constexpr int32_t kPrizeLightSet = 1;
constexpr float kPrizeLightIntensity = 0.2f;
constexpr float kLightModeDirs[3][4] = {
    {0.02f, -0.999f, 0.008f, 0}, {-0.018f, -0.808f, 0.587f, 0}, {0.691f, -0.562f, 0.453f, 0}};

bool HeatActionRunning() {
    const CActionHActManager* h = GetHActManager();
    return h != nullptr && h->IsActive();
}

// Row-vector product a · b of two 4 x 4 matrices.
void MulRows(const float (*a)[4], const float (*b)[4], float (*out)[4]) {
    // out must be separate from a and b, as entries are written while later ones still read both
    // inputs.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            out[i][j] = s;
        }
}

}  // namespace

// Modes 1 to 3 give rows 0 to 2. Any other mode gives null, which Draw takes as leaving the light
// direction alone.
const float* LightModeDirection(int32_t mode) { return mode >= 1 && mode <= 3 ? kLightModeDirs[mode - 1] : nullptr; }

float NearestOrientedBoxDepth(const float* centre, const float* halfExtents, const float (*model)[4],
                              const float (*view)[4]) {
    float mv[4][4];
    MulRows(model, view, mv);
    // The centre goes through the model matrix and the view as well: a depth of the untransformed model
    // centre would sort every booth mesh as if it stood at the eye.
    const float cz = centre[0] * mv[0][2] + centre[1] * mv[1][2] + centre[2] * mv[2][2] + mv[3][2];
    float reach = 0;
    // Absolute values are needed because a half-axis may point towards or away from the eye; their
    // sum is the box's full reach along z. With no rotation, a centre at view z 10 and a half
    // depth of 2 give 10 - 2 = 8.
    for (int a = 0; a < 3; ++a) reach += std::fabs(halfExtents[a] * mv[a][2]);
    return cz - reach;
}

render_element::render_element(mg_ufo::organizer* owner, CActionBase* action, bux::node* body, mg_ufo::mesh* drawn)
    : CDrawBase(), CVisibleBase(action, 0), organizer(owner), object(body), mesh(drawn) {
    // Without an action Setup is skipped, so the element is listed in none of these passes.
    if (action != nullptr) Setup(action, static_cast<CVisibleBase*>(this), kRenderElementPasses, 1);
}

render_element::~render_element() { CVisibleBase::Unregister(); }

uint32_t render_element::BodyDrawFlags() const {
    // Starting from 7, switch A takes away bit 1 and switch B takes away bits 2 and 4: A off
    // leaves 6, B off leaves 1, both off leave 0. A shadowless body with both on ends at 5.
    uint32_t m = 7u - (modeSwitchA == 0 ? 1u : 0u) - (modeSwitchB == 0 ? 6u : 0u);
    m &= 0xFFu;
    if (object != nullptr && (object->flags & kBodyShadowless) != 0) m &= ~2u;
    return m;
}

void render_element::Draw() {
    if (organizer == nullptr) return;
    const int32_t pass = SceneCameras.currentPass;
    if (object != nullptr) {
        // During a heat action the booth's bodies stay out of the picture; the booth's meshes do not.
        if (HeatActionRunning()) return;
        CActLightManager* lights = GetLightManager();
        const bool prize = lights != nullptr && (object->flags & kBodyPrize) != 0;
        uint32_t keptAmbient = 0, keptColour = 0;
        float keptIntensity = 0, keptDir[4] = {}, keptDir2[4] = {};
        const uint32_t slot = vqd::gs_worker_slot();
        // The set in use is kept per worker slot. A slot beyond the table counts as already using
        // the prize set, which avoids reading past the array and also skips the switch and its
        // undoing.
        const int32_t keptSet = prize && slot < kLightSlots ? lights->lightSet[slot] : kPrizeLightSet;
        const float origin[4] = {};
        if (prize) {
            // Prizes are lit as characters are: a soft white light from above and a grey ambient.
            lights->PushLightState();
            // Selecting a set marks the bound lights stale: only when it is not the one in use.
            if (keptSet != kPrizeLightSet) lights->SetLightSet(kPrizeLightSet);
            // The old values must be read before the first setter below; read later, they would be
            // the prize light itself.
            keptAmbient = lights->GetAmbientColor(1);
            keptColour = lights->GetDirLightColor(1, 0);
            keptIntensity = lights->GetDirLightIntensity(1, 0);
            lights->GetDirLightDir(1, 0, keptDir, keptDir2);
            lights->SetAmbientColor(1, kPrizeAmbient);
            lights->SetDirLightColor(1, 0, 0xFFFFFFFFu);
            lights->SetDirLightIntensity(1, 0, kPrizeLightIntensity);
            // Normalises the direction (-0.5, -1, 0): n is about 1.118, giving roughly (-0.447,
            // -0.894, 0).
            const float n = std::sqrt(0.5f * 0.5f + 1.0f);
            const float dir[4] = {-0.5f / n, -1.0f / n, 0, 0};
            lights->SetDirLightDir(1, 0, dir);
            lights->BindCharaDirLight();
            lights->BindCharaLightsAt(origin);
        } else if (lights != nullptr) {
            lights->BindStageDirLight();
            // The translation sits in row 3 of the draw matrix, so the stage lights are picked for
            // where the body stands.
            const float at[4] = {object->draw_matrix.r[3].x, object->draw_matrix.r[3].y, object->draw_matrix.r[3].z, 0};
            lights->BindStageLightsAt(at);
        }
        organizer->DrawSceneBody(pass, object, BodyDrawFlags());
        // Values go back first, then the pushed state, then the light set, in the reverse order of
        // the setup above.
        if (prize) {
            lights->SetAmbientColor(1, keptAmbient);
            lights->SetDirLightColor(1, 0, keptColour);
            lights->SetDirLightIntensity(1, 0, keptIntensity);
            lights->SetDirLightDir(1, 0, keptDir);
            lights->PopLightState();
            // The next draw of this thread finds the set it had, with its lights bound again.
            if (keptSet != kPrizeLightSet) lights->SetLightSet(keptSet);
            lights->BindCharaDirLight();
            lights->BindCharaLightsAt(origin);
        }
        return;
    }
    if (mesh == nullptr) return;
    const auto* stage = dynamic_cast<const CActionBase*>(GetActionById(kStageActionId));
    // Free meshes are left out while the stage action has this flag set. With no stage action they
    // are drawn.
    if (stage != nullptr && const_cast<CActionBase*>(stage)->TestFlag3() != 0) return;
    CActLightManager* lights = GetLightManager();
    const float* dir = LightModeDirection(mesh->lightMode);
    float kept[4] = {}, kept2[4] = {};
    if (lights != nullptr && dir != nullptr) {
        lights->GetDirLightDir(1, 0, kept, kept2);
        lights->SetDirLightDir(1, 0, dir);
    }
    // Bit 1 is forced on, whatever the mesh's own draw flags hold.
    organizer->DrawMeshAt(pass, mesh, mesh->drawFlags | 1u, mesh->position, mesh->rotation,
                     bux::vec4{1, 1, 1, 1});
    // Uses the same condition as the change above, so a direction is restored only if one was
    // saved.
    if (lights != nullptr && dir != nullptr) lights->SetDirLightDir(1, 0, kept);
}

// Returning 0 keeps the element out of the pass; 1 means its depth has been written. Bodies are
// tested for camera 0 and reuse that answer, while meshes are tested again for each camera.
int32_t render_element::UpdateVisibility() {
    if (organizer == nullptr) return 0;
    const int32_t v = SceneCameras.currentCamera;
    const float(*view)[4] =
        v >= 0 && v < kSceneCameraCount ? reinterpret_cast<const float(*)[4]>(SceneCameras.view[v]) : nullptr;
    static constexpr float kIdentityView[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // A camera index outside the table falls back to the identity view instead of reading past the
    // array.
    if (view == nullptr) view = kIdentityView;
    if (object != nullptr) {
        if ((object->flags & (bux::kFixed | kBodyHidden)) != 0) return 0;
        // The box test runs in the first visibility pass only; the others take its answer and the depth.
        if (v == 0) {
            const bux::mat44 place = organizer->BodyPlacement(object);
            const bux::mesh* shape = object->blueprint != nullptr ? object->blueprint->mesh : nullptr;
            if (g_pCullingFOV != nullptr && shape != nullptr) {
                const float c[4] = {shape->center.x, shape->center.y, shape->center.z, 0};
                const float h[4] = {shape->half_extents.x, shape->half_extents.y, shape->half_extents.z, 0};
                visible = g_pCullingFOV->IsOrientedBoxVisible(&depth, c, h,
                                                              reinterpret_cast<const float(*)[4]>(&place), view) != 0;
            } else {
                // With no culling object everything counts as visible. With one but no mesh to
                // take a box from, the body counts as not visible.
                visible = g_pCullingFOV == nullptr;
            }
            // Kept apart from visible because a body outside the view can still throw a shadow
            // into it.
            shadow = organizer->machineVisible != 0;
            // Until the entering phase is over, bodies above 1.2 cast none: one at 1.5 is dropped,
            // one at exactly 1.2 is not.
            if (organizer->phase <= kPhaseEntering && object->position.y > kHighAboveY) shadow = false;
        }
    } else if (mesh != nullptr) {
        CMesh* m = mesh->GetMesh();
        if (m == nullptr || m->model == nullptr) return 0;
        // The translation in the last row shows the row-vector order: rotate first, then move to
        // the position, then apply the mesh's own matrix.
        const bux::mat44 place = bux::multiply(
            bux::multiply(bux::rotation_rows(mesh->rotation),
                          bux::mat44{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0},
                                      {mesh->position.x, mesh->position.y, mesh->position.z, 1}}}),
            mesh->matrix);
        const auto* rows = reinterpret_cast<const float(*)[4]>(&place);
        visible = g_pCullingFOV == nullptr ||
                  g_pCullingFOV->IsOrientedBoxVisible(nullptr, m->model->bounds[0], m->model->bounds[1], rows, view) != 0;
        // The culling call above gets no depth pointer, so the sort depth is worked out here from
        // the same box.
        depth = NearestOrientedBoxDepth(m->model->bounds[0], m->model->bounds[1], rows, view);
        shadow = false;
        third = true;
    }
    // Meshes have shadow set to false, so for them visibility alone decides.
    if (!visible && !shadow) return 0;
    WriteDrawNodeDepth(v, depth);
    return 1;
}

}  // namespace mg_ufo
