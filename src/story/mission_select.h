// What the mission-select screens are told from outside: the mission type on which they open their cursor.
// The screens themselves are not part of this game's build; the value is kept for whoever opens one.
#pragma once

#include <cstdint>

class CActionMissionSelect {
public:
    // -1 for none.
    static void SetLastMissionType(int32_t type) { s_lastMissionType = type; }
    static int32_t GetLastMissionType() { return s_lastMissionType; }

private:
    static inline int32_t s_lastMissionType = -1;
};
