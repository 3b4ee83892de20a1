// The engine's unit of loaded data: a block of bytes with a size, owned by a reference count, created
// empty at a given size or filled from a file, at once or in the background on the engine's file
// requests. On the way a load can decode KVLZ, convert text to a chosen encoding, append zero
// terminators and keep the file's path after the data. Every buffer owns an engine handle of type 12.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/system/task_group.h"

namespace vqd {

class isl_allocator;
class csl_buffer;

constexpr uint32_t kBufferFail = 0x80004005;  // E_FAIL
// E_OUTOFMEMORY: no buffer could be had for the load (returned by a start, or the result a background
// load completes with when the file opened but its data block could not be allocated); worth a retry.
constexpr uint32_t kBufferNoMemory = 0x8007000E;

// Creation flags.
constexpr uint32_t kBufferAlignmentMask = 0xFFFF;     // alignment of the data block; up to 16 means 16
constexpr uint32_t kBufferBackground = 0x10000;       // returns at once; the file requests fill the buffer
constexpr uint32_t kBufferPriorityShift = 17;         // (flags >> 17) & 7: queue index of the requests
constexpr uint32_t kBufferTextShift = 20;             // (flags >> 20) & 3: 0 none, 1 UTF-8, 2 UTF-16, 3 Shift-JIS
constexpr uint32_t kBufferAbandoned = 0x2000000;      // the last reference went during a background load
constexpr uint32_t kBufferDirect = 0x4000000;         // immediate load through the direct disk file functions
constexpr uint32_t kBufferZeroFill = 0x8000000;       // zero-fill a block created by size
constexpr uint32_t kBufferNoPath = 0x10000000;        // keep no path copy after the data
constexpr uint32_t kBufferTwoZeros = 0x20000000;      // append two zero bytes after the data
constexpr uint32_t kBufferOneZero = 0x40000000;       // append one zero byte (when kBufferTwoZeros is clear)
constexpr uint32_t kBufferDecodeKvlz = 0x80000000;    // decode a KVLZ file of more than 16 bytes

constexpr uint32_t kBufferTextUtf8 = 1u << kBufferTextShift;
constexpr uint32_t kBufferTextUtf16 = 2u << kBufferTextShift;
constexpr uint32_t kBufferTextSjis = 3u << kBufferTextShift;

// States and phases.
constexpr int32_t kBufferPending = 0;
constexpr int32_t kBufferReady = 1;
constexpr int32_t kBufferFailed = 2;
constexpr int32_t kBufferPhaseIdle = 0;
constexpr int32_t kBufferPhaseOpening = 1;
constexpr int32_t kBufferPhaseReading = 2;
constexpr int32_t kBufferPhaseFailed = 3;
constexpr int32_t kBufferPhaseCompleting = 4;

// Called once when a background load ends: result 1 success, -1 failure. It runs before state and phase
// are set, so it judges the outcome by its result.
using csl_buffer_callback = void (*)(int32_t result, csl_buffer* buffer, void* argument);

class csl_buffer {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Count 1, state 0, empty, a handle of type 12; with kBufferBackground and a callback also a
    // notification that calls the callback, attached to the waiters.
    csl_buffer(uint32_t flags, isl_allocator* allocator, csl_buffer_callback callback = nullptr,
               void* callback_argument = nullptr);
    virtual ~csl_buffer();
    csl_buffer(const csl_buffer&) = delete;
    csl_buffer& operator=(const csl_buffer&) = delete;

    uint32_t size = 0;
    int32_t reference_count = 1;
    uint32_t flags = 0;
    int32_t state = kBufferPending;
    char* path = nullptr;
    uint8_t* data = nullptr;
    isl_allocator* allocator = nullptr;
    uint32_t load_file = 0;
    uint32_t notification = 0;
    int32_t phase = kBufferPhaseIdle;
    csl_buffer_callback callback = nullptr;
    void* callback_argument = nullptr;
    task_group waiters{};
    uint32_t handle = 0;
    uint32_t data_lock = 0;
    bool torn_down = false;  // the last release already freed the handle and ended the background load
};

// A ready buffer with a fresh block of size bytes (zero-filled with kBufferZeroFill), or null.
csl_buffer* csl_buffer_create(uint32_t size, uint32_t flags, isl_allocator* allocator);
// A buffer, or null: filled before return, or (kBufferBackground) pending and completed later.
csl_buffer* csl_buffer_load(const char* path, uint32_t flags, isl_allocator* allocator);
// 0 and the buffer, or E_FAIL (kBufferNoMemory when no buffer object could be had) and null; with
// kBufferBackground the callback runs once when the load ends.
uint32_t csl_buffer_load_notify(csl_buffer** out, const char* path, uint32_t flags, isl_allocator* allocator,
                                csl_buffer_callback callback, void* callback_argument);
// Adds a reference under the stripe lock taken shared / without it (for a holder of a reference). The new
// count.
int32_t csl_buffer_add_ref(csl_buffer* buffer);
int32_t csl_buffer_add_ref_nolock(csl_buffer* buffer);
// Drops a reference; at zero the buffer is torn down and destroyed. The remaining count (0 when destroyed).
int32_t csl_buffer_release(csl_buffer* buffer);
// As csl_buffer_release for a caller that holds the buffer's stripe lock exclusively.
int32_t csl_buffer_release_locked(csl_buffer* buffer);
// result < 0: failed; else ready.
void csl_buffer_set_result(csl_buffer* buffer, int32_t result);
// Moves the data pointer (and the path pointer with it): 0; 1 without data; E_FAIL when not ready.
uint32_t csl_buffer_rebase(csl_buffer* buffer, void* new_data);
// The buffer of a live handle of type 12, or null.
csl_buffer* csl_buffer_from_handle(uint32_t handle);
// The completion of a background load's file requests.
void csl_buffer_on_file_event(uint32_t file, uint32_t status, uint64_t buffer_handle);

}  // namespace vqd
