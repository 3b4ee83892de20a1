// Feeds arbitrary bytes to the enemy name table "enemy_name_tbl.bin" through its loader's data hook, then
// reads every name of both lists (and a few past their counts) as the enemy placement copies them. A read
// outside the buffer, a name that does not end inside its entry, a leak or a crash is a finding.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_enemy_name_tbl.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/story_table_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile size_t g_enemyNameSink = 0;

std::vector<std::string> Seeds() {
    return {zelk_test::write_enemy_names(5, 2, {"Ao", "Kuro", "Aka", "Shiro", "Ki"}),
            zelk_test::write_enemy_names(2, 2, {"A", "B"}), zelk_test::write_enemy_names(1, 3, {"A", "B", "C"}),
            zelk_test::write_enemy_names(0, 0, {})};
}

void ReadList(const CFileEnemyNameTbl& t, uint32_t count, int32_t list1) {
    for (uint32_t i = 0; i < count + 3; ++i) {
        const char* name = t.GetName(i, list1);
        if (name == nullptr) {
            if (i < count) __builtin_trap();
            continue;
        }
        if (i >= count || std::memchr(name, 0, kEnemyNameEntryBytes) == nullptr) __builtin_trap();
        char copy[32];
        std::strncpy(copy, name, sizeof copy - 1);
        copy[sizeof copy - 1] = 0;
        g_enemyNameSink = g_enemyNameSink + std::strlen(copy);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bytes sit in a buffer of exactly their size, so that any overrun is seen.
    std::vector<uint8_t> bytes(data, data + size);
    CFileEnemyNameTbl t("fuzz", 2, 0, 0);
    DeliverLoadedBytes(t, bytes);
    ReadList(t, t.list1Count, 1);
    ReadList(t, t.list2Count, 0);
    return 0;
}
