// The heat-action loader's view of the action set ("data/motion/ActionSet.cas"): motion ids by motion name.
// Minimal for now: no file is read; the names are whatever the motion system (or a test) puts in the list,
// until the motion manager's own action-set loader (src/motion/file_motion_set.h) is put behind it.
#pragma once

#include <cstdint>
#include <cstring>

class CFileMotionSetNames {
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
inline CFileMotionSetNames* g_pFileMotionSetNames = nullptr;
