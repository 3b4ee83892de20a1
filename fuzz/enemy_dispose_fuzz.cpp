// Feeds enemy disposition files to the loader's data hook. The input up to its first zero byte (at most 300
// bytes) is the file's path, read by the constructor for its stage part and number; the rest, copied into an
// allocation of exactly its size, is the file. Every parsed record is then read through the loader's
// accessors and the preload request. A read outside the file or the records, a leak or a crash is a finding.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "src/file/file_enemy_dispose.h"
#include "fuzz/fuzz_file_delivery.h"
// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/enemy_dispose_writer.cpp"
#include "tests/support/human_data_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr size_t kPathLimit = 300;

volatile uint32_t g_sink;

// A stage's path, its terminator, then a file of a player record and two enemies (one at a shorter stride).
std::vector<std::string> Seeds() {
    using namespace zelk_test;
    DisposeRecordSpec player;
    player.flags = 1;
    player.model = "c_am_player";
    player.heading = 0x4000;
    DisposeRecordSpec enemy;
    enemy.name = "enemy";
    enemy.model = "c_am_enemy";
    enemy.item = "knife";
    enemy.position = {1.0f, 0.0f, 2.0f, 0.0f};
    enemy.byte130 = 3;
    DisposeFileSpec spec;
    spec.records = {player, enemy, enemy};
    DisposeFileSpec shortStride = spec;
    shortStride.record_size = 160;
    const std::string path = std::string("data/enemy_dispose/ene_STID_ST_BAR_0012.bin") + '\0';
    return {path + write_enemy_dispose(spec), path + write_enemy_dispose(shortStride),
            std::string("x.bin") + '\0' + write_enemy_dispose(DisposeFileSpec{})};
}

void ReadRecords(CFileEnemyDispose& d) {
    if (d.count != d.countLoop) __builtin_trap();
    uint32_t sum = 0;
    for (uint32_t i = 0; i < d.countLoop; ++i) {
        const EnemyDisposeRecord* r = d.recordTable[i];
        if (r != &d.records[i]) __builtin_trap();
        uint32_t x;
        std::memcpy(&x, &r->position[0], 4);
        sum += r->flags + r->hp + r->side + r->entity_id + x;
    }
    if (d.GetRecord(d.countLoop) != nullptr) __builtin_trap();
    if (const EnemyDisposeRecord* p = d.GetPlayerRecord()) sum += p->heading;
    sum += d.GetFirstEnemyHeight() + d.GetFirstEnemyByte130();
    sum += uint32_t(std::strlen(d.GetFirstEnemyModelName()));
    d.PreloadModels();
    g_sink = sum + uint32_t(d.stageId) + d.fileNumber;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t cut = 0;
    while (cut < size && cut < kPathLimit && data[cut] != 0) ++cut;
    const std::string path(reinterpret_cast<const char*>(data), cut);
    const size_t fileAt = cut < size ? cut + 1 : size;
    std::vector<uint8_t> file(data + fileAt, data + size);

    CFileEnemyDispose d(path.c_str(), 2, 1, 0, kFileLoadAlloc, 0);
    DeliverLoadedBytes(d, file);
    ReadRecords(d);
    d.buffer = nullptr;
    return 0;
}
