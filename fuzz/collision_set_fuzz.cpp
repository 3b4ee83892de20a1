// Feeds collision set blocks to preparation: raw bytes behind the "KCTD" tag, and a small valid set (little
// or big endian) with words overwritten from the input. A prepared block is then read through every cell,
// polygon, vertex, bounding sphere and attribute, and prepared a second time, which must change nothing.
// Registered, it is then walked by every query shape: casts, overlaps, sweeps, gathers, blocking tests and
// visitors, from points picked by the input around its root cell.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/collision/collision_set.h"
#include "engine/collision/collision_world.h"
#include "engine/collision/polygon_collector.h"
#include "engine/collision/shape_math.h"
#include "engine/collision/world_queries.h"
#include "engine/collision/world_visitors.h"

namespace {

// A root with eight leaves, each listing two triangles and one quadrangle over eight vertices (the last
// two the bounds), in the current version.
std::vector<uint8_t> template_block(uint32_t version) {
    // With these counts the parts start at bytes 640 (polygons), 736 (spheres), 784, 832
    // (attributes) and 844 (vertices), and the block is 940 bytes long. Each offset builds on the
    // one before, so a part that changes size moves all that follow it.
    const uint32_t cells = 9, tris = 2, quads = 1, polys = 3, verts = 8;
    const uint32_t body = 64 * (cells + 1);
    const uint32_t poly_at = body, sphere_at = poly_at + 32 * polys, extra_at = sphere_at + 16 * polys;
    const uint32_t attr_at = extra_at + 16 * polys, vert_at = attr_at + 4 * polys;
    std::vector<uint8_t> b(vert_at + 12 * verts, 0);
    auto put = [&](size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
    auto putf = [&](size_t at, float f) { std::memcpy(b.data() + at, &f, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
    std::memcpy(b.data(), "KCTD", 4);
    put(0x08, version);
    // Twelve words fill 0x10 to 0x3C, up to the end of the 64-byte header. The cell count must
    // stay first, as swap_to_big reads it back from 0x10.
    const uint32_t header[12] = {cells, tris, verts, 0, poly_at, vert_at, quads, 0, 0, sphere_at, extra_at, attr_at};
    for (int i = 0; i < 12; ++i) put(0x10 + 4 * i, header[i]);
    // Cells are numbered from one: cell n sits at 64 * n because the header takes the place of
    // cell 0. That leaves 0 free to mean no cell in the child and neighbour links.
    for (uint32_t n = 1; n <= cells; ++n) {
        const size_t at = 64 * n;
        putf(at + 0x0C, n == 1 ? 9.0f : 0.0f);
        putf(at + 0x10, n == 1 ? 4.0f : 2.0f);
        if (n == 1) {
            // The root links to cells 2 to 9. Leaves keep these links at zero, and a zero first
            // child is how read_all knows a leaf.
            for (int k = 0; k < 8; ++k) put16(at + 0x30 + 2 * k, uint16_t(2 + k));
        } else {
            put(at + 0x18, tris);
            put(at + 0x1C, tris);
            put(at + 0x20, quads);
            const int k = int(n) - 2;
            // Leaves are linked in pairs that point at each other: cell 2 (k = 0) names cell 3 in
            // the second slot, and cell 3 (k = 1) names cell 2 in the first.
            put16(at + 0x24, (k & 1) ? uint16_t(2 + (k ^ 1)) : 0);
            put16(at + 0x26, (k & 1) ? 0 : uint16_t(2 + (k ^ 1)));
        }
    }
    const uint32_t idx[3][3] = {{0, 1, 2}, {2, 1, 3}, {0, 4, 5}};
    for (uint32_t p = 0; p < polys; ++p) {
        const size_t at = poly_at + 32 * p;
        putf(at + 4, 1.0f);
        put(at + 0x0C, p < tris ? 0x70000000 : 0xF0000000);
        // A quadrangle has four corners but only three index words, so its third word carries
        // extra high bits: 5 becomes 0x03000005. Its corners therefore have to be read through
        // set_quad_index, not straight from the words.
        for (int k = 0; k < 3; ++k) put(at + 0x10 + 4 * k, idx[p][k] | (p >= tris && k == 2 ? 0x03000000u : 0u));
        put(at + 0x1C, 0xFFFFFFFF);
        put(attr_at + 4 * p, 100 + p);
    }
    // The last two rows are the minimum and maximum of the first six, so moving a vertex may mean
    // changing them too.
    const float v[8][3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}, {4, 0, 4}, {0, 3, 0}, {4, 3, 0}, {0, 0, 0}, {4, 3, 4}};
    for (uint32_t i = 0; i < verts; ++i) {
        for (int k = 0; k < 3; ++k) putf(vert_at + 12 * i + 4 * k, v[i][k]);
    }
    return b;
}

void swap_to_big(std::vector<uint8_t>& b) {
    auto sw = [&](size_t at) {
        uint32_t w;
        std::memcpy(&w, b.data() + at, 4);
        w = __builtin_bswap32(w);
        std::memcpy(b.data() + at, &w, 4);
    };
    // The count has to be read before the header is swapped; afterwards 9 would read as 0x09000000
    // and the cell loop would run far past the block.
    uint32_t cells;
    std::memcpy(&cells, b.data() + 0x10, 4);
    for (size_t at = 0x10; at < 0x40; at += 4) sw(at);
    for (uint32_t n = 1; n <= cells; ++n) {
        // Each cell is nine 32-bit words (36 bytes) and then fourteen 16-bit links (28 bytes), 64
        // in all. The links are swapped as pairs of bytes, since a 32-bit swap would also exchange
        // neighbouring links.
        for (int k = 0; k < 9; ++k) sw(64 * n + 4 * k);
        for (int k = 0; k < 14; ++k) std::swap(b[64 * n + 0x24 + 2 * k], b[64 * n + 0x25 + 2 * k]);
    }
    // What follows the cells is all 32-bit words, 300 bytes or 75 words in the template, so one
    // loop covers every table.
    for (size_t at = 64 * (cells + 1); at + 4 <= b.size(); at += 4) sw(at);
    // This byte marks the block as big endian.
    b[5] = 1;
}

// Reads every part of a prepared block the way the walkers will.
uint32_t read_all(const uint8_t* block) {
    const ct::set_header* h = ct::set_header_of(block);
    uint32_t sum = 0;
    for (uint32_t n = 1; n <= h->cell_count; ++n) {
        const ct::set_cell* c = ct::set_cell_at(block, n);
        sum += c->first_triangle + c->neighbour[0] + c->child[7];
        if (c->child[0] == 0) {
            for (uint32_t i = 0; i < c->triangle_count; ++i) sum += ct::set_attribute_at(block, c->first_triangle + i);
            for (uint32_t i = 0; i < c->quad_count; ++i) sum += ct::set_attribute_at(block, c->first_quad + i);
        }
    }
    const uint32_t polys = h->triangle_count + h->quad_count;
    for (uint32_t p = 0; p < polys; ++p) {
        const ct::set_polygon* poly = ct::set_polygon_at(block, p);
        // Triangles and quadrangles share one numbering with the triangles first, so the index
        // alone tells how many corners a polygon has.
        const int corners = p < h->triangle_count ? 3 : 4;
        for (int k = 0; k < corners; ++k) {
            const uint32_t index = corners == 3 ? poly->index[k] : ct::set_quad_index(*poly, k);
            float x;
            std::memcpy(&x, ct::set_vertex_at(block, index), 4);
            // The coordinate is compared, not added: converting a NaN or an out-of-range float to
            // an unsigned integer is undefined, and overwritten words can hold either.
            sum += x > 0.0f ? 1u : 0u;
        }
        float r;
        std::memcpy(&r, ct::set_sphere_at(block, p) + 3, 4);
        sum += r > 0.0f ? 1u : 0u;
    }
    return sum;
}

// Points around the root cell picked by the input bytes.
struct picker {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    ct::vec4 centre{};
    float half = 1.0f;
    // The cursor wraps around, so short inputs still supply every value, and the same input always
    // gives the same queries. Bytes 0 to 255 map to 0 to 1; an empty input gives 0.5 and avoids a
    // modulo by zero.
    float unit() { return size == 0 ? 0.5f : float(data[(at++) % size]) / 255.0f; }
    ct::vec4 point() {
        // Points reach half as far again as the cell, so some fall outside it: a half of 4 gives
        // offsets from -6 to 6. An infinite, NaN or huge half falls back to a reach of 1.
        const float reach = std::isfinite(half) && half < 1e6f ? half * 1.5f : 1.0f;
        ct::vec4 p;
        for (int k = 0; k < 3; ++k) p[k] = (std::isfinite(centre[k]) ? centre[k] : 0.0f) + (unit() * 2.0f - 1.0f) * reach;
        p.w = 0.0f;
        return p;
    }
    float radius() { return 0.05f + unit() * (std::isfinite(half) && half < 1e6f ? half : 1.0f); }
};

// The user value is the address of the caller's counter, passed as an integer, so the counter must
// outlive the visit.
int count_visit(uint64_t user, uint32_t, uint32_t, uint32_t kind, const void*) {
    if (kind != ct::kVisitTriangle && kind != ct::kVisitQuadrangle) std::abort();
    ++*reinterpret_cast<uint32_t*>(user);
    return 1;
}

// The result is taken by reference because callers run the query inside the argument list: the
// fields are read only after the query has filled them. A copy could be made before it ran.
void check_hit(const ct::hit_result& r, int got, uint32_t polygons, uint32_t handle) {
    // On a miss the record may still hold an earlier query's hit, so it is not looked at.
    if (!got) return;
    if ((r.flags & ct::kHitFlag) == 0) std::abort();
    // Only a hit with neither flag has to name a polygon of this set and its handle; with 3
    // polygons, 0 to 2 pass.
    if ((r.flags & (ct::kHitPrimitive | ct::kHitGathered)) == 0 && (r.polygon >= polygons || r.handle != handle)) {
        std::abort();
    }
}

// Every query of the world against the one registered set.
void walk_everything(const uint8_t* block, uint32_t handle, const uint8_t* data, size_t size) {
    const ct::set_header* h = ct::set_header_of(block);
    const uint32_t polygons = h->triangle_count + h->quad_count;
    const ct::set_cell* root = ct::set_cell_at(block, 1);
    picker pick{data, size};
    pick.centre = ct::vec4{root->centre[0], root->centre[1], root->centre[2], 0.0f};
    pick.half = root->half;
    // A round takes ten input bytes: six for the two points, one for the radius and three for the
    // rotation. The cursor carries on between rounds, so they differ unless the input repeats
    // itself.
    for (int round = 0; round < 4; ++round) {
        const ct::vec4 a = pick.point(), b = pick.point();
        const float r = pick.radius();
        ct::hit_result hit;
        const ct::segment s = ct::make_segment(a, b, 0.0f);
        check_hit(hit, ct::segment_cast(&hit, s, ~0u), polygons, handle);
        check_hit(hit, ct::ray_cast(&hit, ct::ray{a, s.direction}, ~0u), polygons, handle);
        check_hit(hit, ct::ground_cast(&hit, a, ~0u), polygons, handle);
        check_hit(hit, ct::ground_cast_handle(&hit, b, ~0u, handle), polygons, handle);
        check_hit(hit, ct::sphere_overlap(&hit, ct::sphere{ct::with_w(a, r)}, ~0u), polygons, handle);
        const ct::vec4 m = ct::with_w(b - a, 0.0f);
        // The w of the start holds the radius and the w of the end the length of the move. An
        // input of one byte makes both points equal, so this also covers a move of length zero.
        const ct::moving_sphere sweep{ct::with_w(a, r), ct::safe_normalize(m), ct::with_w(b, std::sqrt(ct::dot(m, m))), m};
        check_hit(hit, ct::sphere_sweep(&hit, sweep, ~0u), polygons, handle);
        // This second sweep moves only a tenth of the radius, so the sphere still overlaps its
        // starting place at the end.
        const ct::vec4 short_end = a + s.direction * (r * 0.1f);
        const ct::moving_sphere nudge{ct::with_w(a, r), s.direction, ct::with_w(short_end, r * 0.1f),
                                      ct::with_w(short_end - a, 0.0f)};
        check_hit(hit, ct::sphere_sweep_handle(&hit, nudge, ~0u, handle), polygons, handle);
        (void)ct::segment_test(s, ~0u);

        ct::gathered_polygon records[8];
        ct::polygon_collector c;
        c.buffer = records;
        // Must equal the length of records; the checks against 8 below rely on the same number.
        c.capacity = 8;
        c.options = ct::kCollectorBounds;
        const ct::vec4 half{r, r * 0.5f, r * 0.25f, 0.0f};
        // The w of the centre is the distance to a corner: for r = 4 the half sizes are 4, 2 and
        // 1, giving the root of 21, about 4.58.
        const ct::aabox box{ct::with_w(a, std::sqrt(ct::dot(half, half))), half};
        // The fixed 0.5 keeps the quaternion from having zero length, even when all three picked
        // values are 0.
        const ct::vec4 q = ct::normalize_quat(ct::vec4{pick.unit(), pick.unit(), pick.unit(), 0.5f});
        const ct::orbox obox{box.centre, box.half, q};
        const ct::vec4 n = ct::vec4{0, 1, 0, 0};
        // A level square of side r with a as one corner. The first corner's w is a.y, which is the
        // dot product of the upward normal with that corner.
        ct::quadrangle quad{n, {ct::with_w(a, a.y), a + ct::vec4{0, 0, r, 0}, a + ct::vec4{r, 0, r, 0}, a + ct::vec4{r, 0, 0, 0}}};
        if (ct::gather_polygons(&c, ct::sphere{ct::with_w(a, r)}, ~0u) > 8) std::abort();
        // Both gathered queries use what the sphere gather left in the collector, so they must
        // come before the box gathers reuse it.
        check_hit(hit, ct::gathered_segment_cast(&hit, s, ~0u, c), polygons, handle);
        check_hit(hit, ct::gathered_sphere_sweep(&hit, sweep, ~0u, c), polygons, handle);
        if (ct::gather_aabox(&c, box, ~0u) > 8 || ct::gather_orbox(&c, obox, ~0u) > 8) std::abort();
        if (ct::gather_quadrangle(&c, quad, ~0u) > 8) std::abort();
        (void)ct::aabox_test(box, ~0u);
        (void)ct::orbox_test(obox, ~0u);
        uint32_t visits = 0;
        ct::visit_sphere(ct::sphere{ct::with_w(a, r)}, count_visit, reinterpret_cast<uint64_t>(&visits), ~0u);
        ct::visit_quadrangle(quad, count_visit, reinterpret_cast<uint64_t>(&visits), ~0u);
        ct::visit_orbox(obox, count_visit, reinterpret_cast<uint64_t>(&visits), ~0u);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte is read below, so an empty input has to leave here.
    if (size < 1 || size > (1u << 20)) return 0;
    std::vector<uint8_t> block;
    const uint8_t mode = data[0] % 3;
    if (mode == 0) {
        block.assign(data + 1, data + size);
        if (block.size() >= 4) std::memcpy(block.data(), "KCTD", 4);
    } else {
        // A valid set of a version picked by the input, with 32-bit words overwritten: (offset, value) pairs.
        static const uint32_t kVersions[] = {3, 0x10001, 0x20001, 0x40002, 0x50000, 0x50003};
        // An input of one byte has no version byte and takes the first entry.
        const uint32_t version = kVersions[size > 1 ? data[1] % 6 : 0];
        block = template_block(version);
        if (mode == 2) swap_to_big(block);
        for (size_t at = 2; at + 6 <= size; at += 6) {
            const uint16_t offset = uint16_t(data[at] | data[at + 1] << 8);
            uint32_t value;
            std::memcpy(&value, data + at + 2, 4);
            // Offsets are rounded down to a whole word and wrapped to the block: 0x13 hits the
            // cell count at 0x10, and 944 wraps to 4 in a block of 940 bytes.
            const size_t where = (offset & ~3u) % block.size();
            if (where + 4 <= block.size()) std::memcpy(block.data() + where, &value, 4);
        }
    }
    // Its own allocation, exactly as long as the block, so a read past the end is caught.
    std::vector<uint8_t> copy(block);
    // A negative result is a refusal, the expected end for most damaged blocks.
    if (ct::prepare_set(copy.data(), uint32_t(copy.size())) < 0) return 0;
    volatile uint32_t sink = read_all(copy.data());
    (void)sink;
    // Preparation works in place, so the snapshot is taken after the first pass. The second must
    // return exactly 0 and leave every byte equal to it.
    const std::vector<uint8_t> once = copy;
    if (ct::prepare_set(copy.data(), uint32_t(copy.size())) != 0 || copy != once) std::abort();
    // Registered in the world: bounds from its vertices and root cell, then removed again.
    static const int32_t world_ready = ct::reset_world(0);
    (void)world_ready;
    const uint32_t handle = ct::register_set(copy.data(), uint32_t(copy.size()));
    if (handle == ct::kInvalidHandle) std::abort();
    ct::set_bounds bounds;
    ct::handle_bounds(&bounds, handle);
    ct::world_bounds(&bounds);
    walk_everything(copy.data(), handle, data, size);
    // The world is reset only once per process, so each input has to take its set out again,
    // before the block is freed on return.
    ct::remove(handle);
    return 0;
}
