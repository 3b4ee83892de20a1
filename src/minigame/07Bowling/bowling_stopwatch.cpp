/*
 * Keeps up to 64 heap-allocated timer entries looked up by name: Begin stores a start count, End
 * stores the difference, and Dump prints the results until Clear frees them.
 */
#include "src/minigame/07Bowling/bowling_stopwatch.h"

#include <cstdio>

#include "engine/system/debug_output.h"
#include "engine/system/time.h"

namespace mng_bowling {

// Names are compared by content, so equal text at two addresses finds one entry.
const CSectionStopwatch::Entry* CSectionStopwatch::Find(const char* name) const {
    if (name == nullptr) return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i]->name == name) return entries[i];
    return nullptr;
}

bool CSectionStopwatch::Begin(const char* name) {
    if (name == nullptr) return false;
    auto* entry = const_cast<Entry*>(Find(name));
    // A known name only gets a new start, even in a full table; its last elapsed value stands
    // until the next End.
    if (entry == nullptr) {
        if (count >= kCapacity) return false;
        entry = new Entry;
        entry->name = name;
        entries[count++] = entry;
    }
    entry->start = vqd::time_counter();
    return true;
}

bool CSectionStopwatch::End(const char* name) {
    // The counter is read before the look-up so that the look-up is not measured.
    const int64_t now = vqd::time_counter();
    auto* entry = const_cast<Entry*>(Find(name));
    if (entry == nullptr) return false;
    entry->end = now;
    entry->elapsed = now - entry->start;
    return true;
}

void CSectionStopwatch::FormatEntry(char* out, uint32_t size, int32_t index, const Entry& entry) {
    if (out == nullptr || size == 0) return;
    // A section begun but not yet ended has elapsed 0 and prints 0; a negative difference does
    // too.
    const uint64_t ticks = entry.elapsed > 0 ? uint64_t(entry.elapsed) : 0;
    std::snprintf(out, size, " No [%01d] %s = %d \n", index, entry.name.c_str(), int32_t(vqd::time_ticks_to_msec(ticks)));
}

void CSectionStopwatch::Dump() const {
    char line[256];
    for (uint32_t i = 0; i < count; ++i) {
        FormatEntry(line, sizeof line, int32_t(i), *entries[i]);
        // The line goes through %s because a name may hold a percent sign.
        vqd::debug_print("%s", line);
    }
}

void CSectionStopwatch::Clear() {
    for (uint32_t i = 0; i < count; ++i) {
        delete entries[i];
        entries[i] = nullptr;
    }
    count = 0;
}

}  // namespace mng_bowling
