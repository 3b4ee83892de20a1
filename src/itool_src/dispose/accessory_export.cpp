// The accessory list's export to the game's message data: the question, the memory measurement of each
// accessory and the all-or-nothing write of the CSV.
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "engine/base/heap_category.h"
#include "engine/gs/memory_status.h"
#include "platform/os/message_box.h"
#include "src/file/file_manager.h"
#include "src/itool_src/dispose/accessory_list.h"
#include "src/reactive_object/reactive_object_manager.h"
#include "src/tool_src/tool_heap.h"

namespace {

constexpr size_t kExportLineBytes = 4096;
constexpr size_t kExportTextBytes = 1048576;
constexpr int32_t kMemoryStatusKind = 2;

// The memory in use by both of the render backend's figures.
int32_t MemoryInUse() {
    vqd::gs_memory_status first{}, second{};
    vqd::gs_get_memory_status(&first, kMemoryStatusKind);
    vqd::gs_get_memory_status2(&second, kMemoryStatusKind);
    return int32_t(first.field[2] + second.field[2]);
}

// The file manager has nothing left to load, asked three times so that loads queued by completions are done too.
void WaitForFiles() {
    for (int i = 0; i < 3; ++i)
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
}

void* TakeExportBlock(size_t bytes, int line) {
    return TakeToolBlock(vqd::eHEAP_CATEGORY_TOOL, bytes, CAccessoryList::kExportHeapTag, line);
}

// Writes the text beside the file and moves it over the file only once it is complete, so that a failed or
// short write never leaves a partial list in place of the old one.
bool ReplaceFile(const char* path, const char* text, size_t bytes) {
    const std::string holding = std::string(path) + ".tmp";
    FILE* file = std::fopen(holding.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(text, 1, bytes, file) == bytes;
    const bool closed = std::fclose(file) == 0;
    if (written && closed && std::rename(holding.c_str(), path) == 0) return true;
    std::remove(holding.c_str());
    return false;
}

}  // namespace

void CAccessoryList::ExportCsv() {
    if (exportDone != 0) return;
    if (plat::os::SystemMessageBoxA(nullptr, kExportQuestion, "", plat::os::kMbOkCancel) == plat::os::kIdCancel) {
        exportDone = 1;
        return;
    }
    // Measure from nothing loaded.
    UnloadAllReactiveObjectFiles();
    for (uint32_t slot = 0; slot < kSlots; ++slot) {
        AccessoryEntry* entry = entries[slot].get();
        if (entry == nullptr || entry->memoryCost != -1) continue;
        WaitForFiles();
        const int32_t before = MemoryInUse();
        RequestReactiveObjectFiles(entry->id);
        WaitForFiles();
        entry->memoryCost = int32_t(uint32_t(MemoryInUse()) - uint32_t(before));
        ReleaseReactiveObjectFiles(entry->id);
    }

    char* line = static_cast<char*>(TakeExportBlock(kExportLineBytes, __LINE__));
    char* text = static_cast<char*>(TakeExportBlock(kExportTextBytes, __LINE__));
    size_t bytes = 0;
    bool fits = line != nullptr && text != nullptr;
    for (uint32_t slot = 0; fits && slot < kSlots; ++slot) {
        const AccessoryEntry* entry = entries[slot].get();
        if (entry == nullptr) continue;
        const int32_t n = vqd::snprintf(line, int32_t(kExportLineBytes), "\"%08s\",\"%d\",\"%s\",\"%s\"\n", entry->id,
                                        entry->memoryCost, entry->name, entry->mesh);
        // Entries' fields are bounded (556 bytes a line at most), so this holds; a list that would not fit is
        // not written at all.
        if (n <= 0 || bytes + size_t(n) > kExportTextBytes) {
            fits = false;
            break;
        }
        std::memcpy(text + bytes, line, size_t(n));
        bytes += size_t(n);
    }
    if (fits && ReplaceFile(kExportPath, text, bytes)) exportDone = 1;
    vqd::heap_free(line);
    vqd::heap_free(text);
}
