// The open sea: one reference-counted object for the whole program, shared by the sea stages and the sea
// minigames. It loads its parameter block, keeps its clock and tide, answers where the wave surface is for
// gameplay, registers the stage meshes drawn with it, and is advanced and drawn by the sea action (55).
#pragma once

#include <cstdint>

#include "src/effect/effect_sea_params.h"
#include "src/effect/effect_waterface.h"
#include "src/otl/link.h"

class CActEffectSea;
class CFileBase;
class EffectSea;
class WaterMapRender;
namespace vqd {
struct cgs_vertex_buffer;
struct cgs_index_buffer;
}  // namespace vqd

constexpr int32_t kSeaStateNew = 0;
constexpr int32_t kSeaStateLoading = 1;
constexpr int32_t kSeaStateTextures = 2;
constexpr int32_t kSeaStateReady = 3;
constexpr float kSeaClockWrap = 864000.0f;  // four hours at 60 frames a second
constexpr uint32_t kSeaGridSide = 65;
constexpr uint32_t kSeaGridVertices = kSeaGridSide * kSeaGridSide;
constexpr uint32_t kSeaGridIndices = 8572;
constexpr uint32_t kSeaProfileFormat = 0x8104DE3Du;
constexpr uint32_t kSeaAbsorptionFormat = 0x8110ED57u;
constexpr int32_t kSeaSubmergedFlag = 4096;

// What a creator hands to the sea: kind 0 a stage sea with a scene refraction copy, 1 a minigame sea
// without the copy and the floor mask; the cube texture (-1: by time of day) and the data path ("" none).
struct SeaCreateDesc {
    int32_t kind = 0;
    int32_t cubeTexture = -1;
    char path[kSeaPathChars] = {};
};

// A stage part's registration with the sea; the mesh is a stage mesh, whose box and sections are read.
struct SeaClient {
    int32_t enabled = 1;
    EffectSea* sea = nullptr;
    const void* mesh = nullptr;
    float world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    otl::link<SeaClient> link{this};
};

// The bounding box (centre, half extents) of a client's mesh; false without a mesh.
bool GetSeaClientBox(const SeaClient& client, float centre[3], float extent[3]);

class EffectSea {
public:
    // The sea's answer as a water face.
    class Seaface : public EffectWaterfacePtcMngr::Waterface {
    public:
        explicit Seaface(EffectSea* sea) : m_sea(sea) {}
        void Query(WaterfaceAnswer* out, const float* position) override;

    private:
        EffectSea* m_sea;
    };

    EffectSea();
    virtual ~EffectSea();
    EffectSea(const EffectSea&) = delete;
    EffectSea& operator=(const EffectSea&) = delete;

    virtual void Update();
    // Renders the height map into the selected target (13); subclasses add after it.
    virtual void Draw();

    // The one way the stage parts obtain the sea: one more reference, or a new boat-chase sea; null when
    // it cannot be made.
    static EffectSea* GetOrCreate(const SeaCreateDesc& desc);
    static EffectSea* Instance() { return s_instance; }
    bool Init(const SeaCreateDesc& desc);
    // The texture the wake rings are drawn with: the sea's water map, once it has been rendered; -1 before
    // and without one.
    int32_t GetRingTexture() const;
    void AddRef() { ++m_refCount; }
    void Release();
    void ReleaseResources();

    bool MergeParameters();
    void DeriveParameters();
    void ComputeFloorExtent();

    // Surface queries; positions are four floats with w = 1.
    void GetSurfacePoint(float out[4], const float* p) const;
    int32_t GetSurfacePlane(const float* p, float plane[4]) const;
    int32_t GetSubmergedFlag(int32_t value, const float* p, const float* q) const;
    float GetHeightAbove(const float* p, const float* q) const;
    void GetCrestPlane(float out[4]) const;
    float ClampToRange(float x) const;

    // ---- drawing
    void RenderScene();
    bool BuildProjector(const float (*projection)[4], const float (*view)[4]);
    void SetShaderConstants(const float (*view)[4]);
    float GetViewDistance(const float (*view)[4], const float (*projection)[4]) const;
    bool IsEyeBelowSurface(const float (*view)[4]) const;
    bool HasPatternRotation() const;
    bool HasSurfaceScale() const;
    bool CreateProfileTexture();
    bool CreateAbsorptionTexture();
    bool CreateFloorMaskTexture();
    int32_t GetDefaultRippleTexture();
    int32_t GetFloorMask() const;
    bool CreateGeometry();
    void DrawSurface(const char* shader);
    // The pattern rotation matrix from words 50-52 (rows).
    void GetPatternRotation(float out[4][4]) const;
    // The registers SetShaderConstants wrote last: 15 of the first run, 16 of the second.
    const float (*FirstRun() const)[4] { return m_run1; }
    const float (*SecondRun() const)[4] { return m_run2; }

    int32_t m_refCount = 1;
    int32_t m_state = kSeaStateNew;
    int32_t m_kind = 0;
    CActEffectSea* m_action = nullptr;
    float m_projProjection[4][4] = {};
    float m_projView[4][4] = {};
    Seaface m_face{this};
    float m_clock = 0.0f;
    CFileBase* m_loader = nullptr;
    SeaParams m_fileBlock = {};
    SeaParams m_current = {};
    float m_plane[4] = {0, 1, 0, 0};
    float m_basePlane[4] = {0, 1, 0, 0};
    float m_crest = 0.0f;
    float m_phaseOrigin[4] = {}, m_phaseSpeed[4] = {}, m_phase[4] = {};
    float m_scrollSpeed[4] = {}, m_scrollOffset[4] = {};
    float m_worldOffset[4] = {};
    vqd::cgs_vertex_buffer* m_quad = nullptr;
    vqd::cgs_vertex_buffer* m_grid = nullptr;
    vqd::cgs_index_buffer* m_gridIndices = nullptr;
    int32_t m_profileTexture = -1, m_absorptionTexture = -1, m_defaultRipple = -1, m_floorMask = -1;
    WaterMapRender* m_waterMap = nullptr;
    int32_t m_cubeTexture = -1;
    float m_absorptionDepth = 0.0f, m_absorptionInverse = 0.0f, m_brightness = 1.0f;
    float m_luminance[4] = {0.29891f, 0.58661f, 0.11448f, 0.0f};
    otl::link<SeaClient> m_floorClients, m_secondClients, m_topClients;
    float m_floorExtent[2] = {};
    int32_t m_hidden = 0;
    const SeaBoxTableEntry* m_boxTable = nullptr;
    float m_run1[15][4] = {};
    float m_run2[16][4] = {};

private:
    static inline EffectSea* s_instance = nullptr;
};

// Whether the sea's factory builds the sea with wake-trail rings: it always does.
inline bool SeaHasTrailRings() { return true; }

// The wave profiles at a phase in turns (P1 skewed, P2 not).
float SeaProfile1(const SeaParams& p, float phase);
float SeaProfile2(const SeaParams& p, float phase);

// The stage parts' registration.
bool JoinSeaFloor(SeaClient* client);
bool JoinSeaTop(SeaClient* client);
bool JoinSeaSecond(SeaClient* client);
void LeaveSea(SeaClient* client);
int32_t GetSeaWaterMapId();
