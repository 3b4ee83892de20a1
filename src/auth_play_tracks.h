// The track players of the node kinds: cameras (main and ripple view), paths, characters, models, nodes and
// fixed nodes. Cameras sample camera-motion clips and ease the game's time scale; nodes, fixed nodes and
// paths leave the matrix their children ride on the top of the calling thread's matrix stack.
#pragma once

#include "src/auth_play_base.h"
#include "src/hact/hact_effect_list.h"

namespace vqd {
struct cgs_camera_path;
struct cgs_motion;
}

// Clip records of a node: 128 bytes each, from the self-relative offset at node byte 96, count at 100.
constexpr uint32_t kAuthNodeClipsField = 96;
constexpr uint32_t kAuthNodeClipCountField = 100;
constexpr uint32_t kAuthClipBytes = 128;
constexpr uint32_t kAuthClipKind = 0;
constexpr uint32_t kAuthClipFlags = 4;
constexpr uint32_t kAuthClipId = 8;
constexpr uint32_t kAuthClipStart = 24;
constexpr uint32_t kAuthClipEnd = 28;
constexpr uint32_t kAuthClipKeys = 88;         // five key values, then three breakpoints at 108
constexpr uint32_t kAuthClipBreakpoints = 108;
constexpr uint32_t kAuthClipLoop = 0x1;

// The clip array of a node and its count (0 and null when it has none or, while a scene is loaded, when it
// does not lie inside the scene file).
const uint8_t* AuthClipArray(const uint8_t* node, uint32_t* count);
// start <= t < end of a clip record.
bool AuthClipHolds(const uint8_t* clip, float t);
// The cosine ease of a clip's five keys A-E over its three breakpoints at u (0..1 of the clip).
float AuthEaseKeys(const uint8_t* clip, float u);
// Adds the element chain at node byte 104 to a list (bounded by the loaded scene file; none without one).
template <typename List>
void AuthAddNodeElements(List& list, const uint8_t* node);
// The element chain of a node and the bytes that may hold it (0 without a loaded scene or chain).
const uint8_t* AuthNodeElements(const uint8_t* node, uint32_t* bytes);

template <typename List>
void AuthAddNodeElements(List& list, const uint8_t* node) {
    list.Disable(0);
    uint32_t bytes = 0;
    if (const uint8_t* chain = AuthNodeElements(node, &bytes)) list.Build(chain, bytes, 0);
}

// Draw, abort and readiness over every element of a list.
template <typename List>
void AuthDrawElements(List& list) {
    for (uint64_t i = 0; i < list.count; ++i)
        if (list.items[i].player != nullptr) list.items[i].player->Draw();
}
template <typename List>
void AuthAbortElements(List& list) {
    for (uint64_t i = 0; i < list.count; ++i)
        if (list.items[i].player != nullptr) list.items[i].player->Abort();
}
template <typename List>
int32_t AuthElementsDone(List& list) {
    for (uint64_t i = 0; i < list.count; ++i)
        if (list.items[i].player != nullptr && !list.items[i].player->IsDone()) return 0;
    return 1;
}

class CAuthPlayCamera : public CAuthPlayBase {
public:
    struct CameraClip {
        const uint8_t* clip = nullptr;
        const vqd::cgs_camera_path* data = nullptr;
        float timeOffset = 0.0f;
        CameraClip* next = nullptr;
    };
    struct ScaleClip {
        const uint8_t* clip = nullptr;
        ScaleClip* next = nullptr;
    };

    CAuthPlayCamera() { effects.owner = this; effects.binder = &CAuthPlayCamera::Place; }
    ~CAuthPlayCamera() override;

    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    void Release() override;
    void BindResources() override;
    int32_t GetKind() const override { return int32_t(kind); }
    uint32_t Update(float time) override;
    int32_t EvaluateCamera(AuthCameraRecord* record, float time) override;
    void Draw(int32_t passType) override;
    int32_t AreEffectsReady() override { return AuthElementsDone(effects); }
    void StopEffects() override { AuthAbortElements(effects); }

    // The identity placement: the element plays under the stack top as it stands.
    void Place(TVEffectEntry& /*entry*/) {}

    CameraClip* cameraClips = nullptr;
    ScaleClip* scaleClips = nullptr;
    uint32_t kind = kAuthNodeMainCamera;
    TVEffectList<CAuthPlayCamera, 1024> effects;
};

class CAuthPlayPath : public CAuthPlayBase {
public:
    struct PathClip {
        const uint8_t* clip = nullptr;
        const vqd::cgs_motion* motion = nullptr;
        float timeOffset = 0.0f;
        PathClip* next = nullptr;
    };

    CAuthPlayPath() { effects.owner = this; effects.binder = &CAuthPlayPath::Place; }
    ~CAuthPlayPath() override;

    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    void Release() override;
    void BindResources() override;
    int32_t GetKind() const override { return int32_t(kAuthNodePath); }
    void GetBoneMatrix(float* out, int32_t bone) override;
    uint32_t Update(float time) override;
    void Draw(int32_t /*passType*/) override { AuthDrawElements(effects); }
    int32_t AreEffectsReady() override { return AuthElementsDone(effects); }
    void StopEffects() override { AuthAbortElements(effects); }

    // Bone 0 (below the placement count) rides point 0; any other bone the identity.
    void Place(TVEffectEntry& entry);

    PathClip* clips = nullptr;
    uint32_t pointCount = 1;
    float* points = nullptr;  // pointCount 4x4 matrices, then as many track matrices
    TVEffectList<CAuthPlayPath, 400> effects;
    float position[4] = {};
    int32_t rotation[3] = {};
    float scale[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    float* placement = nullptr;
    uint32_t placementCount = 0;
};

// Minimal for now: the character and model tracks are not built yet; each answers its node kind and
// otherwise plays as the base player, carrying its children.
class CAuthPlayChara : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeChara); }
};

class CAuthPlayGmd : public CAuthPlayBase {
public:
    int32_t GetKind() const override { return int32_t(kAuthNodeModel); }
};

class CAuthPlayNode : public CAuthPlayBase {
public:
    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    int32_t GetKind() const override { return int32_t(kAuthNodeNode); }
    uint32_t Update(float time) override;

    int32_t bone = 0;
    CAuthPlayBase* parentPlayer = nullptr;
};

class CAuthPlayNodeFix : public CAuthPlayBase {
public:
    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    int32_t GetKind() const override { return int32_t(kAuthNodeFixedNode); }
    uint32_t Update(float time) override;

    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};
