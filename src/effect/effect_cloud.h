// The cloud layers of the weather and environment effects: a procedural layer of clouds on a sphere of
// planet radius plus cloud height, seen from below. A small random noise texture is scrolled and summed on
// the graphics card, thresholded, lit from the sun and projected onto the sphere. Layers live in one
// program-wide list ordered by height; the cloud action (56) advances and draws them. The noise texture is
// also what the procedural water maps scroll.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/effect/effect_sky_scatter.h"
#include "src/effect/effect_updater.h"

class EffectSolarCycle;
class EffectScreenGrid;

// The request for one noise texture.
struct EffectCloudNoiseDesc {
    uint32_t seed;        // 0: the fixed seed kCloudNoiseFixedSeed
    uint32_t blurPasses;  // 256 and above count as 255
    float blurWeight;     // weight of each edge neighbour in one smoothing pass
    float jitter;         // amplitude of random values added after smoothing
    float minimum, maximum;
};

constexpr uint32_t kCloudNoiseFixedSeed = 0x20080625;
constexpr uint32_t kCloudNoiseSize = 16;
constexpr uint32_t kCloudNoiseMaxPasses = 255;
constexpr uint32_t kCloudCurveWidth = 64;
constexpr uint32_t kCloudTextureFormatR8 = 0x8104DE3D;    // one byte per texel
constexpr uint32_t kCloudTextureFormatR8G8 = 0x8108D831;  // two normalised bytes per texel
constexpr int32_t kCloudSeedTarget = 22;
constexpr int32_t kCloudNoiseTarget = 21;
constexpr int32_t kCloudShadeTarget = 20;

// The cube renderings of the sky and the clouds: a quarter-turn perspective of aspect 1, and per face the
// viewing direction and up vector (faces -x, +x, +y, -y, +z, -z).
constexpr int32_t kEffectCubeFov = 0x4000;
constexpr float kEffectCubeNear = 0.01f;
constexpr float kEffectCubeFar = 500.0f;
constexpr int32_t kEffectCubeFaces = 6;
struct EffectCubeFace {
    float direction[3];
    float up[3];
};
const EffectCubeFace& EffectCubeFaceOf(int32_t face);
// The argument handed to the target binding for face `face` of a cube target: the face in the low byte,
// the caller's argument above it.
int32_t EffectCubeFaceSub(int32_t face, int32_t argument);
// Saves the view and projection, sets the cube perspective, and for each face sets the look-at view from
// the camera position, binds that face of `target` and runs `pass`; then restores view and projection.
void DrawEffectCubeFaces(int32_t target, int32_t argument, void (*pass)(void* self), void* self);

// The whole description of one layer: 48 words of 32 bits.
struct EffectCloudParams {
    float StartTime, TimeScale, PlanetRadius, Height;
    float ScaleU, ScaleV, Layer2RepeatU, Layer2RepeatV;
    float HaloParam;
    float WindU, WindV, OffsetU, OffsetV;
    float Layer2WindU, Layer2WindV, Layer2OffsetU, Layer2OffsetV;
    float SunDirection[3];
    float SunColour[3];
    float SunIntensity, SunAlpha;
    float AmbientColour[3];
    float Coverage, DensityBase, DensityExponent, CurveX, CurveY;
    float SeedScaleU, SeedScaleV, SeedWindU, SeedWindV, SeedOffsetU, SeedOffsetV;
    uint32_t NoiseBlurPasses;
    float NoiseBlurWeight, NoiseJitter;
    uint32_t NoiseSeed;  // 0: drawn from the game's generator
    float ThresholdLow, ThresholdHigh, ShadeStep, ShadeHeight;
    uint32_t reserved;
};
static_assert(sizeof(EffectCloudParams) == 192);

struct EffectCloudDesc {
    int32_t id;
    EffectCloudParams params;
};

// A block of n layer records: count, record size (always 192), then the records.
struct EffectCloudParamTable {
    uint32_t count;
    uint32_t recordSize;
    EffectCloudParams* Records() { return reinterpret_cast<EffectCloudParams*>(this + 1); }
    const EffectCloudParams* Records() const { return reinterpret_cast<const EffectCloudParams*>(this + 1); }
};
static_assert(sizeof(EffectCloudParamTable) == 8);
constexpr uint32_t kCloudParamRecordSize = 192;

class EffectCloud {
public:
    EffectCloud();
    virtual ~EffectCloud();
    EffectCloud(const EffectCloud&) = delete;
    EffectCloud& operator=(const EffectCloud&) = delete;

    // elapsed += dt; time = elapsed x TimeScale + StartTime x 60.
    virtual void Update(float dt);
    // The seed, noise and shade passes into private targets, then the sphere into the current target.
    virtual void Draw();

    // Stores id and params, makes sure the cloud action exists, builds the noise texture, takes the shared
    // screen grid, builds the curve texture and joins the list by height. False at the first failing step.
    bool Init(const EffectCloudDesc& desc);
    static EffectCloud* Create(const EffectCloudDesc& desc);
    // One layer per record, each under the lowest free id; false at the first failure (empty: true).
    static bool CreateFromTable(const EffectCloudParamTable* table);
    // The table in a block of bytes once its count and record size fit the block, else null.
    static const EffectCloudParamTable* CheckParamTable(const void* data, size_t size);

    static int32_t CreateNoiseTexture(const EffectCloudNoiseDesc& desc);
    // Fills out with the noise field of the desc (kCloudNoiseSize squared values); false when a buffer
    // cannot be had. The texture holds 255 x each value truncated.
    static bool BuildNoiseField(const EffectCloudNoiseDesc& desc, float* out);
    // The curve texture's two bytes per texel: 255 x (1 - DensityBase^(DensityExponent x i / 63)) and
    // 255 x q(i / 63), q the quadratic through (0, 0), (CurveX, CurveY) and (1, 1).
    static void BuildCurve(const EffectCloudParams& params, uint8_t (*out)[2]);

    void SetSun(const EffectSolarCycle& cycle);
    static void AttenuateSun(float* out4, const float* direction4, const float* colour4);
    void SetParams(const EffectCloudParams& params) { m_params = params; }
    static const EffectCloudParams& GetDefaultParams();
    static void FillDefaultDesc(EffectCloudDesc* desc);

    static bool AllocParamTable(EffectCloudParamTable** table, uint32_t n);
    static void FreeParamTable(EffectCloudParamTable** table);
    static bool SetParamRecord(EffectCloudParamTable* table, uint32_t index, const EffectCloudParams& params);

    static EffectCloud* GetByIndex(int32_t n);
    static EffectCloud* FindById(int32_t id);
    static int32_t GetFreeId();
    static void DestroyAll();
    static void UpdateAll();
    static void DrawAll();
    void ReleaseNoiseTexture();

    void DrawSeedPass();
    void DrawNoisePass();
    void DrawShadePass();
    void DrawSpherePass();
    // The seed, noise and shade passes once, then the sphere pass (depth mode 3) into the six faces of cube
    // target `target`, `argument` passed through with each face; view, projection and target restored.
    void DrawToCube(int32_t target, int32_t argument);

    // The list in height order, highest first.
    static EffectCloud* First();
    EffectCloud* Next() const { return m_link.next_owner(); }

    int32_t Id() const { return m_id; }
    float Time() const { return m_time; }
    float Elapsed() const { return m_elapsed; }
    const EffectCloudParams& Params() const { return m_params; }
    int32_t NoiseTexture() const { return m_noiseTexture; }
    int32_t CurveTexture() const { return m_curveTexture; }
    const EffectScreenGrid* Grid() const { return m_grid; }

protected:
    bool CreateCurveTexture();
    void InsertByHeight();

    int32_t m_id = 0;
    EffectListLink<EffectCloud> m_link{this};
    float m_time = 0.0f;
    float m_elapsed = 0.0f;
    EffectCloudParams m_params;
    int32_t m_noiseTexture = -1;
    int32_t m_curveTexture = -1;
    EffectScreenGrid* m_grid = nullptr;
    float m_patternOffset[4] = {};
};
