// The 64 "FSPC" slots an outer file system (see default_file_access.h) can claim for a file object to
// keep per-file state, and the accessors it reads and writes the file object through.
#pragma once

#include <cstdint>

namespace vqd {

struct file_object;

constexpr uint32_t kFspcSlotCount = 64;
constexpr uint32_t kFspcNoSlot = 0xFFFFFFFF;

// The lowest free slot, written into the object with the "FSPC" tag; kFspcNoSlot when none is free.
uint32_t fspc_slot_alloc(file_object* object);
// The object's slot when it carries the tag, else a new one.
uint32_t fspc_slot_get(file_object* object);
// Gives the slot back and clears the tag; nothing for an untagged object.
void fspc_slot_free(file_object* object);

// Accessors for outer implementations.
file_object* fspc_file_object(uint32_t file);  // null unless a live file handle
int64_t fspc_system_handle(const file_object* object);
void fspc_set_system_handle(file_object* object, int64_t handle);
uint64_t fspc_position(const file_object* object);
void fspc_set_position(file_object* object, uint64_t position);
char* fspc_path(file_object* object);

}  // namespace vqd
