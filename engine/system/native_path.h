// Engine paths handed to the operating system: UTF-8 (or UTF-16) text, '/' or '\' as separator, at most a
// fixed number of UTF-16 units. The system's file calls take them as native UTF-8 with '/' only.
#pragma once

#include <cstdint>

namespace vqd {

// Room the file functions give a path, in UTF-16 units, terminator included.
constexpr int kSystemPathUnits = 1040;
// Room of the existence tests.
constexpr int kExistsPathUnits = 260;
// Bytes a native path of kSystemPathUnits units can need (three per unit, four per surrogate pair).
constexpr int kNativePathBytes = kSystemPathUnits * 3 + 1;

// A path converted for the system: `ok` is false when the text did not fit the room it was given, or was
// null; the system call that would have followed then fails without being made.
struct native_path {
    bool ok = false;
    char text[kNativePathBytes];

    native_path(const char* utf8, int units = kSystemPathUnits);
    native_path(const char16_t* utf16, int units = kSystemPathUnits);
    const char* c_str() const { return text; }
};

// UTF-16 units that a UTF-8 text needs, terminator excluded (a four-byte sequence counts two).
int utf8_units16(const char* utf8);

}  // namespace vqd
