#include "src/minigame/30Bakara/squeeze_card.h"

#include <new>

#include "engine/gs/render_context.h"
#include "engine/model/material_state.h"
#include "engine/model/model_instance.h"
#include "src/file/file_base.h"
#include "src/file/file_gmt.h"
#include "src/light_manager/light_manager.h"
#include "src/mesh.h"
#include "src/action/action_manager.h"
#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_car_posed.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

namespace {

constexpr uint32_t kSqueezeMotionHeap = 2;
// The light-state mode of the lit pass: the card is lit by the stage lights bound at its own position, as
// a stage object lit by its own lights is.
constexpr int32_t kSqueezeLitMode = 1;

// Records part i's items on the node matrices the motion computed, so that the card is drawn bent: an
// item with a bone list takes its palette, any other its node's world matrix. A mesh without node access,
// or an animation without matrices, draws under the world matrix alone.
void DrawSqueezePart(IStagePartMesh* mesh, uint32_t part, const CBakaraAnimation* animation) {
    auto* posed = dynamic_cast<IStagePartPosedMesh*>(mesh);
    if (posed != nullptr && animation->secondMatrices != nullptr && animation->boneCount != 0)
        posed->DrawPartItemsPosed(part, animation->secondMatrices, animation->boneCount);
    else
        mesh->DrawPartItems(part);
}

// Draws every part whose material attribute holds any of the bits (a material carries one bit of a pass
// group, so a group's two bits are either-or); with material set each part's material is applied first.
void DrawSqueezeParts(IStagePartMesh* mesh, const CBakaraAnimation* animation, uint32_t bits, bool material = true) {
    const uint32_t n = mesh->PartCount();
    for (uint32_t i = 0; i < n; ++i) {
        if ((mesh->PartMaterialAttribute(i) & bits) == 0) continue;
        if (material) mesh->ApplyPartMaterial(i);
        DrawSqueezePart(mesh, i, animation);
    }
}

// While the thread's stage lights are on: the stage's directional light made current once, the point
// lights nearest the card's light position bound.
void BindSqueezeLights(const BkVec4& at) {
    CActLightManager* lights = GetLightManager();
    if (lights == nullptr || StagePartsSelectedLightSet() == 0) return;
    const uint32_t slot = vqd::gs_worker_slot();
    if (slot < kLightSlots && lights->boundDirSet[slot] != 1) {
        lights->boundDirSet[slot] = 1;
        lights->BindStageDirLight();
    }
    const float position[4] = {at.x, at.y, at.z, 1.0f};
    lights->BindStageLightsAt(position);
}

// The shadow layer's caster shaders for the thread's light set: the skinned pair for a model that asks for
// it, else the rigid one, each with the layer's shared word (the shadow map keeps them in the mesh
// selector table each time it sets up a layer).
void SelectSqueezeCaster(const IStagePartMesh* mesh) {
    const vqd::cgs_model* m = mesh->Model();
    const uint32_t set = vqd::gs_render_state().light_set % vqd::kGsLightSets;
    const int32_t skinned = m != nullptr && m->shadow_selector != 0 ? 1 : 0;
    vqd::gs_mesh_set_selector(g_MeshShadowSelectors.caster[set][skinned] | g_MeshShadowSelectors.casterBase[set]);
}

// The model wears the face for one draw: its texture list is the face table until the scope ends.
class SqueezeFaceScope {
public:
    SqueezeFaceScope(IStagePartMesh* mesh, std::vector<uint32_t>& table) {
        model_ = mesh->Model();
        if (model_ == nullptr || table.empty() || table.size() != model_->texture_count) {
            model_ = nullptr;
            return;
        }
        own_ = model_->texture_handles;
        model_->texture_handles = table.data();
    }
    ~SqueezeFaceScope() {
        if (model_ != nullptr) model_->texture_handles = own_;
    }
    SqueezeFaceScope(const SqueezeFaceScope&) = delete;
    SqueezeFaceScope& operator=(const SqueezeFaceScope&) = delete;

private:
    vqd::cgs_model* model_ = nullptr;
    uint32_t* own_ = nullptr;
};

}  // namespace

CSqueezeCard::~CSqueezeCard() { Release(); }

void CSqueezeCard::Load() {
    // The mesh of the area the table stands in: the area placed last may be another one, or gone.
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(7));
    model = FindStagePartMeshInArea(uint16_t(kSqueezeCardMesh), stage != nullptr ? stage->streaming.currentArea : nullptr);
    if (motionFile == nullptr) motionFile = new (std::nothrow) CFileGmt(kSqueezeCardMotion, kSqueezeMotionHeap, kFileLoadAlloc);
}

bool CSqueezeCard::IsReady() {
    if (ready != 0) return true;
    if (motionFile == nullptr || !motionFile->IsLoaded()) return false;
    animation = new (std::nothrow) CBakaraAnimation(model, motionFile);
    ready = 1;
    return true;
}

void CSqueezeCard::SetFace(const IStagePartMesh* cardMesh) {
    faceCount = 0;
    for (int32_t& t : faceTextures) t = 0;
    faceTable.clear();
    if (model == nullptr || cardMesh == nullptr) return;
    // The table holds ten ids; a mesh with more materials keeps its first ten. A mesh over a model gives the
    // first texture of each of its model's materials (one part may draw several); any other one the texture
    // of each part.
    if (const vqd::cgs_model* card = cardMesh->Model(); card != nullptr && card->parts != nullptr) {
        for (uint32_t i = 0; i < card->part_count && faceCount < kSqueezeFaceTextures; ++i)
            faceTextures[faceCount++] = int32_t(vqd::gs_material_model_texture(card, &card->parts[i]));
    } else {
        const uint32_t n = cardMesh->PartCount();
        for (uint32_t i = 0; i < n && faceCount < kSqueezeFaceTextures; ++i)
            faceTextures[faceCount++] = cardMesh->PartTexture(i);
    }
    // The model's places past the face's keep their own textures rather than none.
    const vqd::cgs_model* m = model->Model();
    if (faceCount == 0 || m == nullptr || m->texture_handles == nullptr || m->texture_count == 0) return;
    faceTable.assign(m->texture_handles, m->texture_handles + m->texture_count);
    for (uint32_t i = 0; i < faceTable.size() && i < uint32_t(faceCount); ++i) faceTable[i] = uint32_t(faceTextures[i]);
}

void CSqueezeCard::SetFrame(float frame) {
    if (!(frame < kSqueezeCardLastFrame) || animation == nullptr) return;
    animation->SetFrame(frame);
}

void CSqueezeCard::SetAnimParam(float value) {
    if (animation != nullptr) animation->SetTimeScale(value);
}

void CSqueezeCard::CalcMatrices(const float* base) {
    if (animation != nullptr && base != nullptr) animation->CalcMatrices(base);
}

void CSqueezeCard::Draw(int32_t pass) {
    if (ready == 0 || shown == 0 || animation == nullptr || model == nullptr) return;
    if (pass != kSqueezeCardShadowPass && pass != kSqueezeCardOpaquePass && pass != kSqueezeCardLitPass) return;
    // A card whose enlarged box lies wholly outside the view is not drawn.
    if (animation->UpdateVisibility() == 0) return;
    // The card is drawn where its holder put it (the base its matrices were computed on).
    StagePartsSetWorldMatrix(reinterpret_cast<const float(*)[4]>(animation->world));
    const SqueezeFaceScope face(model, faceTable);
    // The light position is the object's first vector.
    const BkVec4& lightAt = extra[0];
    switch (pass) {
    case kSqueezeCardShadowPass:
        // Into the shadow layer with its caster shaders: the parts of pass groups 17 and 34.
        BindSqueezeLights(lightAt);
        SelectSqueezeCaster(model);
        DrawSqueezeParts(model, animation, 0x11, false);
        DrawSqueezeParts(model, animation, 0x22, false);
        break;
    case kSqueezeCardOpaquePass:
        // Pass group 1 without the shadow map, then the 0x10 parts with it.
        StagePartsSetShadowValues(0, 0);
        DrawSqueezeParts(model, animation, 0x1);
        StagePartsSetShadowValues(1, 0);
        DrawSqueezeParts(model, animation, 0x10);
        break;
    default: {
        // Every lit draw of the card is made in its own mode (nothing of the animation asks otherwise); the
        // mode in force before comes back after the card.
        CActLightManager* lights = GetLightManager();
        const int32_t savedMode = lights != nullptr ? lights->SetLightStateMode(kSqueezeLitMode) : 0;
        BindSqueezeLights(lightAt);
        DrawSqueezeParts(model, animation, 0x11);
        if (lights != nullptr) lights->SetLightStateMode(savedMode);
        break;
    }
    }
    ++passesDrawn;
}

void CSqueezeCard::Release() {
    delete animation;
    animation = nullptr;
    delete motionFile;
    motionFile = nullptr;
    ready = 0;
}

}  // namespace mng_bakara
