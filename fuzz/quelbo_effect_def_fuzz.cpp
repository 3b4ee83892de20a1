// Feeds arbitrary bytes to the quiz's contestant effect definitions as their binary table: the table is
// prepared in place and every row's motion name and effect code read. An id set for no listed motion, a
// read outside the table or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/15Quelbo/quelbo_effect_def.h"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

using namespace mng_quelbo;

void Put(std::string& s, uint32_t v) {
    for (int b = 3; b >= 0; --b) s.push_back(char((v >> (8 * b)) & 0xFF));
}

std::vector<std::string> Seeds() {
    // A big-endian table header alone, and a few bytes of text, as starting points.
    std::string head;
    Put(head, 0x20070319u);
    Put(head, 3);
    Put(head, 2);
    head += std::string(52, '\0');
    return {head, head + "QZ_THINK_01_F\0ABc12\0", std::string(64, '\xff')};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // No file manager here: the load fails at once and the bytes are then handed to the data hook.
    CFileEffectDef def(kQuelboEffectDefPath, 12);
    DeliverLoadedBytes(def, bytes);
    if (!def.ready) __builtin_trap();
    def.buffer = nullptr;
    return 0;
}
