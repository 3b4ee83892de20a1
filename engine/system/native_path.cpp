/*
 * Copies a path into a fixed buffer and turns each backslash into '/', leaving the text empty and
 * ok false when the path is null or too long.
 */
#include "engine/system/native_path.h"

#include <cstring>

#include "engine/base/text_encoding.h"

namespace vqd {

int utf8_units16(const char* utf8) {
    int units = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p) {
        if ((*p & 0xC0) == 0x80) continue;  // continuation byte
        units += (*p >= 0xF0) ? 2 : 1;
    }
    return units;
}

namespace {

// Windows takes both separators; the system here only '/'.
void to_slashes(char* text) {
    for (char* p = text; *p; ++p)
        if (*p == '\\') *p = '/';
}

}  // namespace

native_path::native_path(const char* utf8, int units) {
    text[0] = '\0';
    if (!utf8 || units <= 0) return;
    const size_t bytes = std::strlen(utf8);
    // Both limits keep room for the terminator: with 260 units a path of 259 passes and one of 260
    // is refused.
    if (bytes >= sizeof(text) || utf8_units16(utf8) >= units) return;
    std::memcpy(text, utf8, bytes + 1);
    to_slashes(text);
    ok = true;
}

native_path::native_path(const char16_t* utf16, int units) {
    text[0] = '\0';
    if (!utf16 || units <= 0) return;
    int length = 0;
    while (utf16[length] != 0) {
        // The unit that would take the terminator's place ends the scan.
        if (++length >= units) return;
    }
    utf16_to_utf8(text, static_cast<int>(sizeof(text)), utf16);
    to_slashes(text);
    ok = true;
}

}  // namespace vqd
