// The track players of a cut-scene: one object per node of the scene tree, all driven by the event action
// through the thirteen operations of CAuthPlayBase (set-up from the node record, resource binding, the
// update at the scene time, camera sampling, drawing per pass, depth sorting and tear-down), and the parent
// interface through which an effect element reaches the model of the track it is attached to.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/model/camera_clip.h"
#include "src/effect/effect_play_parent.h"

class CAuthVisibleSort;
class CAuthDrawSort;
class CAuthDrawSortLuminanceMap;

// Pass types handed to CAuthPlayBase::Draw by the cut-scene draw nodes.
constexpr int32_t kAuthPassOpaque = 0;
constexpr int32_t kAuthPassSort = 1;
constexpr int32_t kAuthPassShadowMapLayer0 = 2;
constexpr int32_t kAuthPassShadowMapLayer1 = 3;
constexpr int32_t kAuthPassOpaqueLuminanceMap = 4;
constexpr int32_t kAuthPassSortLuminanceMap = 5;
constexpr int32_t kAuthPassClipSetUp = 7;
constexpr int32_t kAuthPassReflection2 = 9;
constexpr int32_t kAuthPassGlare = 10;

// Node kinds of the scene data.
constexpr uint32_t kAuthNodeMainCamera = 1;
constexpr uint32_t kAuthNodePath = 2;
constexpr uint32_t kAuthNodeChara = 3;
constexpr uint32_t kAuthNodeModel = 4;
constexpr uint32_t kAuthNodeNode = 5;
constexpr uint32_t kAuthNodeRippleCamera = 6;
constexpr uint32_t kAuthNodeFixedNode = 7;

// Fields of a converted scene node (bytes from the node; native words, self-relative offsets).
constexpr uint32_t kAuthNodeKindField = 0;
constexpr uint32_t kAuthNodeIdField = 8;
constexpr uint32_t kAuthNodePathFlagsField = 16;
constexpr uint32_t kAuthNodeEffectsField = 104;
// Path flags: the camera searches that may descend below a path node.
constexpr uint32_t kAuthPathCarriesMainCamera = 0x1;
constexpr uint32_t kAuthPathCarriesRippleCamera = 0x2;

// The camera record a camera track fills: the camera-motion sample (eye, look-at at byte 16, up at byte
// 32, field of view), padded to the 64 bytes the ripple view takes.
struct AuthCameraRecord {
    vqd::cgs_camera_sample sample;
    float pad;
};
static_assert(sizeof(AuthCameraRecord) == 64, "the ripple view copies two 32-byte halves");

// Reads of converted scene data.
inline uint32_t AuthWord(const uint8_t* record, uint32_t at) {
    uint32_t v;
    std::memcpy(&v, record + at, 4);
    return v;
}
inline float AuthFloat(const uint8_t* record, uint32_t at) {
    float v;
    std::memcpy(&v, record + at, 4);
    return v;
}
// The target of the self-relative offset field at record + at, or null for 0. The loader checked every
// offset it converted against the file.
inline const uint8_t* AuthFollow(const uint8_t* record, uint32_t at) {
    int32_t v;
    std::memcpy(&v, record + at, 4);
    return v == 0 ? nullptr : record + at + v;
}

class CAuthPlayBase {
public:
    CAuthPlayBase() = default;
    virtual ~CAuthPlayBase() = default;
    CAuthPlayBase(const CAuthPlayBase&) = delete;
    CAuthPlayBase& operator=(const CAuthPlayBase&) = delete;

    virtual int32_t Setup(const uint8_t* node, CAuthPlayBase* parent);
    virtual void Release() {}
    virtual void BindResources() {}
    virtual int32_t GetKind() const { return 0; }
    virtual void GetBoneMatrix(float* /*out*/, int32_t /*bone*/) {}
    // The flag word of the frame (bit 0: the player holds the scene time this frame).
    virtual uint32_t Update(float /*time*/) { return 0; }
    // 1 when the record was written.
    virtual int32_t EvaluateCamera(AuthCameraRecord* /*record*/, float /*time*/) { return 0; }
    virtual void Draw(int32_t /*passType*/) {}
    // 1 when the player is to be drawn; the depth is written when the player has one.
    virtual int32_t GetSortDepth(float* /*depth*/) { return 1; }
    virtual void ResetSimulation() {}
    virtual int32_t AreEffectsReady() { return 1; }
    virtual void StopEffects() {}

    CAuthVisibleSort* visible = nullptr;
    CAuthDrawSort* sortDraw = nullptr;
    CAuthDrawSortLuminanceMap* sortLuminanceDraw = nullptr;
    const uint8_t* node = nullptr;
    CAuthPlayBase* firstChild = nullptr;
    CAuthPlayBase* nextSibling = nullptr;
};

// The player of a node kind (a plain CAuthPlayBase for kinds without a track), or null when it cannot be
// allocated.
CAuthPlayBase* CreateAuthPlayer(uint32_t nodeKind);
