#include "src/minigame/15Quelbo/quelbo_character_entity.h"

#include <cmath>

#include "src/camera/camera_manager.h"
#include "src/file/file_mesh.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/stage_parts/stage_parts_draw.h"

namespace mng_quelbo {

namespace {

constexpr float kCharacterPi = 3.14159265358979f;

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

CMesh* MeshOf(CFileMeshT<CMesh>* loader) { return loader != nullptr ? loader->mesh : nullptr; }

}  // namespace

float CharacterFadeColourW(float d) { return 4096.0f + 4096.0f * Clamp01((d - 5.0f) / 7.0f); }
float CharacterFadeScale(float d) { return 1.0f - 0.5f * Clamp01((d - 3.2f) / 2.9999998f); }

void CCharacterGemetry::Update() {
    if (Model != nullptr) Model->UpdateModel();
}

void CCharacterGemetry::WorldMatrix(float out[4][4]) const {
    // The models face -z: half a turn brings them round to the heading.
    const float a = float(Heading) * (2.0f * kCharacterPi / 65536.0f) + kCharacterPi;
    const float c = std::cos(a), s = std::sin(a);
    const float m[4][4] = {{c, 0.0f, -s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {s, 0.0f, c, 0.0f},
                           {Position[0], Position[1], Position[2], 1.0f}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) out[r][k] = m[r][k];
}

void CCharacterGemetry::DrawModels() {
    float world[4][4];
    WorldMatrix(world);
    StagePartsSetWorldMatrix(world);
    if (CMesh* at = MeshOf(Model->Attachment)) at->DrawStagePart();
    if (Model->MaskShown != 0) {
        if (CMesh* mask = MeshOf(Model->Mask)) mask->DrawStagePart();
        ++MaskDraws;
    }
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
        const float dx = eye[0] - Position[0], dy = eye[1] - Position[1], dz = eye[2] - Position[2];
        d = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    LastFadeColourW = CharacterFadeColourW(d);
    LastFadeScale = CharacterFadeScale(d);
    DrawModels();
}

CCharacterEntity::CCharacterEntity(SContestantModel* model) {
    Geometry = new CCharacterGemetry(model);
    AttachStagePartGeometry(this, Geometry);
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
