// The file access over members of mounted archives, served by asynchronous reader 1. It resolves paths in
// the virtual file tree, reads members through their archives and owns the working memory the member
// reads share: a 16-slot cache of 2 KB sectors and two 64 KB buffers for decoding compressed members.
#pragma once

#include <cstddef>

#include "engine/system/critical_section.h"
#include "engine/system/file_access.h"

namespace vqd {

constexpr uint32_t kArchiveWorkArea = 0x28000;
constexpr uint32_t kArchiveSectorSlots = 16;
constexpr uint32_t kArchiveSectorBytes = 2048;
constexpr uint32_t kArchiveDecodeBuffer = 0x10000;

// One slot of the sector cache; links are distances to the neighbouring slot in slots, 0 for none.
struct archive_sector_slot {
    int16_t previous;
    int16_t next;
    uint32_t file;
    uint64_t offset;
    uint64_t serial;  // open serial of the file the sector was read from (a handle value can come back)
};

class csl_file_access_archive : public isl_file_access {
public:
    static void* operator new(size_t size);
    static void operator delete(void* block);

    csl_file_access_archive();
    ~csl_file_access_archive() override;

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

    // The 2,048-byte buffer holding that sector of the file, or null when the read fails. Called under
    // the sector lock.
    const uint8_t* read_sector(uint32_t file, uint64_t sector_offset);

    uint8_t* work_area;
    critical_section sector_lock;
    critical_section buffer_lock;
    archive_sector_slot slots[kArchiveSectorSlots];
    int32_t first_slot;  // -1 when none
    int32_t last_slot;
    uint8_t* decode_a;
    uint8_t* decode_b;

private:
    void unlink(int32_t slot);
    void append(int32_t slot);
    void push_front(int32_t slot);
};

// The archive file access of the running file system, or null.
csl_file_access_archive* archive_file_access();

}  // namespace vqd
