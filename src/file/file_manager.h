// The file manager: the ring of file requests stepped once per frame within a time budget.
// Minimal for now: the boot-mode fields, a count of active requests that a frame step finishes one at a
// time, cancelling, and waiting for the ring to drain.
#pragma once

#include <cstdint>

constexpr uint32_t kFileManagerNormalBudgetMs = 33;
constexpr uint32_t kFileManagerBootBudgetMs = 66;
constexpr int32_t kFileManagerNoStepLimit = -1;
constexpr int32_t kFileManagerNormalSteps = 1;
constexpr int32_t kFileManagerRequestCount = 4096;

class CFileManager {
public:
    CFileManager() = default;
    explicit CFileManager(int32_t requestCount) : m_requestCount(requestCount) {}

    // Steps the request at the head of the ring.
    void Update() {
        if (m_activeRequests > 0) --m_activeRequests;
    }
    // Marks every active request cancelled.
    void CancelAll() { m_cancelled += m_activeRequests; }
    // Keeps updating until no request is active.
    void WaitAll() {
        while (m_activeRequests > 0) Update();
    }

    uint8_t m_loadingMode = 0;  // while set, the head request keeps being stepped while its input is pending
    uint32_t m_frameBudgetMs = kFileManagerNormalBudgetMs;
    int32_t m_stepsPerFrame = kFileManagerNormalSteps;
    int32_t m_requestCount = kFileManagerRequestCount;
    int32_t m_activeRequests = 0;
    int32_t m_cancelled = 0;
};

// The one file manager; null until game initialisation creates it.
inline CFileManager* g_pFileManager = nullptr;
