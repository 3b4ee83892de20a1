/*
 * Wraps POSIX file, directory and path calls for narrow and wide text. Paths given by callers are
 * first converted to a native_path, and its ok flag decides whether the system is called at all.
 * Descriptors come from open_retrying and are put by wrap into a heap record, which the caller
 * owns until direct_file_close frees it. The full-path functions expand a format, make the text
 * absolute without touching the disk, and then cut or convert it for the caller. Failures come
 * back as null, false, -1, kFileUtilFail or an empty text.
 */
#include "engine/system/file_util.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/base/allocator.h"
#include "engine/base/packed_string.h"
#include "engine/base/string_func.h"
#include "engine/base/text_encoding.h"
#include "engine/system/native_path.h"
#include "engine/system/small_container.h"

namespace vqd {

namespace {

// Counts the terminator, so formatted text keeps at most 259 units and anything longer is cut. The
// same number caps absolute paths, measured in UTF-16 units.
constexpr int kFullPathChars = 260;

// --- system file handles

int open_retrying(const char* path, int flags, mode_t mode = 0666) {
    // A signal can interrupt the open, which is then simply repeated. O_CLOEXEC keeps the
    // descriptor out of programs started with exec, and the mode matters only when a file is
    // created.
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Opens an existing file for reading; a directory is not a file here.
int open_existing_read(const char* path) {
    const int fd = open_retrying(path, O_RDONLY);
    if (fd < 0) return -1;
    // Opening a directory read-only succeeds on this system, so the type has to be checked on the
    // open descriptor.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Turns access bits and a disposition into open flags; -1 on failure. Write access with
// kFileCreateAlways gives O_WRONLY, O_CREAT and O_TRUNC, while read access alone with it is
// refused before the disk is touched. With neither access bit set the file is opened for reading.
int open_with(const char* path, uint32_t access, uint32_t disposition) {
    int flags;
    const bool reads = (access & kFileGenericRead) != 0;
    const bool writes = (access & kFileGenericWrite) != 0;
    if (reads && writes) flags = O_RDWR;
    else if (writes) flags = O_WRONLY;
    else flags = O_RDONLY;
    switch (disposition) {
        // O_EXCL makes the existence check and the creation one step: the open fails when the name
        // is already taken.
        case kFileCreateNew: flags |= O_CREAT | O_EXCL; break;
        case kFileCreateAlways: flags |= O_CREAT | O_TRUNC; break;
        case kFileOpenExisting: break;
        case kFileOpenAlways: flags |= O_CREAT; break;
        case kFileTruncateExisting: flags |= O_TRUNC; break;
        default: return -1;
    }
    if ((flags & O_TRUNC) && !writes) return -1;  // truncation needs write access
    const int fd = open_retrying(path, flags);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes ownership of the descriptor: it ends up in the returned record or is closed when there is
// no memory. A negative descriptor passes through as null, so the open functions can nest their
// calls.
direct_file* wrap(int fd) {
    if (fd < 0) return nullptr;
    auto* file = static_cast<direct_file*>(mem_alloc(sizeof(direct_file), 16));
    if (!file) {
        ::close(fd);
        return nullptr;
    }
    file->handle = fd;
    return file;
}

// Must be checked before fd_of, which reads the handle without a test.
bool file_usable(const direct_file* file) { return file && file->handle != -1; }
int fd_of(const direct_file* file) { return static_cast<int>(file->handle); }

// --- copy and move

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Copies content, permission bits and times. With overwrite the old content is gone as soon as the
// destination is opened, and a later failure removes the destination. The source is opened first,
// so a missing source leaves the destination alone.
bool copy_native(const char* source, const char* destination, bool overwrite) {
    const int in = open_existing_read(source);
    if (in < 0) return false;
    struct stat src_st;
    fstat(in, &src_st);
    struct stat dst_st;
    // This stat follows symbolic links, so a link that leads back to the source is recognised by
    // its device and inode numbers.
    if (stat(destination, &dst_st) == 0) {
        // Copying a file onto itself would empty it before reading it.
        if (!overwrite || same_file(src_st, dst_st) || S_ISDIR(dst_st.st_mode)) {
            ::close(in);
            return false;
        }
    }
    // Without overwrite, O_EXCL also catches a file that appeared after the check above. The mode
    // applies only to a newly created file, less the process's umask; an existing one keeps its
    // own.
    const int out = open_retrying(destination, O_WRONLY | O_CREAT | (overwrite ? O_TRUNC : O_EXCL),
                                  src_st.st_mode & 07777);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char block[65536];
    for (;;) {
        const ssize_t got = ::read(in, block, sizeof(block));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero bytes mean the end of the source and success; a negative count is a read error.
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; done < got && ok;) {
            // A short write goes on where it stopped: if 40000 of 65536 bytes were taken, the next
            // call offers the remaining 25536.
            const ssize_t put = ::write(out, block + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) ok = false;
            else done += put;
        }
        if (!ok) break;
    }
    // The copy keeps the source's last-write time, as a file copy does.
    if (ok) {
        // Set after the last write, since writing would move the times again. The result is
        // ignored, so a volume that cannot store them does not fail the copy.
        const struct timespec times[2] = {src_st.st_atim, src_st.st_mtim};
        futimens(out, times);
    }
    // Some file systems report a delayed write error only on close, so its result counts too.
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (!ok) ::unlink(destination);  // no half-copied file is left behind
    return ok;
}

// Tries a rename first and falls back to copying. RENAME_NOREPLACE lets the system check for an
// existing destination and move in one step, with no gap between the two.
bool move_native(const char* source, const char* destination, bool replace) {
    struct stat src_st;
    if (lstat(source, &src_st) != 0) return false;
    const int flags = replace ? 0 : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, source, AT_FDCWD, destination, static_cast<unsigned>(flags)) == 0) return true;
    // Only a move across volumes goes on to the copy, and directories are not copied, so they can
    // move within one volume only.
    if (errno != EXDEV || S_ISDIR(src_st.st_mode)) return false;
    // Another volume: copy, then delete the source.
    if (!copy_native(source, destination, replace)) return false;
    // False at this point means that the copy is in place but the source could not be removed.
    return ::unlink(source) == 0;
}

// --- absolute paths

// Makes `in` absolute against the current directory and resolves ".", ".." and repeated separators
// without touching the disk. The result fits `room` bytes or the call fails.
bool absolute_native(char* out, size_t room, const char* in) {
    char joined[kNativePathBytes * 2];
    size_t length = 0;
    if (in[0] != '/') {
        // One byte is held back so that the slash added below still fits.
        if (!getcwd(joined, sizeof(joined) - 1)) return false;
        length = std::strlen(joined);
        joined[length++] = '/';
    }
    const size_t in_length = std::strlen(in);
    // Equality is refused as well, because the copy below also brings the terminator.
    if (length + in_length >= sizeof(joined)) return false;
    std::memcpy(joined + length, in, in_length + 1);
    length += in_length;
    // Noted now because the loop below drops separators; "/a/b/" keeps its last slash this way.
    const bool trailing = length > 1 && joined[length - 1] == '/';

    size_t n = 0;  // output length; out[0] is always '/'
    if (room < 2) return false;
    // Builds the result part by part, with no slash at the end between rounds. For "/a/./b//../c"
    // the output grows to "/a", then "/a/b", falls back to "/a" at "..", and ends as "/a/c". As
    // this works on text alone, ".." after a symbolic link drops the link's name and does not go
    // to the parent of its target.
    out[n++] = '/';
    const char* p = joined;
    while (*p) {
        while (*p == '/') ++p;
        const char* start = p;
        while (*p && *p != '/') ++p;
        const size_t part = static_cast<size_t>(p - start);
        // An empty part occurs when the text ends in slashes; the outer loop then finds the
        // terminator and stops.
        if (part == 0 || (part == 1 && start[0] == '.')) continue;
        if (part == 2 && start[0] == '.' && start[1] == '.') {
            if (n > 1) {  // back to the slash before the last part ("/" stays)
                size_t k = n;
                while (out[k - 1] != '/') --k;
                // From "/a" the search stops at the first byte, so the length becomes 1 and the
                // root remains; from "/a/b" it becomes 2.
                n = k - 1 == 0 ? 1 : k - 1;
            }
            continue;
        }
        if (n > 1) {
            if (n + 1 >= room) return false;
            out[n++] = '/';
        }
        // Strictly less than the room, so one byte is left for the terminator.
        if (n + part >= room) return false;
        std::memcpy(out + n, start, part);
        n += part;
    }
    if (trailing && n > 1) {
        if (n + 1 >= room) return false;
        out[n++] = '/';
    }
    out[n] = '\0';
    return true;
}

// The absolute form of a UTF-8 text, at most `units` UTF-16 units with the terminator; else empty.
bool absolute_utf8(char* out, size_t room, const char* text, int units) {
    out[0] = '\0';
    // On every failure the output is an empty text, which vfull_path and vfull_path_to rely on, as
    // they do not look at the result.
    const native_path native(text, kSystemPathUnits);
    if (!native.ok) return false;
    if (!absolute_native(out, room, native.c_str()) || utf8_units16(out) >= units) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Cuts a UTF-8 text to fit `size` bytes with its terminator, at a character boundary.
void util_copy_cut(char* buffer, uint32_t size, const char* text) {
    if (size == 0) return;
    size_t length = std::strlen(text);
    if (length >= size) {
        // Continuation bytes look like 10xxxxxx, so stepping back over them finds the start of the
        // character that would be split. With size 4, "ab" followed by a two-byte character takes
        // 4 bytes: the length drops to 3, then to 2, and only "ab" is copied.
        length = size - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// A null format gives an empty text. The arguments must match the format, as for printf.
void expand(char* out, const char* format, va_list args) {
    out[0] = '\0';
    if (format) vsnprintf(out, kFullPathChars, format, args);
}

void wexpand(char16_t* out, const char16_t* format, va_list args) {
    out[0] = 0;
    // This function takes the room in bytes, hence two for each UTF-16 unit.
    if (format) vsnwprintf_bytes(out, kFullPathChars * 2, format, args);
}

// Directory creation with the missing parents, on an absolute UTF-8 path. The missing parents are
// remembered from the longest to the shortest as packed strings cut from the path, and made from the
// shortest on.
bool dir_make_absolute(const char* path) {
    // For "/a/b/c" where only "/a" exists, the scan from the end remembers "/a/b" and stops at
    // "/a"; then "/a/b" is made, and last "/a/b/c".
    packed_string whole;
    whole.create_new(path);
    if (whole.empty_handle()) return false;
    packed_string_array parents{};
    bool ok = true;
    // Stops before index 0, so the root is never taken for a missing parent.
    for (int i = static_cast<int>(whole.length()) - 1; i > 0; --i) {
        if (whole.text()[i] != '/') continue;
        packed_string parent;
        packed_string_substr(&whole, &parent, 0, static_cast<uint32_t>(i));
        if (parent.empty_handle()) {
            ok = false;  // no memory for the parent's text
            break;
        }
        if (path_exists(parent.text())) {
            parent.release_b();
            break;
        }
        packed_string_array_push(&parents, &parent);
    }
    // The shortest parent was pushed last, so walking backwards makes each directory before those
    // inside it. The first failure ends the loop.
    for (uint32_t k = parents.count; ok && k-- > 0;) ok = dir_make(parents.items[k].text(), false);
    while (parents.count != 0) packed_string_array_pop(&parents);
    ::operator delete(parents.items);
    whole.release_b();
    // The last directory itself must be new, since mkdir fails on an existing name.
    return ok && dir_make(path, false);
}

}  // namespace

// --- direct files

direct_file* direct_file_open_read(const char* path) {
    const native_path native(path);
    return native.ok ? wrap(open_existing_read(native.c_str())) : nullptr;
}

direct_file* direct_file_open_read_w(const char16_t* path) {
    const native_path native(path);
    return native.ok ? wrap(open_existing_read(native.c_str())) : nullptr;
}

// The temporary bit of the share word is a caching hint with no counterpart here; sharing itself is not
// enforced by this system.
direct_file* direct_file_open(const char* path, uint32_t access, uint32_t disposition, uint32_t share) {
    (void)share;
    const native_path native(path);
    return native.ok ? wrap(open_with(native.c_str(), access, disposition)) : nullptr;
}

direct_file* direct_file_open_w(const char16_t* path, uint32_t access, uint32_t disposition, uint32_t share) {
    (void)share;
    const native_path native(path);
    return native.ok ? wrap(open_with(native.c_str(), access, disposition)) : nullptr;
}

// Opens for writing only, and an existing file is emptied; reads through the result fail.
direct_file* direct_file_create_a(const char* path) {
    const native_path native(path);
    return native.ok ? wrap(open_with(native.c_str(), kFileGenericWrite, kFileCreateAlways)) : nullptr;
}

direct_file* direct_file_create_w(const char16_t* path) {
    const native_path native(path);
    return native.ok ? wrap(open_with(native.c_str(), kFileGenericWrite, kFileCreateAlways)) : nullptr;
}

// Makes one system read, so fewer bytes than asked for may come back. 0 means the end of the file
// or a count of 0; an unusable file gives -1 even for a count of 0.
int64_t direct_file_read(direct_file* file, void* buffer, uint32_t count) {
    if (!file_usable(file)) return -1;
    if (count == 0) return 0;
    ssize_t got;
    do {
        got = ::read(fd_of(file), buffer, count);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : got;
}

int64_t direct_file_write(direct_file* file, const void* buffer, uint32_t count) {
    if (!file_usable(file)) return -1;
    if (count == 0) return 0;
    // A disk write completes whole or fails; a short system write continues.
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(fd_of(file), bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        // An error after a partial write reports what was written: 60 of 100 bytes give 60, and -1
        // appears only when nothing got out. Callers therefore have to compare the result with the
        // count.
        if (put <= 0) return done > 0 ? done : -1;
        done += static_cast<uint32_t>(put);
    }
    return done;
}

// Origin 0 counts from the start and any other value from the current position; there is no way to
// seek from the end. The position is not clamped: one past the end is accepted, one before the
// start gives -1.
int64_t direct_file_seek(direct_file* file, int64_t offset, uint32_t origin) {
    if (!file_usable(file)) return -1;
    const off_t at = lseek(fd_of(file), offset, origin == 0 ? SEEK_SET : SEEK_CUR);
    return at < 0 ? -1 : at;
}

int64_t direct_file_tell(direct_file* file) {
    if (!file_usable(file)) return -1;
    // Moving by zero reports the position without changing it.
    const off_t at = lseek(fd_of(file), 0, SEEK_CUR);
    return at < 0 ? -1 : at;
}

int64_t direct_file_size(direct_file* file) {
    if (!file_usable(file)) return -1;
    // Asks the system for the size, so the read and write position stays where it is.
    struct stat st;
    return fstat(fd_of(file), &st) == 0 ? st.st_size : -1;
}

uint32_t direct_file_flush(direct_file* file) {
    if (!file_usable(file)) return kFileUtilFail;
    fsync(fd_of(file));
    return 0;
}

// The record is freed even when the close fails, so the pointer is dead after this call whatever
// it returns. The close is not repeated after a signal, because Linux has released the descriptor
// by then and its number may already be in use again.
uint32_t direct_file_close(direct_file* file) {
    if (!file) return kFileUtilFail;
    uint32_t result = kFileUtilFail;
    if (file->handle != -1) result = ::close(fd_of(file)) == 0 ? 0 : kFileUtilFail;
    mem_free(file);
    return result;
}

// --- directories and files

bool dir_make(const char* path, bool recursive) {
    // The plain form makes one directory and returns false when it exists or its parent is
    // missing. The recursive form ends up calling this one for each directory, so it goes no
    // deeper than that.
    if (!recursive) {
        const native_path native(path);
        return native.ok && ::mkdir(native.c_str(), 0777) == 0;
    }
    char absolute[kNativePathBytes];
    if (!absolute_utf8(absolute, sizeof(absolute), path ? path : "", kFullPathChars)) return false;
    return dir_make_absolute(absolute);
}

bool dir_make_w(const char16_t* path, bool recursive) {
    const native_path native(path);
    if (!native.ok) return false;
    if (!recursive) return ::mkdir(native.c_str(), 0777) == 0;
    char absolute[kNativePathBytes];
    // The converted text goes through the same UTF-8 route as the narrow form, so both share one
    // length limit.
    if (!absolute_utf8(absolute, sizeof(absolute), native.c_str(), kFullPathChars)) return false;
    return dir_make_absolute(absolute);
}

// Removes empty directories only; rmdir fails on one that still has entries.
bool dir_delete(const char* path) {
    const native_path native(path);
    return native.ok && ::rmdir(native.c_str()) == 0;
}

bool dir_delete_w(const char16_t* path) {
    const native_path native(path);
    return native.ok && ::rmdir(native.c_str()) == 0;
}

// Removes the name: descriptors already open on the file stay usable, and the content goes when
// the last one is closed.
bool file_delete(const char* path) {
    const native_path native(path);
    return native.ok && ::unlink(native.c_str()) == 0;
}

bool file_delete_w(const char16_t* path) {
    const native_path native(path);
    return native.ok && ::unlink(native.c_str()) == 0;
}

bool file_copy(const char* source, const char* destination, bool overwrite) {
    const native_path from(source), to(destination);
    return from.ok && to.ok && copy_native(from.c_str(), to.c_str(), overwrite);
}

bool file_copy_w(const char16_t* source, const char16_t* destination, bool overwrite) {
    const native_path from(source), to(destination);
    return from.ok && to.ok && copy_native(from.c_str(), to.c_str(), overwrite);
}

bool file_move_a(const char* source, const char* destination, bool replace) {
    const native_path from(source), to(destination);
    return from.ok && to.ok && move_native(from.c_str(), to.c_str(), replace);
}

bool file_move_w(const char16_t* source, const char16_t* destination, bool replace) {
    const native_path from(source), to(destination);
    return from.ok && to.ok && move_native(from.c_str(), to.c_str(), replace);
}

// Files and directories both count. Links are followed, so a link to a missing target does not
// exist here, and an empty path is refused before the disk is asked.
bool path_exists(const char* path) {
    const native_path native(path, kExistsPathUnits);
    struct stat st;
    return native.ok && native.text[0] != '\0' && ::stat(native.c_str(), &st) == 0;
}

bool path_exists_w(const char16_t* path) {
    const native_path native(path, kExistsPathUnits);
    struct stat st;
    return native.ok && native.text[0] != '\0' && ::stat(native.c_str(), &st) == 0;
}

// --- absolute paths

packed_string vfull_path(const char* format, va_list args) {
    char text[kFullPathChars];
    expand(text, format, args);
    char absolute[kNativePathBytes];
    absolute_utf8(absolute, sizeof(absolute), text, kFullPathChars);
    packed_string result;
    // After a failure the text is empty, so the caller gets a string made from an empty text.
    result.create_new(absolute);
    return result;
}

packed_string full_path(const char* format, ...) {
    va_list args;
    va_start(args, format);
    packed_string result = vfull_path(format, args);
    va_end(args);
    return result;
}

char* vfull_path_to(char* buffer, uint32_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return buffer;
    char text[kFullPathChars];
    expand(text, format, args);
    char absolute[kNativePathBytes];
    const int units = size < static_cast<uint32_t>(kFullPathChars) ? static_cast<int>(size) : kFullPathChars;
    absolute_utf8(absolute, sizeof(absolute), text, units);
    // The limit above counts UTF-16 units but the buffer counts bytes, so a path with non-ASCII
    // characters can pass it and still be too long. With size 8, a slash and four two-byte
    // characters make 5 units but 9 bytes, and the cut keeps the slash and three characters.
    util_copy_cut(buffer, size, absolute);
    return buffer;
}

char* full_path_to(char* buffer, uint32_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* result = vfull_path_to(buffer, size, format, args);
    va_end(args);
    return result;
}

char16_t* vfull_path_to_w(char16_t* buffer, uint32_t length, const char16_t* format, va_list args) {
    if (!buffer || length == 0) return buffer;
    char16_t text[kFullPathChars];
    wexpand(text, format, args);
    // Emptied only after the format was expanded, so an argument may point into the buffer itself.
    // Later failures leave this empty text.
    buffer[0] = 0;
    const native_path native(text);
    char absolute[kNativePathBytes];
    // Here the limit and the buffer use the same unit, so a path is stored whole or not at all.
    const int units = length < static_cast<uint32_t>(kFullPathChars) ? static_cast<int>(length) : kFullPathChars;
    if (native.ok && absolute_utf8(absolute, sizeof(absolute), native.c_str(), units))
        utf8_to_utf16(buffer, static_cast<int>(length), absolute);
    return buffer;
}

char16_t* full_path_to_w(char16_t* buffer, uint32_t length, const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    char16_t* result = vfull_path_to_w(buffer, length, format, args);
    va_end(args);
    return result;
}

packed_wstring vfull_path_w(const char16_t* format, va_list args) {
    char16_t path[kFullPathChars];
    // The text is terminated in every case, so the string can be created without checking for
    // failure.
    vfull_path_to_w(path, kFullPathChars, format, args);
    packed_wstring result;
    result.create(path);
    return result;
}

packed_wstring full_path_w(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    packed_wstring result = vfull_path_w(format, args);
    va_end(args);
    return result;
}

}  // namespace vqd
