// Feeds enemy texts to the parser (the input, copied into an allocation of exactly its size with no
// terminator, is the text) and reads every record it filled. A write past a field or a table, a read past the
// text, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

#include "src/enemy_text/enemy_text_file.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/enemy_text_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {
volatile uint32_t g_enemyTextSink;


// Texts with a version line, a file number and blocks of keys, with both line ends.
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    EnemyTextSpec s;
    s.fileNumber = 7;
    s.blocks = {{{"POS", "1,2,3"}, {"FLAG", "80000000"}, {"DEFENSE", "44"}, {"MODEL", "c_am_enemy"}, {"NAME", "name"}},
                {{"HP", "300"}, {"ROTATE_Y", "-16384"}, {"ARMS", "knife"}, {"INIT_MOTION", "eMID_NONE"}, {"EMPTY", ""}}};
    EnemyTextSpec unix = s;
    unix.eol = "\n";
    unix.version.clear();
    return {write_enemy_text(s), write_enemy_text(unix)};
}
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> text(data, data + size);
    auto f = std::make_unique<EnemyTextFile>();
    f->Init();
    f->Parse(text.empty() ? nullptr : text.data(), uint32_t(text.size()));
    if (f->recordCount < 0 || f->recordCount > kEnemyTextRecordCapacity) __builtin_trap();
    uint32_t sum = uint32_t(f->fileNumber) + uint32_t(f->versionIndex);
    for (int32_t i = 0; i < f->recordCount; ++i) {
        const EnemyTextRecord& r = f->records[i];
        for (const char* t : {r.modelName, r.name, r.itemName, r.controlType, r.initMotion})
            if (strnlen(t, 32) > kEnemyTextTokenChars) __builtin_trap();
        if (strnlen(r.arms, 10) > kEnemyTextArmsChars) __builtin_trap();
        sum += uint32_t(r.hp) + r.flag + r.height;
    }
    g_enemyTextSink = sum;
    return 0;
}
