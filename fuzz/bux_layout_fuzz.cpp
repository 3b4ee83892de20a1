// Feeds any bytes to the crane game's prize placement reader (".bux_layout": big-endian words, 16.16
// records) and reads back every record of an accepted file, applies it to a body and captures it again.
// A read outside the data, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/14Klimbo/bux/bux_layout.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"

namespace {

void Word(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(char(uint8_t(v >> s)));
}

std::vector<std::string> Seeds() {
    std::string one;
    for (uint32_t w : {0u, 0u, 2u, 0u, 0u, 0u, 0u, 0u}) Word(one, w);
    for (uint32_t w : {7u, 0x18000u, 0xFFFF8000u, 0u, 0u, 0u, 0u, 0x10000u}) Word(one, w);
    for (uint32_t w : {12u, 0u, 0x10000u, 0x20000u, 0x8000u, 0u, 0u, 0x8000u}) Word(one, w);
    return {one};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> file(data, data + size);
    bux::layout l;
    if (!l.read(1, file.empty() ? nullptr : file.data(), uint32_t(file.size()))) {
        if (l.placements.count() != 0) __builtin_trap();
        return 0;
    }
    const uint32_t n = l.record_count(1);
    if (32 + uint64_t(n) * 32 > size) __builtin_trap();
    bux::node body;
    for (uint32_t i = 0; i <= n; ++i) {
        (void)l.record_kind(1, i);
        l.apply_record(1, i, &body);
        if (i < n) l.set_record_node(1, i, &body);
    }
    l.capture(1);
    l.copy_placement(0, 1);
    return 0;
}
