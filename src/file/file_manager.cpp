/*
 * Turns each queued read into a small state machine and runs these machines over a ring of slots.
 * TakeSlot fills the slot at m_writeIndex, and Step moves a request from state to state until
 * Complete or Fail runs its callback. A finished slot is cleared later, when it is the head.
 * Update, Drain, WaitRequest and WaitAll share Step and differ in which request they drive and
 * whether they may block. LoadWholeFile reads directly, without a slot of its own. Nothing here
 * locks the ring, so its callers must not run at the same time.
 */
#include "src/file/file_manager.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "engine/base/heap.h"
#include "engine/base/path.h"
#include "engine/system/debug_output.h"
#include "engine/system/file_object.h"
#include "engine/system/file_request.h"
#include "engine/system/lock_word.h"
#include "engine/system/par_archive.h"
#include "engine/system/time.h"

// Request states, in the order a request walks them.
enum : uint32_t {
    // Free must stay zero: the constructor and FreeHead make a slot free by value-initialising it.
    // The order matters too, since the wait loops treat every state below kFileReqCompleting as
    // work still to be stepped.
    kFileReqFree = 0,
    kFileReqStarted = 1,
    kFileReqOpening = 2,
    kFileReqOpened = 3,
    // The blocking path jumps here straight from kFileReqStarted, and it skips kFileReqHeader and
    // kFileReqReading as well, because its open and reads finish inside a single Step.
    kFileReqHeader = 4,
    kFileReqAllocate = 5,
    kFileReqReading = 6,
    kFileReqClose = 7,
    kFileReqCompleting = 8,
    kFileReqDone = 9,
};

// Request flags.
enum : uint32_t {
    // May be raised at any moment by CancelRequest or CancelAll. It changes nothing by itself;
    // Step looks at it in each working state and then fails the request.
    kFileReqCancel = 0x1,
    kFileReqBlocking = 0x2,
    kFileReqAllocFlag = 0x4,
    kFileReqIndexOnly = 0x8,
    kFileReqReady = 0x10,
    // Set while the manager would have to free the buffer on failure: from the allocation until
    // just before a successful completion. A buffer supplied by the caller does not get this flag.
    kFileReqOwnsBuffer = 0x20,
};

struct CFileRequest {
    uint32_t state;
    uint32_t flags;
    char path[vqd::kPathChars];
    void* buffer;
    // When this is set, the request allocates its own block and stores the address here as well,
    // so the pointed-to variable must outlive the request.
    void** outBuffer;
    uint32_t sizeLimit;
    uint32_t heapCategory;
    FileCompletion completion;
    void* user;
    // Zero means no file is open, which is how Fail and the close state know whether there is a
    // handle to close.
    uint32_t file;
    uint32_t size;      // bytes to read and deliver
    // Lives in the request rather than on the stack because an asynchronous header read fills it
    // after Step has returned.
    uint8_t header[vqd::kParHeaderBytes];
};

namespace {
namespace file_manager_io {

constexpr uint32_t kQueue = 1;
constexpr const char* kSourceTag = "src/file/file_manager";
constexpr int kWholeFileLine = 1034;

// What an engine file's last request left: still pending, its status word and the bytes it moved.
struct Poll {
    // While this is true, Step does not use the other two values.
    bool pending;
    uint32_t status;
    uint64_t done;
};

// Takes the three values under one read lock, so that they belong together. A handle that no
// longer resolves is reported as a finished transfer with a bad-handle result, which makes Step
// fail the request instead of polling forever.
Poll PollFile(uint32_t file) {
    vqd::file_object* o = vqd::file_object_get(file);
    if (o == nullptr) return {false, vqd::file_status(vqd::kFileCmdRead, vqd::kFileStateDone, vqd::kFileResultBadHandle), 0};
    vqd::rw_lock_read(&o->lock);
    Poll p{false, 0, 0};
    // The slot may have passed to another file between the lookup and the lock, so the handle is
    // compared again once the lock is held.
    if (o->handle != file) {
        p.status = vqd::file_status(vqd::kFileCmdRead, vqd::kFileStateDone, vqd::kFileResultBadHandle);
    } else {
        p.pending = (o->flags & vqd::kFilePending) != 0;
        p.status = o->status;
        p.done = o->done;
    }
    vqd::spin_unlock_read(&o->lock);
    return p;
}

// True when a block of size bytes can never come from the category's heap, however much is freed.
bool NeverFits(uint32_t category, uint64_t size) {
    // False here means "not known to be impossible". Step checks for an uninitialised heap
    // separately.
    if (!vqd::heap_is_initialised()) return false;
    if (category >= vqd::kHeapCategoryCount) return false;
    const vqd::block_heap& h = vqd::g_game_heap.sub_heaps[category][0];
    if (h.first_block == nullptr) return true;
    const uint64_t capacity = static_cast<uint64_t>(h.end - reinterpret_cast<const char*>(h.first_block));
    // The block header counts as well, so a request exactly as large as the whole heap does not
    // fit. The sum is 64-bit and cannot wrap for sizes near 4 GB.
    return size + sizeof(vqd::heap_block) > capacity;
}

// Allocates under the category with the allocation flag on the boolean stack; null when there is no
// room now.
void* AllocateUnder(uint32_t category, bool allocFlag, uint32_t size, int line) {
    // The push can fail, and then the matching pop must be left out or it would remove somebody
    // else's category. The boolean stack is pushed and popped unconditionally.
    const bool pushed = vqd::heap_push_category(static_cast<int32_t>(category), 0) != vqd::kHeapFail;
    vqd::bool_stack_push(allocFlag ? 1 : 0);
    void* block = nullptr;
    // Asks for room first, so that a full heap gives null here without an allocation attempt; Step
    // can then retry in a later frame.
    if (!vqd::heap_is_initialised() || vqd::heap_can_allocate(size) != 0)
        block = vqd::heap_alloc_tagged(size, kSourceTag, line);
    vqd::bool_stack_pop();
    if (pushed) vqd::heap_pop_category();
    return block;
}

}  // namespace file_manager_io
}  // namespace

CFileManager::CFileManager(int32_t requestCount) {
    // Indexes are 16-bit and 0xFFFF names no request.
    m_requestCount = std::clamp<int32_t>(requestCount, 1, kFileRequestNone);
    // The trailing parentheses zero every slot, which leaves them all in the free state.
    m_ring = new CFileRequest[static_cast<size_t>(m_requestCount)]();
}

CFileManager::~CFileManager() {
    // Cancelling first makes the requests that have not finished end through Fail, so their owners
    // still get a callback with result 0. The ring must be empty of running requests before it is
    // deleted, since transfers write into buffers and headers the slots refer to.
    CancelAll();
    WaitAll();
    delete[] m_ring;
}

uint16_t CFileManager::TakeSlot(const char* path) {
    CFileRequest& r = m_ring[m_writeIndex];
    // Testing this one slot is enough to detect a full ring, because slots are taken and freed in
    // the same order. With 4 slots and the head at 0, the fourth request takes slot 3 and moves
    // the write index to 0; a fifth finds slot 0 still in use and is refused.
    if (r.state != kFileReqFree) {
        vqd::debug_print("CFileManager: all %d requests in use, %s not queued\n", m_requestCount,
                         path != nullptr ? path : "");
        return kFileRequestNone;
    }
    const uint16_t index = m_writeIndex;
    m_writeIndex = static_cast<uint16_t>((m_writeIndex + 1) % m_requestCount);
    r = CFileRequest{};
    if (path != nullptr) {
        // The path is copied, so the caller's string may go away after the call. A path longer
        // than the array is cut to fit and still terminated.
        std::strncpy(r.path, path, sizeof r.path - 1);
        r.path[sizeof r.path - 1] = '\0';
    }
    r.state = kFileReqStarted;
    return index;
}

uint16_t CFileManager::RequestRead(const char* path, void* buffer, uint32_t sizeLimit, FileCompletion completion,
                                   void* user, bool blocking, void** outBuffer, uint32_t heapCategory,
                                   bool allocFlag, bool indexOnly, bool /*reserved*/) {
    const uint16_t index = TakeSlot(path);
    if (index == kFileRequestNone) return index;
    CFileRequest& r = m_ring[index];
    // An out pointer wins over a caller buffer: the buffer argument is then ignored.
    r.buffer = outBuffer != nullptr ? nullptr : buffer;
    r.outBuffer = outBuffer;
    r.sizeLimit = sizeLimit;
    r.heapCategory = heapCategory;
    r.completion = completion;
    r.user = user;
    // The force setting is sampled when the request is queued; changing it later does not affect
    // requests already in the ring.
    if (blocking || m_forceBlocking) r.flags |= kFileReqBlocking;
    if (allocFlag) r.flags |= kFileReqAllocFlag;
    if (indexOnly) r.flags |= kFileReqIndexOnly;
    return index;
}

uint16_t CFileManager::QueueReadyBuffer(const char* path, void* buffer, uint32_t size, FileCompletion completion,
                                        void* user) {
    const uint16_t index = TakeSlot(path);
    if (index == kFileRequestNone) return index;
    CFileRequest& r = m_ring[index];
    // Step completes such a request in its first state without opening the path. The buffer stays
    // the caller's and is not freed, even on cancel.
    r.flags |= kFileReqReady;
    r.buffer = buffer;
    r.size = size;
    r.completion = completion;
    r.user = user;
    return index;
}

void CFileManager::Complete(CFileRequest& r, uint32_t size, int32_t result, uint32_t fileHandle) {
    // Marking the slot before the callback is what makes re-entry work: Update, Drain, WaitRequest
    // and WaitAll, called from inside the completion, all stop at this state instead of stepping
    // the request again. The slot is also not free yet, so a request queued by the callback cannot
    // overwrite it.
    r.state = kFileReqCompleting;
    if (r.completion != nullptr) r.completion(r.user, size, result, fileHandle);
    r.state = kFileReqDone;
}

void CFileManager::Fail(CFileRequest& r) {
    if (r.file != 0) {
        vqd::file_close(r.file);
        r.file = 0;
    }
    // Only a block the manager allocated is freed, and the caller's out pointer is cleared with it
    // so that it does not keep a dead address.
    if (r.flags & kFileReqOwnsBuffer) {
        vqd::heap_free(r.buffer);
        if (r.outBuffer != nullptr) *r.outBuffer = nullptr;
        r.flags &= ~kFileReqOwnsBuffer;
    }
    r.buffer = nullptr;
    Complete(r, 0, 0, 0);
}

// Loops through the states until the request completes, which returns true, or has to wait, which
// returns false with the state unchanged. A later call then resumes at the same point. In the
// switch, "continue" goes round the outer loop to the next state.
bool CFileManager::Step(CFileRequest& r, StepMode mode) {
    using namespace file_manager_io;
    const bool blocking = (r.flags & kFileReqBlocking) != 0;
    for (;;) {
        switch (r.state) {
            case kFileReqStarted:
                if (r.flags & kFileReqCancel) {
                    Fail(r);
                    return true;
                }
                if (r.flags & kFileReqReady) {
                    Complete(r, r.size, 1, 0);
                    return true;
                }
                if (blocking) {
                    r.file = vqd::file_open_read(r.path);
                    if (r.file == 0) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqOpened;
                } else {
                    r.file = vqd::file_request_open(r.path, nullptr, 0, kQueue);
                    if (r.file == 0) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqOpening;
                }
                continue;

            case kFileReqOpening:
            case kFileReqHeader:
            case kFileReqReading: {
                Poll p = PollFile(r.file);
                // The transfer may still be writing into the buffer that Fail would free, so the
                // request fails only after the wait returns 0. Otherwise it keeps its state and
                // the next step tries again.
                if (p.pending && (r.flags & kFileReqCancel)) {
                    // A cancel ends the running transfer rather than waiting for all of it.
                    if (vqd::file_request_wait(r.file) != 0) return false;
                    Fail(r);
                    return true;
                }
                if (p.pending) return false;
                if (vqd::file_status_result(p.status) != 0 || (r.flags & kFileReqCancel)) {
                    Fail(r);
                    return true;
                }
                if (r.state == kFileReqOpening) {
                    r.state = kFileReqOpened;
                } else if (r.state == kFileReqHeader) {
                    // A file shorter than the header moves fewer bytes and fails here.
                    if (p.done != vqd::kParHeaderBytes) {
                        Fail(r);
                        return true;
                    }
                    const int64_t index = vqd::par_header_size(r.header, vqd::kParHeaderBytes);
                    // No "PARC" (or an index that cannot be) fails the request.
                    if (index < static_cast<int64_t>(vqd::kParHeaderBytes) || index > r.sizeLimit ||
                        index > static_cast<int64_t>(vqd::file_get_size(r.file)) ||
                        vqd::file_seek(r.file, 0, 0) != 0) {
                        Fail(r);
                        return true;
                    }
                    // From here the size means the index block alone. The seek back to 0 lets the
                    // next read fetch that block from its start, header included.
                    r.size = static_cast<uint32_t>(index);
                    if (r.outBuffer == nullptr && r.buffer == nullptr) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqAllocate;
                } else {
                    if (p.done != r.size) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqClose;
                }
                continue;
            }

            case kFileReqOpened: {
                if (r.flags & kFileReqCancel) {
                    Fail(r);
                    return true;
                }
                const int64_t fileSize = vqd::file_get_size(r.file);
                // The request carries its size in 32 bits, so a larger file is refused even when
                // the size limit would have cut the read down.
                if (fileSize < 0 || fileSize > 0xFFFFFFFFll) {
                    Fail(r);
                    return true;
                }
                if (r.flags & kFileReqIndexOnly) {
                    if (blocking) {
                        if (vqd::file_read(r.file, r.header, vqd::kParHeaderBytes) != vqd::kParHeaderBytes) {
                            Fail(r);
                            return true;
                        }
                        const int64_t index = vqd::par_header_size(r.header, vqd::kParHeaderBytes);
                        // An index larger than the limit fails, unlike a whole-file read, which is
                        // cut to the limit.
                        if (index < static_cast<int64_t>(vqd::kParHeaderBytes) || index > r.sizeLimit ||
                            index > fileSize || vqd::file_seek(r.file, 0, 0) != 0) {
                            Fail(r);
                            return true;
                        }
                        r.size = static_cast<uint32_t>(index);
                        if (r.outBuffer == nullptr && r.buffer == nullptr) {
                            Fail(r);
                            return true;
                        }
                        r.state = kFileReqAllocate;
                        continue;
                    }
                    if (vqd::file_request_read(r.file, r.header, vqd::kParHeaderBytes, nullptr, 0, kQueue) != 0) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqHeader;
                    continue;
                }
                // With a limit of 4096, a 5000-byte file delivers its first 4096 bytes and a
                // 1000-byte file delivers 1000.
                r.size = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(fileSize), r.sizeLimit));
                if (r.size == 0 || (r.outBuffer == nullptr && r.buffer == nullptr)) {
                    // An empty file completes with nothing allocated (so does a read with nowhere to go).
                    if (r.size != 0) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqClose;
                    continue;
                }
                r.state = kFileReqAllocate;
                continue;
            }

            case kFileReqAllocate: {
                if (r.flags & kFileReqCancel) {
                    Fail(r);
                    return true;
                }
                // With a caller buffer this step is skipped and the read starts at once. When
                // there is no room, the request stays in this state with its file open, and each
                // later step tries the allocation again.
                if (r.outBuffer != nullptr && !(r.flags & kFileReqOwnsBuffer)) {
                    void* block = AllocateUnder(r.heapCategory, (r.flags & kFileReqAllocFlag) != 0, r.size, __LINE__);
                    if (block == nullptr) {
                        // Wait for room in a frame; a block that can never fit, or one asked for inside a
                        // wait on the main thread (where nothing frees memory meanwhile), fails.
                        if (mode == StepMode::kWait || NeverFits(r.heapCategory, r.size) ||
                            !vqd::heap_is_initialised()) {
                            Fail(r);
                            return true;
                        }
                        return false;
                    }
                    r.buffer = block;
                    r.flags |= kFileReqOwnsBuffer;
                    *r.outBuffer = block;
                }
                if (blocking) {
                    if (vqd::file_read(r.file, r.buffer, r.size) != static_cast<int64_t>(r.size)) {
                        Fail(r);
                        return true;
                    }
                    r.state = kFileReqClose;
                    continue;
                }
                if (vqd::file_request_read(r.file, r.buffer, r.size, nullptr, 0, kQueue) != 0) {
                    Fail(r);
                    return true;
                }
                r.state = kFileReqReading;
                continue;
            }

            case kFileReqClose: {
                // The last point at which a cancel takes effect: even a complete read is dropped,
                // and the manager's block is freed.
                if (r.flags & kFileReqCancel) {
                    Fail(r);
                    return true;
                }
                uint32_t handle = 0;
                if (r.flags & kFileReqIndexOnly) {
                    handle = r.file;  // the caller mounts the pack over the open file and closes it
                } else if (r.file != 0) {
                    vqd::file_close(r.file);
                }
                // The slot gives up the handle before the callback runs, so an index-only
                // completion is the sole holder of the open file.
                r.file = 0;
                r.flags &= ~kFileReqOwnsBuffer;  // the buffer is the caller's from here on
                Complete(r, r.size, 1, handle);
                return true;
            }

            default:
                return true;
        }
    }
}

void CFileManager::FreeHead() {
    // A request finished out of order by WaitRequest stays in its slot until the head reaches it,
    // so the used slots remain one unbroken run.
    m_ring[m_head] = CFileRequest{};
    m_head = static_cast<uint16_t>((m_head + 1) % m_requestCount);
}

bool CFileManager::Drain() {
    CFileRequest& h = m_ring[m_head];
    // A head request that has not begun is left for Update, and one inside its own completion
    // cannot be finished from here.
    if (h.state == kFileReqFree || h.state == kFileReqStarted || h.state == kFileReqCompleting) return false;
    if (h.state == kFileReqDone) {
        FreeHead();
        return true;
    }
    // Completes the request but leaves its slot in the done state; the next Drain, Update or
    // WaitAll frees it.
    while (h.state < kFileReqCompleting)
        if (!Step(h, StepMode::kWait)) std::this_thread::yield();
    return true;
}

bool CFileManager::CancelRequest(uint16_t index) {
    if (index >= m_requestCount) return false;
    CFileRequest& r = m_ring[index];
    // The completion of an unfinished request still runs, with result 0, when the request is next
    // stepped. On a request already completing or done the flag has no effect.
    if (r.state != kFileReqFree) r.flags |= kFileReqCancel;
    return true;
}

bool CFileManager::WaitRequest(uint16_t index) {
    if (index >= m_requestCount) return false;
    CFileRequest& r = m_ring[index];
    if (r.state == kFileReqFree || r.state >= kFileReqCompleting) return false;
    // Steps in wait mode, so a request that finds no heap room fails instead of looping here.
    while (r.state < kFileReqCompleting)
        if (!Step(r, StepMode::kWait)) std::this_thread::yield();
    return true;
}

void CFileManager::Update() {
    const int64_t start = vqd::time_counter();
    int32_t finished = 0;
    // A completion can raise the flag to end this frame's work. If it was raised before the call,
    // the whole update is skipped and only the flag is cleared.
    while (m_yieldFlag == 0) {
        CFileRequest& h = m_ring[m_head];
        // A completion that runs this update again finds its own request at the head: leave it be.
        if (h.state == kFileReqFree || h.state == kFileReqCompleting) break;
        // Finishing and freeing take two passes. With a step limit of 1, the first pass completes
        // the head, the second frees it and counts it, and the loop ends before the next request
        // starts.
        if (h.state == kFileReqDone) {
            FreeHead();
            ++finished;
            if (m_stepsPerFrame >= 0 && finished >= m_stepsPerFrame) break;
        } else if (!Step(h, StepMode::kFrame)) {
            if (m_loadingMode == 0) break;
            std::this_thread::yield();
        }
        // Time is checked after each pass, so at least one is made even with a budget of 0, and
        // one long blocking read can overrun the budget.
        if (vqd::time_ticks_to_msec(static_cast<uint64_t>(vqd::time_counter() - start)) >= m_frameBudgetMs) break;
    }
    m_yieldFlag = 0;
}

void CFileManager::CancelAll() {
    for (int32_t i = 0; i < m_requestCount; ++i)
        if (m_ring[i].state != kFileReqFree) m_ring[i].flags |= kFileReqCancel;
}

bool CFileManager::WaitAll() {
    bool stepped = false;
    for (;;) {
        CFileRequest& h = m_ring[m_head];
        // Stopping at a completing head keeps a WaitAll called from a completion from spinning on
        // its own request.
        if (h.state == kFileReqFree || h.state == kFileReqCompleting) break;
        stepped = true;
        if (h.state == kFileReqDone) {
            FreeHead();
        } else if (!Step(h, StepMode::kWait)) {
            std::this_thread::yield();
        }
    }
    return stepped;
}

// Looking at the head is enough: slots fill and empty in order, so a free head means an empty
// ring.
bool CFileManager::HasPendingRequests() const { return m_ring[m_head].state != kFileReqFree; }

int32_t CFileManager::ActiveRequestCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < m_requestCount; ++i) n += m_ring[i].state != kFileReqFree ? 1 : 0;
    return n;
}

uint32_t CFileManager::RequestState(uint16_t index) const {
    return index < m_requestCount ? m_ring[index].state : 0;
}

void* CFileManager::LoadWholeFile(const char* path, uint32_t heapCategory, bool allocFlag, bool useCallerBuffer,
                                  void* callerBuffer, uint32_t sizeLimit, int32_t* outSize, bool noDrain) {
    using namespace file_manager_io;
    // Runs before anything is opened or allocated, so a head request already under way can deliver
    // its data first.
    if (!noDrain) Drain();
    if (outSize != nullptr) *outSize = 0;
    const uint32_t file = vqd::file_open_read(path);
    if (file == 0) return nullptr;
    const int64_t fileSize = vqd::file_get_size(file);
    if (fileSize < 0) {
        vqd::file_close(file);
        return nullptr;
    }
    const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(fileSize), sizeLimit);
    // The count travels as a signed 32-bit value: a larger file is a failed read.
    if (count > 0x7FFFFFFFu || (useCallerBuffer && callerBuffer == nullptr && count != 0)) {
        vqd::file_close(file);
        if (outSize != nullptr) *outSize = -1;
        return nullptr;
    }
    void* block = callerBuffer;
    if (!useCallerBuffer) {
        block = nullptr;
        // An empty file allocates nothing and returns null with size 0, the same answer as a file
        // that cannot be opened.
        if (count != 0) {
            block = AllocateUnder(heapCategory, allocFlag, static_cast<uint32_t>(count), kWholeFileLine);
            if (block == nullptr) {
                vqd::file_close(file);
                if (outSize != nullptr) *outSize = -1;
                return nullptr;
            }
        }
    }
    const int64_t got = count != 0 ? vqd::file_read(file, block, static_cast<uint32_t>(count)) : 0;
    vqd::file_close(file);
    if (got != static_cast<int64_t>(count)) {
        // A short or failed read hands nothing back: a new buffer goes, and the size says -1.
        if (!useCallerBuffer) vqd::heap_free(block);
        if (outSize != nullptr) *outSize = -1;
        // With a caller buffer the pointer comes back even after a failed read, so such callers
        // must look at outSize for -1.
        return useCallerBuffer ? callerBuffer : nullptr;
    }
    if (outSize != nullptr) *outSize = static_cast<int32_t>(count);
    return block;
}
