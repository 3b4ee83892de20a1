#include "src/minigame/30Bakara/squeeze_card.h"

#include <new>

#include "src/file/file_base.h"
#include "src/file/file_gmt.h"
#include "src/minigame/30Bakara/bakara_animation.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"

namespace mng_bakara {

namespace {

constexpr uint32_t kSqueezeMotionHeap = 2;

// Draws every part whose material attribute holds any of the bits, or with whole set, all of them.
void DrawSqueezeParts(IStagePartMesh* mesh, uint32_t bits, bool whole = false) {
    const uint32_t n = mesh->PartCount();
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = mesh->PartMaterialAttribute(i) & bits;
        if (whole ? a != bits : a == 0) continue;
        mesh->ApplyPartMaterial(i);
        mesh->DrawPartItems(i);
    }
}

}  // namespace

CSqueezeCard::~CSqueezeCard() { Release(); }

void CSqueezeCard::Load() {
    model = FindStagePartMesh(uint16_t(kSqueezeCardMesh));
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
    if (model == nullptr || cardMesh == nullptr) return;
    // The table holds ten ids; a mesh with more materials keeps its first ten.
    const uint32_t n = cardMesh->PartCount();
    for (uint32_t i = 0; i < n && faceCount < kSqueezeFaceTextures; ++i) faceTextures[faceCount++] = cardMesh->PartTexture(i);
}

void CSqueezeCard::SetFrame(float frame) {
    if (!(frame < kSqueezeCardLastFrame) || animation == nullptr) return;
    animation->SetFrame(frame);
}

void CSqueezeCard::SetAnimParam(float value) {
    if (animation != nullptr) animation->timeScale = value;
}

void CSqueezeCard::CalcMatrices(const float* base) {
    if (animation != nullptr && base != nullptr) animation->CalcMatrices(base);
}

void CSqueezeCard::Draw(int32_t pass) {
    if (ready == 0 || shown == 0 || animation == nullptr || model == nullptr) return;
    // A card whose enlarged box lies wholly outside the view is not drawn.
    if (animation->UpdateVisibility() == 0) return;
    // The card is drawn where its holder put it (the base its matrices were computed on).
    StagePartsSetWorldMatrix(reinterpret_cast<const float(*)[4]>(animation->world));
    switch (pass) {
    case kSqueezeCardShadowPass:
        // Shadow receivers: the parts of pass groups 17 and 34.
        DrawSqueezeParts(model, 0x11, true);
        DrawSqueezeParts(model, 0x22, true);
        break;
    case kSqueezeCardOpaquePass:
        DrawSqueezeParts(model, 0x1);
        DrawSqueezeParts(model, 0x10);
        break;
    case kSqueezeCardLitPass:
        DrawSqueezeParts(model, 0x11);
        break;
    default: return;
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
