// A running ultimate challenge for a test: puts hand-over record 2 (group, index) for the scope, with the
// settings snapshot that holds the records made for it when none exists; the record is taken and the
// snapshot the scope made is destroyed again at the end.
#pragma once

#include <cstdint>

#include "src/action/action_ultimate.h"
#include "src/save_data/game_records.h"

class ScopedChallengeRecord {
public:
    ScopedChallengeRecord() : madeSnapshot(!SnapshotExists()) {
        if (madeSnapshot) CreateSettingsSnapshot();
    }
    ScopedChallengeRecord(int32_t group, int32_t index) : ScopedChallengeRecord() { Set(group, index); }
    ~ScopedChallengeRecord() {
        Clear();
        if (madeSnapshot) DestroySettingsSnapshot();
    }
    ScopedChallengeRecord(const ScopedChallengeRecord&) = delete;
    ScopedChallengeRecord& operator=(const ScopedChallengeRecord&) = delete;

    void Set(int32_t group, int32_t index) { PutUltimateHandOver(group, index); }
    void Clear() { TakeUltimateHandOver(nullptr); }

private:
    static bool SnapshotExists() { return HasSettingsSnapshot(); }
    bool madeSnapshot;
};
