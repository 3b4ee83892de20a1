// A customer's score sheet: every coup's result and whether the customer lost it, the wins, and how long the
// current runs of wins and losses are.
#pragma once

#include <cstdint>

namespace mng_bakara {

constexpr int32_t kSheetEntries = 1000;
// The last entry is never written: a sheet is full at 999.
constexpr int32_t kSheetCapacity = 999;

class CScoreSheet {
public:
    struct Entry {
        int32_t result = 3;  // 0 tie, 1 banker, 2 player; 3 empty
        int32_t lost = 2;    // 0 won, 1 lost; 2 empty
        int32_t number = -1;
    };

    CScoreSheet() = default;
    virtual ~CScoreSheet() = default;

    void Push(int32_t result, int32_t lost);
    // Entry n; callers stay below the entry count.
    const Entry& GetEntry(uint32_t n) const { return entries[n < uint32_t(kSheetEntries) ? n : 0]; }
    float WinRatio() const { return entryCount == 0 ? 0.0f : float(winCount) / float(entryCount); }
    int32_t Count() const { return int32_t(entryCount); }

    uint32_t entryCount = 0;
    uint32_t winCount = 0;
    uint32_t winRepeat = 0;
    uint32_t lossRepeat = 0;
    Entry entries[kSheetEntries];
};

// The sheet as the HUD's score list knows it.
class CRecordSheet final : public CScoreSheet {
public:
    void Record(int32_t result, int32_t lost) { Push(result, lost); }
};

}  // namespace mng_bakara
