// Hands arbitrary bytes to the club-training lesson table loader as a delivered file and, when it takes them,
// reads the lesson effects from it the way the lesson screen does. The data sits in an allocation of exactly
// its size: a read outside it or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/file/file_cabaiku.h"
#include "src/minigame/02CabaIkusei/cabaiku_game.h"

namespace {
volatile int32_t g_cabaikuSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    std::vector<uint8_t> file(data, data + size);
    CFileCabaikuTrainingParam param("fuzz", 2, 0);
    param.externalBuffer = true;
    param.buffer = file.empty() ? nullptr : file.data();
    param.size = uint32_t(file.size());
    param.result = 1;
    param.loaded = true;
    param.OnLoaded(param.size, 1, 0);
    CabaikuLessonEffect effects[4][kCabaikuLessons];
    CabaikuReadTrainingEffects(param, effects);
    for (const auto& hostess : effects)
        for (const CabaikuLessonEffect& e : hostess) g_cabaikuSink = g_cabaikuSink ^ e.a[0] ^ e.b[4];
    param.buffer = nullptr;
    return 0;
}
