// Small services the effect managers share: a screen-covering grid and a filled disc of n segments, both
// cached and shared by reference count; a pool of off-screen render targets with use counts; noise fields
// with a flattened histogram and shuffled threshold ramps; and two helpers for the effect passes' draws.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {
struct cgs_vertex_buffer;
struct cgs_index_buffer;
}  // namespace vqd

constexpr uint64_t kEffectVertexFormatPosition = 3;  // three floats
constexpr uint32_t kEffectScreenGridColumns = 65;
constexpr uint32_t kEffectScreenGridRows = 37;
constexpr uint32_t kEffectNoTarget = 0x7FFFFFFF;

// A grid of columns x rows vertices over clip space, drawn as one triangle strip.
class EffectScreenGrid {
public:
    struct Id {
        uint32_t columns;
        uint32_t rows;
    };
    // The grid of the id with one more reference, or a new one (reference 1) at the head of the list; null when
    // it cannot be built.
    static EffectScreenGrid* Acquire(Id id);
    static EffectScreenGrid* AcquireDefault() { return Acquire({kEffectScreenGridColumns, kEffectScreenGridRows}); }
    static EffectScreenGrid* Find(Id id);
    // The last reference releases the buffers and unlinks the grid.
    static void Release(EffectScreenGrid* grid);
    // The render size the grid is built for (1920 x 1080 unless the graphics settings change it).
    static void SetRenderSize(float width, float height);

    // Clip-space vertices shifted by half a pixel and the strip's indices, for columns x rows.
    static void BuildVertices(Id id, float width, float height, float* out3);
    static uint32_t IndexCount(Id id);
    static void BuildIndices(Id id, uint16_t* out);

    uint32_t references = 0;
    vqd::cgs_vertex_buffer* vertices = nullptr;
    vqd::cgs_index_buffer* indices = nullptr;
    Id id = {};
    EffectScreenGrid* next = nullptr;
};

// A filled disc of n segments (a triangle fan: centre, n rim points, the first rim point again).
class ProjectionRingResource {
public:
    struct Id {
        uint32_t segments = 8;
        uint64_t format = kEffectVertexFormatPosition;
    };
    ProjectionRingResource() = default;
    ProjectionRingResource(const ProjectionRingResource&) = delete;
    ProjectionRingResource& operator=(const ProjectionRingResource&) = delete;
    virtual ~ProjectionRingResource();
    // Writes one vertex of the id's format from a source point (x, y, z): here the three floats alone.
    virtual void WriteVertex(uint8_t* destination, const float* source) const;
    // The fan's points (x, y, z as three floats each) into out.
    void WriteVertices(float* out3) const;
    // Builds the mesh of the id into the resource, each vertex through its writer, and lists it first; false
    // when a buffer cannot be made (then not listed: the caller releases it).
    static bool Create(ProjectionRingResource* ring, Id id);
    // The same into a new resource of the plain kind.
    static bool Create(Id id);
    static ProjectionRingResource* Find(Id id);
    static void Release(ProjectionRingResource* ring);

    uint32_t references = 1;
    vqd::cgs_vertex_buffer* vertices = nullptr;
    vqd::cgs_index_buffer* indices = nullptr;
    Id id = {};
    ProjectionRingResource* next = nullptr;
};

// The segments a circle of radius r needs so that no chord leaves it by more than the tolerance d: 0 unless
// both are above 0 and finite, at most kRingSegmentLimit.
constexpr int32_t kRingSegmentLimit = 4096;
int32_t RingSegmentCount(float radius, float tolerance);

// Render targets the effect passes borrow; the caller keeps one use byte per target.
struct EffectRenderTargetPool {
    uint32_t count = 0;
    const int32_t* targets = nullptr;
    uint32_t (*sizes)[2] = nullptr;  // width, height per target, read on first use

    void FillSizes();
    // The first free target at least w x h; else the last free one; else kEffectNoTarget.
    uint32_t Pick(uint32_t width, uint32_t height, const uint8_t* uses) const;
    static void Use(uint8_t* uses, uint32_t index);
    static void Unuse(uint8_t* uses, uint32_t index);
};

class EffectNoiseField {
public:
    EffectNoiseField(uint32_t width, uint32_t height);
    ~EffectNoiseField();
    EffectNoiseField(const EffectNoiseField&) = delete;
    EffectNoiseField& operator=(const EffectNoiseField&) = delete;

    // Uniform values from the shared generator, stretched to [0, 1], then flattened twice.
    void FillRandom();
    // Maps every value through the quartic through (0, 0), (q, F(q)) for q = 1/4, 1/2, 3/4 and (1, 1), F the
    // share of values at most q; the number of values above 1/4.
    uint32_t Flatten();
    // 1, then (c - k - r) / c for k = 1 .. c - 2, then 0, shuffled; false when the work buffer is not had.
    bool FillThresholdRamp();

    uint32_t width = 0;
    uint32_t height = 0;
    float* values = nullptr;
    size_t Count() const { return size_t(width) * height; }
};

// Rows 1 and 2 of an effect pass's three-row constant block; row 0 is the caller's.
void InitEffectDrawParams(float (*rows)[4]);
// The three transform rows of the calling thread's draw state and the effect passes' shader pair.
void SetThreadDrawTransform(const float (*rows)[4]);
// The shader-set effect whose low and high 16 bits are the effect passes' vertex and pixel shaders.
inline uint32_t g_EffectDrawShaderSlot = 0;
