// The file manager: a fixed ring of file requests that the game steps once per frame, strictly in ring
// order and within a time budget. A request opens its file (mounted archives first, then the disk), takes
// its size, allocates its buffer under the request's heap category, reads, closes and then calls its
// completion on the main thread, exactly once. Loaders (CFileBase) are its callers.
#pragma once

#include <cstdint>

constexpr uint32_t kFileManagerNormalBudgetMs = 33;
constexpr uint32_t kFileManagerBootBudgetMs = 66;
constexpr int32_t kFileManagerNoStepLimit = -1;
// Requests finished per frame outside the boot load (stepping also stops at the first pending read).
constexpr int32_t kFileManagerNormalSteps = 1;
constexpr int32_t kFileManagerRequestCount = 4096;
// The request index that names no request.
constexpr uint16_t kFileRequestNone = 0xFFFF;
// A size limit of -1: no cap.
constexpr uint32_t kFileSizeNoLimit = 0xFFFFFFFFu;
// The heap category given with a caller buffer: none is allocated under it.
constexpr uint32_t kFileNoHeapCategory = 16;

// Called once per request on the main thread: (user data, bytes delivered, 1 delivered / 0 failed or
// cancelled, engine file handle left open by an index-only read, else 0).
using FileCompletion = void (*)(void* user, uint32_t size, int32_t result, uint32_t fileHandle);

struct CFileRequest;

class CFileManager {
public:
    CFileManager() : CFileManager(kFileManagerRequestCount) {}
    explicit CFileManager(int32_t requestCount);
    // Cancels every request and runs the ring dry first.
    ~CFileManager();
    CFileManager(const CFileManager&) = delete;
    CFileManager& operator=(const CFileManager&) = delete;

    // Queues a read of a whole file. With an out pointer the manager allocates a buffer of the file's
    // size (capped by sizeLimit; kFileSizeNoLimit for none) under heapCategory, with allocFlag on the
    // engine's boolean stack around the allocation, and stores it there before reading; without one it
    // reads min(file size, sizeLimit) bytes into buffer. indexOnly reads only the index block of a ".par"
    // pack and leaves the file open for the completion. The request's index, or kFileRequestNone when
    // the ring is full (reported; nothing is queued and the completion never runs).
    uint16_t RequestRead(const char* path, void* buffer, uint32_t sizeLimit, FileCompletion completion, void* user,
                         bool blocking, void** outBuffer, uint32_t heapCategory, bool allocFlag, bool indexOnly,
                         bool reserved = false);
    // Queues a request that reads nothing: in its turn its completion gets (user, size, 1, 0), or (0, 0)
    // when it was cancelled first.
    uint16_t QueueReadyBuffer(const char* path, void* buffer, uint32_t size, FileCompletion completion, void* user);
    // Reads min(file size, sizeLimit) bytes at once on the calling thread, into a new buffer under the heap
    // category (allocFlag pushed around the allocation) or into the caller's buffer. Unless noDrain is
    // set the head request is finished first. The byte count (or -1 after a failed read) goes to
    // outSize; a file that cannot be opened gives null and size 0.
    void* LoadWholeFile(const char* path, uint32_t heapCategory, bool allocFlag, bool useCallerBuffer,
                        void* callerBuffer, uint32_t sizeLimit, int32_t* outSize, bool noDrain);
    // Sets the cancel flag of a request in use: false only for an index outside the ring.
    bool CancelRequest(uint16_t index);
    // Steps one request out of ring order until it has completed: true when it had to wait.
    bool WaitRequest(uint16_t index);
    // Frees the head request when it has completed, else steps it until it completes: true when the
    // ring moved on.
    bool Drain();
    // One frame's work: steps the head request, then the next, within the frame budget and step limit;
    // outside loading mode it stops at the first request that waits for its input.
    void Update();
    // Marks every request in use cancelled.
    void CancelAll();
    // Keeps stepping until no request is in use: true when it had to step at all.
    bool WaitAll();
    // True while any request slot is in use.
    bool HasPendingRequests() const;
    // Requests in use (queued, running or completed but not yet freed).
    int32_t ActiveRequestCount() const;
    // The ring's write index: the slot the next request takes.
    uint16_t WriteIndex() const { return m_writeIndex; }
    int32_t Capacity() const { return m_requestCount; }
    // The state word of a slot (0 free), or 0 for an index outside the ring.
    uint32_t RequestState(uint16_t index) const;

    // Settings the boot load, the loading screen and stage loads change.
    uint8_t m_loadingMode = 0;  // while set, a request waiting for its input keeps being stepped
    uint32_t m_frameBudgetMs = kFileManagerNormalBudgetMs;
    int32_t m_stepsPerFrame = kFileManagerNormalSteps;  // requests finished per frame; negative: no limit
    int32_t m_normalStepsPerFrame = kFileManagerNormalSteps;
    // Raised (by a texture pack after its walk, for one) to end this frame's stepping; Update clears it.
    uint8_t m_yieldFlag = 0;
    // While set every new request is blocking.
    uint8_t m_forceBlocking = 0;
    int32_t m_requestCount = kFileManagerRequestCount;

private:
    enum class StepMode { kFrame, kWait };
    // Advances a request as far as it can go without waiting: false when it waits for input or memory.
    bool Step(CFileRequest& request, StepMode mode);
    uint16_t TakeSlot(const char* path);
    void Complete(CFileRequest& request, uint32_t size, int32_t result, uint32_t fileHandle);
    void Fail(CFileRequest& request);
    void FreeHead();

    CFileRequest* m_ring = nullptr;
    uint16_t m_head = 0;
    uint16_t m_writeIndex = 0;
    uint32_t m_generation = 0;
};

// The one file manager; null until game initialisation creates it.
inline CFileManager* g_pFileManager = nullptr;
