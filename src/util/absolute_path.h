// Absolute data paths: the process's current folder, a slash, and a formatted relative path. The profile
// loader opens its documents through it.
#pragma once

#include <cstdarg>
#include <cstddef>

// The profile loader's path buffer.
constexpr size_t kAbsolutePathBytes = 272;

// Writes "<current folder>/<formatted text>" into the buffer of `size` bytes, backslashes of the folder
// turned into slashes and the formatted text lower-cased, and returns the buffer. When the folder cannot
// be read or the whole path does not fit, the buffer holds an empty string and null is returned.
char* MakeAbsolutePath(char* buffer, size_t size, const char* format, ...);
// The same below a given folder (the current one when null).
char* MakeAbsolutePathIn(char* buffer, size_t size, const char* folder, const char* format, va_list args);
