#include "platform/help/help.h"

#include <mutex>

namespace plat::help {
namespace {

constexpr uint32_t kCookie = 0x48454C50;  // "HELP"

struct State {
    std::mutex mu;
    bool running = false;
    uint32_t starts = 0;
    uint32_t stops = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void* help_command(void*, const char*, uint32_t command, uintptr_t data) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    if (command == kHelpInitialize) {
        if (data) *reinterpret_cast<uint32_t*>(data) = kCookie;
        if (!s.running) {
            s.running = true;
            ++s.starts;
        }
    } else if (command == kHelpUninitialize) {
        if (s.running && data == kCookie) {
            s.running = false;
            ++s.stops;
        }
    }
    return nullptr;
}

void HelpControl::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.running = false;
    s.starts = s.stops = 0;
}

bool HelpControl::running() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.running;
}

uint32_t HelpControl::starts() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.starts;
}

uint32_t HelpControl::stops() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.stops;
}

HelpControl& control() {
    static HelpControl c;
    return c;
}

}  // namespace plat::help
