// Reflective floors and water pools: the reflection manager redraws the stage's reflective floor meshes
// and the registered water-pool surfaces with shaders that sample a copy of the scene, the depth image and
// two procedural water maps, tinted by the stage's directional lights. The stage (its reflection data) and
// the water pools hold it through two request bits. The look comes from a 120-byte record: the stage's
// default, which cut-scene players can override for the length of a clip. It draws in draw group 6 (pass 14).
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_event_player.h"
#include "src/effect/effect_updater.h"

class IStagePartMesh;
class WaterMapRender;
class WaterRippleMapRender;

constexpr int32_t kReflectionDrawGroup = 6;
constexpr int32_t kReflectionUpdateGroup = 1;
constexpr size_t kReflectionParamBytes = 120;
constexpr int32_t kReflectionRequestStage = 1;
constexpr int32_t kReflectionRequestSurfaces = 2;
constexpr int32_t kReflectionCopyTarget = 14;  // eRT_INDEX_WORK_EFFECT1_0

// 30 words; floats unless noted.
struct ReflectionParam {
    int32_t version;     // 0, 1 or 2
    int32_t shaderKind;  // 0 "fx_reflection", 1 "fx_reflection_pool", 2 "fx_reflection_sky"
    float w[23];         // words 2-24
    int32_t stageReflection;
    int32_t fixedLight;
    float lightDirection[3];

    // Word n (2-24 and 27-29) as a float.
    float F(int n) const { return n <= 24 ? w[n - 2] : lightDirection[n - 27]; }

    // The timeline's upgrade: word 25 to 0 for version 0, words 26 and 28 to 0 and 1 for versions 0 and 1.
    static void Upgrade(ReflectionParam* record);
    static void CopyUpgraded(ReflectionParam* destination, const ReflectionParam& source);
};
static_assert(sizeof(ReflectionParam) == kReflectionParamBytes);
extern const ReflectionParam kReflectionParamBuiltIn;

// Reads a stage-data record (big-endian, 120 bytes) with the stage reader's upgrade; false when shorter.
bool ReadReflectionParamFromData(ReflectionParam* out, const void* data, size_t size);

// A record in the parameter list; the front one is current.
struct ReflectionParamLink {
    ReflectionParam param;
    EffectListLink<ReflectionParamLink> link{this};
};

// Copies the current record (the list's front, else the current default); returns the front or null.
const ReflectionParam* GetCurrentReflectionParam(ReflectionParam* destination);
// The stage's default as the stage data set it.
const ReflectionParam& CurrentDefaultReflectionParam();
void LinkReflectionParam(ReflectionParamLink* record);

// Stage-data block 3 (null: the built-in record) applied as the current default; a record asking for
// floor reflection creates the manager.
void SetReflectionParamFromData(const void* block, size_t size);
void ReleaseStageReflection();
void RequestStageReflection();
void RequestReflectionSurfaces();
void DestroyReflection();

// A water pool's surface, owned by its stage gimmick.
struct ReflectionSurface {
    ReflectionSurface() = default;
    // Leaves the list; the last surface leaving releases the manager unless the stage holds it.
    ~ReflectionSurface();
    ReflectionSurface(const ReflectionSurface&) = delete;
    ReflectionSurface& operator=(const ReflectionSurface&) = delete;

    static void Register(ReflectionSurface* surface, IStagePartMesh* model, const float (*matrix)[4]);
    void Draw();

    uint32_t visible = 0;
    IStagePartMesh* model = nullptr;
    float world[4][4] = {};
    EffectListLink<ReflectionSurface> link{this};

    static ReflectionSurface* First();
};

class EffectReflection : public Singleton<EffectReflection>, public EffectUpdater {
public:
    EffectReflection();
    ~EffectReflection() override;

    int32_t Setup() override;
    int32_t IsActive() override;
    void RunPass(int32_t drawGroup) override;

    static EffectReflection* Create(int32_t requests);
    bool Init();
    void ReleaseSurfaces();
    void CopySceneColor();
    // The light direction (view space, normalised) and colour for the current record.
    static void ComputeLight(const ReflectionParam& w, const float (*view)[4], float* direction4, float* colour4);

    UpdaterLink drawLink{this};
    WaterRippleMapRender* rippleMap = nullptr;
    WaterMapRender* secondMap = nullptr;
    int32_t requests = 0;
};

// Draws the visible chunks of one floor part: the flags are scanned 32, then 8, then one at a time.
struct StageChunkPart {
    uint32_t chunkCount = 0;
    const uint8_t* visibility = nullptr;  // one byte per chunk
    void (*drawChunk)(const StageChunkPart& part, uint32_t chunk) = nullptr;
    const void* owner = nullptr;
};
void DrawVisibleStageChunks(const StageChunkPart& part);
// The stage's walk over its reflective floor groups (kind 5, sets in state 1); the stage installs it.
using StageReflectiveFloorWalk = void (*)(void (*draw)(const StageChunkPart& part));
inline StageReflectiveFloorWalk g_StageReflectiveFloorWalk = nullptr;

class EffectReflectionEventPlayer : public EffectEventPlayer {
public:
    ~EffectReflectionEventPlayer() override;
    bool Begin(const EffectEventParams& params) override;
    void End() override;

    ReflectionParamLink record;
};
