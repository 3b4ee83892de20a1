// The action-set loader of the motion system ("data/motion/ActionSet.cas"): motion ids by motion name.
// Minimal for now: no file is read; the names are whatever the motion system (or a test) puts in the list.
#pragma once

#include <cstdint>
#include <cstring>

class CFileMotionSet {
public:
    static constexpr uint32_t kNames = 64;
    static constexpr uint32_t kNameBytes = 64;
    struct Entry {
        char name[kNameBytes];
        uint32_t id;
    };
    // The motion id of an exact motion name; 0 when absent.
    uint32_t FindByName(const char* name) const {
        for (uint32_t i = 0; name != nullptr && i < count; ++i)
            if (std::strcmp(entries[i].name, name) == 0) return entries[i].id;
        return 0;
    }
    Entry entries[kNames] = {};
    uint32_t count = 0;
};

// The loaded action set; null until the motion system has loaded it.
inline CFileMotionSet* g_pFileMotionSet = nullptr;
