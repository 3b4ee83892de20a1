// The file access over files on disk: the system's file calls behind UTF-8 paths, one system handle per
// engine file handle, kept in its file object.
#pragma once

#include <cstddef>
#include <new>

#include "engine/system/file_access.h"

namespace vqd {

class csl_file_access : public isl_file_access {
public:
    // Objects come from the library context's memory, 16-byte aligned.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    bool open_read(const char* path, uint32_t file) override;
    bool open_write(const char* path, uint32_t file) override;
    bool remove(const char* path) override;
    // The system's verdict on the close: false when it reported a failure (the handle is released either way).
    bool close(uint32_t file) override;
    bool exists(const char* path) override;
    int64_t read(uint32_t file, void* buffer, uint32_t count) override;
    int64_t write(uint32_t file, const void* buffer, uint32_t count) override;
    int64_t size(uint32_t file) override;
    int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override;
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override;
};

}  // namespace vqd
