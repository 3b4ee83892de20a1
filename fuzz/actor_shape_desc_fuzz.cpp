// Feeds actor shape descriptions to the shape layer: the input's first byte picks a template (a valid
// record of each kind, a complex in both of its stored forms, or the raw input), the rest overwrites its
// bytes. Every record goes through the checked reader, the creators (with the fallback sphere) and, when a
// shape comes out, its precise tests, a frame's pose and the description helpers, which read every face and
// sub-record.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/vosk_physics/actor_shape.h"
#include "src/vosk_physics/shape_desc_helpers.h"

namespace {

void put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    if (d.size() < at + 4) d.resize(at + 4, 0);
    std::memcpy(d.data() + at, &v, 4);
}
void putf(std::vector<uint8_t>& d, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(d, at, v);
}

std::vector<uint8_t> leaf(uint32_t kind) {
    std::vector<uint8_t> d(kind == 0 ? 48 : 80, 0);
    put32(d, 0, uint32_t(d.size()));
    put32(d, 4, kind);
    putf(d, 12, 0.2f);
    putf(d, 16, 0.5f);
    putf(d, 20, 1.0f);
    putf(d, 44, 0.5f);
    putf(d, 48, 0.4f);
    putf(d, 52, 0.3f);
    putf(d, 76, 1.0f);  // rotation w (box, cylinder, capsule)
    return d;
}

std::vector<uint8_t> mesh() {
    std::vector<uint8_t> d(112 + 8 * 12 + 6 * 4, 0);
    put32(d, 0, uint32_t(d.size()));
    put32(d, 4, 4);
    putf(d, 20, 1.0f);
    putf(d, 60, 1.0f);
    putf(d, 76, 0.9f);
    put32(d, 96, 8);
    put32(d, 100, 12);
    put32(d, 104, 6);
    put32(d, 108, 112 + 96 - 108);
    for (int i = 0; i < 8; ++i) {
        putf(d, 112 + 12 * i, (i & 1) ? 0.5f : -0.5f);
        putf(d, 116 + 12 * i, (i & 2) ? 0.5f : -0.5f);
        putf(d, 120 + 12 * i, (i & 4) ? 0.5f : -0.5f);
    }
    const uint8_t f[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    std::memcpy(d.data() + 208, f, 24);
    return d;
}

std::vector<uint8_t> complex_of(const std::vector<std::vector<uint8_t>>& subs) {
    std::vector<uint8_t> d(16, 0);
    for (const auto& s : subs) d.insert(d.end(), s.begin(), s.end());
    put32(d, 0, uint32_t(d.size()));
    put32(d, 4, 0x7FFFFFFFu);
    put32(d, 8, uint32_t(subs.size()));
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::vector<uint8_t> d;
    switch (data[0] % 8) {
    case 0: d.assign(data + 1, data + size); break;
    case 1: d = leaf(0); break;
    case 2: d = leaf(1); break;
    case 3: d = leaf(2); break;
    case 4: d = leaf(3); break;
    case 5: d = mesh(); break;
    case 6: d = complex_of({leaf(0), leaf(1), leaf(2), leaf(3), mesh()}); break;
    default:
        // As the rigid-body data stores it: the head's length covers the head alone.
        d = complex_of({leaf(0), leaf(1), leaf(2), leaf(3), mesh()});
        put32(d, 0, 16);
        break;
    }
    if (data[0] % 8 != 0)
        for (size_t i = 1; i + 4 < size && i < 4096; i += 5) {
            const size_t at = (size_t(data[i]) << 8 | data[i + 1]) % (d.size() + 1);
            if (at + 2 <= d.size()) std::memcpy(d.data() + at, data + i + 2, 2);
            if (at < d.size()) d[at] ^= data[i + 4];
        }
    const uint32_t available = uint32_t(d.size());
    ct::vec4 centre, orientation, local;
    ops::ActorShape* s = ops::CreateActorShape(&centre, &orientation, &local, d.data(), available,
                                               ct::sphere{ct::vec4{0, 0, 0, 0.5f}}, nullptr);
    if (s != nullptr) {
        s->SetPose(ct::vec4{1, 2, 3, 0}, ct::vec4{0.01f, 0, 0, 0}, ct::vec4{0, 0, 0, 1}, 1);
        s->ResetBody();
        (void)s->TouchesSphere(ct::sphere{ct::vec4{1, 2, 3, 1}});
        (void)s->TouchesBox(ct::aabox{ct::vec4{1, 2, 3, 2}, ct::vec4{1, 1, 1, 0}});
        (void)s->GetCentre();
        ops::DestroyActorShape(s);
    }
    ops::DescView v;
    if (ops::DescView::Check(d.data(), available, &v)) {
        const ops::DescMatrix m{{ct::vec4{1, 0, 0, 0}, ct::vec4{0, 1, 0, 0}, ct::vec4{0, 0, 1, 0}, ct::vec4{0.3f, 0, 0, 1}}};
        if (v.kind() == ops::kDescConvexMesh) (void)ops::MeshDescTouchesMeshDesc(v, m, v, m);
        if (v.kind() == ops::kDescCylinder) (void)ops::CylinderDescTouchesMeshDesc(v, m, v, m);
    }
    return 0;
}
