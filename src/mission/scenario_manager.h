// The scenario manager: scenario state and the scenario data files.
#pragma once

#include <cstdint>

class CFileBase;

// The current record of a scenario data file and the bounds of the file image it lies in, so that a reader
// can check the record's self-relative offsets before following them.
struct ScenarioRecordView {
    const uint8_t* record = nullptr;  // kScenarioRecordBytes bytes
    const uint8_t* fileBegin = nullptr;
    const uint8_t* fileEnd = nullptr;
};
constexpr uint32_t kScenarioRecordBytes = 64;

class CScenarioManager {
public:
    static constexpr int kDataFiles = 8;

    // The manager's data file n, or null when it is absent, not loaded or not ready.
    // Minimal for now: the data files that are loaded and ready, which nothing loads yet (tests set them).
    CFileBase* GetLoadedFile(int n) { return n >= 0 && n < kDataFiles ? ready_files[n] : nullptr; }
    CFileBase* ready_files[kDataFiles] = {};

    // The current record of data file n; false when the file is not loaded.
    // Minimal for now: answers the record a caller handed to m_standInRecords, if any.
    bool GetCurrentRecord(int n, ScenarioRecordView* out) const {
        if (n < 0 || n >= kDataFiles || out == nullptr || m_standInRecords[n].record == nullptr) return false;
        *out = m_standInRecords[n];
        return true;
    }
    ScenarioRecordView m_standInRecords[kDataFiles] = {};
};

// The one scenario manager; null until the game creates it.
inline CScenarioManager* g_pScenarioManager = nullptr;
