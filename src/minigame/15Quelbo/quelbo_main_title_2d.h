// The quiz machine's title screen.
// Minimal for now: its layout is not built yet; it is ready at once.
#pragma once

#include <cstdint>

namespace mng_quelbo {

class CMainTitle2D {
public:
    bool IsReady() const { return true; }
    void Open() { Opened = true; }
    bool Opened = false;
};

}  // namespace mng_quelbo
