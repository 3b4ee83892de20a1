// Par archives: packs of folders and files mounted into the virtual file tree, and the enumeration of
// the folders inside them.
#pragma once

#include <cstdint>

#include "engine/base/avl_tree.h"

namespace vqd {

class isl_allocator;
struct mount_node;

constexpr uint32_t kArchiveFail = 0x80004005;  // E_FAIL
constexpr uint32_t kArchiveOnMemory = 0x80000000;  // flags: the whole archive file is in memory

// One entry of a folder enumeration (the same record as the engine's directory enumeration).
struct archive_dir_entry {
    uint32_t kind;        // 1 file, 2 folder, 0 no entry
    uint32_t attributes;  // bit 1 always set for archive entries; bit 0 for an on-memory archive
    int64_t size;         // unpacked size of a file, 0 for a folder
    uint32_t name_length;
    char name[260];
};

// Growing array of archive handles filled by archive_list_at; items come from the library context's
// allocator.
struct archive_handle_array {
    uint32_t* items;
    uint32_t capacity;
    uint32_t count;
};

// A member's 32-byte file record.
struct par_file_entry {
    uint32_t flags;          // bit 31: stored KVLZ-compressed
    uint32_t unpacked_size;
    uint32_t stored_size;
    uint32_t offset_low;     // data offset bits 0-31
    uint32_t reserved16;
    uint32_t offset_high;    // bits 0-3: data offset bits 32-35
    uint64_t reserved24;
};
constexpr uint32_t kParFileCompressed = 0x80000000;

class isl_archive {
public:
    virtual ~isl_archive() = default;
    // Serves a read request of a file handle bound to one of the archive's members: bytes or -1.
    virtual int64_t read_stream(uint32_t file, uint32_t count);
};

class csl_archive : public isl_archive {
public:
    avl_link link;
    int32_t reference_count;
    uint32_t flags;
    uint32_t handle;  // own handle, type 6
    uint32_t file;    // engine file holding a standard archive's data
    char name[64];    // last component of the mount path, lower-case
    mount_node* node;
    void* header;
    void* names;
    void* folders;
    void* files;
    isl_allocator* allocator;
    uint32_t size;
    uint8_t load_state;
    uint8_t queue_index;
    void (*load_callback)(uint32_t archive, uint32_t flags, uint64_t user_value);
    uint64_t user_value;
    char path[260];
};

// The last archive along the path that holds the rest of it as a folder (0 when none); appends the
// handles of the archives mounted in the tree folder the path names.
uint32_t archive_list_at(const char* path, archive_handle_array* array);
// A directory handle (type 8) for the folder of the archive that the path names, or 0.
uint32_t archive_dir_open(uint32_t archive, const char* path);
// Fills the entry at the directory's position and advances; E_FAIL past the end.
uint32_t archive_dir_read(uint32_t directory, archive_dir_entry* entry);
uint32_t archive_dir_close(uint32_t directory);
// Copies file record index of the archive: 0, or E_FAIL (record all zero) for a bad archive or index.
uint32_t archive_file_entry(uint32_t archive, uint32_t index, par_file_entry* entry);

}  // namespace vqd
