#include "port/input_guide/app_data_folder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/base/format.h"
#include "engine/base/heap.h"
#include "platform/os/known_folder.h"
#include "port/utf8_file.h"
#include "src/action/static_values.h"
#include "src/scene/draw_node.h"

namespace {
namespace app_data_folder {

constexpr size_t kKnownFolderBytes = 260;
constexpr int32_t kKnownFolderCount = int32_t(sizeof Brix::known_folder_ids / sizeof Brix::known_folder_ids[0]);
// The element count stored in front of a storage entry array, padded to keep the entries aligned.
constexpr size_t kCountBytes = 16;

// Appends "/" and each game folder name to the path in the buffer, creating each level when asked. Each
// level is formatted from a copy of the path so far, and only when it fits whole: a cut path would name
// (and create) some other folder.
bool AppendGameFolders(char* buffer, size_t capacity, bool create) {
    // The whole path must fit before any level is made: a path that does not fit creates no folder.
    size_t total = std::strlen(buffer);
    for (const char* name : kAppDataFolderNames) total += 1 + std::strlen(name);
    if (total >= capacity) return false;
    for (const char* name : kAppDataFolderNames) {
        const std::string sofar(buffer);
        if (sofar.size() + 1 + std::strlen(name) >= capacity) return false;
        if (vqd::snprintf(buffer, int32_t(std::min<size_t>(capacity, INT32_MAX)), "%s/%s", sofar.c_str(), name) <= 0)
            return false;
        if (create) Brix::create_directory_utf8(buffer, nullptr);
    }
    return true;
}

}  // namespace app_data_folder
}  // namespace

bool GetKnownFolderPath(int32_t index, char* buffer, size_t capacity);

namespace {
namespace app_data_folder {

// The known folder and the game folders under it. The known folder is taken whole: cut to the caller's capacity
// it would name some other folder, and the game folders would be made under it.
bool GameFolderPath(int32_t index, char* buffer, size_t capacity, bool create) {
    char base[kKnownFolderBytes] = {};
    if (!GetKnownFolderPath(index, base, sizeof base)) return false;
    if (std::strlen(base) >= capacity) return false;
    std::memcpy(buffer, base, std::strlen(base) + 1);
    return AppendGameFolders(buffer, capacity, create);
}

}  // namespace app_data_folder
}  // namespace

bool GetKnownFolderPath(int32_t index, char* buffer, size_t capacity) {
    using namespace app_data_folder;
    if (index < 0 || index >= kKnownFolderCount) return false;
    const std::string path = plat::os::known_folder_path(Brix::known_folder_ids[index]);
    char utf8[kKnownFolderBytes] = {};
    // A folder whose name does not fit the conversion is refused: cut short it would name another folder.
    if (path.empty() || path.size() >= sizeof utf8) return false;
    std::memcpy(utf8, path.c_str(), path.size() + 1);
    if (capacity != 0) {
        const size_t n = std::min(std::strlen(utf8), capacity - 1);
        std::memcpy(buffer, utf8, n);
        buffer[n] = '\0';
    }
    return capacity != 0 && buffer[0] != '\0';
}

bool GetAppDataFolder(int32_t index, char* buffer, size_t capacity) {
    return app_data_folder::GameFolderPath(index, buffer, capacity, true);
}

bool GetAppDataFolderPath(int32_t index, char* buffer, size_t capacity) {
    return app_data_folder::GameFolderPath(index, buffer, capacity, false);
}

void StorageEntry::ReleaseBuffers() {
    if (first != nullptr) {
        ::operator delete(first);
        first = nullptr;
    }
    if (second != nullptr) {
        ::operator delete(second);
        second = nullptr;
    }
}

StorageEntryList* StorageEntryList::Init(uint32_t value) {
    entries = nullptr;
    capacity = value;
    count = 0;
    return this;
}

void StorageEntryList::FreeEntries() {
    if (entries == nullptr) return;
    uint8_t* block = reinterpret_cast<uint8_t*>(entries) - app_data_folder::kCountBytes;
    uint64_t n = 0;
    std::memcpy(&n, block, sizeof n);
    for (uint64_t i = n; i > 0; --i) entries[i - 1].ReleaseBuffers();
    vqd::heap_free_any_thread(block);
    entries = nullptr;
}

int32_t StorageEntryList::Clear() {
    FreeEntries();
    count = 0;
    return 0;
}

StorageEntry* StorageEntryList::GetEntry(uint32_t index) const {
    if (entries == nullptr || count < 0 || index >= uint32_t(count)) return nullptr;
    return &entries[index];
}

StorageEntry* StorageEntryList::NewEntries(uint32_t n) {
    const size_t bytes = app_data_folder::kCountBytes + sizeof(StorageEntry) * size_t(n);
    auto* block = static_cast<uint8_t*>(vqd::heap_alloc_any_thread(bytes));
    if (block == nullptr) return nullptr;
    const uint64_t stored = n;
    std::memset(block, 0, bytes);
    std::memcpy(block, &stored, sizeof stored);
    auto* entries = reinterpret_cast<StorageEntry*>(block + app_data_folder::kCountBytes);
    for (uint32_t i = 0; i < n; ++i) new (&entries[i]) StorageEntry();
    return entries;
}

CDrawBase* NewDrawNode(CActionBase* owner, CVisibleBase* visible, uint32_t passMask, int32_t registerNow) {
    return new (std::nothrow) CDrawBase(owner, visible, passMask, registerNow);
}
