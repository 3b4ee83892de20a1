/*
 * Offers file, directory, search and path calls in the Windows style on top of POSIX ones. Paths
 * pass through native_path before they reach the system, and results are turned back into
 * attribute bits, 100 ns times and 1 or 0 for success. File handles are plain descriptors, while
 * search handles are pointers to a heap object that lives from find_first_file_utf8 to find_close,
 * so the two kinds must not be mixed. Two path formatters outside the namespace fill buffers of
 * kPathBufferSize bytes.
 */
#include "port/utf8_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/format.h"

namespace Brix {

namespace {

// The path as the system wants it: "\" read as "/", cut where a converted path would end.
std::string native_path(const char* path, size_t limit = kWidePathBufferSize - 1) {
    // A null path becomes an empty string, which the system calls then refuse like a missing file.
    // The limit counts bytes, not characters.
    std::string s;
    if (path == nullptr) return s;
    for (const char* p = path; *p != 0 && s.size() < limit; ++p) s.push_back(*p == '\\' ? '/' : *p);
    return s;
}

// File times count 100 ns from 1601-01-01.
uint64_t file_time(const timespec& t) {
    constexpr uint64_t kEpochDifference = 11644473600ull;
    // The seconds are shifted to the 1601 epoch before scaling, so 1970-01-01 00:00:00 gives
    // 116444736000000000.
    return (uint64_t(t.tv_sec) + kEpochDifference) * 10000000ull + uint64_t(t.tv_nsec) / 100;
}

uint32_t attributes_of(const struct stat& st) {
    uint32_t a = S_ISDIR(st.st_mode) ? kFileAttributeDirectory : 0;
    if ((st.st_mode & S_IWUSR) == 0) a |= kFileAttributeReadOnly;
    // The normal attribute stands alone: it is given only when neither the directory nor the
    // read-only bit is set.
    return a != 0 ? a : kFileAttributeNormal;
}

// Copies text into a field of size bytes, cut at a character boundary and terminated.
void copy_name(char* out, size_t size, const char* in) {
    size_t n = std::strlen(in);
    if (n >= size) {
        // Steps back while the first byte left out is a UTF-8 continuation byte. With size 4, "ab"
        // plus a two-byte letter starts at n = 3, moves to 2 and keeps "ab", so no half letter
        // remains.
        n = size - 1;
        while (n > 0 && (static_cast<unsigned char>(in[n]) & 0xC0) == 0x80) --n;
    }
    std::memcpy(out, in, n);
    out[n] = 0;
}

// State of one running search: the open directory stream holds the position, and folder is kept to
// build the full path that stat needs for each entry.
struct search {
    DIR* dir;
    std::string folder;
    std::string pattern;
};

// Reads on from where the stream stands until an entry matches. The record is written only on a
// match, so it keeps its former content when the entries run out.
bool next_match(search* s, find_data_utf8* record) {
    while (dirent* e = readdir(s->dir)) {
        // With no flags a leading dot is nothing special, so "*" also matches "." and "..".
        if (fnmatch(s->pattern.c_str(), e->d_name, 0) != 0) continue;
        struct stat st {};
        // Entries that cannot be examined, such as a link whose target is gone, are passed over
        // and do not end the search.
        if (stat((s->folder + "/" + e->d_name).c_str(), &st) != 0) continue;
        find_data_utf8 r{};
        r.attributes = attributes_of(st);
        r.creation_time = file_time(st.st_ctim);
        r.last_access_time = file_time(st.st_atim);
        r.last_write_time = file_time(st.st_mtim);
        // The size is split into two 32-bit halves: 5368709120 bytes give high 1 and low
        // 1073741824.
        r.size_high = uint32_t(uint64_t(st.st_size) >> 32);
        r.size_low = uint32_t(uint64_t(st.st_size));
        copy_name(r.file_name, sizeof r.file_name, e->d_name);
        *record = r;
        return true;
    }
    return false;
}

// Copies the text into buffer when it fits; the length, or the size needed (terminator counted) when not.
uint32_t give_text(const std::string& text, uint32_t size, char* buffer) {
    // The two results can be told apart by comparing with size: ten characters return 10 when size
    // is 11, but 11 with the buffer untouched when size is 10.
    if (text.size() + 1 > size) return uint32_t(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return uint32_t(text.size());
}

}  // namespace

file_handle create_file_utf8(const char* path, uint32_t access, uint32_t, void*, uint32_t disposition, uint32_t,
                             file_handle) {
    int flags = (access & kGenericRead) && (access & kGenericWrite) ? O_RDWR
                : (access & kGenericWrite)                          ? O_WRONLY
                                                                    : O_RDONLY;
    switch (disposition) {
        case kCreateNew: flags |= O_CREAT | O_EXCL; break;
        case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
        case kOpenExisting: break;
        // Without O_TRUNC an existing file keeps its content, unlike kCreateAlways.
        case kOpenAlways: flags |= O_CREAT; break;
        case kTruncateExisting: flags |= O_TRUNC; break;
        default: errno = EINVAL; return kInvalidHandleValue;
    }
    const int fd = ::open(native_path(path).c_str(), flags | O_CLOEXEC, 0644);
    return fd < 0 ? kInvalidHandleValue : file_handle(fd);
}

int close_file_handle(file_handle handle) { return handle >= 0 && ::close(int(handle)) == 0 ? 1 : 0; }

int delete_file_utf8(const char* path) { return ::unlink(native_path(path).c_str()) == 0 ? 1 : 0; }

int copy_file_utf8(const char* source, const char* destination, int fail_if_exists) {
    const int in = ::open(native_path(source).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return 0;
    // The destination is emptied only once it is known not to be the source itself (under any spelling
    // of its path): truncating it would lose the file the copy was to read.
    const int out = ::open(native_path(destination).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (fail_if_exists ? O_EXCL : 0),
                           0644);
    if (out < 0) {
        ::close(in);
        return 0;
    }
    struct stat from {}, to {};
    const bool known = ::fstat(in, &from) == 0 && ::fstat(out, &to) == 0;
    const bool same = known && from.st_dev == to.st_dev && from.st_ino == to.st_ino;
    if (!known || same || ::ftruncate(out, 0) != 0) {
        // The reason is saved first because the close calls below may overwrite errno.
        const int reason = same ? EBUSY : errno;
        ::close(in);
        ::close(out);
        errno = reason;
        return 0;
    }
    char block[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n == 0) break;
        if (n < 0 || ::write(out, block, size_t(n)) != n) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // The close stands before ok so that it runs even after a failed copy, and its own failure
    // turns the result to 0, since a write error may surface only then.
    ok = ::close(out) == 0 && ok;
    return ok ? 1 : 0;
}

int create_directory_utf8(const char* path, void*) { return ::mkdir(native_path(path).c_str(), 0755) == 0 ? 1 : 0; }

int remove_directory_utf8(const char* path) { return ::rmdir(native_path(path).c_str()) == 0 ? 1 : 0; }

uint32_t get_file_attributes_utf8(const char* path) {
    struct stat st {};
    if (::stat(native_path(path).c_str(), &st) != 0) return kInvalidFileAttributes;
    return attributes_of(st);
}

file_handle find_first_file_utf8(const char* pattern, find_data_utf8* record) {
    const std::string p = native_path(pattern);
    const size_t slash = p.rfind('/');
    auto* s = new search{nullptr, {}, {}};
    if (slash == std::string::npos) {
        s->folder.push_back('.');
        s->pattern = p;
    } else {
        s->folder = p.substr(0, slash);
        s->pattern = p.substr(slash + 1);
    }
    if (s->folder.empty()) s->folder.push_back('/');
    s->dir = ::opendir(s->folder.c_str());
    find_data_utf8 r{};
    if (s->dir == nullptr || !next_match(s, &r)) {
        if (s->dir != nullptr) ::closedir(s->dir);
        delete s;
        errno = ENOENT;
        return kInvalidHandleValue;
    }
    *record = r;
    // The caller now owns the search object and must hand it to find_close, which frees both the
    // stream and the memory.
    return reinterpret_cast<file_handle>(s);
}

int find_next_file_utf8(file_handle handle, find_data_utf8* record) {
    if (handle == kInvalidHandleValue || handle == 0) return 0;
    return next_match(reinterpret_cast<search*>(handle), record) ? 1 : 0;
}

int find_close(file_handle handle) {
    if (handle == kInvalidHandleValue || handle == 0) return 0;
    auto* s = reinterpret_cast<search*>(handle);
    ::closedir(s->dir);
    delete s;
    return 1;
}

uint32_t get_full_path_name_utf8(const char* path, uint32_t size, char* buffer, char** file_part) {
    std::string p = native_path(path);
    if (p.empty() || p[0] != '/') {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return 0;
        p = std::string(cwd) + "/" + p;
    }
    // Fold "." and ".." the way the system's own full-path call does, without touching the disk.
    std::string out;
    size_t i = 0;
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string part = p.substr(i, j - i);
        if (part == "..") {
            const size_t cut = out.rfind('/');
            // Drops the last folded part, so "/a/b/../c" becomes "/a/c". At the root there is
            // nothing to drop and out stays empty, so ".." never climbs above "/".
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (!part.empty() && part != ".") {
            out += "/" + part;
        }
        i = j + 1;
    }
    const bool trailing = p.back() == '/';
    // An empty result means the root itself, and a trailing slash in the input is kept.
    if (out.empty() || trailing) out += "/";
    const uint32_t n = give_text(out, size, buffer);
    // n equals the length only when the text was copied, so file_part never points into an
    // unfilled buffer. It becomes null when the path ends in a slash.
    if (file_part != nullptr && n == out.size()) {
        const size_t last = out.rfind('/');
        *file_part = last + 1 < out.size() ? buffer + last + 1 : nullptr;
    }
    return n;
}

uint32_t get_temp_file_name_utf8(const char* folder, const char* prefix, uint32_t unique, char* buffer) {
    const std::string f = native_path(folder);
    // Four zeroed bytes with at most three copied keep the prefix terminated.
    char pre[4] = {};
    std::strncpy(pre, prefix != nullptr ? prefix : "", 3);
    for (uint32_t tries = 0; tries < 0x10000; ++tries) {
        // A given unique number is used as it is, without creating a file. Otherwise the search
        // starts at the process id: 70000 gives 4464, so the name ends in 1170.tmp, and the next
        // try is 1171.
        const uint32_t number = unique != 0 ? (unique & 0xFFFF) : ((uint32_t(::getpid()) + tries) & 0xFFFF);
        // Zero is skipped because the function returns it for failure.
        if (number == 0) continue;
        char name[kWidePathBufferSize];
        std::snprintf(name, sizeof name, "%s%s%s%X.tmp", f.c_str(), f.empty() || f.back() == '/' ? "" : "/", pre,
                      number);
        if (unique != 0) {
            copy_name(buffer, kWidePathBufferSize, name);
            return number;
        }
        // O_EXCL makes the test and the creation one step, so two processes cannot take the same
        // name. The empty file stays behind to reserve it.
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            copy_name(buffer, kWidePathBufferSize, name);
            return number;
        }
        // Only a name already taken is worth another number; other errors, such as a missing
        // folder, would repeat.
        if (errno != EEXIST) return 0;
    }
    return 0;
}

uint32_t get_temp_path_utf8(uint32_t size, char* buffer) {
    const char* t = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset, so p always has a last character to test.
    std::string p = t != nullptr && *t != 0 ? t : "/tmp";
    if (p.back() != '/') p += "/";
    return give_text(p, size, buffer);
}

bool file_exists_utf8(const char* path) {
    if (path == nullptr) return false;
    // Directories count as existing too. The path is cut at the shorter kPathBufferSize limit, the
    // same cut remove_file_utf8 makes, so both mean the same file.
    return get_file_attributes_utf8(native_path(path, kPathBufferSize - 1).c_str()) != kInvalidFileAttributes;
}

int remove_file_utf8(const char* path) {
    if (!file_exists_utf8(path)) return 0;
    return std::remove(native_path(path, kPathBufferSize - 1).c_str()) == 0 ? 1 : 0;
}

}  // namespace Brix

char* FormatPathBufferFormatted(char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The caller's buffer size is not passed in, so buffer must have room for kPathBufferSize
    // bytes.
    vqd::format_unbounded(buffer, Brix::kPathBufferSize, format, args);
    va_end(args);
    return buffer;
}

char* FormatPathBuffer(char* buffer, const char* text) {
    size_t n = 0;
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && n < size_t(Brix::kPathBufferSize) - 1; ++p) {
        // A doubled percent sign yields one, as a formatter would give: "50%%" becomes "50%". A
        // single one is copied unchanged.
        if (p[0] == '%' && p[1] == '%') ++p;
        buffer[n++] = *p;
    }
    buffer[n] = '\0';
    return buffer;
}
