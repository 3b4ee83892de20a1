// Arbitrary bytes as the baccarat onlookers' table: prepared, built into lines and played through a squeeze
// of every card; any read or write outside the table or the line fields is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/file/file_csv.h"
#include "src/minigame/30Bakara/gallery_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> buffer(data, data + size);
    void* table = buffer.empty() ? nullptr : buffer.data();
    if (!BinaryTablePrepare(table, static_cast<uint32_t>(size))) return 0;
    mng_bakara::CGalleryMessage gallery;
    gallery.BuildLines(table);
    gallery.built = 1;
    for (int32_t i = 0; i < gallery.lineCount; ++i) {
        if (std::memchr(gallery.lines[i].condition, 0, sizeof gallery.lines[i].condition) == nullptr) __builtin_trap();
        if (std::memchr(gallery.lines[i].text, 0, sizeof gallery.lines[i].text) == nullptr) __builtin_trap();
    }
    gallery.Reset();
    for (int32_t rank = -1; rank <= 13; ++rank) {
        gallery.ChooseRank(rank, 1.0f);
        gallery.Update();
    }
    return 0;
}
