// Data the effects and their neighbours read from start-up on: render-side constants and per-context tint
// records, the water-surface colours, bones and shading records, and the sea's cube-texture table and
// boundary segments with their lookups.
#pragma once

#include <cstdint>

// ---- render side
// Multiplies a bound's view-space depth before it is truncated to an occlusion depth key (1024 in every lane).
float* DepthKeyScale();
// The identity world matrix of the vertex-transform jobs.
inline constexpr float kEffectIdentityTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// One per render context: while active, the material hooks copy the material's value into the cached value
// and the tint's first three lanes and hand the tint to the draw context.
struct MaterialTintRecord {
    int32_t active;
    int32_t savedValue;  // the renderer setting kept while the record is on
    float cachedValue;
    int32_t flag;
    float vector[4];
    float tint[4];
};
constexpr int32_t kMaterialTintRecordCount = 12;
MaterialTintRecord* MaterialTintRecords();

// The screen position (less 0.5 in x and y) an effect-play command leaves for the screen gradation; zero
// at start.
float* EffectScreenAnchor();
extern float g_EffectScreenAnchor[4];  // the storage behind EffectScreenAnchor()

// ---- water surface
// The colour pair of the ground kinds that are water (collision attribute kinds 16 and 27), else null.
const float (*WaterSurfaceColours(int32_t attributeKind))[4];
constexpr int32_t kWaterSurfaceBoneCount = 12;
// The name keys of the bones of a human the water-surface particles compare, in this order.
uint8_t (*WaterSurfaceParticleBoneKeys())[32];
// Record 0 or 1 of the water-surface mask composite: four vectors each.
float (*WaterSurfaceShading())[4][4];

// ---- sea
struct SeaCubeTextureEntry {
    int32_t timeOfDay;  // 0 night, 1 day, 2 evening; 5 any
    const char* name;
};
constexpr int32_t kSeaCubeTextureCount = 7;
extern const SeaCubeTextureEntry kSeaCubeTextures[kSeaCubeTextureCount];
constexpr int32_t kSeaCubeFallbackTexture = 1;
constexpr int32_t kSeaCubeAnySlot = 5;
// Looks a 32-byte name key up in a texture registry: the texture id or -1.
using SeaCubeFinder = int32_t (*)(const void* key, uint32_t registry);
// The cube texture of a time-of-day slot: the first entry of the slot (or of any slot) found in registry 1,
// else the backend's built-in texture 1.
int32_t FindSeaCubeTexture(int32_t timeOfDay, SeaCubeFinder find = nullptr);

// A segment on the sea plane: start with the length in w, and the direction.
struct SeaBoundarySegment {
    float start[4];
    float direction[4];
};
struct SeaBoundarySet {
    int32_t appliedLevelKey;  // the last water level applied, -1 before the first
    int32_t count;
    SeaBoundarySegment* segments;
};
// The sea reads a segment as a visibility box: the start is the box's centre with its bounding radius in w,
// the direction its half extents; the applied key is the stamp of the last resize.
struct SeaBoundaryArea {
    int32_t areaKey;
    SeaBoundarySet* set;  // null: the area has no boundary (the sea is not drawn there)
};
struct SeaBoundaryAreas {
    int32_t count;
    const SeaBoundaryArea* areas;
};
// The areas of a stage that name their boundary (with or without a set), or null for a stage without any.
const SeaBoundaryAreas* FindSeaBoundaryAreas(int32_t stageId);
// The boundary set of a stage and area, or null (the segments' heights are rewritten by the sea).
SeaBoundarySet* FindSeaBoundarySet(int32_t stageId, int32_t areaKey);
