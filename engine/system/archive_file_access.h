// The file access over members of mounted archives, served by asynchronous reader 1.
#pragma once

#include <cstddef>

#include "engine/system/file_access.h"

namespace vqd {

class csl_file_access_archive : public isl_file_access {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    bool open_read(const char* path, uint32_t file) override;
    bool open_write(const char* path, uint32_t file) override;
    bool remove(const char* path) override;
    bool close(uint32_t file) override;
    bool exists(const char* path) override;
    int64_t read(uint32_t file, void* buffer, uint32_t count) override;
    int64_t write(uint32_t file, const void* buffer, uint32_t count) override;
    int64_t size(uint32_t file) override;
    int64_t seek(uint32_t file, int64_t offset, uint32_t origin) override;
    int64_t read_at(uint32_t file, void* buffer, uint32_t count, uint64_t offset) override;
};

}  // namespace vqd
