// The screen mask the title opens and closes. Minimal for now: it only remembers whether it is shown.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShootingMask {
public:
    static void Show() { s_shown = 1; }
    static void Hide() { s_shown = 0; }
    static inline int32_t s_shown = 0;
};

}  // namespace MGShooting
