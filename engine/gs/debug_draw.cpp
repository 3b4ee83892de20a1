/*
 * Builds unit sphere and capsule strips at three detail levels plus three index buffers, keeps
 * them in the graphics context, and draws arrays of debug primitives. Boxes, quadrangles, segments
 * and triangles go out as point lists with one vertex per record, while spheres and capsules
 * instance the shared strips and return without drawing when the context holds no buffer for them.
 * Both paths issue their calls through the ops table of the draw state and use its cached values
 * to skip repeated binds.
 */
#include "engine/gs/debug_draw.h"

#include <cstring>
#include <vector>

#include "engine/base/fast_math.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Sphere point at polar angle j x d and azimuth k x d.
void sphere_point(float* out, uint32_t j, uint32_t k, float d) {
    float sj, cj, sk, ck;
    math_sincos(&sj, &cj, float(j) * d);
    math_sincos(&sk, &ck, float(k) * d);
    out[0] = sk * sj;
    out[1] = -ck * sj;
    out[2] = cj;
}

// Bands j from `first` to `last` - 1 as pairs (j, k), (j + 1, k); `floats` per vertex, fourth = end.
float* bands(float* v, uint32_t first, uint32_t last, uint32_t n, uint32_t floats, float end) {
    const float d = kTwoPi / float(n);
    // No pair repeats k = 0 to close a ring. The strip runs from (j, n-1), (j+1, n-1) into (j+1,
    // 0), (j+2, 0), and those triangles fill the seam, half for this band and half for the next.
    // Extra vertices between bands would break that and the vertex counts in the header.
    for (uint32_t j = first; j < last; ++j)
        for (uint32_t k = 0; k < n; ++k) {
            sphere_point(v, j, k, d);
            if (floats == 4) v[3] = end;
            v += floats;
            sphere_point(v, j + 1, k, d);
            if (floats == 4) v[3] = end;
            v += floats;
        }
    return v;
}

// A whole record is one vertex of stride bytes. per_call is the most records that fit in 8,192
// bytes: 8192 / 48 gives 170 and 8192 / 80 gives 102.
struct point_draw {
    uint32_t stride;
    uint32_t per_call;
    uint32_t line_effect;
    uint32_t solid_effect;
};

constexpr point_draw kAabox{32, 256, kFxLineAabox, kFxPrimAabox};
constexpr point_draw kOrbox{48, 170, kFxLineOrbox, kFxPrimOrbox};
constexpr point_draw kQuadrangle{80, 102, kFxLineQuadrangle, kFxPrimQuadrangle};
constexpr point_draw kSegment{48, 170, kFxPrimSegment, kFxPrimSegment};
constexpr point_draw kTriangle{64, 128, kFxPrimTriangle, kFxPrimTriangle};

void draw_points(gs_debug_draw_state* s, const point_draw& kind, const void* records, uint32_t count) {
    uint32_t effect = kind.solid_effect;
    if ((s->rasterizer_word & 3) == 2 && kind.line_effect != kind.solid_effect) {
        effect = kind.line_effect;
        // The line effect culls by itself: bit 0 back faces, bit 1 front faces.
        const uint32_t cull = (s->rasterizer_word >> 2) & 3;
        // A rasterizer word of 0xE is fill mode 2 with cull mode 3, so bits is 1. Modes other than
        // 2 and 3 clear both flags.
        const uint32_t bits = cull == 3 ? 1u : (cull == 2 ? 2u : 0u);
        const uint32_t flags = (s->stage_flags & ~3u) | bits;
        if (flags != s->stage_flags) {
            s->stage_flags = flags;
            s->constants_dirty = 1;
        }
    }
    s->ops->set_effect(s->context, gs_builtin_effect(effect));
    gs_debug_set_topology(s, kTopologyPointList);
    const auto* p = static_cast<const uint8_t*>(records);
    // 300 kAabox records go out as 256 and then 44, with p moved on by 8,192 bytes in between. A
    // zero count still sets the effect and topology but draws nothing.
    while (count > 0) {
        const uint32_t run = count < kind.per_call ? count : kind.per_call;
        s->ops->draw_up(s->context, p, run, kind.stride);
        p += size_t(run) * kind.stride;
        count -= run;
    }
}

// row picks the shape, 0 sphere and 1 capsule, and level the detail, 0 being the finest. The
// vertex count and stride worked out here have to agree with what gs_create_debug_geometry stored
// in that slot.
void draw_instances(gs_debug_draw_state* s, uint32_t effect, uint32_t row, uint32_t level, uint32_t stride,
                    uint32_t per_call, const void* records, uint32_t count) {
    gs_context* c = g_gs_context;
    if (c == nullptr || level > 2) return;
    const auto* buffer = static_cast<const cgs_buffer*>(c->shared_vertex_buffers[row][level]);
    if (buffer == nullptr) return;
    const uint32_t n = kDebugLevelSegments[level];
    const uint32_t vertices = row == 0 ? gs_sphere_vertex_count(n) : gs_capsule_vertex_count(n);
    const uint32_t vertex_stride = row == 0 ? 12 : 16;
    s->ops->set_effect(s->context, gs_builtin_effect(effect));
    gs_debug_set_topology(s, kTopologyTriangleStrip);
    // Code that changes stream 0 by another route has to update these two cached fields, or a
    // needed bind is skipped.
    if (s->vertex_buffer != buffer || s->vertex_stride != vertex_stride) {
        s->vertex_buffer = buffer;
        s->vertex_stride = vertex_stride;
        s->ops->set_vertex_buffer(s->context, buffer, vertex_stride);
    }
    const auto* p = static_cast<const uint8_t*>(records);
    while (count > 0) {
        const uint32_t run = count < per_call ? count : per_call;
        s->ops->draw_instanced_up(s->context, vertices, p, run, stride);
        p += size_t(run) * stride;
        count -= run;
    }
}

}  // namespace

uint32_t gs_build_sphere_vertices(float* vertices, uint32_t n) {
    const float* end = bands(vertices, 0, n / 2, n, 3, 0.0f);
    return uint32_t((end - vertices) / 3);
}

// n has to be a multiple of four, so that band n / 4 ends exactly on the equator where the caps
// meet the side.
uint32_t gs_build_capsule_vertices(float* vertices, uint32_t n) {
    float* v = bands(vertices, 0, n / 4, n, 4, 1.0f);
    const float d = kTwoPi / float(n);
    for (uint32_t k = 0; k < n; ++k) {
        float sk, ck;
        math_sincos(&sk, &ck, float(k) * d);
        // The same equator point is written twice, once for each end. k runs as it does in bands,
        // so the strip carries on from the upper cap and into the lower one without a break.
        const float pair[8] = {sk, -ck, 0.0f, 1.0f, sk, -ck, 0.0f, -1.0f};
        std::memcpy(v, pair, sizeof pair);
        v += 8;
    }
    v = bands(v, n / 4, n / 2, n, 4, -1.0f);
    return uint32_t((v - vertices) / 4);
}

int32_t gs_create_debug_geometry() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return kGsFail;
    // Sized for the largest build, the capsule at 24 segments with 624 vertices of 4 floats. The
    // sphere at that level needs 576 times 3, so one buffer serves every build.
    std::vector<float> scratch(size_t(gs_capsule_vertex_count(24)) * 4);
    bool ok = true;
    for (uint32_t level = 0; level < 3 && ok; ++level) {
        const uint32_t n = kDebugLevelSegments[level];
        const uint32_t spheres = gs_build_sphere_vertices(scratch.data(), n);
        c->shared_vertex_buffers[0][level] = cgs_buffer_create(spheres, kDebugVertexKind, 12, scratch.data());
        const uint32_t capsules = gs_build_capsule_vertices(scratch.data(), n);
        c->shared_vertex_buffers[1][level] = cgs_buffer_create(capsules, kDebugVertexKind, 16, scratch.data());
        ok = c->shared_vertex_buffers[0][level] != nullptr && c->shared_vertex_buffers[1][level] != nullptr;
    }
    // fan starts zero-filled because its loop writes two of each triangle's three indices; the
    // first stays 0, the vertex that all the triangles share.
    std::vector<uint16_t> quads(kDebugQuadIndices), fan(kDebugFanIndices, 0);
    for (uint32_t q = 0; q < kDebugQuadCount; ++q) {
        // Quad 1 has b = 4 and gives 4, 5, 6, 4, 6, 7. The last quad ends at vertex 767, well
        // within 16 bits.
        const uint16_t b = uint16_t(4 * q);
        const uint16_t six[6] = {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)};
        std::memcpy(&quads[6 * q], six, sizeof six);
    }
    for (uint32_t t = 0; t < kDebugFanTriangles; ++t) {
        fan[3 * t + 1] = uint16_t(t + 1);
        fan[3 * t + 2] = uint16_t(t + 2);
    }
    static const uint16_t four[4] = {0, 2, 1, 3};
    if (ok) {
        c->shared_index_buffers[0] = cgs_buffer_create(kDebugQuadIndices, kDebugIndexKind, 2, quads.data());
        c->shared_index_buffers[1] = cgs_buffer_create(kDebugFanIndices, kDebugIndexKind, 2, fan.data());
        c->shared_index_buffers[2] = cgs_buffer_create(4, kDebugIndexKind, 2, four);
        for (void* b : c->shared_index_buffers) ok = ok && b != nullptr;
    }
    if (!ok) {
        gs_release_debug_geometry();
        return kGsFail;
    }
    return 0;
}

void gs_release_debug_geometry() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return;
    for (auto& row : c->shared_vertex_buffers)
        for (void*& b : row) {
            cgs_buffer_release(static_cast<cgs_buffer*>(b));
            // An emptied slot makes later draw_instances calls return early instead of using a
            // released buffer.
            b = nullptr;
        }
    for (void*& b : c->shared_index_buffers) {
        cgs_buffer_release(static_cast<cgs_buffer*>(b));
        b = nullptr;
    }
}

uint64_t gs_builtin_effect(uint32_t slot) {
    if (g_gs_context == nullptr || slot >= 12) return 0;
    return reinterpret_cast<uintptr_t>(g_gs_context->builtin_programs[slot]);
}

// Code that sets the topology on the context directly must also update s->topology, or a needed
// change is skipped here.
void gs_debug_set_topology(gs_debug_draw_state* s, uint32_t topology) {
    if (s->topology == topology) return;
    s->topology = topology;
    s->ops->set_topology(s->context, topology);
}

void gs_bind_debug_vertex_buffer(cgs_device_context* w, const void* buffer, uint32_t stride) {
    // The shared geometry is made as plain buffers (gs_create_debug_geometry).
    const auto* b = static_cast<const cgs_buffer*>(buffer);
    // The GPU binding gets the inner buffer, while vb_id keeps the address of the cgs_buffer
    // itself. A null buffer binds null and records 0.
    plat::gpu::buffer* gb = b != nullptr ? b->buffer : nullptr;
    const uint32_t offset = 0;
    w->immediate->ia_set_vertex_buffers(0, 1, &gb, &stride, &offset);
    w->vb_id[0] = reinterpret_cast<uintptr_t>(buffer);
    w->vb_offset[0] = 0;
}

void gs_draw_debug_aaboxes(gs_debug_draw_state* s, const void* r, uint32_t n) { draw_points(s, kAabox, r, n); }
void gs_draw_debug_orboxes(gs_debug_draw_state* s, const void* r, uint32_t n) { draw_points(s, kOrbox, r, n); }
void gs_draw_debug_quadrangles(gs_debug_draw_state* s, const void* r, uint32_t n) {
    draw_points(s, kQuadrangle, r, n);
}
void gs_draw_debug_segments(gs_debug_draw_state* s, const void* r, uint32_t n) { draw_points(s, kSegment, r, n); }
void gs_draw_debug_triangles(gs_debug_draw_state* s, const void* r, uint32_t n) {
    draw_points(s, kTriangle, r, n);
}

void gs_draw_debug_capsules(gs_debug_draw_state* s, const void* r, uint32_t n, uint32_t level) {
    draw_instances(s, kFxPrimCapsule, 1, level, 48, 170, r, n);
}

void gs_draw_debug_spheres(gs_debug_draw_state* s, const void* r, uint32_t n, uint32_t level) {
    draw_instances(s, kFxPrimSphere, 0, level, 16, 512, r, n);
}

}  // namespace vqd
