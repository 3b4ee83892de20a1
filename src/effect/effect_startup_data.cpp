/*
 * Holds constant and adjustable tables for water, tint, depth and sea effects, with the lookups
 * that select from them. Accessors returning non-const pointers expose the one shared copy, so a
 * write through them is seen by later readers. The sea boundaries are chained from stage to area
 * to segment set, and the cube texture search walks its table in order of preference. Callers own
 * nothing they receive here.
 */
#include "src/effect/effect_startup_data.h"

#include <cmath>

#include "engine/gs/texture_handle.h"
#include "src/fighter/name_key.h"

namespace {
namespace startup_data {

MaterialTintRecord g_tints[kMaterialTintRecordCount] = {
    {0, 0, 0.0f, 0, {1, 1, 1, 1}, {1, 1, 1, 1}},
};
float g_depthKeyScale[4] = {1024.0f, 1024.0f, 1024.0f, 1024.0f};

// The second row is a tenth of the first.
const float kWaterColours[2][4] = {{0.4f, 0.5f, 0.6f, 0.0f}, {0.04f, 0.05f, 0.06f, 0.0f}};

// The order fixes the row order of the keys that WaterSurfaceParticleBoneKeys returns, so moving a
// name moves its key.
constexpr const char* kBoneNames[kWaterSurfaceBoneCount] = {
    "asi2_r_n", "asi4_r_n", "asi2_l_n", "asi4_l_n", "kosi_n",   "kubi_n",
    "ude1_r_n", "ude2_r_n", "ude3_r_n", "ude1_l_n", "ude2_l_n", "ude3_l_n"};
struct BoneKeys {
    uint8_t keys[kWaterSurfaceBoneCount][kNameKeyBytes];
    BoneKeys() {
        for (int32_t i = 0; i < kWaterSurfaceBoneCount; ++i) MakeNameKey(keys[i], kBoneNames[i]);
    }
};

float g_shading[2][4][4] = {
    {{0.1f, 0.1f, 0.1f, 0}, {0, 0, 0, 0}, {1, 1, 1, 0}, {2, 2, 2, 0}},
    {{0.1f, 0.1f, 0.1f, 0}, {0.1f, 0, 0, 0}, {0.4f, 0.2f, 0.2f, 0}, {2.0f, 0.8f, 0.6f, 0}},
};

// Start x, z and direction x, z of each segment; y is 0 and the length is computed.
struct SegmentSource {
    float sx, sz, dx, dz;
};
constexpr SegmentSource kSetA[] = {
    {-75.0f, 235.0f, 5.0f, 165.0f},       {-67.55f, 233.5f, 2.5499992f, 166.5f}, {-60.05f, 231.25f, 5.0499992f, 168.75f},
    {-50.55f, 229.0f, 4.5499992f, 171.0f}, {-38.55f, 226.0f, 7.5499992f, 174.0f}, {24.45f, 222.5f, 55.55f, 177.5f},
};
constexpr SegmentSource kSetB[] = {
    {-203.7f, -1.0f, 196.3f, 97.0f}, {-198.75f, -148.0f, 201.25f, 50.0f}, {-198.75f, 146.0f, 201.25f, 50.0f}};
constexpr SegmentSource kSetC[] = {{-203.7f, -1.0f, 196.3f, 97.0f}};

template <int N>
struct SegmentStore {
    SeaBoundarySegment segments[N];
    SeaBoundarySet set;
    // The set points into this same object, so a copy would still refer to the original's
    // segments. The fourth start component receives the length: direction (5, 165) gives about
    // 165.08. Directions are stored unnormalised.
    explicit SegmentStore(const SegmentSource (&source)[N]) : segments{}, set{-1, N, segments} {
        for (int i = 0; i < N; ++i) {
            const SegmentSource& s = source[i];
            segments[i] = {{s.sx, 0.0f, s.sz, std::sqrt(s.dx * s.dx + s.dz * s.dz)}, {s.dx, 0.0f, s.dz, 0.0f}};
        }
    }
};
SegmentStore<6> g_setA(kSetA);
SegmentStore<3> g_setB(kSetB);
SegmentStore<1> g_setC(kSetC);

// Areas listed without a set have no boundary.
const SeaBoundaryArea kSeasideAreas[] = {{-1, &g_setA.set}};
const SeaBoundaryArea kFishingAreas[] = {
    {0, &g_setB.set}, {1, &g_setC.set}, {2, nullptr}, {3, nullptr}, {10, nullptr}};
const SeaBoundaryArea kPrisonAreas[] = {{12, nullptr}};
struct StageRow {
    int32_t stageId;
    SeaBoundaryAreas areas;
};
// Each count is written by hand and must match the length of the array beside it, since the area
// search trusts it as its bound.
const StageRow kStages[] = {
    {5, {1, kSeasideAreas}},
    {34, {5, kFishingAreas}},
    {74, {1, kPrisonAreas}},
};

}  // namespace startup_data
}  // namespace

float g_EffectScreenAnchor[4] = {};

float* DepthKeyScale() { return startup_data::g_depthKeyScale; }

MaterialTintRecord* MaterialTintRecords() { return startup_data::g_tints; }

float* EffectScreenAnchor() { return g_EffectScreenAnchor; }

const float (*WaterSurfaceColours(int32_t attributeKind))[4] {
    // Two attribute kinds share the one table; any other gets null, which the caller must expect.
    return attributeKind == 16 || attributeKind == 27 ? startup_data::kWaterColours : nullptr;
}

// The declared row size of 32 has to equal kNameKeyBytes, or the return stops compiling.
uint8_t (*WaterSurfaceParticleBoneKeys())[32] {
    // Made on first use, so that a reader running during another unit's start-up finds them too.
    static startup_data::BoneKeys bones;
    return bones.keys;
}

float (*WaterSurfaceShading())[4][4] { return startup_data::g_shading; }

const SeaCubeTextureEntry kSeaCubeTextures[kSeaCubeTextureCount] = {
    {1, "sea_cube_d_always"}, {2, "sea_cube_e_always"}, {0, "sea_cube_n_always"}, {5, "sea_cube_always"},
    {5, "sea_cube_d_always"}, {5, "sea_cube_e_always"}, {5, "sea_cube_n_always"},
};

int32_t FindSeaCubeTexture(int32_t timeOfDay, SeaCubeFinder find) {
    if (find == nullptr) find = &vqd::gs_find_resource_by_key;
    // Table order decides: for time 1 the first row, sea_cube_d_always, is tried first, and a
    // later row counts only when the finder returned -1 for those before it. A row for another
    // time is skipped without a lookup.
    for (const SeaCubeTextureEntry& entry : kSeaCubeTextures) {
        if (entry.timeOfDay != kSeaCubeAnySlot && entry.timeOfDay != timeOfDay) continue;
        uint8_t key[kNameKeyBytes];
        MakeNameKey(key, entry.name);
        const int32_t id = find(key, 1);
        if (id != -1) return id;
    }
    return kSeaCubeFallbackTexture;
}

const SeaBoundaryAreas* FindSeaBoundaryAreas(int32_t stageId) {
    for (const startup_data::StageRow& row : startup_data::kStages)
        if (row.stageId == stageId) return &row.areas;
    return nullptr;
}

// Null has three causes: a stage not listed, an area not listed, or an area listed without a set.
// Stage 34 gives three segments for area 0 and null for both 2 and 9. Keys are compared exactly,
// so the -1 of stage 5 matches only a request for -1.
SeaBoundarySet* FindSeaBoundarySet(int32_t stageId, int32_t areaKey) {
    const SeaBoundaryAreas* areas = FindSeaBoundaryAreas(stageId);
    if (areas == nullptr) return nullptr;
    for (int32_t i = 0; i < areas->count; ++i)
        if (areas->areas[i].areaKey == areaKey) return areas->areas[i].set;
    return nullptr;
}
