// Feeds arbitrary bytes to the save-slot reader as a slot file in the remote storage: the probe and the load
// must agree, only a whole record of the current format may be applied, and a refused file must leave the
// live record as it was. A crash or a read outside the file's bytes is a finding. The seeds are whole
// records (a slot file is nothing else), so the inputs may be a little longer than one record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/store.h"
#include "src/save_data/save_data.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/save_record_writer.cpp"
#include "fuzz/fuzz_seeds.h"

namespace {

constexpr size_t kLongestInput = game_data::kRecordSize + 64;

std::string& StorageFolder() {
    static std::string folder;
    return folder;
}

void RemoveStorageFolder() {
    std::error_code ec;
    if (!StorageFolder().empty()) std::filesystem::remove_all(StorageFolder(), ec);
}

std::vector<std::vector<uint8_t>> Seeds() {
    zelk_test::SaveRecordDesc current;
    current.difficulty = 2;
    current.bag = {{0, 12, 0xFFFF, 0xFFFF, 3}, {5, 40, 500, 20, 1}};
    current.slots = {{0, 0, 0}, {4, 1, 5}};
    current.counters = {{0, 0, 123456}};
    current.protagonists = {{0, 0, 5, 900, 1200}};
    zelk_test::SaveRecordDesc older = current;
    older.formatVersion = 2;
    std::vector<uint8_t> longer = zelk_test::write_save_record(current);
    longer.resize(longer.size() + 16, 0x5A);
    return {zelk_test::write_save_record(current), zelk_test::write_save_record(older), longer,
            zelk_test::write_save_record(zelk_test::SaveRecordDesc{})};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AddDefaultMaxLen(argc, argv, kLongestInput);
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSaveData* save = [] {
        char folder[] = "/tmp/zelk_save_slot_fuzz_XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        StorageFolder() = folder;
        std::atexit(RemoveStorageFolder);
        plat::store::control().set_folder(folder);
        plat::store::init();
        return new CSaveData();
    }();
    if (size > kLongestInput) return 0;
    plat::store::RemoteStorage* storage = plat::store::remote_storage();
    if (storage == nullptr || !storage->file_write("savegame1.sav", data, int32_t(size))) return 0;
    std::memset(save->m_image, 0xA5, game_data::kRecordSize);
    const int32_t probe = save->ReadSlotFile(0, 0, 1);
    const int32_t load = save->LoadSlot(0, 0, 1);
    uint32_t format = 0;
    if (size >= 4) std::memcpy(&format, data, 4);
    const bool whole = size == game_data::kRecordSize;
    if (probe != (whole ? 0 : -2)) __builtin_trap();
    if ((load == 0) != (whole && format == game_data::kFormatVersion)) __builtin_trap();
    if (load == 0 && std::memcmp(save->m_image + 4, data + 4, 64) != 0) __builtin_trap();
    if (load != 0 && save->m_image[100] != 0xA5) __builtin_trap();
    return 0;
}
