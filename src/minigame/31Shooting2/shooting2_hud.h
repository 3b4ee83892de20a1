// The second gallery's HUD: score with its bonus line, time bar and level banner. Minimal for now: the
// level controller's calls are declared as the HUD offers them and do nothing until the HUD is built.
#pragma once

#include <cstdint>

namespace MGShooting {

struct MGShooting2InfoLevelSetUp {
    uint32_t level = 0;
    char text[256] = {};
};

class MGShooting2InfoLevel {
public:
    static MGShooting2InfoLevel* Create(const MGShooting2InfoLevelSetUp& setUp) {
        (void)setUp;
        return nullptr;
    }
};

inline int32_t MGShooting2ShowScore() { return 1; }
inline void MGShooting2HideScore() {}
inline int32_t MGShooting2ShowTimer() { return 1; }
inline void MGShooting2HideTimer() {}
inline void MGShooting2HideLevel() {}
inline int32_t MGShooting2SetBonusText(int32_t t, int32_t level) {
    (void)t, (void)level;
    return 0;
}

}  // namespace MGShooting
