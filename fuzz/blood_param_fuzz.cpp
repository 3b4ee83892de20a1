// Feeds arbitrary bytes as a blood parameter file: at most one record is read over the defaults and a
// ground splash is made from it on a flat scripted floor, then aged until it ends or 300 frames pass. Counts,
// frames and floats of any value must neither overrun nor overflow. The bytes sit in an allocation of exactly
// their size.
#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/collision/hit_result.h"
#include "src/effect/blood_manager.h"

namespace {
volatile float g_sink = 0.0f;

Brix::vec4 Floor(uint8_t* flag, const Brix::vec4& from, const Brix::vec4& to, uint32_t, ct::hit_result* hit) {
    const bool found = from.y >= 0.0f && to.y <= 0.0f;
    if (flag != nullptr) *flag = found ? 1 : 0;
    if (hit != nullptr) hit->attribute = 0;
    return found ? Brix::vec4{from.x, 0.0f, from.z, 0.0f} : to;
}
bool Wall(const Brix::vec4& from, const Brix::vec4& to, ct::hit_result* hit) {
    if ((from.z < 0.5f) == (to.z < 0.5f)) return false;
    if (hit != nullptr) {
        hit->point = {from.x, from.y, 0.5f, 0.0f};
        hit->normal = {0.0f, 0.0f, -1.0f, 0.0f};
    }
    return true;
}
bool Yes() { return true; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 12)) return 0;
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
    if (size > 0) std::memcpy(bytes.get(), data, size);
    BloodCollisionQueries() = BloodCollision{&Floor, &Wall, &Yes};
    BloodParam record;
    ReadBloodParam(&record, bytes.get(), size);
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1};
    for (bool wall : {false, true}) {
        BloodSplash splash;
        if (!splash.Init(nullptr, record, matrix, wall)) continue;
        for (int f = 0; f < 300 && !splash.IsFinished(); ++f) splash.Update(1.0f);
        for (uint32_t i = 0; i < splash.dropCount; ++i) g_sink = g_sink + splash.drops[i].size + splash.drops[i].alpha;
    }
    return 0;
}
