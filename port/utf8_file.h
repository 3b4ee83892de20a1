// The port layer's file functions: every path is UTF-8 text with "/" separators (a "\" is read as "/"),
// and every result is what the underlying file call gives: a handle or the invalid handle value, a non-zero
// flag for success, the attributes or the invalid attributes. Nothing here reports errors of its own; errno
// keeps the system's reason.
#pragma once

#include <cstdint>

namespace Brix {

using file_handle = intptr_t;
constexpr file_handle kInvalidHandleValue = -1;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
constexpr uint32_t kFileAttributeReadOnly = 0x01;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;

// Access and creation values of create_file_utf8.
constexpr uint32_t kGenericRead = 0x80000000u;
constexpr uint32_t kGenericWrite = 0x40000000u;
constexpr uint32_t kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4, kTruncateExisting = 5;

constexpr int kPathBufferSize = 260;
constexpr int kWidePathBufferSize = 1040;

// One entry found by the find functions.
struct find_data_utf8 {
    uint32_t attributes;
    uint64_t creation_time;     // file times: 100 ns since 1601-01-01
    uint64_t last_access_time;
    uint64_t last_write_time;
    uint32_t size_high;
    uint32_t size_low;
    uint32_t reserved0;
    uint32_t reserved1;
    char file_name[260];
    char alternate_name[14];
};

// Opens or creates a file; share, security, flags and template are accepted and not used.
file_handle create_file_utf8(const char* path, uint32_t access, uint32_t share, void* security,
                             uint32_t disposition, uint32_t flags, file_handle template_file);
// Closes a handle of create_file_utf8.
int close_file_handle(file_handle handle);
int delete_file_utf8(const char* path);
int copy_file_utf8(const char* source, const char* destination, int fail_if_exists);
int create_directory_utf8(const char* path, void* security);
int remove_directory_utf8(const char* path);
uint32_t get_file_attributes_utf8(const char* path);
// The pattern's last component may hold "*" and "?". The record is left untouched on failure.
file_handle find_first_file_utf8(const char* pattern, find_data_utf8* record);
// 0 when there is no further entry.
int find_next_file_utf8(file_handle search, find_data_utf8* record);
int find_close(file_handle search);
// The absolute form of path in buffer (size bytes); the length, or the size needed when it does not fit.
// *file_part, when asked, points at the last component in buffer (null when the path ends in "/").
uint32_t get_full_path_name_utf8(const char* path, uint32_t size, char* buffer, char** file_part);
// folder + "/" + prefix (3 characters at most) + hex number + ".tmp" into buffer (1040 bytes). With unique 0
// a free name is chosen and the file created; returns the number used, 0 on failure.
uint32_t get_temp_file_name_utf8(const char* folder, const char* prefix, uint32_t unique, char* buffer);
// The temporary folder with a trailing "/"; the length, or the size needed when it does not fit.
uint32_t get_temp_path_utf8(uint32_t size, char* buffer);
// Whether the attributes of the path (its first 259 characters) can be read.
bool file_exists_utf8(const char* path);
// Removes the file only when it exists.
int remove_file_utf8(const char* path);

}  // namespace Brix

// Formats into the 260-character path buffer (always terminated) and returns it. Called with no further
// arguments it copies the text as a format with nothing to format: "%%" becomes "%", any other '%' stays as
// it stands (no argument is read for it, so a path may hold one), and the text is cut to 259 characters.
char* FormatPathBuffer(char* buffer, const char* text);
char* FormatPathBufferFormatted(char* buffer, const char* format, ...);
template <typename First, typename... Rest>
char* FormatPathBuffer(char* buffer, const char* format, First first, Rest... rest) {
    return FormatPathBufferFormatted(buffer, format, first, rest...);
}
