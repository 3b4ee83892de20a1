// Feeds arbitrary bytes to the binary-table preparation and, when it accepts them, reads the club-training
// lesson effects from the table. The data sits in an allocation of exactly its size: a read outside it or a
// crash is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_csv.h"
#include "src/minigame/02CabaIkusei/cabaiku_game.h"

namespace {
volatile int32_t g_cabaikuSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    std::vector<uint8_t> file(data, data + size);
    if (file.empty() || !BinaryTablePrepare(file.data(), uint32_t(file.size()))) return 0;
    CabaikuLessonEffect effects[4][kCabaikuLessons];
    CabaikuReadTrainingEffects(file.data(), effects);
    for (const auto& hostess : effects)
        for (const CabaikuLessonEffect& e : hostess) g_cabaikuSink = g_cabaikuSink ^ e.a[0] ^ e.b[4];
    return 0;
}
