// The screen mask the title and the run end open and close. Minimal for now: it only remembers whether
// it is shown.
#pragma once

#include <cstdint>

namespace MGShooting {

class MGShooting2Mask {
public:
    static void Show() { s_shown = 1; }
    static void Hide() { s_shown = 0; }
    static inline int32_t s_shown = 0;
};

}  // namespace MGShooting
