// A table of named timers for measuring code sections with the performance counter.
#pragma once

#include <cstdint>
#include <string>

namespace mng_bowling {

class CSectionStopwatch {
public:
    static constexpr uint32_t kCapacity = 64;

    struct Entry {
        std::string name;
        int64_t start = 0;
        int64_t end = 0;
        int64_t elapsed = 0;
    };

    CSectionStopwatch() = default;
    ~CSectionStopwatch() { Clear(); }
    CSectionStopwatch(const CSectionStopwatch&) = delete;
    CSectionStopwatch& operator=(const CSectionStopwatch&) = delete;

    // Starts the named section, reusing its entry; false when a new name finds the table full.
    bool Begin(const char* name);
    // Ends the named section; false for a name that was never begun.
    bool End(const char* name);
    // Prints every section's elapsed milliseconds.
    void Dump() const;
    // One entry's line of the dump, cut to the buffer.
    static void FormatEntry(char* out, uint32_t size, int32_t index, const Entry& entry);
    void Clear();

    const Entry* Find(const char* name) const;
    uint32_t Count() const { return count; }

private:
    Entry* entries[kCapacity] = {};
    uint32_t count = 0;
};

}  // namespace mng_bowling
