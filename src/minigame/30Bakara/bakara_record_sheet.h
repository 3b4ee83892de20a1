// A customer's score sheet: the result of every coup it sat through, at most 999.
// Minimal for now: results and losses are kept; the sheet's counters come with the customers.
#pragma once

#include <cstdint>
#include <cstddef>
#include <vector>

namespace mng_bakara {

constexpr int32_t kSheetCapacity = 999;

class CRecordSheet {
public:
    struct Entry {
        int32_t result = 3;
        int32_t lost = 0;
    };
    void Record(int32_t result, int32_t lost) {
        if (int32_t(entries.size()) >= kSheetCapacity) return;
        entries.push_back({result, lost});
    }
    int32_t Count() const { return int32_t(entries.size()); }
    const Entry* GetEntry(int32_t i) const { return i >= 0 && i < Count() ? &entries[size_t(i)] : nullptr; }
    std::vector<Entry> entries;
};

}  // namespace mng_bakara
