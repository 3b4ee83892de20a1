/*
 * Carries out the engine's file operations with POSIX descriptors stored in the engine's file
 * objects. Opening goes through bind and open_file, which put a descriptor into an existing
 * object; later calls look the object up by handle, check the descriptor with usable and then call
 * the system. Reads, writes and seeks also update the object's position, the value the outer
 * adapter reports after a seek. The class has no fields of its own, and nothing here locks a file
 * object.
 */
#include "engine/system/disk_file_access.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/allocator.h"
#include "engine/system/file_object.h"
#include "engine/system/native_path.h"

namespace vqd {

namespace {

// Stored on close; it fails usable, so later operations on the object return failure without a
// system call.
constexpr int64_t kInvalidSystemHandle = -1;
// Descriptors 0-2 are the standard streams: a file is never kept on one of them, so that a file object
// whose system handle was never set (0) cannot reach standard input.
constexpr int kFirstFileDescriptor = 3;

// The upper bound is the largest int, so the casts from the 64-bit field to a descriptor keep the
// value.
bool usable(int64_t handle) { return handle >= kFirstFileDescriptor && handle <= 0x7FFFFFFF; }

// Opens with the given flags; a directory is not a file. The descriptor, or -1.
int open_file(const char* utf8_path, int flags) {
    const native_path native(utf8_path);
    if (!native.ok) return -1;
    int fd;
    do {
        // The mode matters only when O_CREAT makes a new file, and the process umask narrows it.
        // O_CLOEXEC keeps the descriptor out of programs started by exec.
        fd = ::open(native.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat st;
    // A read-only open of a directory succeeds, so it must be refused here. Testing the descriptor
    // and not the path ensures that the thing checked is the thing opened.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (fd < kFirstFileDescriptor) {
        // Picks the lowest free number from 3 up. If standard input was closed and open returned
        // 0, the file moves to 3 or above and 0 is closed again; a failed duplicate yields -1,
        // which the caller sees as a failed open.
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFileDescriptor);
        ::close(fd);
        fd = moved;
    }
    return fd;
}

bool bind(const char* path, uint32_t file, int flags) {
    file_object* object = file_object_get(file);
    if (!object) return false;  // checked first, so no system handle is left open
    const int fd = open_file(path, flags);
    if (fd < 0) return false;
    // The old value is overwritten without a close, so an object must be closed before it is
    // opened again. A failed open leaves the field as it was.
    object->system_handle = fd;
    return true;
}

}  // namespace

void* csl_file_access::operator new(size_t size) {
    void* block = mem_alloc(size, 16);
    // A throwing operator new may not return null, because the constructor would then run on it;
    // the nothrow form passes null on.
    if (!block) throw std::bad_alloc();
    return block;
}
void* csl_file_access::operator new(size_t size, const std::nothrow_t&) noexcept { return mem_alloc(size, 16); }
void csl_file_access::operator delete(void* block) { mem_free(block); }
void csl_file_access::operator delete(void* block, const std::nothrow_t&) noexcept { mem_free(block); }

bool csl_file_access::open_read(const char* path, uint32_t file) { return bind(path, file, O_RDONLY); }

bool csl_file_access::open_write(const char* path, uint32_t file) {
    // An existing file loses its contents at the open, before the first write.
    return bind(path, file, O_WRONLY | O_CREAT | O_TRUNC);
}

bool csl_file_access::remove(const char* path) {
    const native_path native(path);
    return native.ok && ::unlink(native.c_str()) == 0;
}

bool csl_file_access::close(uint32_t file) {
    file_object* object = file_object_get(file);
    if (!object) return false;
    const int64_t handle = object->system_handle;
    // Cleared before the system close, so a second close returns false and cannot hit a descriptor
    // number the system has since given to another file.
    object->system_handle = kInvalidSystemHandle;
    // A failed close can mean written data did not reach the disk: the caller hears of it.
    return usable(handle) && ::close(static_cast<int>(handle)) == 0;
}

bool csl_file_access::exists(const char* path) {
    const native_path native(path);
    struct stat st;
    // Directories count as existing although open_file refuses them. An empty path and a dangling
    // link do not.
    return native.ok && native.text[0] != '\0' && ::stat(native.c_str(), &st) == 0;
}

int64_t csl_file_access::read(uint32_t file, void* buffer, uint32_t count) {
    file_object* object = file_object_get(file);
    if (!object || !usable(object->system_handle)) return -1;
    ssize_t got;
    do {
        got = ::read(static_cast<int>(object->system_handle), buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return -1;
    object->position += static_cast<uint64_t>(got);
    // A short read is returned as it is: asking for 100 bytes with 60 left gives 60, and the next
    // call gives 0.
    return got;
}

int64_t csl_file_access::write(uint32_t file, const void* buffer, uint32_t count) {
    file_object* object = file_object_get(file);
    if (!object || !usable(object->system_handle)) return -1;
    // A disk write completes whole or fails; a short system write continues.
    const char* bytes = static_cast<const char*>(buffer);
    uint32_t done = 0;
    while (done < count) {
        const ssize_t put = ::write(static_cast<int>(object->system_handle), bytes + done, count - done);
        if (put < 0 && errno == EINTR) continue;
        // Also ends the loop when the system accepts 0 bytes, which would otherwise repeat
        // forever.
        if (put <= 0) break;
        done += static_cast<uint32_t>(put);
    }
    // Failure is reported only if nothing was written. If 60 of 100 bytes go out before an error,
    // the result is 60 and position advances by 60; a count of 0 returns 0.
    if (done == 0 && count > 0) return -1;
    object->position += done;
    return done;
}

int64_t csl_file_access::size(uint32_t file) {
    file_object* object = file_object_get(file);
    if (!object || !usable(object->system_handle)) return -1;
    struct stat st;
    return fstat(static_cast<int>(object->system_handle), &st) == 0 ? st.st_size : -1;
}

int64_t csl_file_access::seek(uint32_t file, int64_t offset, uint32_t origin) {
    file_object* object = file_object_get(file);
    if (!object || !usable(object->system_handle)) return -1;
    // Every origin other than 0 is relative to the current offset; there is no seek from the end.
    // lseek returns the absolute offset, so position is assigned and not added to.
    const off_t at = lseek(static_cast<int>(object->system_handle), offset, origin == 0 ? SEEK_SET : SEEK_CUR);
    if (at < 0) return -1;
    object->position = static_cast<uint64_t>(at);
    return at;
}

int64_t csl_file_access::read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) {
    seek(file, static_cast<int64_t>(offset), 0);
    return read(file, buffer, count);
}

}  // namespace vqd
