// The file manager: the ring of file requests stepped once per frame within a time budget.
// Minimal for now: only the boot-mode fields and an empty frame step.
#pragma once

#include <cstdint>

constexpr uint32_t kFileManagerNormalBudgetMs = 33;
constexpr uint32_t kFileManagerBootBudgetMs = 66;
constexpr int32_t kFileManagerNoStepLimit = -1;
constexpr int32_t kFileManagerNormalSteps = 1;

class CFileManager {
public:
    void Update() {}

    uint8_t m_loadingMode = 0;  // while set, the head request keeps being stepped while its input is pending
    uint32_t m_frameBudgetMs = kFileManagerNormalBudgetMs;
    int32_t m_stepsPerFrame = kFileManagerNormalSteps;
};

// The one file manager; null until game initialisation creates it.
inline CFileManager* g_pFileManager = nullptr;
