// The track players of the node kinds: cameras (main and ripple view), paths, characters, models, nodes and
// fixed nodes. Cameras sample camera-motion clips and ease the game's time scale; nodes, fixed nodes and
// paths leave the matrix their children ride on the top of the calling thread's matrix stack.
#pragma once

#include <atomic>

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
    if (const uint8_t* chain = AuthNodeElements(node, &bytes)) list.AddElements(chain, bytes, 0);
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

    CAuthPlayCamera() { effects.owner = this; effects.binder = &PlaceByMember<CAuthPlayCamera, &CAuthPlayCamera::Place>; }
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

    // The camera's elements play under the identity matrix, whatever the enclosing paths left on the stack.
    void Place(EffectListEntry& entry);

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

    CAuthPlayPath() { effects.owner = this; effects.binder = &PlaceByMember<CAuthPlayPath, &CAuthPlayPath::Place>; }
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
    void Place(EffectListEntry& entry);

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

// Raised by an element of a character or model for the frame (drawn into the near shadow layer only by
// the tracks that asked); the scene clears it at the start of every player update.
inline uint8_t AuthExclusiveShadowFlag = 0;

// The 1-based shadow-map layer a caster whose bounds centre (as a point of size 1) lies under the matrix
// goes into.
int32_t AuthChooseCasterLayer(const float* centre, const float* matrix);
// The view-space depth of a world point (the calling thread's view; the point's z without one).
float AuthViewDepth(const float* point);

class CHumanDraw;
class CHumanMotionController;
class CMesh;
class cgs_motion_ctrl;
namespace vqd {
struct cgs_motion_bind;
}

// The parent object of the elements of a character: what they ask of it for one frame.
class CAuthEffectParentChara : public CEffectPlayParentBase {
public:
    void SetSortDepthBias(float b) override { bias = b; }
    void RequestDrawFlag(uint16_t n) override;
    void Hide() override { hidden = 1; }
    int32_t GetNodeId(uint8_t* out16) override {
        std::memcpy(out16, nodeId, sizeof nodeId);
        return 1;
    }
    void Clear() { bias = 0.0f, drawFlags = 0, hidden = 0; }

    float bias = 0.0f;
    uint16_t drawFlags = 0;
    int32_t hidden = 0;
    uint8_t nodeId[16] = {};
};

// A character node: poses a character resource's human draw from motion clips (whole, blended and partial
// motions, show and hide clips), places its elements on the draw's bones and draws it in every pass.
class CAuthPlayChara : public CAuthPlayBase {
public:
    enum ClipKind : uint32_t { kMotion = 0, kShow = 1, kHide = 2, kBlend = 3, kPartial = 4, kIgnored = 5 };
    struct CharaClip {
        uint32_t kind = kIgnored;
        const uint8_t* clip = nullptr;
        float timeOffset = 0.0f;
        int32_t entry = -1;  // motion-binding entry, -1 while unbound
        uint8_t id[16] = {};
        CharaClip* next = nullptr;
    };
    // Player flags (bits 0-3 and 5 from the character resource).
    static constexpr uint32_t kFlagReflection8 = 0x1;
    static constexpr uint32_t kFlagReflection9 = 0x2;
    static constexpr uint32_t kFlagNoShadow = 0x4;
    static constexpr uint32_t kFlagShadowLayer1 = 0x8;
    static constexpr uint32_t kFlagUpdated = 0x10;
    static constexpr uint32_t kFlagPlainShadow = 0x20;
    // Motion-binding entries a character can use.
    static constexpr uint32_t kBindingEntries = 200;
    static constexpr uint32_t kControllerLayers = 5;

    CAuthPlayChara() { effects.owner = this; effects.binder = &PlaceByMember<CAuthPlayChara, &CAuthPlayChara::Place>; }
    ~CAuthPlayChara() override;

    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    void Release() override;
    void BindResources() override;
    int32_t GetKind() const override { return int32_t(kAuthNodeChara); }
    void GetBoneMatrix(float* out, int32_t bone) override;
    uint32_t Update(float time) override;
    void Draw(int32_t passType) override;
    int32_t GetSortDepth(float* depth) override;
    void ResetSimulation() override;
    int32_t AreEffectsReady() override { return AuthElementsDone(effects); }
    void StopEffects() override { AuthAbortElements(effects); }

    void Place(EffectListEntry& entry);
    // 1 or 2.
    int32_t ChooseShadowLayer() const;

    CharaClip* clips = nullptr;
    // Written by the update, the sort and the clip set-up pass, read by passes that may draw on other threads.
    std::atomic<int32_t> shadowLayer{1};
    std::atomic<int32_t> visibleNow{0};
    CHumanDraw* draw = nullptr;
    vqd::cgs_motion_bind* binding = nullptr;
    CHumanMotionController* controller = nullptr;
    uint32_t boundMotions = 0;
    std::atomic<uint32_t> flags{0};
    TVEffectList<CAuthPlayChara, 160> effects;
    // The bone matrices built from pose layer 0 (one per skeleton bone).
    float (*bones)[16] = nullptr;
    uint32_t boneCount = 0;
    CAuthEffectParentChara parentObject;

private:
    void BindCharacter();
    void BindClip(CharaClip* c);
    void FreeBinding();
    // The first clip node playing the resource id (null when none).
    CharaClip* FirstWithId(const uint8_t* id) const;
    float LocalTime(const CharaClip* c, float t) const;
    // Samples the clip node's motion on a controller layer into its pose layer; false when it plays none.
    bool SampleLayer(const CharaClip* c, float t, uint32_t layer);
    int32_t Evaluate(CharaClip* c, float t, bool* posed);
};

// The parent object of the elements of a model.
class CAuthEffectParentGmd : public CEffectPlayParentBase {
public:
    void SetSortDepthBias(float b) override { bias = b; }
    void SetShaderVector(const float* v) override { std::memcpy(shaderVector, v, sizeof shaderVector); }
    void RequestDrawFlag(uint16_t n) override;
    void Hide() override { hidden = 1; }
    int32_t GetNodeId(uint8_t* out16) override {
        std::memcpy(out16, nodeId, sizeof nodeId);
        return 1;
    }
    void Clear();

    float bias = 0.0f;
    uint32_t drawFlags = 0;
    int32_t hidden = 0;
    float shaderVector[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    uint8_t nodeId[16] = {};
};

// A model node: a model resource's mesh, posed by motion or base-pose clips, lit by character or stage
// lights, casting shadows and drawn by material groups in every pass.
class CAuthPlayGmd : public CAuthPlayBase {
public:
    enum ClipKind : uint32_t { kMotion = 2, kBasePose = 3, kHide = 4 };
    struct GmdClip {
        uint32_t kind = 0;
        const uint8_t* clip = nullptr;
        vqd::cgs_motion_bind* binding = nullptr;
        cgs_motion_ctrl* controller = nullptr;
        int32_t length = 0;  // frames of the bound motion
        float timeOffset = 0.0f;
        GmdClip* next = nullptr;
    };
    static constexpr uint32_t kFlagDrawn = 0x1;
    static constexpr uint32_t kFlagReceivesShadow = 0x2;
    static constexpr uint32_t kFlagAlwaysDrawn = 0x4;
    static constexpr uint32_t kFlagRipple = 0x8;
    static constexpr uint32_t kFlagWord56 = 0x10;
    static constexpr uint32_t kFlagLightMode0 = 0x20;
    static constexpr uint32_t kFlagAdditive = 0x40;
    static constexpr uint32_t kFlagFixedDepth = 0x80;
    static constexpr uint32_t kFlagSphereCasters = 0x100;
    static constexpr uint32_t kFlagNoLuminance = 0x200;
    static constexpr uint32_t kBindingEntries = 200;
    // Where the ripple shader of a lit draw finds the node's ripple word (the draw-parameter word the other
    // ripple-lit models use) and the parent's shader vector (the vertex register after the ripple centre).
    static constexpr uint32_t kGmdRippleParamWord = 3;
    static constexpr uint32_t kGmdShaderVectorRegister = 225;

    CAuthPlayGmd() { effects.owner = this; effects.binder = &PlaceByMember<CAuthPlayGmd, &CAuthPlayGmd::Place>; }
    ~CAuthPlayGmd() override;

    int32_t Setup(const uint8_t* node, CAuthPlayBase* parent) override;
    void Release() override;
    void BindResources() override;
    int32_t GetKind() const override { return int32_t(kAuthNodeModel); }
    void GetBoneMatrix(float* out, int32_t bone) override;
    uint32_t Update(float time) override;
    void Draw(int32_t passType) override;
    int32_t GetSortDepth(float* depth) override;
    int32_t AreEffectsReady() override { return AuthElementsDone(effects); }
    void StopEffects() override { AuthAbortElements(effects); }

    void Place(EffectListEntry& entry);
    int32_t IsVisible() const;
    int32_t ChooseShadowLayer() const;

    GmdClip* clips = nullptr;
    float (*placement)[16] = nullptr;
    uint32_t placementCount = 0;
    std::atomic<int32_t> shadowLayer{1};
    CMesh* model = nullptr;
    float (*skinning)[16] = nullptr;
    float (*nodeMatrices)[16] = nullptr;
    uint32_t nodeCount = 0;
    uint32_t shadowWord = 0;
    uint32_t lightingWord = 0;
    uint32_t rippleWord = 0;
    TVEffectList<CAuthPlayGmd, 120> effects;
    CAuthEffectParentGmd parentObject;
    std::atomic<uint32_t> flags{0};

private:
    void BindModel();
    void BindClip(GmdClip* c);
    static void FreeClipBinding(GmdClip* c);
    void LitDraw(uint32_t groups, int32_t blend);
    void RegisterCasters(int32_t layer);
};

// Writes the bounds centre under the matrix (its fourth lane kept), the bounds' second vector and the
// matrix's rotation as a unit quaternion; returns out.
float (*TransformPointAndAxis(float (*out)[4], const float (*bounds)[4], const float* matrix))[4];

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
