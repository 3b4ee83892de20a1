// The help control: the program starts it before its loop and stops it after; no help page is ever shown.
// The stand-in records whether it runs.
#pragma once
#include <cstdint>

namespace plat::help {

constexpr uint32_t kHelpInitialize = 0x1C;    // data: a uint32_t* that receives the cookie
constexpr uint32_t kHelpUninitialize = 0x1D;  // data: the cookie

// Initialise starts the control (a second start while it runs only hands out the cookie again);
// uninitialise with the cookie stops it. Other commands do nothing. Always returns null (no window).
void* help_command(void* caller, const char* file, uint32_t command, uintptr_t data);

class HelpControl {
public:
    void reset();
    bool running() const;
    uint32_t starts() const;
    uint32_t stops() const;
};
HelpControl& control();

}  // namespace plat::help
