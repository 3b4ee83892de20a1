// Feeds arbitrary bytes to the save-slot reader as a slot file in the remote storage: the probe and the load
// must agree, only a whole record of the current format may be applied, and a refused file must leave the
// live record as it was. A crash or a read outside the file's bytes is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/store/store.h"
#include "src/save_data/save_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSaveData* save = [] {
        char folder[] = "/tmp/zelk_save_slot_fuzz_XXXXXX";
        if (::mkdtemp(folder) == nullptr) std::abort();
        plat::store::control().set_folder(folder);
        plat::store::init();
        return new CSaveData();
    }();
    if (size > game_data::kRecordSize + 64) return 0;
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
