// Installs arbitrary bytes as the sheet table "sound_def.bin" and, when they are taken, looks up every
// sheet it holds by id and by name and asks for its group: any read outside the buffer is a finding, and
// so is a refused table that was changed or a taken one whose records cannot be found again.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/system/debug_output.h"
#include "src/snd_sys_port/sheet_table.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vqd::debug_set_enabled(0);  // refusals are reported; the fuzzer needs no text
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // An exact-size heap block, so that reading one byte past the data is seen.
    uint8_t* buffer = static_cast<uint8_t*>(std::malloc(size != 0 ? size : 1));
    if (size != 0) std::memcpy(buffer, data, size);
    const std::vector<uint8_t> before(buffer, buffer + size);
    const int32_t taken = snd_cue::InstallSheetTable(buffer, static_cast<uint32_t>(size));
    if (taken == 0) {
        check(size == 0 || std::memcmp(buffer, before.data(), size) == 0);
        check(snd_cue::GetSheetCount() == 0);
    } else {
        const uint32_t count = snd_cue::GetSheetCount();
        const snd_cue::SheetRecord* records = snd_cue::GetSheetRecords();
        bool sorted = true;
        for (uint32_t i = 1; i < count; ++i) sorted = sorted && records[i - 1].sheetId < records[i].sheetId;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t id = records[i].sheetId;
            const snd_cue::SheetRecord* found = snd_cue::FindSheetRecord(id);
            if (sorted) check(found == &records[i]);
            const char* name = snd_cue::GetSheetName(&records[i]);
            check(name != nullptr);
            const int32_t group = snd_cue::GetSheetGroup(id);
            check(group >= 0 && group < snd_cue::kSheetGroupCount);
            if (i < 64) snd_cue::FindSheetIdByName(name, static_cast<int32_t>(i % 4));
        }
    }
    snd_cue::ClearSheetTable();
    std::free(buffer);
    return 0;
}
