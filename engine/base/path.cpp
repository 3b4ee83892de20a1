#include "engine/base/path.h"

#include <cstring>

#include "engine/base/format.h"
#include "engine/base/library_context.h"
#include "engine/base/packed_string.h"
#include "engine/base/string_func.h"
#include "engine/base/wildcard.h"

namespace vqd {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

// The part of a path the mode selects, as a range [begin, begin + length) of the path.
struct part_range {
    size_t begin = 0;
    size_t length = 0;
};

part_range select_part(const char* path, int32_t mode) {
    const size_t n = std::strlen(path);
    size_t after_separator = 0;  // start of the file name
    for (size_t i = n; i > 0; --i) {
        if (is_separator(path[i - 1])) {
            after_separator = i;
            break;
        }
    }
    const char* last_dot = std::strrchr(path, '.');  // over the whole path: separators do not stop it
    switch (mode & 0xF) {
        case kPathBaseName: {
            const char* name = path + after_separator;
            const char* dot = std::strchr(name, '.');
            return {after_separator, dot ? static_cast<size_t>(dot - name) : n - after_separator};
        }
        case kPathExtension:
            if (last_dot == nullptr) return {n, 0};
            return {static_cast<size_t>(last_dot - path) + 1, n - static_cast<size_t>(last_dot - path) - 1};
        case kPathFileName:
            return {after_separator, n - after_separator};
        case kPathDirectory:
            return {0, after_separator};
        case kPathNoExtension:
            if (last_dot == nullptr || last_dot == path) return {0, n};
            return {0, static_cast<size_t>(last_dot - path)};
        default:
            return {n, 0};
    }
}

// Lower case is ASCII only: UTF-8 bytes of 0x80 and above are left as they are.
void apply_case(char* text, int32_t mode) {
    if (mode & kPathLowerCase) {
        str_lower(text);
    } else if (mode & kPathUpperCase) {
        str_upper(text);
    }
}

void copy_cut(char* out, int32_t size, const char* text, size_t length) {
    if (size <= 0) return;
    const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    std::memmove(out, text, n);
    out[n] = '\0';
}

const char* current_directory() { return g_library_context->current_dir; }
size_t current_directory_length() {
    // The stored length is trusted only as far as the field holds.
    const uint32_t n = g_library_context->current_dir_length;
    return n < sizeof g_library_context->current_dir ? n : sizeof g_library_context->current_dir - 1;
}

void remove_double_slashes(char* text) {
    size_t from = (text[0] == '/' && text[1] == '/') ? 1 : 0;  // a leading "//" stays
    while (char* pair = std::strstr(text + from, "//")) {
        std::memmove(pair, pair + 1, std::strlen(pair + 1) + 1);
        from = static_cast<size_t>(pair - text);
    }
}

void remove_current_steps(char* text) {
    size_t from = 0;
    while (char* step = std::strstr(text + from, "/./")) {
        std::memmove(step + 1, step + 3, std::strlen(step + 3) + 1);
        from = static_cast<size_t>(step - text);
    }
}

void resolve_parent_steps(char* text) {
    while (char* step = std::strstr(text, "/../")) {
        const char* rest = step + 4;
        char* keep_end = text;  // the text after the step moves to the start when no '/' remains
        for (char* q = step; q > text; --q) {
            if (q[-1] == '/') {
                keep_end = q;
                break;
            }
        }
        std::memmove(keep_end, rest, std::strlen(rest) + 1);
    }
}

}  // namespace

void path_get_part(char* out, int32_t size, const char* path, int32_t mode) {
    if (size <= 0) return;
    const part_range part = select_part(path, mode);
    copy_cut(out, size, path + part.begin, part.length);
    apply_case(out, mode);
}

packed_string* path_get_part_packed(packed_string* handle, const char* path, int32_t mode) {
    char work[kPathChars];
    path_get_part(work, kPathChars, path, mode);  // a part of 260 characters or more is cut to 259
    return handle->create_new(work);
}

char* path_normalize(char* out, int32_t size, const char* path) {
    if (size <= 0) return out;
    if (path[0] == '.') {
        if (out == path) {
            char work[kPathChars];
            snprintf(work, kPathChars, "%s/%s", current_directory(), path);
            copy_cut(out, size, work, std::strlen(work));
        } else {
            snprintf(out, size, "%s/%s", current_directory(), path);
        }
    } else if (out != path) {
        copy_cut(out, size, path, std::strlen(path));
    } else {
        copy_cut(out, size, out, std::strlen(out));  // in place: cut to the output size
    }
    path_to_slashes(out);
    remove_double_slashes(out);
    remove_current_steps(out);
    resolve_parent_steps(out);
    return out;
}

char* path_normalize_b(char* out, int32_t size, const char* path) { return path_normalize(out, size, path); }

// Paths are UTF-8, where no byte of a multi-byte character is 0x5C: every backslash byte is a
// separator. (Stepping over Shift-JIS lead bytes would keep backslashes that follow UTF-8
// characters whose bytes fall in the lead-byte ranges.)
int path_to_slashes(char* path) {
    str_replace_char(path, '\\', '/');
    return 0;
}

char* path_make_full_v(char* buffer, int32_t size, const char* format, va_list args) {
    const size_t n = current_directory_length();
    if (size > 0 && n < static_cast<size_t>(size - 1)) {
        std::memcpy(buffer, current_directory(), n);
        buffer[n] = '/';
        vsnprintf(buffer + n + 1, size - static_cast<int32_t>(n) - 1, format, args);
        str_lower(buffer);
    } else {
        copy_cut(buffer, size, current_directory(), n);
    }
    return buffer;
}

char* path_make_full(char* buffer, int32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    path_make_full_v(buffer, size, format, args);
    va_end(args);
    return buffer;
}

char* path_make_full_max_v(char* buffer, const char* format, va_list args) {
    return path_make_full_v(buffer, kPathChars, format, args);
}

packed_string* path_make_full_packed_v(packed_string* handle, const char* format, va_list args) {
    char work[kPathChars];
    path_make_full_v(work, kPathChars, format, args);
    return handle->create_new(work);
}

packed_string* path_make_full_packed(packed_string* handle, const char* format, ...) {
    va_list args;
    va_start(args, format);
    path_make_full_packed_v(handle, format, args);
    va_end(args);
    return handle;
}

}  // namespace vqd
