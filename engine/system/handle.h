// Engine handles: 32-bit names of engine objects that live across calls and threads. A handle is a slot
// index (bits 0-19) and an odd 12-bit generation (bits 20-31) that comes from a per-type counter, so a
// freed and reused slot makes old handles stale. 0 is the null handle.
#pragma once

#include <cstdint>

namespace vqd {

using engine_handle = uint32_t;

constexpr engine_handle kNullHandle = 0;
constexpr uint32_t kHandleIndexMask = 0xFFFFF;
constexpr uint32_t kHandleGenerationBit = 0x100000;
constexpr uint32_t kHandleMaxCapacity = kHandleIndexMask + 1;
constexpr uint32_t kHandleFail = 0x80004005;

// Slot types of the engine's objects.
enum handle_type : uint32_t {
    kHandleTypeUnknown = 0,
    kHandleTypeThread = 1,
    kHandleTypeSemaphore = 2,
    kHandleTypeEvent = 3,
    kHandleTypeRWLock = 4,
    kHandleTypeFile = 5,
    kHandleTypeArchive = 6,
    kHandleTypeFindFile = 7,
    kHandleTypeArchiveDirectory = 8,
    kHandleTypeModule = 9,
    kHandleTypeNotify = 10,
    kHandleTypeCTNode = 11,
    kHandleTypeBuffer = 12,
};

constexpr uint32_t kHandleFirstRegisteredType = 64;
// The name of a type entry that is free for registration (16 bytes, zero-padded).
constexpr char kHandleUnusedTypeName[16] = "Uknown";

// Allocates the slot array (one committed block) and builds the free list; fills the type names.
// 0, or 0x80004005 when the block cannot be had or slot_count is 0 or above 2^20.
uint32_t handle_table_init(uint32_t slot_count);
void handle_table_release();

// A new handle for a 16-byte aligned object, or the null handle when no slot is free.
engine_handle handle_alloc(void* object, uint32_t type);
// The object of a live handle of that type, or null.
void* handle_lookup(engine_handle handle, uint32_t type);
// 0 when the slot was freed; 1 for the null handle or when the slot changed meanwhile; 0x80004005 when
// the index is out of range or the generation differs (the type is not compared).
uint32_t handle_free(engine_handle handle);
// The type number (64-255) holding the 16-byte name, else the first free entry from 64, which takes the
// name; 0 when entries 64-255 are all used.
uint32_t handle_register_type(const char name[16]);

}  // namespace vqd
