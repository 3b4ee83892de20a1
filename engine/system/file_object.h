// The record behind an engine file handle (type 5): the open file's system handle or archive binding, its
// position and size, the pending request and its completion callback.
#pragma once

#include <cstdint>

namespace vqd {

using file_callback_fn = void (*)(uint32_t file, uint32_t status, uint64_t user_value);

struct alignas(16) file_object {
    uint32_t owner_tag;         // 0, or "FSPC" while the pack file access holds a slot for the file
    uint32_t owner_slot;
    int64_t system_handle;      // system file handle (-1 invalid), or the archive handle of a member
    uint64_t position;
    uint32_t handle;            // own engine handle, 0 when free
    char path[260];
    uint32_t flags;
    uint32_t requested;
    uint32_t member;
    uint32_t error_code;
    uint32_t event;
    uint32_t parent_file;
    uint64_t data_offset;
    void* buffer;
    void* cache_entry;
    uint64_t done;
    uint64_t size;
    file_callback_fn callback;
    uint64_t user_value;
    uint64_t callback_thread;
    uint32_t callback_command;
    uint32_t request_slot;
    uint32_t status;
    uint32_t lock;
};

// The file object of a live file handle (type 5), or null.
file_object* file_object_get(uint32_t file);

}  // namespace vqd
