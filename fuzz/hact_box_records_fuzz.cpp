// Feeds event-file images to the heat-action box reader and, when the records check out, builds the box set
// at an origin and evaluates it against a world of one wall and no floor: a read outside the file, a leak or
// a crash is a finding. The input is copied into an allocation of exactly its size.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/hact/hact_collision_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    std::vector<uint8_t> file(data, data + size);
    const HActBoxRecord* records = nullptr;
    uint32_t count = 0;
    if (!ReadHActBoxRecords(file.data(), file.size(), &records, &count)) return 0;
    if (count > 64) return 0;  // evaluation cost grows with the boxes; the reader is what is fuzzed
    ct::reset_world(0);
    ct::add_aabox(ct::aabox{{1.5f, 1.0f, 0.0f, 1.0f}, {0.5f, 1.0f, 5.0f, 0.0f}}, 0, 0xFFFFFFFF);
    const float origin[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    CHActCollisionBoxSet set(origin, file.data(), file.size(), nullptr);
    set.Evaluate();
    volatile int32_t sink = set.GetShallowestBox() + int32_t(set.GetFlatCount());
    (void)sink;
    ct::reset_world(0);
    return 0;
}
