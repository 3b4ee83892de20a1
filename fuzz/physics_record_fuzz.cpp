// Feeds the physics layer's two record formats to their readers: cooked convex data (raw bytes, and a valid
// cube in either byte order with bytes overwritten from the input) through the convex body and the compound
// child builds, and the 80-byte prepared compound record through a compound's finishing. A record that is
// accepted is then used: placed, stepped and measured, which reads every vertex, face and edge.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/hull_mass.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigid_body.h"

namespace {

// The first input byte picks the route: raw convex bytes, a cube template in either byte order
// with input bytes written over it, or a prepared compound record. Convex bytes go through two
// separate builds, a body and a compound child, while a compound record is joined to a box and a
// capsule made here. A build result of 0 means accepted, and only then is the shape used.
std::vector<uint8_t> cube_template(bool swapped) {
    const float h = 0.5f;
    const float v[8][3] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
    // Corners run so that the right-hand rule gives the outward normal in the same row of n: 0, 3,
    // 2 turns towards -z, matching n[0].
    const uint8_t q[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    const float n[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, {1, 0, 0}, {-1, 0, 0}};
    const uint8_t e[12][2] = {{0, 3}, {2, 3}, {1, 2}, {0, 1}, {4, 5}, {5, 6}, {6, 7}, {4, 7}, {1, 5}, {0, 4}, {3, 7}, {2, 6}};
    // Header 72 bytes, vertices at 72, faces at 168, edges at 264, 312 bytes in all. The offsets
    // written below depend on these sizes.
    std::vector<uint8_t> b(72 + 8 * 12 + 6 * 16 + 12 * 4, 0);
    auto put = [&](size_t at, uint32_t w) {
        if (swapped) w = __builtin_bswap32(w);
        std::memcpy(b.data() + at, &w, 4);
    };
    auto putf = [&](size_t at, float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        put(at, w);
    };
    put(0, 3u | 0xFF000000u);
    b[4] = 8, b[5] = 6, b[6] = 12, b[7] = 18;
    putf(8, 0.866f);
    for (int k = 0; k < 3; ++k) putf(12 + 4 * k, h);
    putf(36, 1.0f);
    for (int k = 0; k < 3; ++k) putf(40 + 4 * k, 6.0f);
    putf(64, h);
    putf(68, 0.62f);
    for (int i = 0; i < 8; ++i)
        for (int k = 0; k < 3; ++k) putf(72 + 12 * i + 4 * k, v[i][k]);
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 3; ++k) putf(168 + 16 * f + 4 * k, n[f][k]);
        // Corner indices are single bytes, so they are copied as they are in both byte orders,
        // behind the three normal words.
        std::memcpy(b.data() + 168 + 16 * f + 12, q[f], 4);
    }
    for (int i = 0; i < 12; ++i) {
        uint8_t* r = b.data() + 264 + 4 * i;
        r[0] = e[i][0], r[1] = e[i][1];
        uint16_t links = uint16_t((0 << 10) | (1 << 4) | (i < 6 ? 15 : 0));
        // Only these two bytes are swapped, 0x001F becoming 0x1F00; swapping the whole word with
        // put would also move the vertex indices in r[0] and r[1].
        if (swapped) links = uint16_t((links >> 8) | (links << 8));
        std::memcpy(r + 2, &links, 2);
    }
    return b;
}

void use_convex(std::vector<uint8_t> bytes) {
    const vqd::vec4 m{0.2f, 0.5f, 1.0f, 0.0f};
    auto body = std::make_unique<vqd::cphys_rigid_convex>();
    if (body->build_convex_prepared(bytes.data(), bytes.size(), m) == 0) {
        body->place(vqd::vec4{0, 1, 0, 0}, vqd::vec4{0, -1, 0, 0}, vqd::vec4{1, 2, 3, 0}, vqd::vec4{0, 0, 0, 1});
        body->integrate();
        body->settle();
        vqd::vec4 c, h;
        body->swept_bounds(&c, &h);
        (void)phys::convex_measure(*body, phys::kMeasureArea);
        (void)phys::convex_thickness(*body);
        // The volatile sum keeps the compiler from dropping the reads, so each edge's indices
        // really are used on the vertex array.
        volatile float sum = 0.0f;
        for (uint32_t i = 0; i < body->edge_count; ++i)
            sum = sum + body->vertices[body->edges[i].a].x + body->vertices[body->edges[i].b].y + float(body->edges[i].links);
    }
    // Runs even if the body build refused the bytes, and takes the same vector in whatever state
    // that build left it.
    auto child = std::make_unique<vqd::cphys_child_shape>();
    if (vqd::build_child_convex_prepared(child.get(), bytes.data(), bytes.size(), &m) == 0) {
        vqd::cphys_child_shape ball;
        vqd::build_child_sphere(&ball, 0.5f, &m);
        vqd::set_child_pose(&ball, vqd::vec4{2, 0, 0, 0}, vqd::vec4{0, 0, 0, 1});
        // Declared after child and ball, so it is destroyed first, while the shapes it was given
        // still exist.
        auto compound = std::make_unique<vqd::cphys_rigid_complex>();
        vqd::cphys_child_shape* kids[2] = {child.get(), &ball};
        if (compound->build_compound_with_children(kids, 2, m) == 0) {
            compound->place(vqd::vec4{}, vqd::vec4{1, 0, 0, 0});
            compound->integrate();
        }
    }
}

void use_compound(const uint8_t* data, size_t size) {
    std::vector<uint8_t> rec(data, data + size);
    const vqd::vec4 m{0.2f, 0.5f, 1.0f, 0.0f};
    vqd::cphys_child_shape a, b;
    vqd::build_child_box(&a, 0.5f, 0.5f, 0.5f, &m);
    vqd::build_child_capsule(&b, 0.2f, 1.0f, &m);
    vqd::cphys_rigid_complex c;
    // The 2 matches the two add_child calls below; the compound is used only if the second one
    // returns 0.
    if (c.attach_prepared_compound(rec.data(), rec.size(), 2, m) == 0) {
        c.add_child(&a);
        if (c.add_child(&b) == 0) {
            c.place(vqd::vec4{}, vqd::vec4{0, 0, 1, 0}, vqd::vec4{0, 1, 0, 0}, vqd::vec4{0, 0, 0, 1});
            c.integrate();
            c.apply_impulses();
            c.motion_measure();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 4;
    ++data, --size;
    switch (mode) {
        case 0: use_convex(std::vector<uint8_t>(data, data + size)); break;
        case 1:
        case 2: {
            std::vector<uint8_t> b = cube_template(mode == 2);
            // Pairs of (offset, value) overwrite template bytes; a trailing byte trims the record.
            for (size_t i = 0; i + 1 < size; i += 2) b[data[i] % b.size()] = data[i + 1];
            // Trims 0 to 15 bytes, which stays within the edge records: a last byte of 20 removes
            // 4 and leaves 308, one edge short.
            if (size & 1) b.resize(b.size() - data[size - 1] % 16);
            use_convex(std::move(b));
            break;
        }
        default: use_compound(data, size); break;
    }
    return 0;
}
