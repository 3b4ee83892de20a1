// A particle instance: one playing copy of a particle effect in the world, built on up to eight loaded
// bodies. It keeps no per-particle state: the particles are the static records of the sources, evaluated
// by the particle shaders from the body's local time and two small per-emitter records kept here each
// frame (the spawn history and the trail). The instance owns its clock, its transform, the per-body fade,
// depth shift and scale, its point lights and the optional off-screen rendering into a texture (cut-in).
// Times are ticks of 1/3000 s; matrices have the translation in elements 12-14.
#pragma once

#include <cstdint>

#include "src/effect/effect_flash.h"
#include "src/entity/entity.h"
#include "src/entity/geometry.h"
#include "src/entity/render.h"
#include "src/ptc/ptc_effect_element.h"

class CPtcBody;
class CRenderTexture;

// Instance flags.
constexpr uint32_t kPtcInsPlaying = 0x1;
constexpr uint32_t kPtcInsFinished = 0x2;
constexpr uint32_t kPtcInsRepeat = 0x4;
constexpr uint32_t kPtcInsHidden = 0x8;
constexpr uint32_t kPtcInsFilledFirst = 0x10;  // << body index
constexpr uint32_t kPtcInsFilledMask = 0xFF0;
constexpr uint32_t kPtcInsHeld = 0x1000;
constexpr uint32_t kPtcInsSkipAdvance = 0x2000;
constexpr uint32_t kPtcInsOverride = 0x4000;
constexpr uint32_t kPtcInsStopping = 0x8000;
constexpr uint32_t kPtcInsDrawnLast = 0x10000;
constexpr uint32_t kPtcInsDrawnNow = 0x20000;
constexpr uint32_t kPtcInsForceFar = 0x40000;
constexpr uint32_t kPtcInsNeverFar = 0x80000;
constexpr uint32_t kPtcInsForceLate = 0x100000;
constexpr uint32_t kPtcInsNeverLate = 0x200000;
constexpr uint32_t kPtcInsFrozen = 0x800000;
constexpr uint32_t kPtcInsCutin = 0x1000000;
constexpr uint32_t kPtcInsUpdatesInPause = 0x2000000;
constexpr uint32_t kPtcInsNeverCulled = 0x4000000;
constexpr uint32_t kPtcInsAttachedLights = 0x8000000;

constexpr int32_t kPtcInsBodies = 8;
constexpr int32_t kPtcTicksPerSecond = 3000;
constexpr int32_t kPtcHistorySlots = 32;
constexpr int32_t kPtcHistoryVectors = 66;
constexpr int32_t kPtcTrailPoints = 16;
constexpr int32_t kPtcTrailVectors = 17;
constexpr float kPtcFarSortDepth = 1000000.0f;
// Vertex-shader registers of the per-emitter records.
constexpr uint32_t kPtcRegHistory = 116;
constexpr uint32_t kPtcRegTrail = 191;

// One emitter's spawn history: the emitter position and orientation at 32 times of its period (slot k at
// k / 31), uploaded unchanged to the particle shaders.
struct PtcSpawnHistory {
    float vectors[kPtcHistoryVectors][4];  // 0, 1: slot 0; 2 + 2k, 3 + 2k: slot k
    int32_t period;
    int32_t slot;  // the current slot, -1 for an emitter that is not enabled
    float remainder;
};
// One emitter's trail: the wind displacement of a particle of age n x h / 15 for points 0-15.
struct PtcTrail {
    float vectors[kPtcTrailVectors][4];  // 0: copy of point 0; 1-16: points 0-15
    int32_t period;
    int32_t length;
    int32_t lastPhase;
};

// The view record: camera data filled by the manager each frame and instance data filled per body.
struct PtcViewParams {
    int32_t currentTime = 0;
    int32_t previousTime = 0;
    float side[4] = {};
    float tilt[4] = {};
    float lightColour[4] = {};
    float cameraPosition[4] = {};
    float cameraDirection[4] = {};
    float camera[4][4] = {};
    float cameraTransposed[4][4] = {};
    float cameraQuat[4] = {0, 0, 0, 1};
    uint32_t flags = 0;  // 0x1 instance override, 0x2 global override, 0x4 instance stopping
    const void* lightSample = nullptr;
    int32_t lightSampleCount = 0;
    float instanceOverride[2] = {};
    float globalOverride[2] = {};
    float fade = 1.0f;
    float bodyScale[4] = {};
    float horizontalScale = 0.0f, verticalScale = 0.0f;
    int32_t bodyIndex = 0;
    float lightDirection[4] = {};
    float halfVector[4] = {};
    float colour[4] = {1, 1, 1, 1};
};
constexpr uint32_t kPtcViewInstanceOverride = 0x1;
constexpr uint32_t kPtcViewGlobalOverride = 0x2;
constexpr uint32_t kPtcViewStopping = 0x4;

// The draw places of an instance and the emitter class each draws.
enum class PtcPass : uint8_t { Main, Entity, WaterMaskA, WaterMaskB, Glare, Refraction, Late };
enum class PtcEmitClass : uint8_t { Normal, WaterMaskA, WaterMaskB, Glare, Refraction };
// The emitter class of an emitter's flags.
PtcEmitClass PtcClassOf(uint32_t emitterFlags);
// Binds a texture of one's own (a cut-in texture) as the render target by its texture id; the binding it
// replaced, for PtcRestoreBinding.
uint64_t PtcBindOwnTarget(int32_t texture);
void PtcRestoreBinding(uint64_t binding);

constexpr uint32_t kPtcInsRenderPassMask = 4096;  // pass 12

class CPtcIns : public Entity {
public:
    // The instance's visibility node: hidden with its group; it gives the instance's draw nodes their sort
    // depth (far for far-sorted instances, else the view-space z of the entity position).
    class CPtcInsGeometry : public geometry {
    public:
        explicit CPtcInsGeometry(CPtcIns* instance) : m_instance(instance) {}
        int32_t IsVisible(int32_t cameraIndex) override;
        CPtcIns* m_instance;
    };
    // The instance's entity draw node in the sorted pass 12.
    class CPtcInsRender : public render {
    public:
        CPtcInsRender(CPtcIns* instance, geometry* g) : render(g), m_instance(instance) {}
        void Register() override;
        void DrawBody() override;
        CPtcIns* m_instance;
    };
    // An entity draw node that draws only while the cut-in view filter is off or names its tag.
    class CPtcInsRenderCutin : public CPtcInsRender {
    public:
        CPtcInsRenderCutin(CPtcIns* instance, geometry* g, uint32_t tag) : CPtcInsRender(instance, g), m_viewTag(tag) {}
        void DrawBody() override;
        uint32_t m_viewTag;
    };

    CPtcIns(CPtcBody* const* bodies, int32_t bodyCount, int32_t effectId);
    ~CPtcIns() override;

    // ---- the pass draws (each takes the manager's view record)
    void DrawMain(PtcViewParams* view) { DrawPass(PtcPass::Main, view); }
    void DrawEntity(PtcViewParams* view) { DrawPass(PtcPass::Entity, view); }
    void DrawWaterMaskA(PtcViewParams* view) { DrawPass(PtcPass::WaterMaskA, view); }
    void DrawWaterMaskB(PtcViewParams* view) { DrawPass(PtcPass::WaterMaskB, view); }
    void DrawGlare(PtcViewParams* view) { DrawPass(PtcPass::Glare, view); }
    void DrawRefraction(PtcViewParams* view) { DrawPass(PtcPass::Refraction, view); }
    void DrawLate(PtcViewParams* view) { DrawPass(PtcPass::Late, view); }
    void DrawPass(PtcPass pass, PtcViewParams* view);
    // Late: drawn at the end of post-processing (forced, or decided by the bodies unless forbidden).
    bool IsLate() const;
    // Draws the emitters of one class of one body (nothing for a suppressed body); true when one was drawn.
    bool DrawBodyClass(int32_t body, PtcEmitClass emitClass, PtcViewParams* view);
    // Replaces the entity draw nodes by one that draws only for the cut-in view tag.
    void AddCutinRenderNode(uint32_t viewTag);
    // Stores each body's fade for the view record's camera position.
    void ComputeFades(const float cameraPosition[3]);
    float GetFade(int32_t body) const { return ValidBody(body) ? m_fade[body] : 0.0f; }
    // Placement from an effect-file particle element when it starts (the current matrix is the stack top),
    // and each frame after for an instance that follows a moving parent (the parent matrix on the stack).
    void PlaceFromRecord(const PtcEffectElement& element);
    void FollowParent(const PtcEffectElement& element);

    // ---- called by the particle manager
    void AdvanceTime(int32_t ticks);
    void UpdateWind(int32_t ticks);
    void RandomizeStartDelays();
    // Fills the spawn history of every loaded body whose filled bit is clear with the current placement.
    void FillSpawnHistory();
    // Per-body draw preparation of the main pass.
    float ComputeFade(int32_t body, const float cameraPosition[3]) const;
    void ComputeBodyScale(int32_t body, PtcViewParams* view) const;
    // Depth shift of each body from the camera's view-projection and forward axis (null: no camera).
    void ComputeDepthShifts(const float (*viewProjection)[4], const float forward[3]);
    void UpdateSpawnHistory(int32_t body, const PtcViewParams& view);
    void UpdateTrails(int32_t body, const float stageWindDirection[3], float stageWindSpeed);
    // Copy a spawn-history record (or its camera-relative copy for such emitters) and a trail record into
    // the particle shaders' registers.
    void UploadSpawnHistory(int32_t body, int32_t emitter);
    void UploadTrail(int32_t body, int32_t record);
    void StartCutin(int32_t width, int32_t height, float distance);
    // Starts the point lights of the bodies that have one (not while a heat action runs, unless the
    // instance belongs to group 19): one-shot lights of the light manager that live on their own.
    void StartLights();
    // With attached lights: every light still tied to a body's link moves to the world translation.
    void MoveAttachedLights();
    // The stage point lights nearest the world translation, kept for the draws of bodies that sample them.
    void SampleSceneLights();
    const uint16_t* GetLightSample() const { return m_lightSampleCount > 0 ? m_lightSample : nullptr; }
    int32_t GetLightSampleCount() const { return m_lightSampleCount; }
    // A body's link to its attached flash light (empty when it has none).
    const FlashHandle& LightLink(int32_t body) const { return m_lightLinks[body >= 0 && body < kPtcInsBodies ? body : 0]; }
    // The side of the square cut-in texture for a width and height.
    static int32_t CutinTextureSide(int32_t width, int32_t height);

    // ---- called by owners
    void SetPosition(const EntityVec4& position, int64_t arg1 = 0, int64_t arg2 = 0) override;
    void SetAngle(int32_t angle) override;
    void SetMatrix(const float matrix[16]);
    void TakeStackMatrix();
    void SetVisible(int32_t on);
    void SetHidden(int32_t shown) override { SetVisible(shown); }
    int32_t IsDrawn() const;
    int32_t ForwardToModule() override { return IsDrawn(); }
    void SetFactor(float value, int32_t enable) { m_insFactor = enable != 0 ? value : 1.0f; }
    void SetUniformScale(float s);
    void SetScale(float x, float y, float z);
    void SetPositionOffset(float x, float y, float z);
    void SetPositionOffsetVector(const float v[4]);
    void SetParameterOverride(float a, float b);
    void RefillSpawnHistory() { m_insFlags &= ~kPtcInsFilledMask; }
    void Stop() { m_insFlags |= kPtcInsStopping; }
    int32_t GetCutinTextureId() const;
    float GetDepthShift(int32_t body) const { return ValidBody(body) ? m_depthShift[body] : 0.0f; }
    void GetPositionOffset(float out[4]) const;
    void GetScale(float out[4]) const;
    const float* GetBodyMatrix(int32_t body) const { return ValidBody(body) ? m_bodyMatrix[body] : nullptr; }
    void SetBodyMatrix(int32_t body, const float m[16]);
    const float* GetBodyScale(int32_t body) const { return ValidBody(body) ? m_bodyScale[body] : nullptr; }
    void SetBodyScale(int32_t body, const float s[4]);
    int32_t GetStartDelay(int32_t body) const { return ValidBody(body) ? m_startDelay[body] : 0; }
    void SetStartDelay(int32_t body, int32_t delay) {
        if (ValidBody(body)) m_startDelay[body] = delay;
    }
    float GetBodySpeed(int32_t body) const { return ValidBody(body) ? m_bodySpeed[body] : 0.0f; }
    void SetBodySpeed(int32_t body, float speed) {
        if (ValidBody(body)) m_bodySpeed[body] = speed;
    }
    void SetBodyMatrices(const float m[kPtcInsBodies][16]);
    void SetBodyScales(const float s[kPtcInsBodies][4]);
    void SetRawTimes(const int32_t t[kPtcInsBodies]);
    void SetStartDelays(const int32_t t[kPtcInsBodies]);

    // ---- queries on the bodies (0 unless every body slot holds a loaded body)
    bool AreBodiesLoaded() const;
    bool IsLooping() const;
    bool HasRefractionBody() const;
    bool HasUprightBody() const;
    bool HasTintedBody() const;
    bool HasLitBody() const;
    bool SamplesSceneLight() const;
    bool HasWaterMaskA() const;
    bool HasWaterMaskB() const;
    bool IsFarSorted() const;
    bool HasEnded() const;
    // Whether a light the instance carries along (flag 0x8000000) still shines: the instance waits for it.
    bool HasLiveAttachedLight() const;
    bool IsStopping() const { return (m_insFlags & kPtcInsStopping) != 0; }
    bool IsCutin() const { return (m_insFlags & kPtcInsCutin) != 0; }
    // The sort depth of the instance's draw nodes for a view-space z of its position.
    float SortDepth(float viewZ) const { return IsFarSorted() ? kPtcFarSortDepth : viewZ; }

    int32_t GetEffectId() const { return m_effectIdValue; }
    int32_t GetBodyCount() const { return m_bodyCount; }
    CPtcBody* GetBody(int32_t i) const { return ValidBody(i) ? m_bodies[i] : nullptr; }
    int32_t GetLocalTime(int32_t body) const { return ValidBody(body) ? m_localTime[body] : 0; }
    int32_t GetPreviousLocalTime(int32_t body) const { return ValidBody(body) ? m_previousLocalTime[body] : 0; }
    int32_t GetRawTime(int32_t body) const { return ValidBody(body) ? m_rawTime[body] : 0; }
    int32_t GetCycleCounter(int32_t body, int32_t emitter) const;
    int32_t* CycleCounters(int32_t body) const { return ValidBody(body) ? m_cycleCounters[body] : nullptr; }
    PtcSpawnHistory* SpawnHistories(int32_t body) const { return ValidBody(body) ? m_spawnHistories[body] : nullptr; }
    PtcSpawnHistory* CameraSpawnHistories(int32_t body) const {
        return ValidBody(body) ? m_cameraSpawnHistories[body] : nullptr;
    }
    PtcTrail* Trails(int32_t body) const { return ValidBody(body) ? m_trails[body] : nullptr; }
    // Number of trail records of a body (emitters x echoes), 0 without trails.
    int32_t TrailCount(int32_t body) const;
    const float* GetWorldMatrix() const { return m_world; }
    const float* GetWindDirection(int32_t body) const { return ValidBody(body) ? m_windDirection[body] : nullptr; }
    float GetWindStep(int32_t body) const { return ValidBody(body) ? m_windStep[body] : 0.0f; }
    const float* GetColour() const { return m_insColour; }
    float GetFactor() const { return m_insFactor; }
    const float* GetParameterOverride() const { return m_override; }
    int32_t GetShaderWord() const { return m_shaderWord; }
    const float* GetCutinView() const { return m_cutinView; }
    const float* GetCutinProjection() const { return m_cutinProjection; }
    CRenderTexture* GetCutinTexture() const { return m_cutinTexture; }

    uint32_t m_insFlags = 0;
    int32_t m_requestedId = -1;
    int32_t m_setId = -1;
    uint8_t m_group = 0;
    int32_t m_extraEndTime = 0;
    float m_timeScale = 1.0f;
    int32_t m_shaderWord = 0;
    float m_rememberedGroundHeight = 0.0f;
    bool m_hasGroundHeight = false;

protected:
    static bool ValidBody(int32_t i) { return i >= 0 && i < kPtcInsBodies; }
    // Spawn histories, lights and entity placement after a transform change; `entity` is false for
    // SetPosition, which sets the entity position itself.
    void Refresh(bool entity);
    // The cut-in bracket around a pass draw: the cut-in texture and camera selected (cleared when asked),
    // then the previous target and camera back.
    void BeginCutinBracket(bool clear);
    void EndCutinBracket();
    float m_savedView[16] = {};
    float m_savedProjection[16] = {};
    // The ground under a point (a segment from 0.1 above down by 10, mask 8); false without a hit.
    static bool GroundBelow(const float position[3], float hit[3]);

    int32_t m_effectIdValue = -1;
    int32_t m_localTime[kPtcInsBodies] = {};
    int32_t m_previousLocalTime[kPtcInsBodies] = {};
    int32_t* m_cycleCounters[kPtcInsBodies] = {};
    alignas(16) float m_world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m_placementOffset[4] = {};
    float m_insScale[4] = {1, 1, 1, 1};
    CPtcBody* m_bodies[kPtcInsBodies] = {};
    int32_t m_bodyCount = 0;
    FlashHandle m_lightLinks[kPtcInsBodies];
    PtcSpawnHistory* m_spawnHistories[kPtcInsBodies] = {};
    PtcSpawnHistory* m_cameraSpawnHistories[kPtcInsBodies] = {};
    PtcTrail* m_trails[kPtcInsBodies] = {};
    int32_t m_trailCounts[kPtcInsBodies] = {};
    float m_depthShift[kPtcInsBodies] = {};
    uint16_t m_lightSample[2] = {0xFFFF, 0xFFFF};
    int32_t m_lightSampleCount = 0;
    float m_fade[kPtcInsBodies] = {};
    float m_override[2] = {};
    float m_insFactor = 1.0f;
    float m_positionOffset[4] = {};
    int32_t m_rawTime[kPtcInsBodies] = {};
    int32_t m_startDelay[kPtcInsBodies] = {};
    float m_bodySpeed[kPtcInsBodies] = {};
    float m_bodyMatrix[kPtcInsBodies][16] = {};
    float m_bodyScale[kPtcInsBodies][4] = {};
    float m_windDirection[kPtcInsBodies][4] = {};
    float m_windStep[kPtcInsBodies] = {};
    float m_echoFraction[kPtcInsBodies] = {};
    CRenderTexture* m_cutinTexture = nullptr;
    int32_t m_savedTarget = 43;
    // The render context's binding while a cut-in draws into its own texture (put back exactly afterwards).
    uint64_t m_savedBinding = ~uint64_t{0};
    float m_cutinView[16] = {};
    float m_cutinProjection[16] = {};
    float m_insColour[4] = {1, 1, 1, 1};
};
