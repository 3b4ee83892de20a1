// Taking paths apart, putting them into one normal form and building full paths under the process's
// current directory (the library context's, stored once at file-system start). Nothing here touches
// the file system. Paths are UTF-8 with '/' as the separator of the normal form; '/', '\' and ':'
// all separate when a path is taken apart.
//
// Case on Linux. The engine lower-cases paths before it looks them up (archive tree, file requests,
// full paths), while Linux disks compare names exactly. The rule the file layer follows:
//  - data on disk is expected to be named in lower case (as the archives' own indexes are), so the
//    common case is one exact open with no extra cost;
//  - when an exact open of a path fails because a component does not exist, the file layer makes one
//    fallback per open: it walks the path from the root, keeps each component that exists as written,
//    and for one that does not, reads that directory once and takes the entry whose name equals the
//    component under ASCII case folding (the only folding the lower-case pass does; bytes of 0x80 and
//    above compare exactly). An exact match always wins; of several case-variants the one first in
//    byte order is taken, so the choice does not depend on the directory's order.
// This keeps lower-casing lossless in practice (a lower-cased current directory such as "/home/User"
// still resolves) without a cache that could go stale, and confines the cost to names that are not
// stored lower-case.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vqd {

struct packed_string;

constexpr int kPathChars = 260;  // 259 characters and the terminator

// Part modes of path_get_part: bits 0-3 select the part; bit 31 asks for lower case, bit 30 for
// upper case (counted only when bit 31 is clear).
constexpr int32_t kPathBaseName = 0;        // file name cut at its first '.'
constexpr int32_t kPathExtension = 1;       // after the last '.' of the whole path
constexpr int32_t kPathFileName = 2;        // after the last separator
constexpr int32_t kPathDirectory = 3;       // up to and including the last separator
constexpr int32_t kPathNoExtension = 4;     // cut at the last '.' (not when it is the first character)
constexpr int32_t kPathLowerCase = INT32_MIN;  // 0x80000000
constexpr int32_t kPathUpperCase = 0x40000000;

// Writes the part (at most size - 1 characters and a terminator; nothing when size is 0). The output
// may be the path itself. Modes 5-15 select no part and give an empty string.
void path_get_part(char* out, int32_t size, const char* path, int32_t mode);
packed_string* path_get_part_packed(packed_string* handle, const char* path, int32_t mode);

// A path beginning with '.' is put under the current directory; backslashes become '/', runs of
// slashes one (a leading "//" stays), "/./" steps are removed and "/../" steps resolved. The output
// may be the path itself. Returns out.
char* path_normalize(char* out, int32_t size, const char* path);
char* path_normalize_b(char* out, int32_t size, const char* path);

// Every backslash becomes '/', in place; returns 0.
int path_to_slashes(char* path);

// The current directory, '/', then the formatted text, all lower-cased; the directory alone when it
// leaves no room. Returns buffer.
char* path_make_full_v(char* buffer, int32_t size, const char* format, va_list args);
char* path_make_full(char* buffer, int32_t size, const char* format, ...);
char* path_make_full_max_v(char* buffer, const char* format, va_list args);
packed_string* path_make_full_packed(packed_string* handle, const char* format, ...);
packed_string* path_make_full_packed_v(packed_string* handle, const char* format, va_list args);

}  // namespace vqd
