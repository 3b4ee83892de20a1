/*
 * Formats text into a buffer on the stack and hands the bytes to direct_file_write; the variadic
 * forms pass their arguments on to the va_list forms. The functions at the end fix the room of the
 * text functions.
 */
#include "engine/system/file_printf.h"

#include "engine/base/path.h"
#include "engine/base/string_func.h"
#include "engine/base/text_encoding.h"
#include "engine/system/file_util.h"

namespace vqd {

int32_t file_vprintf(direct_file* file, const char* format, va_list args) {
    char text[kFilePrintfBytes];
    const int32_t length = vsnprintf(text, kFilePrintfBytes, format, args);
    // Empty text and a negative length write nothing. The result is the formatted length and does
    // not show whether the write succeeded.
    if (length > 0) direct_file_write(file, text, static_cast<uint32_t>(length));
    return length;
}

int32_t file_printf(direct_file* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t length = file_vprintf(file, format, args);
    va_end(args);
    return length;
}

int32_t file_vwprintf(direct_file* file, const char16_t* format, va_list args) {
    char16_t text[kFileWprintfBytes / 2];
    // The room is passed in bytes, so the array has half as many elements: 8,192 bytes are 4,096
    // characters with the terminator.
    const int32_t length = vsnwprintf_bytes(text, kFileWprintfBytes, format, args);
    // The length counts characters of two bytes each: 3 characters write 6 bytes.
    if (length > 0) direct_file_write(file, text, static_cast<uint32_t>(length) * 2);
    return length;
}

int32_t file_wprintf(direct_file* file, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    const int32_t length = file_vwprintf(file, format, args);
    va_end(args);
    return length;
}

int utf16_to_sjis_1025(char* out, const char16_t* in) { return utf16_to_sjis(out, 1025, in); }
int utf8_to_sjis_1024(char* out, const char* in) { return utf8_to_sjis(out, 1024, in); }
int32_t vsnprintf_1024(char* buffer, const char* format, va_list args) { return vsnprintf(buffer, 1024, format, args); }
int32_t vsnprintf_3072(char* buffer, const char* format, va_list args) { return vsnprintf(buffer, 3072, format, args); }
// The room is in bytes here too: 2,048 bytes hold 1,024 characters with the terminator.
int32_t vsnwprintf_2048(char16_t* buffer, const char16_t* format, va_list args) {
    return vsnwprintf_bytes(buffer, 2048, format, args);
}
int32_t vsnprintf_utf8_3072(char* buffer, const char* format, va_list args) {
    return vsnprintf_utf8(buffer, 3072, format, args);
}
void path_get_part_260(char* out, const char* path, int32_t mode) { path_get_part(out, kPathChars, path, mode); }

}  // namespace vqd
