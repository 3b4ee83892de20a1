#include "src/util/absolute_path.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
namespace absolute_path_detail {

constexpr size_t kFolderBytes = 260;

}  // namespace absolute_path_detail
}  // namespace

char* MakeAbsolutePathIn(char* buffer, size_t size, const char* folder, const char* format, va_list args) {
    if (buffer == nullptr || size == 0) return nullptr;
    buffer[0] = 0;
    char current[absolute_path_detail::kFolderBytes];
    if (folder == nullptr) {
        if (getcwd(current, sizeof current) == nullptr) return nullptr;
        folder = current;
    }
    const size_t folder_length = std::strlen(folder);
    // The folder, a slash and at least the terminating zero.
    if (folder_length + 2 > size) return nullptr;
    std::memcpy(buffer, folder, folder_length);
    for (size_t i = 0; i < folder_length; ++i)
        if (buffer[i] == '\\') buffer[i] = '/';
    buffer[folder_length] = '/';
    char* tail = buffer + folder_length + 1;
    const size_t room = size - folder_length - 1;
    const int written = std::vsnprintf(tail, room, format, args);
    if (written < 0 || static_cast<size_t>(written) >= room) {
        buffer[0] = 0;
        return nullptr;
    }
    // The data tree is lower-case; the folder keeps its case, which names it on a case-sensitive system.
    for (char* p = tail; *p != 0; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return buffer;
}

char* MakeAbsolutePath(char* buffer, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* r = MakeAbsolutePathIn(buffer, size, nullptr, format, args);
    va_end(args);
    return r;
}
