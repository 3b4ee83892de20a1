#include "port/input_guide/app_data_folder.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/base/format.h"
#include "platform/os/known_folder.h"
#include "port/utf8_file.h"
#include "src/action/static_values.h"

namespace {

constexpr size_t kKnownFolderBytes = 260;
constexpr int32_t kKnownFolderCount = int32_t(sizeof Brix::known_folder_ids / sizeof Brix::known_folder_ids[0]);

// Appends "\" and each game folder name to the path in the buffer, creating each level when asked.
bool AppendGameFolders(char* buffer, size_t capacity, bool create) {
    for (const char* name : kAppDataFolderNames) {
        char joined[kKnownFolderBytes * 2];
        vqd::snprintf(joined, int32_t(sizeof joined), "%s\\%s", buffer, name);
        if (vqd::snprintf(buffer, int32_t(capacity), "%s", joined) <= 0) return false;
        if (create) Brix::create_directory_utf8(buffer, nullptr);
    }
    return true;
}

}  // namespace

bool GetKnownFolderPath(int32_t index, char* buffer, size_t capacity) {
    if (index < 0 || index >= kKnownFolderCount) return false;
    const std::string path = plat::os::known_folder_path(Brix::known_folder_ids[index]);
    if (path.empty()) return false;
    char utf8[kKnownFolderBytes] = {};
    std::strncpy(utf8, path.c_str(), sizeof utf8 - 1);
    if (capacity != 0) {
        const size_t n = std::min(std::strlen(utf8), capacity - 1);
        std::memcpy(buffer, utf8, n);
        buffer[n] = '\0';
    }
    return capacity != 0 && buffer[0] != '\0';
}

bool GetAppDataFolder(int32_t index, char* buffer, size_t capacity) {
    return GetKnownFolderPath(index, buffer, capacity) && AppendGameFolders(buffer, capacity, true);
}

bool GetAppDataFolderPath(int32_t index, char* buffer, size_t capacity) {
    return GetKnownFolderPath(index, buffer, capacity) && AppendGameFolders(buffer, capacity, false);
}
