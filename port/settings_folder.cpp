/*
 * Resolves a folder kind to a UTF-8 path through the known-folder table, then appends the settings
 * subfolders to it one level at a time. Both functions build the path in the caller's buffer and
 * leave it an empty string on failure, provided there is a buffer to write to.
 */
#include "port/settings_folder.h"

#include <cstring>
#include <iterator>
#include <string>

#include "platform/os/known_folder.h"
#include "port/graphics_settings.h"
#include "port/utf8_file.h"
#include "src/action/static_values.h"

namespace Brix {

namespace {
constexpr size_t kKnownFolderPathBytes = 260;
}  // namespace

bool get_known_folder_path(int32_t kind, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) return false;
    buffer[0] = 0;
    if (kind < 0 || kind >= int32_t(std::size(known_folder_ids))) return false;
    const std::string path = plat::os::known_folder_path(known_folder_ids[kind]);
    if (path.empty() || path.size() >= kKnownFolderPathBytes || path.size() >= size) return false;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

bool get_settings_folder(int32_t kind, char* buffer, size_t size) {
    if (!get_known_folder_path(kind, buffer, size)) return false;
    for (const char* sub : kSettingsFolders) {
        const size_t used = std::strlen(buffer), more = std::strlen(sub);
        // Counts the separator and keeps a byte for the terminator: 10 bytes used plus a 4-byte
        // name make 15, so size must be at least 16.
        if (used + 1 + more >= size) {
            buffer[0] = 0;
            return false;
        }
        buffer[used] = '/';
        std::memcpy(buffer + used + 1, sub, more + 1);
        // Each level is created before the next is appended, because a directory can only be made
        // inside an existing parent.
        if (!file_exists_utf8(buffer)) create_directory_utf8(buffer, nullptr);
    }
    return true;
}

}  // namespace Brix
