// The sea of every stage and minigame that shows water, with wake trails: whatever moves on the water keeps a
// trail emitter (BcSeaTrail) and the sea drops a foam ring behind it every 0.6 units of travel. The rings of
// all emitters live in one list in the sea; each grows, turns and fades until its random lifetime runs out,
// and all of them are drawn as batches of textured quads after the sea surface.
#pragma once

#include <cstdint>

#include "src/effect/effect_sea.h"
#include "src/minigame/27Fishing/bc_sea_trail.h"

constexpr float kBcTrailStepScale = 1.6666666f;  // accumulator per unit of travel: a ring every 0.6 units
constexpr float kBcRingMaxLife = 480.0f;
constexpr float kBcRingGrowth = 0.06666667f;      // size per frame, and the corner stretch's base length
constexpr float kBcRingTurn = 0.10471976f;        // radians per frame
constexpr uint32_t kBcRingsPerBatch = 219;
constexpr uint32_t kBcRingVertexBytes = 28;
constexpr int32_t kBcRingBlendMode = 3;
// The rest of the rings' draw state: the render state's low nibble with bits 1-3 clear and bit 0 set, the
// effect shading type, the sampler mode kept with the bound texture's address bits, and the wake shader.
constexpr int32_t kBcRingDepthBits = 1;
constexpr uint32_t kBcRingShadingType = 7;
constexpr uint16_t kBcSamplerModeBits = 0x7;
constexpr uint16_t kBcRingSamplerMode = 2;
constexpr const char* kBcRingShader = "fx_sea_rend_hripple";
// A boat's pair of emitters, at these boat-local points.
constexpr float kBcTrailPairOffsets[2][3] = {{-0.55f, 0.0f, 0.0f}, {0.55f, 0.0f, 0.0f}};

// What drops a ring: its owner, life, the step length and the point and displacement of the dropping move.
struct BcTrailSpawn {
    uint32_t owner = 0;
    float life = 0.0f;
    float step = 0.0f;
    float position[4] = {};
    float displacement[4] = {};
};

// One foam ring on the sea plane.
struct BcTrailRing {
    uint32_t owner = 0;
    float life = 0.0f;   // frames left
    float alpha = 1.0f;
    float size = 0.0f;   // half the quad's side
    float angle = 0.0f;  // radians
    float corners[8] = {};  // (x, z) of the four corners of the stretch shape
    float position[4] = {};
    BcTrailRing* next = nullptr;
    BcTrailRing* prev = nullptr;
};

// The vertex the rings are drawn with.
struct BcRingVertex {
    float position[3];
    uint32_t colour;  // byte 0 alpha, byte 1 shade
    uint32_t unused;
    uint16_t corner[2];  // half floats: the corner offset x and z
    uint16_t uv[2];      // half floats: the corner signs
};
static_assert(sizeof(BcRingVertex) == kBcRingVertexBytes);

class MGBCSea : public EffectSea {
public:
    ~MGBCSea() override;
    // Constructs the sea and runs its set-up; null (the object released) when the set-up fails.
    static EffectSea* Create(const SeaCreateDesc& desc);
    // The rings age by the frame step, then the sea's own update.
    void Update() override;
    // The sea, then its rings.
    void Draw() override;

    // The sea with trail rings, when one exists.
    static MGBCSea* Get();
    static uint32_t NextTrailId() { return ++BcSeaTrail::Counter(); }

    // Put emitters without dropping rings: a pair at the boat-local offsets through a boat matrix (rows,
    // translation last), or one at a point.
    static void InitTrailPair(BcSeaTrail* trails, const float matrix[16]);
    static void InitTrail(BcSeaTrail* trail, const float point[4]);
    // The point of emitter i (0 or 1) of a pair through a boat matrix: x r0 + y r1 + z r2 + r3.
    static void PairPoint(const float matrix[16], int32_t i, float out[4]);
    // Move emitters and drop the rings their travel calls for.
    static void EmitTrailPair(BcSeaTrail* trails, const float matrix[16]);
    static void EmitTrail(BcSeaTrail* trail, const float point[4]);
    // Frees the rings the emitter dropped, when a sea exists.
    static void RemoveTrailRings(const BcSeaTrail* trail);

    void RemoveRingsOf(uint32_t owner);
    void ClearRings();
    // A new ring filled from the record, linked at the head of the sea's list; null when it cannot be had.
    BcTrailRing* NewRing(const BcTrailSpawn& spawn) { return LinkRing(&m_rings, spawn); }
    BcTrailRing* LinkRing(BcTrailRing** list, const BcTrailSpawn& spawn);
    static void InitRing(BcTrailRing* ring, const BcTrailSpawn& spawn);
    void UpdateRings(float step);
    void DrawRings();
    static void SetRingRenderState(int32_t texture);

    const BcTrailRing* FirstRing() const { return m_rings; }
    uint32_t RingCount() const;

private:
    // Puts the point on the sea plane: p - (p . n + w) n.
    void ProjectToPlane(float point[4]) const;
    void FreeRing(BcTrailRing* ring);

    BcTrailRing* m_rings = nullptr;
};
