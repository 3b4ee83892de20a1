// Runs the placement payload fix-up on arbitrary blocks: the input chooses the kind, where the payload and the
// reference table sit and how many entries the table claims. A read or write outside the block, a refused
// payload that was changed anyway, or an accepted reference that points outside the block is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/wanderer/placement_byte_order.h"

namespace {

// Reference fields of the layouts that have them.
bool PlacementFuzzReferenceFields(uint32_t kind, std::vector<size_t>* out) {
    out->clear();
    switch (kind) {
    case 0:
        *out = {0x10, 0x14, 0x18, 0x1C, 0x3C, 0x40, 0x44, 0x48};
        return true;
    case 8:
        *out = {0x14};
        return true;
    case 9:
        *out = {0x1C};
        return true;
    case 6: case 7: case 12: case 14: case 15: case 16: case 17: case 26: case 29: case 39: case 42: case 43:
        *out = {0x10, 0x14, 0x18};
        return true;
    default:
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t size) {
    if (size < 6) return 0;
    const uint32_t kind = input[0] % 50;
    const size_t payload = input[1] * 4u + (input[2] & 3u);
    const uint32_t tableCount = input[3];
    const size_t tableOffset = size_t(input[4]) * 4u;
    std::vector<uint8_t> data(input + 5, input + size);
    const std::vector<uint8_t> before = data;
    const PlacementFixupData view{data.data(), data.size(), tableOffset, tableCount};
    const int32_t r = FixUpPlacementPayload(kind, view, payload);
    if (r != kPlacementFixupOk) {
        if (data != before) __builtin_trap();
        return 0;
    }
    std::vector<size_t> fields;
    if (!HasPlacementPayloadLayout(kind) || !PlacementFuzzReferenceFields(kind, &fields)) return 0;
    for (size_t f : fields) {
        if (payload + f + 4 > data.size()) __builtin_trap();  // an accepted payload holds its whole layout
        int32_t rel;
        std::memcpy(&rel, data.data() + payload + f, 4);
        const int64_t target = int64_t(payload + f) + rel;
        if (rel != 0 && (target < 0 || uint64_t(target) >= data.size())) __builtin_trap();
    }
    return 0;
}
