// Formatted writes into a file of the direct file functions, and fixed-size forms of the text
// functions for callers that always use the same room.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vqd {

struct direct_file;

constexpr int32_t kFilePrintfBytes = 4096;      // room of one narrow formatted write
constexpr int32_t kFileWprintfBytes = 8192;     // room of one wide formatted write (4,095 characters)

// Formats (cut to 4,095 characters) and writes the bytes; the formatted length.
int32_t file_printf(direct_file* file, const char* format, ...);
int32_t file_vprintf(direct_file* file, const char* format, va_list args);
// Formats wide text (cut to 4,095 characters) and writes two bytes per character; the length in characters.
int32_t file_wprintf(direct_file* file, const char16_t* format, ...);
int32_t file_vwprintf(direct_file* file, const char16_t* format, va_list args);

// The text functions with their room fixed (the output must have that room).
int utf16_to_sjis_1025(char* out, const char16_t* in);
int utf8_to_sjis_1024(char* out, const char* in);
int32_t vsnprintf_1024(char* buffer, const char* format, va_list args);
int32_t vsnprintf_3072(char* buffer, const char* format, va_list args);
int32_t vsnwprintf_2048(char16_t* buffer, const char16_t* format, va_list args);  // 2,048 bytes
int32_t vsnprintf_utf8_3072(char* buffer, const char* format, va_list args);
void path_get_part_260(char* out, const char* path, int32_t mode);

}  // namespace vqd
