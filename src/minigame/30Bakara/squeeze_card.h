// The card the protagonist holds and bends during the squeeze: stage mesh 800 with a bending motion whose
// frame follows his squeeze motion, showing the face of the card being squeezed.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/30Bakara/bakara_object.h"

class IStagePartMesh;
class CFileGmt;

namespace mng_bakara {

class CBakaraAnimation;

constexpr int32_t kSqueezeCardMesh = 800;
constexpr const char* kSqueezeCardMotion = "data/minigame/bakara/MnG30bakara_card.gmt";
constexpr int32_t kSqueezeFaceTextures = 10;
constexpr float kSqueezeCardLastFrame = 135.0f;
// Scene passes the card draws in.
constexpr int32_t kSqueezeCardShadowPass = 3;
constexpr int32_t kSqueezeCardOpaquePass = 4;
constexpr int32_t kSqueezeCardLitPass = 10;

class CSqueezeCard final : public CObject {
public:
    CSqueezeCard() = default;
    ~CSqueezeCard() override;
    CSqueezeCard(const CSqueezeCard&) = delete;
    CSqueezeCard& operator=(const CSqueezeCard&) = delete;

    // Finds the mesh in the current stage data and starts loading the motion file.
    void Load();
    // False until the motion file has loaded (or failed: then the card stays without an animation and
    // draws nothing); the first call after it builds the animation.
    bool IsReady();
    // Takes the texture of every material of the squeezed card's mesh, at most ten, and makes them the
    // texture list the model draws with.
    void SetFace(const IStagePartMesh* cardMesh);
    void SetVisible(int32_t flag) { shown = flag; }
    void SetFrame(float frame);
    void SetAnimParam(float value);
    void CalcMatrices(const float* base);
    void Draw(int32_t pass);
    void Release();

    IStagePartMesh* model = nullptr;
    CFileGmt* motionFile = nullptr;
    CBakaraAnimation* animation = nullptr;
    int32_t faceTextures[kSqueezeFaceTextures] = {};
    int32_t faceCount = 0;
    // The model's own texture list with the face's textures in its first places: what the model's mesh
    // draws with while a face is set (empty otherwise).
    std::vector<uint32_t> faceTable;
    int32_t ready = 0;
    int32_t shown = 0;
    int32_t passesDrawn = 0;
};

}  // namespace mng_bakara
