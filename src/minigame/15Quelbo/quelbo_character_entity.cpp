#include "src/minigame/15Quelbo/quelbo_character_entity.h"

#include <cmath>

#include "engine/gs/gs_pass_constants.h"
#include "engine/gs/gs_render.h"
#include "engine/gs/material_blocks.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/camera/camera_manager.h"
#include "src/file/file_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/stage/stage_draw_nodes.h"
#include "src/stage_parts/stage_parts_draw.h"

namespace mng_quelbo {

namespace {

constexpr float kCharacterPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

CMesh* MeshOf(CFileMeshT<CMesh>* loader) { return loader != nullptr ? loader->mesh : nullptr; }

// The colour alpha of the draws that follow, in the device's colour block and in the render state the
// mesh draws read.
void SetDrawAlpha(float alpha) {
    vqd::gs_set_color_alpha(alpha);
    vqd::gs_render_state().colour[3] = alpha;
}

}  // namespace

float CharacterFadeColourW(float d) { return 4096.0f + 4096.0f * Clamp01((d - 5.0f) / 7.0f); }
float CharacterFadeScale(float d) { return 1.0f - 0.5f * Clamp01((d - 3.2f) / 2.9999998f); }

void CCharacterGemetry::Update() {
    if (Model == nullptr) return;
    float placement[4][4];
    Placement(placement);
    Model->UpdateModel(placement);
}

void CCharacterGemetry::Placement(float out[4][4]) const {
    const float a = float(Heading) * (2.0f * kCharacterPi / 65536.0f);
    const float c = std::cos(a), s = std::sin(a);
    const float m[4][4] = {{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f},
                           {Position[0], Position[1], Position[2], 1.0f}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[r][k] = m[r][k];
}

// Each of the kind's named nodes is drawn on its own with its parameter value in the render state, then the
// rest of the model with the whole-model value; every section takes its node matrices of the frame.
namespace {

// The sorted pass draws the model later, section by section: it shows the same face and nose parts as
// the opaque draw, each section on the node matrices of the frame.
bool ContestantSectionDraws(const void* context, CMesh* mesh, const vqd::cgs_model_mesh* section) {
    const SContestantModel* model = static_cast<const SContestantModel*>(context);
    if (model->IsHiddenFacePart(section->node)) return false;
    if (model->NodeMatrices == nullptr || model->NodeMatrixCount == 0) return true;
    return mesh->SetSectionMatrices(section, model->NodeMatrices, model->NodeMatrixCount);
}

}  // namespace

void CCharacterGemetry::DrawAttachment(CMesh* at) {
    const StageSortFilter sorted{&ContestantSectionDraws, Model};
    // Below full colour alpha the whole model goes to the stage's sorted pass, as any stage part does.
    if (vqd::gs_render_state().colour[3] < 1.0f) {
        StageSortQueueMeshFiltered(at, sorted);
        return;
    }
    const vqd::cgs_model* model = at->model;
    const uint32_t sections = at->SectionCount();
    const bool haveMatrices = Model->NodeMatrices != nullptr && Model->NodeMatrixCount != 0;
    // The opaque state a stage part draws under.
    vqd::gs_set_blend_mode(0);
    vqd::gs_mesh_set_blend(0);
    vqd::gs_mesh_set_depth(0);
    auto drawSection = [&](const vqd::cgs_model_mesh* s) {
        if ((at->SectionPassMask(s) & 0x11) == 0) return;
        // Of the face set only the part the motion's face channel chose is shown.
        if (Model->IsHiddenFacePart(s->node)) return;
        if (haveMatrices ? at->SetSectionMatrices(s, Model->NodeMatrices, Model->NodeMatrixCount) : true)
            MeshSectionDrawMaterial(at, s);
    };
    auto isNamed = [&](uint32_t node) {
        for (int32_t n = 0; n < kContestantNodes; ++n)
            if (Model->NodeIndex[n] >= 0 && uint32_t(Model->NodeIndex[n]) == node) return true;
        return false;
    };
    for (int32_t n = 0; n < kContestantNodes; ++n) {
        if (Model->NodeIndex[n] < 0) continue;
        vqd::gs_set_node_param(Model->NodeParams[n]);
        for (uint32_t i = 0; i < sections; ++i)
            if (model->meshes[i].node == uint32_t(Model->NodeIndex[n])) drawSection(&model->meshes[i]);
    }
    vqd::gs_set_node_param(Model->ModelParam);
    for (uint32_t i = 0; i < sections; ++i)
        if (!isNamed(model->meshes[i].node)) drawSection(&model->meshes[i]);
    // The blended materials go to the stage's sorted pass, as any stage part's do.
    if ((at->passMaskUnion & 0xEE) != 0) StageSortQueueMeshFiltered(at, sorted);
}

void CCharacterGemetry::DrawModels() {
    // The contestant's fade scales the pass's colour alpha while its models draw: below 1 they go to the
    // sorted pass at that opacity. The pass's own alpha comes back afterwards.
    const float passAlpha = vqd::gs_render_state().colour[3];
    const bool faded = Model->Fade < 1.0f;
    if (faded) SetDrawAlpha(passAlpha * Clamp01(Model->Fade));
    StagePartsSetWorldMatrix(Model->ModelMatrix);
    if (CMesh* at = MeshOf(Model->Attachment); at != nullptr && at->model != nullptr) DrawAttachment(at);
    if (Model->MaskShown != 0) {
        StagePartsSetWorldMatrix(Model->ModelMatrix);
        if (CMesh* mask = MeshOf(Model->Mask)) mask->DrawStagePart();
        ++MaskDraws;
    }
    if (faded) SetDrawAlpha(passAlpha);
}

void CCharacterGemetry::DrawMain() {
    if (Model == nullptr || Model->Loaded == 0) return;
    if (CActLightManager* lights = GetLightManager()) {
        lights->SetDirLightDir(0, 0, Model->LightDirection);
        lights->BindCharaDirLight();
    }
    ++MainDraws;
    DrawModels();
}

void CCharacterGemetry::DrawSecond() {
    if (Model == nullptr || Model->Loaded == 0) return;
    float d = 0.0f;
    if (CCameraBase* camera = g_pActionCameraManager != nullptr ? g_pActionCameraManager->GetCurrentCamera() : nullptr) {
        const float* eye = camera->GetEye();
        const float* origin = Model->ModelMatrix[3];
        const float dx = eye[0] - origin[0], dy = eye[1] - origin[1], dz = eye[2] - origin[2];
        d = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    LastFadeColourW = CharacterFadeColourW(d);
    LastFadeScale = CharacterFadeScale(d);
    const float colour[4] = {0.0902f, 0.2706f, 0.3294f, LastFadeColourW};
    const float scale[4] = {LastFadeScale, LastFadeScale, 0.0f, 0.0f};
    vqd::gs_set_pass_colour(colour);
    vqd::gs_set_colour_scale(scale);
    DrawModels();
}

CCharacterEntity::CCharacterEntity(SContestantModel* model) {
    Geometry = new CCharacterGemetry(model);
    AttachStagePartGeometry(this, Geometry);
    // Shadow casters draw in pass 0x4 here: 0x2 is the clip set-up pass, which draws no caster.
    AttachStagePartRender<CStagePartsRenderShadowAlways>(this);
    AttachStagePartRender<CStagePartsRenderOpaqueAlways>(this);
    AttachStagePartRender<CStagePartsRenderLuminanceAlways>(this);
}

CCharacterEntity::~CCharacterEntity() = default;

void CCharacterEntity::Update() {
    if (Active != 0 && Geometry != nullptr) Geometry->Update();
}

void CCharacterEntity::PlaceAt(const float p[3], int32_t heading) {
    if (Geometry == nullptr) return;
    for (int k = 0; k < 3; ++k) Geometry->Position[k] = p[k];
    Geometry->Heading = heading;
}

}  // namespace mng_quelbo
