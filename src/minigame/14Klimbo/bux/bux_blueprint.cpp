/*
 * Stores a body template as tagged chunks, reads it back, and derives its bounds, edges and
 * collision points from the geometry. The reader and writer walk the same children in the same
 * order, so a change to one layout, skipped words included, needs the same change in the other.
 * When authoring, build_edges must run before build_samples, which splits its edges. The writer
 * puts those samples in the vertices chunk, so a blueprint read back has the collision points as
 * its vertices.
 */
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"

#include <cmath>
#include <cstring>

namespace bux {

namespace {

// Eight words of scalars and gaps (32 bytes), the mass centre offset (16), four skipped words (16)
// and the inertia rows (64) make 128.
constexpr uint32_t kPhysicsBytes = 128;
constexpr uint32_t kBoundsBytes = 64;
constexpr uint32_t kGridHeaderBytes = 32;
constexpr uint32_t kBlueprintVec4Bytes = 16;
constexpr float kSampleSpacing = 0.025f;

vec4 blueprint_read_vec4(stream& s) {
    vec4 v;
    v.x = s.read_f32();
    v.y = s.read_f32();
    v.z = s.read_f32();
    v.w = s.read_f32();
    return v;
}

void blueprint_write_vec4(stream& s, const vec4& v) {
    s.write_f32(v.x);
    s.write_f32(v.y);
    s.write_f32(v.z);
    s.write_f32(v.w);
}

void blueprint_skip_words(stream& s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) s.read_u32();
}

void blueprint_write_zeros(stream& s, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) s.write_u32(0);
}

}  // namespace

// The old name is freed before the copy, so text must not point into it. Null just clears the
// name.
void blueprint::set_name(const char* text) {
    delete[] name;
    name = nullptr;
    if (text == nullptr) return;
    const size_t n = std::strlen(text);
    name = new char[n + 1];
    std::memcpy(name, text, n + 1);
}

// The caller has already opened the blueprint chunk; only its children are opened and closed here,
// whereas write opens and closes the outer chunk itself.
bool blueprint::read(stream& s) {
    // Every child opened with its tag and closed with it, so a longer payload than read is skipped.
    if (!s.begin_chunk(kTagFlags)) return false;
    // Stored bits are added to those already set, so reading never clears a flag.
    flags |= s.read_u32();
    if (!s.end_chunk(kTagFlags) || s.failed()) return false;

    if (!s.begin_chunk(kTagAttribute)) return false;
    mesh->set_kind(int32_t(s.read_u32()));
    if (!s.end_chunk(kTagAttribute) || s.failed()) return false;

    if (!s.begin_chunk(kTagName)) return false;
    {
        const uint32_t n = s.read_u32();
        // The count includes the terminator, so "box" is stored as 4. Checking it against the
        // bytes left comes before the allocation, so a bad count cannot ask for a huge buffer.
        if (n == 0 || n > s.chunk_remaining()) return false;
        char* text = new char[n];
        s.read_bytes(text, n);
        // set_name measures the text with strlen, which would run past the buffer if no zero lay
        // within these n bytes.
        const bool terminated = std::memchr(text, 0, n) != nullptr;
        if (terminated) set_name(text);
        delete[] text;
        if (!terminated) return false;
    }
    if (!s.end_chunk(kTagName) || s.failed()) return false;

    if (!s.begin_chunk(kTagTransform)) return false;
    translation = blueprint_read_vec4(s);
    rotation = blueprint_read_vec4(s);
    scale = blueprint_read_vec4(s);
    if (!s.end_chunk(kTagTransform) || s.failed()) return false;

    if (!s.begin_chunk(kTagVertices)) return false;
    {
        const uint32_t count = s.read_u32();
        // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32
        // bits and pass the test.
        if (uint64_t(count) * kBlueprintVec4Bytes > s.chunk_remaining() || !mesh->vertices.resize(count, zero4()))
            return false;
        for (uint32_t i = 0; i < count; ++i) mesh->vertices[i] = blueprint_read_vec4(s);
    }
    if (!s.end_chunk(kTagVertices) || s.failed()) return false;

    if (!s.begin_chunk(kTagPhysics)) return false;
    if (s.chunk_remaining() < kPhysicsBytes) return false;
    phy_value0 = s.read_f32();
    phy_value1 = s.read_f32();
    mass = s.read_f32();
    blueprint_skip_words(s, 1);
    group = s.read_u32();
    mask = s.read_u32();
    blueprint_skip_words(s, 2);
    com_offset = blueprint_read_vec4(s);
    blueprint_skip_words(s, 4);
    for (vec4& row : inertia.r) row = blueprint_read_vec4(s);
    if (!s.end_chunk(kTagPhysics) || s.failed()) return false;

    if (!s.begin_chunk(kTagBounds)) return false;
    if (s.chunk_remaining() < kBoundsBytes) return false;
    {
        const vec4 lo = blueprint_read_vec4(s);
        const vec4 size = blueprint_read_vec4(s);
        mesh->radius = s.read_f32();
        blueprint_skip_words(s, 7);
        mesh->bounds_min = lo;
        mesh->bounds_size = size;
        // The half extents and centre are not stored but derived: a low corner of -1 and a size of
        // 4 give a half extent of 2 and a centre of 1.
        mesh->half_extents = size * 0.5f;
        mesh->center = lo + mesh->half_extents;
    }
    if (!s.end_chunk(kTagBounds) || s.failed()) return false;

    if (!s.begin_chunk(kTagGrid)) return false;
    if (s.chunk_remaining() < kGridHeaderBytes) return false;
    {
        const uint32_t x = s.read_u32();
        const uint32_t y = s.read_u32();
        const uint32_t z = s.read_u32();
        const float cell = s.read_f32();
        const uint32_t count = s.read_u32();
        blueprint_skip_words(s, 3);
        // Counts whose product wraps to the stored count would otherwise index far past the cells.
        uint32_t cells = 0;
        // A 2 by 3 by 4 grid must declare 24 cells and have at least 384 bytes left in the chunk.
        if (!grid_cell_count(x, y, z, &cells) || cells != count ||
            uint64_t(cells) * kBlueprintVec4Bytes > s.chunk_remaining())
            return false;
        // A grid with cells and no positive cell size would divide by zero at every lookup.
        if (count != 0 && !(cell > 0.0f)) return false;
        // The grid has to be set up before the loop below, which writes straight into its cells.
        if (!mesh->set_grid(x, y, z, cell)) return false;
        for (uint32_t i = 0; i < count; ++i) mesh->cells[i] = blueprint_read_vec4(s);
    }
    if (!s.end_chunk(kTagGrid) || s.failed()) return false;
    return true;
}

void blueprint::write(stream& s) const {
    s.begin_chunk(kTagBlueprint);

    s.begin_chunk(kTagFlags);
    s.write_u32(flags);
    s.end_chunk(kTagFlags);

    s.begin_chunk(kTagAttribute);
    s.write_u32(uint32_t(mesh->kind()));
    s.end_chunk(kTagAttribute);

    s.begin_chunk(kTagName);
    {
        const char* text = name != nullptr ? name : "";
        // The terminator is counted, so even a missing name is written with a count of 1; the
        // reader refuses 0.
        const uint32_t n = uint32_t(std::strlen(text)) + 1;
        s.write_u32(n);
        s.write_bytes(text, n);
    }
    s.end_chunk(kTagName);

    s.begin_chunk(kTagTransform);
    blueprint_write_vec4(s, translation);
    blueprint_write_vec4(s, rotation);
    blueprint_write_vec4(s, scale);
    s.end_chunk(kTagTransform);

    s.begin_chunk(kTagVertices);
    // These are the points from build_samples, not the mesh's own vertices, so the samples must be
    // built before writing.
    s.write_u32(mesh->samples.count());
    for (uint32_t i = 0; i < mesh->samples.count(); ++i) blueprint_write_vec4(s, mesh->samples[i]);
    s.end_chunk(kTagVertices);

    s.begin_chunk(kTagPhysics);
    s.write_f32(phy_value0);
    s.write_f32(phy_value1);
    s.write_f32(mass);
    s.write_u32(0);
    s.write_u32(group);
    s.write_u32(mask);
    blueprint_write_zeros(s, 2);
    blueprint_write_vec4(s, com_offset);
    blueprint_write_zeros(s, 4);
    for (const vec4& row : inertia.r) blueprint_write_vec4(s, row);
    s.end_chunk(kTagPhysics);

    s.begin_chunk(kTagBounds);
    blueprint_write_vec4(s, mesh->bounds_min);
    blueprint_write_vec4(s, mesh->bounds_size);
    s.write_f32(mesh->radius);
    blueprint_write_zeros(s, 7);
    s.end_chunk(kTagBounds);

    s.begin_chunk(kTagGrid);
    s.write_u32(mesh->nx);
    s.write_u32(mesh->ny);
    s.write_u32(mesh->nz);
    s.write_f32(mesh->cell_size);
    uint32_t cells = 0;
    // Dimensions that give no valid cell count are written with a count of 0 and no cells.
    if (!grid_cell_count(mesh->nx, mesh->ny, mesh->nz, &cells)) cells = 0;
    s.write_u32(cells);
    blueprint_write_zeros(s, 3);
    if (mesh->cells.count() >= cells)
        for (uint32_t i = 0; i < cells; ++i) blueprint_write_vec4(s, mesh->cells[i]);
    s.end_chunk(kTagGrid);

    s.end_chunk(kTagBlueprint);
}

void blueprint::compute_bounds() {
    // Starting from the opposite extremes lets the first vertex replace both corners.
    vec4 low{kLargest, kLargest, kLargest, 0.0f};
    vec4 high{-kLargest, -kLargest, -kLargest, 0.0f};
    float r2 = 0.0f;
    const growable<vec4>& v = mesh->vertices;
    for (uint32_t i = 0; i < v.count(); ++i) {
        const vec4& p = v[i];
        // The radius is measured from the local origin, not from the middle of the box; squares
        // are compared so that one root at the end is enough.
        r2 = std::fmax(r2, p.x * p.x + p.y * p.y + p.z * p.z);
        low = vec4{std::fmin(low.x, p.x), std::fmin(low.y, p.y), std::fmin(low.z, p.z), 0.0f};
        high = vec4{std::fmax(high.x, p.x), std::fmax(high.y, p.y), std::fmax(high.z, p.z), 0.0f};
    }
    // With no vertex there is no box: an empty one at the origin rather than a huge inverted one.
    if (v.count() == 0) low = high = zero4();
    mesh->bounds_min = low;
    mesh->radius = std::sqrt(r2);
    mesh->bounds_size = xyz(high - low);
}

// A triangle takes 8 words, of which the first three are its vertex indices.
void blueprint::build_edges() {
    const uint32_t triangles = mesh->triangles.count() / 8;
    growable<uint32_t>& e = mesh->edges;
    // Room is made for the worst case of three edges, or 6 words, per triangle; the list is cut to
    // the words used afterwards.
    if (!e.resize(0) || !e.resize(uint32_t(uint64_t(triangles) * 6 > UINT32_MAX ? 0 : triangles * 6), 0u)) return;
    uint32_t words = 0;
    auto add = [&](uint32_t a, uint32_t b) {
        // Only the direction from lower to higher index is kept. Triangle 0, 1, 2 adds 0-1 and 1-2
        // but not 2-0; a neighbour wound the same way runs that edge as 0-2 and adds it, so a
        // shared edge appears once.
        if (a < b && words + 2 <= e.count()) {
            e[words++] = a;
            e[words++] = b;
        }
    };
    for (uint32_t t = 0; t < triangles; ++t) {
        const uint32_t* w = mesh->triangles.data() + t * 8;
        add(w[0], w[1]);
        add(w[1], w[2]);
        add(w[2], w[0]);
    }
    e.resize(words);
    const uint32_t pairs = words / 2;
    if (!mesh->edge_lengths.resize(pairs, 0.0f)) return;
    const uint32_t nv = mesh->vertices.count();
    for (uint32_t i = 0; i < pairs; ++i) {
        const uint32_t a = e[2 * i], b = e[2 * i + 1];
        // A pair with an index out of range still gets a length, 0, so that lengths and pairs keep
        // matching by position.
        mesh->edge_lengths[i] = (a < nv && b < nv) ? length3(mesh->vertices[b] - mesh->vertices[a]) : 0.0f;
    }
}

void blueprint::build_samples() {
    growable<vec4>& out = mesh->samples;
    out.release();
    const int32_t k = mesh->kind();
    // Kinds 2 to 5 end with no samples at all, as the old ones have already been released.
    if (k >= 2 && k <= 5) return;
    const growable<vec4>& v = mesh->vertices;
    for (uint32_t i = 0; i < v.count(); ++i) out.push_back(v[i]);
    const uint32_t pairs = mesh->edges.count() / 2;
    // The second bound covers a length array shorter than the pair list, which remains if its
    // resize failed.
    for (uint32_t i = 0; i < pairs && i < mesh->edge_lengths.count(); ++i) {
        const uint32_t a = mesh->edges[2 * i], b = mesh->edges[2 * i + 1];
        if (a >= v.count() || b >= v.count()) continue;
        // An edge of 0.06 gives 2 inner points and a step of one third, placing them 0.02 and 0.04
        // along it. An edge shorter than the spacing gets none.
        const uint32_t n = uint32_t(std::floor(mesh->edge_lengths[i] / kSampleSpacing));
        const vec4 step = (v[b] - v[a]) * (1.0f / float(n + 1));
        // The loop starts at 1 and stops at n because both end points were already added with the
        // vertices.
        for (uint32_t j = 1; j <= n; ++j) out.push_back(v[a] + step * float(j));
    }
}

}  // namespace bux
