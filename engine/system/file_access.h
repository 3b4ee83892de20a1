// The engine's file-access interface: every source of file data (files on disk, members of mounted
// archives, a program's own file system) implements these operations over engine file handles. A
// file-access object holds no per-file state; that lives in the file object behind the handle.
#pragma once

#include <cstdint>

namespace vqd {

class isl_file_access {
public:
    virtual ~isl_file_access() = default;
    // Binds an existing file handle to the file at the UTF-8 path for reading / writing (created or
    // emptied).
    virtual bool open_read(const char* path, uint32_t file) = 0;
    virtual bool open_write(const char* path, uint32_t file) = 0;
    virtual bool remove(const char* path) = 0;
    virtual bool close(uint32_t file) = 0;
    // True for an existing file or directory.
    virtual bool exists(const char* path) = 0;
    // Bytes moved (0 at the end of the file), -1 on failure.
    virtual int64_t read(uint32_t file, void* buffer, uint32_t count) = 0;
    virtual int64_t write(uint32_t file, const void* buffer, uint32_t count) = 0;
    virtual int64_t size(uint32_t file) = 0;
    // origin 0 from the start, any other value from the current position; the new position or -1.
    virtual int64_t seek(uint32_t file, int64_t offset, uint32_t origin) = 0;
    // Seeks to offset from the start, then reads.
    virtual int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) = 0;
};

// The file access that asynchronous reader 0 serves disk files through (read afresh for every command).
isl_file_access* file_access_get();
// Installs another file access; returns the previous one.
isl_file_access* file_access_set(isl_file_access* access);
// The result code a file access left in the file object, 0 for a bad handle.
uint32_t file_error(uint32_t file);

}  // namespace vqd
