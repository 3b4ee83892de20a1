// The record behind an engine file handle (type 5): the open file's system handle or archive binding, its
// position and size, the pending request and its completion callback. The file system keeps a fixed
// pool of them (see file_system.h); requests end through file_object::complete.
#pragma once

#include <cstdint>

namespace vqd {

using file_callback_fn = void (*)(uint32_t file, uint32_t status, uint64_t user_value);

// Flags of a file object.
constexpr uint32_t kFileArchiveMember = 0x1;           // commands go to reader 1 and the archive file access
// A file on disk whose reads by the disk reader end their pieces at 64 KB boundaries of the file (an archive's
// own file: its members are read in such pieces, so one request can carry a run of them).
constexpr uint32_t kFileBoundaryPieces = 0x2;
constexpr uint32_t kFilePending = 0x4;                 // a request is queued or running; the event is reset
constexpr uint32_t kFileMemoryBacked = 0x10;           // member of an archive held in memory
constexpr uint32_t kFileCompressed = 0x20;             // member stored KVLZ-compressed
constexpr uint32_t kFileOpenRead = 0x40;
constexpr uint32_t kFileOpenWrite = 0x80;
constexpr uint32_t kFileDeferred = 0x100;              // the open tests existence; the reader holds commands back
constexpr uint32_t kFileCancelled = 0x4000000;         // the running request's completion runs no callback
constexpr uint32_t kFileFreeAfterCallback = 0x8000000;
constexpr uint32_t kFileCallbackPending = 0x10000000;
constexpr uint32_t kFileCallbacksSuppressed = 0x20000000;
constexpr uint32_t kFileCallbackRunning = 0x40000000;
constexpr uint32_t kFileInUse = 0x80000000;

// vqd::file_status_word: command in bits 16-23, state in bits 8-15, result code in bits 0-7.
constexpr uint32_t kFileCmdOpen = 1;
constexpr uint32_t kFileCmdOpenWrite = 2;
constexpr uint32_t kFileCmdClose = 3;
constexpr uint32_t kFileCmdRead = 4;
constexpr uint32_t kFileCmdWrite = 5;
constexpr uint32_t kFileCmdCachedRead = 6;

constexpr uint32_t kFileStateDone = 1;
constexpr uint32_t kFileStateQueued = 2;
constexpr uint32_t kFileStateRunning = 3;
constexpr uint32_t kFileStateCancelledQueued = 4;

constexpr uint32_t kFileResultNoCacheEntry = 128;
constexpr uint32_t kFileResultNotFound = 129;
constexpr uint32_t kFileResultNoFileObject = 130;
constexpr uint32_t kFileResultOpenFailed = 132;
constexpr uint32_t kFileResultBadHandle = 133;
constexpr uint32_t kFileResultBusy = 134;
constexpr uint32_t kFileResultReadFailed = 135;
constexpr uint32_t kFileResultWriteFailed = 136;
constexpr uint32_t kFileResultCancelled = 137;

constexpr uint32_t file_status(uint32_t command, uint32_t state, uint32_t result) {
    return command << 16 | state << 8 | result;
}
constexpr uint32_t file_status_command(uint32_t status) { return (status >> 16) & 0xFF; }
constexpr uint32_t file_status_state(uint32_t status) { return (status >> 8) & 0xFF; }
constexpr uint32_t file_status_result(uint32_t status) { return status & 0xFF; }

constexpr uint32_t kFileOwnerTagFspc = 0x43505346;  // "FSPC"
constexpr uint32_t kFilePathBytes = 260;

struct alignas(16) file_object {
    uint32_t owner_tag;         // 0, or "FSPC" while the pack file access holds a slot for the file
    uint32_t owner_slot;
    int64_t system_handle;      // system file handle (-1 invalid), or the archive handle of a member
    uint64_t position;
    uint32_t handle;            // own engine handle, 0 when free
    char path[kFilePathBytes];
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
    uint64_t callback_thread;   // system id of the thread running the callback, 0 otherwise
    uint32_t callback_command;  // command index (command - 1) the callback answers
    uint32_t request_slot;      // 1-based request node of the serving reader, 0 when none
    uint32_t status;
    uint32_t lock;              // reader/writer lock word guarding the fields above
    // Set at every allocation and never repeated: tells apart two files that carry the same handle value
    // (a handle value comes back once its slot and generation come round again).
    uint64_t open_serial;

    // Binds the object to member index of the mounted archive: false when the archive or the member is
    // not there (nothing is changed then).
    bool attach_member(uint32_t archive, uint32_t index);
    // Resets the event and marks a request pending.
    void reset_event();
    // Clears the request slot and the pending mark and sets the event.
    void set_event();
    // Ends a request: stores the status, wakes waiters and delivers the callback (on this thread for
    // open, open for writing, close and cached read; on "vqd::file_callback" for read and write).
    void complete(uint32_t command_index, uint32_t status_word);
    bool is_pending();
    // Waits without limit on the event.
    void wait();
    void set_callback(uint32_t command_index, file_callback_fn fn, uint64_t value);
    // Copies at most 259 bytes and zero-fills the rest of the field.
    void set_path(const char* text);
    // File-cache binding of a file on disk: taken at open for reading, dropped at close, forgotten at
    // open for writing.
    void attach_cache();
    void release_cache();
    void forget_cache();
};

// One delivered completion on its way to the callback thread (32 bytes); while free, the user-value word
// links the free stack.
struct file_completion {
    uint32_t file;
    uint32_t status;
    file_callback_fn callback;
    uint64_t user_value;
    file_completion* next;
};
static_assert(sizeof(file_completion) == 32);

// A file object with a new handle, the path cut to 259 bytes, flags "in use"; null when all are in use.
file_object* file_object_alloc(const char* path);
// Returns the object to the pool and frees its handle; accepts null and objects already free.
void file_object_free(file_object* object);
// The file object of a live file handle (type 5), or null.
file_object* file_object_get(uint32_t file);

// Stores a result code in the error-code field of a live file object.
void file_set_error(uint32_t file, uint32_t code);
// The open serial of a live file handle (never 0), or 0 for a bad handle.
uint64_t file_open_serial(uint32_t file);
// 0 bad handle, 1 file on disk, 2 archive member, 3 member of an archive held in memory.
uint32_t file_location(uint32_t file);
// The path field, or null for a bad handle.
const char* file_path(uint32_t file);

// What a reader is serving at this moment.
struct file_reader_state {
    uint64_t size;
    uint64_t done;
    uint32_t status;
    uint32_t flags;
    char path[kFilePathBytes];
};
// Fills the record for reader 0 or 1: 0, or E_FAIL when the reader serves no file or the handle is stale.
uint32_t file_reader_status(file_reader_state* record, uint32_t reader);

// The free ring of file objects (every index wraps from the last index to 0).
bool file_object_ring_init(uint32_t count);
void file_object_ring_push(file_object* object);
void file_object_ring_pop_advance();
void file_object_ring_release();

// Takes a completion record from the lock-free free stack / gives one back.
file_completion* file_completion_pop();
void file_completion_push(file_completion* record);

}  // namespace vqd
