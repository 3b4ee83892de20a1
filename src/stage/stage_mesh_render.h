// The drawing side of a stage-data block: its mesh lists as the renderers see them, the per-frame mesh
// preparation (matrices, frame flags, the stage's mesh update list) and one draw operation per scene pass
// or pass family. The stage-data block (CStageData) holds one of these and fills its lists as its loaders
// create their meshes; the stage's draw nodes call the operations on every block.
#pragma once

#include <cstdint>

class CMesh;
class CStageMesh;
class CStageAnimation;
class IStageMeshLoader;
struct StageDrawRecord;
struct StageDrawItem;
namespace vqd {
struct cgs_model_part;
struct cgs_model_mesh;
}  // namespace vqd

// Pass-bit groups of node materials: (mesh mask, node bits, blend mode, depth mode).
struct StageDrawGroup {
    uint32_t meshMask;
    uint16_t nodeBits;
    int32_t blend;
    int32_t depth;
};
constexpr StageDrawGroup kStageGroupOpaque = {0x11, 0x11, 0, 0};
constexpr StageDrawGroup kStageGroupTranslA = {0x10022, 0x22, 0, 1};
constexpr StageDrawGroup kStageGroupTranslB = {0x30044, 0x44, 1, 3};
constexpr StageDrawGroup kStageGroupTranslC = {0x20088, 0x88, 1, 2};
constexpr StageDrawGroup kStageGroupOpaqueGlare = {0x100, 0x100, 0, 0};
constexpr StageDrawGroup kStageGroupTranslGlare = {0x1000, 0x1000, 1, 0};
constexpr StageDrawGroup kStageGroupLayerGlareA = {0x12200, 0x2200, 1, 1};
constexpr StageDrawGroup kStageGroupLayerGlareB = {0x28800, 0x8800, 1, 2};
constexpr StageDrawGroup kStageGroupLumPlain = {0x01, 0x01, 0, 0};
constexpr StageDrawGroup kStageGroupLumEmissive = {0x10, 0x10, 0, 0};

// Single draws shared by the block passes: the cull mode from the record's flags (0x20 two-sided), then
// the section, without material or lights.
void DrawStageItem(CMesh* mesh, const StageDrawRecord& record, const vqd::cgs_model_mesh* section);
void DrawStageItemEntry(CMesh* mesh, const StageDrawItem& item);
// The glare of one translucent layer of the mesh: layer-glare groups A then B over the layer's second
// table and then its first, at the current world matrix and shadow-receive switch; nothing when the mesh
// has no such layer.
void DrawStageLayerGlare(CStageMesh* mesh, uint32_t layer);
// The mesh's material-begin, then the texel sizes (1/width, 1/height) of the material's first two
// textures as one four-float constant; a missing texture or a zero size gives 0.
void ApplyMaterialWithTexelSize(CMesh* mesh, const vqd::cgs_model_part* material);
// The calling thread's last texel-size constant.
const float* StageTexelSizeConstant();
// Light binding of one draw record while the thread has stage lighting: the stage directional light, then
// the record's point lights, or none when its count is 0.
void BindStageRecordLights(const StageDrawRecord& record);
// With stage lighting on for the calling thread: the stage directional light bound (once) and the point
// lights unbound; nothing otherwise.
void StagePrepareThreadLights();
// Before a list of stage meshes: the directional light bound while the thread's stage lighting is on, the stage
// point lights unbound in any case.
void StagePrepareListLights();
// Picks again the nearest stage point lights of every draw record of the mesh that is lit on its own (the
// [start, end) runs of its draw tables, instance groups and instance lists), after the light files changed.
void StageMeshRefreshLights(CStageMesh* mesh);

// Lighting type 0 (the light manager's light-state mode 0) for the length of a scope when asked; the
// previous type is restored on leaving.
class StageLightTypeScope {
public:
    explicit StageLightTypeScope(bool on);
    ~StageLightTypeScope();
    StageLightTypeScope(const StageLightTypeScope&) = delete;
    StageLightTypeScope& operator=(const StageLightTypeScope&) = delete;

private:
    int32_t saved_ = 0;
    bool active_ = false;
};

// The calling thread's shadow-receive word (and its shader flag bit) set for the length of a scope and
// restored on leaving: the bit is set again exactly when the saved word was not 0.
class StageShadowReceiveScope {
public:
    explicit StageShadowReceiveScope(int32_t value);
    ~StageShadowReceiveScope();
    StageShadowReceiveScope(const StageShadowReceiveScope&) = delete;
    StageShadowReceiveScope& operator=(const StageShadowReceiveScope&) = delete;

private:
    int32_t saved_;
};

// The material-group mask of a mesh: the OR of its materials' pass bits.
uint32_t StageMeshGroupMask(const CMesh* mesh);

// The stage mesh update list the clip set-up fills (at most 128; further requests are only counted).
constexpr uint32_t kStageMeshUpdateCapacity = 128;
struct StageMeshUpdateList {
    CStageMesh* meshes[kStageMeshUpdateCapacity] = {};
    uint32_t count = 0;
    uint32_t requested = 0;
    void Reset() { count = 0, requested = 0; }
    // CActionStage::RegisterMeshUpdate: false when the list was full.
    bool Add(CStageMesh* mesh) {
        ++requested;
        if (count >= kStageMeshUpdateCapacity) return false;
        meshes[count++] = mesh;
        return true;
    }
};
inline StageMeshUpdateList g_StageMeshUpdates;

// Samplers whose anisotropy the stage draws set (mask 0x7B) and the level from the graphics settings'
// "texture_filtering" value (0-4 gives 1, 2, 4, 8, 16).
constexpr uint32_t kStageAnisotropySamplers = 0x7B;
inline int32_t g_StageTextureFiltering = 0;
uint32_t StageAnisotropyLevel();

// The camera ground offset (x, y, z) that sky and far models follow, set by the stage each frame.
inline float g_StageCameraGround[3] = {};

class CStageDataRender {
public:
    enum ListKind : uint32_t {
        kNormal,      // "MDLNRM"
        kLow,         // "MDLLOW" (drawn in place of the normal list when alternateModel is set and it has meshes)
        kSky,         // "MDLSKY"
        kGround,      // "MDLGND"
        kGround2,     // "MDLGNR"
        kFar,         // "MDLFAR"
        kWater,       // "MDLWAT"
        kReflection2, // "MDLRF2" (only with content flag 2)
        kListCount
    };
    struct MeshList {
        IStageMeshLoader* const* loaders = nullptr;
        int32_t count = 0;
    };
    MeshList lists[kListCount];
    CStageAnimation* const* animations = nullptr;  // "MDLANM": an entry may be null until created
    int32_t animationCount = 0;
    int32_t visible = 1;          // the block's visible value: 0 draws and prepares nothing
    uint32_t contentFlags = 0;    // bit value 2: the block has second-reflection models
    uint8_t alternateModel = 0;

    // The normal list, or "MDLLOW" when the alternate-model flag is set and that list is not empty.
    const MeshList& NormalList() const;

    // Frame preparation (stage draw action's update) and clip set-up (scene pass 1).
    void SetMeshMatrices();
    void ResetMeshFlags();
    void ClipSetup();

    // Draw operations.
    void DrawNormal();
    void DrawGnd();
    void DrawDecal(uint32_t layer);
    void DrawDecalLuminanceMap(uint32_t layer);
    void DrawDecalGlare(uint32_t layer);
    void DrawLuminanceMap();
    void DrawOpaqueGlare();
    void DrawTranslGlare();
    void DrawSkyOpaque();
    void DrawFarOpaque();
    void DrawSkyTransl();
    void DrawFarTransl();
    void DrawReflectionOpaque();
    void DrawReflectionTransl();
    void DrawAnimationOpaque();
    void DrawAnimationTransl();
    void DrawAnimationOpaqueLuminanceMap();
    void DrawAnimationTranslLuminanceMap();

    // Water ("MDLWAT"): the stage action runs DrawWaterOpaque on every block before DrawWaterTransl on any.
    void DrawWaterOpaque();
    void DrawWaterTransl();
    void DrawWaterLuminanceMap();
};
