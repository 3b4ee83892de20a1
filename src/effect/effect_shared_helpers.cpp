/*
 * Builds the meshes that effect passes share, fills noise and threshold fields, and adds a
 * render-target picker and a draw-state setter. Grids and discs sit in two global linked lists:
 * Find searches by id without taking a reference, and the last Release frees the buffers and
 * unlinks the entry. Both kinds of mesh go through MakeBuffers and are listed after their buffers
 * exist, so a search does not meet a half-built one. The random fills all draw from Uniform, so
 * the order of calls decides which values a field gets.
 */
#include "src/effect/effect_shared_helpers.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/render_context.h"
#include "engine/gs/transform_state.h"
#include "src/mission/mt_random.h"
#include "src/render_target/render_target.h"
#include "src/shader_set/shader_set.h"

namespace {
namespace effect_shared {

constexpr float kPi = 3.14159265f;

EffectScreenGrid* g_grids = nullptr;
ProjectionRingResource* g_rings = nullptr;
// Read when a grid is built. A grid already listed keeps the shift it was made with, since Find
// compares columns and rows alone.
float g_renderWidth = 1920.0f;
float g_renderHeight = 1080.0f;

// Vertex and index buffers made from data, the index buffer attached to the vertex buffer; false (nothing
// kept) when either cannot be made.
bool MakeBuffers(uint64_t format, const void* vertices, uint32_t vertexCount, const std::vector<uint16_t>& indices,
                 vqd::cgs_vertex_buffer** vb, vqd::cgs_index_buffer** ib) {
    *vb = vqd::cgs_vertex_buffer_create(format, vertexCount, vqd::kGsKindImmutableVertex, 0, vertices);
    *ib = *vb != nullptr ? vqd::cgs_index_buffer_create(uint32_t(indices.size()), vqd::kGsKindImmutableIndex, 0,
                                                         indices.data())
                         : nullptr;
    // Both buffers survive or neither does; cleared outputs let the caller delete its object
    // without releasing anything twice.
    if (*vb == nullptr || *ib == nullptr) {
        if (*vb != nullptr) vqd::cgs_vertex_buffer_release(*vb);
        *vb = nullptr;
        *ib = nullptr;
        return false;
    }
    if ((*vb)->index_buffer != nullptr) vqd::cgs_index_buffer_release((*vb)->index_buffer);
    (*vb)->index_buffer = *ib;
    // The index buffer now has two holders, the vertex buffer and the caller's pointer, so it
    // needs a second reference. ReleaseBuffers gives back both.
    vqd::cgs_index_buffer_addref(*ib);
    return true;
}

void ReleaseBuffers(vqd::cgs_vertex_buffer*& vb, vqd::cgs_index_buffer*& ib) {
    if (ib != nullptr) vqd::cgs_index_buffer_release(ib);
    if (vb != nullptr) vqd::cgs_vertex_buffer_release(vb);  // with it the attached index buffer's reference
    vb = nullptr;
    ib = nullptr;
}

// Walks the link pointers, starting at the head itself, so removing the first entry needs no
// special case. An unlisted item changes nothing, which the ring destructor relies on after a
// failed creation.
template <class T>
void Unlink(T*& head, T* item) {
    for (T** at = &head; *at != nullptr; at = &(*at)->next)
        if (*at == item) {
            *at = item->next;
            return;
        }
}

// A uniform number in [0, 1) from the game's shared generator.
float Uniform() {
    static CMtRandom fallback;
    CMtRandom* random = g_pMtRandom != nullptr ? g_pMtRandom : &fallback;
    return float(double(random->Next()) * (1.0 / 4294967296.0));
}

// The Lagrange polynomial through (x[i], y[i]) at v.
float Quartic(const float* x, const float* y, float v) {
    // Each term is y[i] times a product that is 1 at x[i] and 0 at the other four nodes, so the
    // curve meets all five points. Two equal nodes would divide by 0.
    double sum = 0.0;
    for (int i = 0; i < 5; ++i) {
        double term = y[i];
        for (int j = 0; j < 5; ++j)
            if (j != i) term *= (double(v) - x[j]) / (double(x[i]) - x[j]);
        sum += term;
    }
    return float(sum);
}

// Shuffles both halves, then merges them by coin toss until one runs out and the rest of the other
// follows in order. The work buffer needs n words; the recursive calls can share it because each
// copies its result back before the next begins.
void MergeShuffle(float* a, size_t n, uint32_t* work) {
    if (n <= 1) return;
    const size_t half = n / 2;
    MergeShuffle(a, half, work);
    MergeShuffle(a + half, n - half, work);
    size_t i = 0, j = half, k = 0;
    while (i < half && j < n) {
        const float pick = Uniform() < 0.5f ? a[i++] : a[j++];
        std::memcpy(&work[k++], &pick, 4);
    }
    while (i < half) std::memcpy(&work[k++], &a[i++], 4);
    while (j < n) std::memcpy(&work[k++], &a[j++], 4);
    std::memcpy(a, work, n * 4);
}

}  // namespace effect_shared
}  // namespace

// ---- screen grid

void EffectScreenGrid::SetRenderSize(float width, float height) {
    effect_shared::g_renderWidth = width;
    effect_shared::g_renderHeight = height;
}

// A pixel is 2 / width wide in clip space, so half a pixel is 1 / width. Row 0 is the bottom edge,
// and 65 columns lie 2 / 64 = 0.03125 apart. Both counts must be at least 2, as one less is the
// divisor.
void EffectScreenGrid::BuildVertices(Id id, float width, float height, float* out) {
    for (uint32_t i = 0; i < id.rows; ++i)
        for (uint32_t j = 0; j < id.columns; ++j) {
            float* v = out + (size_t(i) * id.columns + j) * 3;
            v[0] = -1.0f + 1.0f / width + 2.0f * float(j) / float(id.columns - 1);
            v[1] = -1.0f - 1.0f / height + 2.0f * float(i) / float(id.rows - 1);
            v[2] = 0.0f;
        }
}

// Must match what BuildIndices writes, since Acquire sizes the array from it. For 65 x 37: 2 * 65
// * 36 for the row pairs plus 4 * 35 for the joins, 4820.
uint32_t EffectScreenGrid::IndexCount(Id id) {
    if (id.columns < 2 || id.rows < 2) return 0;
    return 2 * id.columns * (id.rows - 1) + 4 * (id.rows - 2);
}

void EffectScreenGrid::BuildIndices(Id id, uint16_t* out) {
    size_t k = 0;
    auto v = [&](uint32_t i, uint32_t j) { return uint16_t(i * id.columns + j); };
    for (uint32_t i = 0; i + 1 < id.rows; ++i) {
        // The repeated indices make triangles without area, so nothing is drawn on the way to the
        // next row pair, and an even number of them keeps the winding. With 2 columns and 3 rows:
        // 0 2 1 3, then 1 1 2 2, then 2 4 3 5.
        if (i > 0) {  // the joins between two row pairs
            out[k++] = v(i - 1, id.columns - 1);
            out[k++] = v(i - 1, id.columns - 1);
            out[k++] = v(i, 0);
            out[k++] = v(i, 0);
        }
        for (uint32_t j = 0; j < id.columns; ++j) {
            out[k++] = v(i, j);
            out[k++] = v(i + 1, j);
        }
    }
}

EffectScreenGrid* EffectScreenGrid::Find(Id id) {
    for (EffectScreenGrid* g = effect_shared::g_grids; g != nullptr; g = g->next)
        if (g->id.columns == id.columns && g->id.rows == id.rows) return g;
    return nullptr;
}

EffectScreenGrid* EffectScreenGrid::Acquire(Id id) {
    if (EffectScreenGrid* g = Find(id)) {
        ++g->references;
        return g;
    }
    // Indices are 16-bit: a grid of more vertices cannot be drawn.
    if (id.columns < 2 || id.rows < 2 || uint64_t(id.columns) * id.rows > 0x10000) return nullptr;
    auto* grid = new (std::nothrow) EffectScreenGrid();
    if (grid == nullptr) return nullptr;
    const uint32_t count = id.columns * id.rows;
    std::vector<float> vertices(size_t(count) * 3);
    BuildVertices(id, effect_shared::g_renderWidth, effect_shared::g_renderHeight, vertices.data());
    std::vector<uint16_t> indices(IndexCount(id));
    BuildIndices(id, indices.data());
    if (!effect_shared::MakeBuffers(kEffectVertexFormatPosition, vertices.data(), count, indices, &grid->vertices,
                                    &grid->indices)) {
        delete grid;
        return nullptr;
    }
    grid->id = id;
    grid->references = 1;
    grid->next = effect_shared::g_grids;
    effect_shared::g_grids = grid;
    return grid;
}

void EffectScreenGrid::Release(EffectScreenGrid* grid) {
    if (grid == nullptr || grid->references == 0) return;
    if (--grid->references > 0) return;
    effect_shared::ReleaseBuffers(grid->vertices, grid->indices);
    effect_shared::Unlink(effect_shared::g_grids, grid);
    delete grid;
}

// ---- ring

ProjectionRingResource::~ProjectionRingResource() {
    // Also runs for a ring that Create refused: its buffers are null and it is not listed, so both
    // calls do nothing.
    effect_shared::ReleaseBuffers(vertices, indices);
    effect_shared::Unlink(effect_shared::g_rings, this);
}

void ProjectionRingResource::WriteVertex(uint8_t* destination, const float* source) const {
    std::memcpy(destination, source, 3 * sizeof(float));
}

void ProjectionRingResource::WriteVertices(float* out) const {
    const uint32_t n = id.segments;
    out[0] = out[1] = out[2] = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float a = float(i) * 2.0f * effect_shared::kPi / float(n);
        out[3 * (i + 1)] = std::cos(a);
        out[3 * (i + 1) + 1] = std::sin(a);
        out[3 * (i + 1) + 2] = 0.0f;
    }
    // Exact constants instead of the cosine and sine of a full turn, so the last point equals the
    // first rim point and the disc closes without a gap.
    out[3 * (n + 1)] = 1.0f;
    out[3 * (n + 1) + 1] = 0.0f;
    out[3 * (n + 1) + 2] = 0.0f;
}

// The ring must be fully constructed, as its own virtual WriteVertex fills the vertices; bytes
// that a writer leaves out stay 0. The largest count, 0xFFFD segments, gives 0xFFFF vertices and a
// highest index of 0xFFFE.
bool ProjectionRingResource::Create(ProjectionRingResource* ring, Id id) {
    if (ring == nullptr || id.segments == 0 || id.segments > 0xFFFD) return false;
    // Every writer stores at least the three position floats.
    const uint32_t stride = vqd::gs_vertex_format_stride(id.format);
    if (stride < 3 * sizeof(float)) return false;
    ring->id = id;
    const uint32_t count = id.segments + 2;
    std::vector<float> points(size_t(count) * 3);
    ring->WriteVertices(points.data());
    std::vector<uint8_t> bytes(size_t(count) * stride);
    for (uint32_t i = 0; i < count; ++i) ring->WriteVertex(bytes.data() + size_t(i) * stride, &points[size_t(i) * 3]);
    std::vector<uint16_t> indices(count);
    for (uint32_t i = 0; i < count; ++i) indices[i] = uint16_t(i);
    if (!effect_shared::MakeBuffers(id.format, bytes.data(), count, indices, &ring->vertices, &ring->indices))
        return false;
    ring->next = effect_shared::g_rings;
    effect_shared::g_rings = ring;
    return true;
}

bool ProjectionRingResource::Create(Id id) {
    auto* ring = new (std::nothrow) ProjectionRingResource();
    if (ring == nullptr) return false;
    if (!Create(ring, id)) {
        delete ring;
        return false;
    }
    return true;
}

// Takes no reference for the caller. The format is part of the key, so discs of equal segments but
// different layouts are separate entries.
ProjectionRingResource* ProjectionRingResource::Find(Id id) {
    for (ProjectionRingResource* r = effect_shared::g_rings; r != nullptr; r = r->next)
        if (r->id.segments == id.segments && r->id.format == id.format) return r;
    return nullptr;
}

void ProjectionRingResource::Release(ProjectionRingResource* ring) {
    if (ring == nullptr || ring->references == 0) return;
    if (--ring->references == 0) delete ring;
}

int32_t RingSegmentCount(float radius, float tolerance) {
    // The count divides by the radius and by the chord angle: both must be above 0 and finite, and a tiny
    // tolerance against a large radius is held at the cap instead of overflowing.
    if (!(radius > 0.0f) || !(tolerance > 0.0f) || !std::isfinite(radius) || !std::isfinite(tolerance)) return 0;
    // A chord leaves the circle by r * (1 - cos h), h being half the angle it spans, so c is the
    // cosine of the largest h allowed. Radius 1 and tolerance 0.01 give c = 0.99, h about 0.1415
    // and a quotient of about 22.2, returned as 23.
    float c = (radius - tolerance) / radius;
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    const float angle = std::atan2(std::sqrt(1.0f - c * c), c);
    // A tolerance lost in rounding makes c 1 and the angle 0, which must not reach the division.
    if (!(angle > 0.0f)) return kRingSegmentLimit;
    const float n = std::trunc(2.0f * effect_shared::kPi / (2.0f * angle));
    return n < float(kRingSegmentLimit - 1) ? int32_t(n) + 1 : kRingSegmentLimit;
}

// ---- render-target pool

void EffectRenderTargetPool::FillSizes() {
    // A non-zero first width marks the table as filled, so later calls do not query the targets
    // again.
    if (count == 0 || sizes == nullptr || targets == nullptr || sizes[0][0] != 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        sizes[i][0] = uint32_t(CRenderTarget::GetWidth(targets[i]));
        sizes[i][1] = uint32_t(CRenderTarget::GetHeight(targets[i]));
    }
}

// Takes the first fit, not the best. The fallback can be smaller than requested: with free targets
// of 256 x 256 and 512 x 512, in that order, a request for 600 x 600 returns the second.
uint32_t EffectRenderTargetPool::Pick(uint32_t width, uint32_t height, const uint8_t* uses) const {
    uint32_t lastFree = kEffectNoTarget;
    for (uint32_t i = 0; i < count; ++i) {
        if (uses[i] != 0) continue;
        if (sizes != nullptr && sizes[i][0] >= width && sizes[i][1] >= height) return i;
        lastFree = i;
    }
    return lastFree;
}

void EffectRenderTargetPool::Use(uint8_t* uses, uint32_t index) {
    if (index != kEffectNoTarget) ++uses[index];
}

void EffectRenderTargetPool::Unuse(uint8_t* uses, uint32_t index) {
    if (index != kEffectNoTarget) --uses[index];
}

// ---- noise fields

EffectNoiseField::EffectNoiseField(uint32_t w, uint32_t h) : width(w), height(h) {
    values = new (std::nothrow) float[Count()]();
    // With both sides 0, Count() is 0 and the fill methods return before they touch the null
    // pointer.
    if (values == nullptr) width = height = 0;
}

EffectNoiseField::~EffectNoiseField() { delete[] values; }

void EffectNoiseField::FillRandom() {
    const size_t n = Count();
    if (n == 0) return;
    float low = 0.0f, high = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        values[i] = effect_shared::Uniform();
        low = i == 0 || values[i] < low ? values[i] : low;
        high = i == 0 || values[i] > high ? values[i] : high;
    }
    // A field of equal values has no range to stretch and would divide by 0.
    if (high > low)
        for (size_t i = 0; i < n; ++i) values[i] = (values[i] - low) / (high - low);
    Flatten();
    Flatten();
}

// Each quarter point moves to the share of values at or below it: if 40% of them are at most 0.25,
// then 0.25 maps to 0.4. An even field gives 0.25, 0.5 and 0.75, and the curve changes nothing.
uint32_t EffectNoiseField::Flatten() {
    const size_t n = Count();
    if (n == 0) return 0;
    uint32_t above[3] = {};
    const float quarters[3] = {0.25f, 0.5f, 0.75f};
    for (size_t i = 0; i < n; ++i)
        for (int q = 0; q < 3; ++q) above[q] += values[i] > quarters[q] ? 1 : 0;
    const float x[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    float y[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int q = 0; q < 3; ++q) y[q + 1] = 1.0f - float(above[q]) / float(n);
    for (size_t i = 0; i < n; ++i) {
        const float v = effect_shared::Quartic(x, y, values[i]);
        // Between its nodes the curve can swing outside [0, 1].
        values[i] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    }
    return above[0];
}

bool EffectNoiseField::FillThresholdRamp() {
    const size_t c = Count();
    if (c == 0) return true;
    values[0] = 1.0f;
    // Each middle value gets its own band of width 1 / c: with 4 values, k = 1 lands between 0.5
    // and 0.75 and k = 2 between 0.25 and 0.5.
    for (size_t k = 1; k + 1 < c; ++k) values[k] = (float(c - k) - effect_shared::Uniform()) / float(c);
    values[c - 1] = 0.0f;
    vqd::heap_push_category(vqd::eHEAP_CATEGORY_INSTANCE, 0);
    auto* work = static_cast<uint32_t*>(vqd::heap_alloc_tagged(c * 4, "src/effect/effect_shared_helpers", __LINE__));
    vqd::heap_pop_category();
    // On this return the ramp is already written and stays in falling order.
    if (work == nullptr) return false;
    effect_shared::MergeShuffle(values, c, work);
    vqd::heap_free(work);
    return true;
}

// ---- draw helpers

void InitEffectDrawParams(float (*rows)[4]) {
    const float row1[4] = {0.15f, 0.2f, 0.3f, 0.2f};
    const float row2[4] = {0.15f, 0.15f, 0.15f, 0.15f};
    std::memcpy(rows[1], row1, sizeof row1);
    std::memcpy(rows[2], row2, sizeof row2);
}

void SetThreadDrawTransform(const float (*rows)[4]) {
    vqd::gs_set_world_matrix34(&rows[0][0]);
    vqd::render_context* c = vqd::gs_current_render_context();
    if (c == nullptr) return;
    // An entry of 0x00120034 selects vertex shader 0x34 and pixel shader 0x12; without a shader
    // set both become 0.
    const uint32_t entry = g_pShaderSet != nullptr ? uint32_t(g_pShaderSet->Effect(g_EffectDrawShaderSlot)) : 0;
    c->vs_index = uint16_t(entry & 0xFFFFu);
    c->ps_index = uint16_t(entry >> 16);
    c->dirty |= (1u << vqd::kDirtyVertexShader) | (1u << vqd::kDirtyPixelShader);
}
