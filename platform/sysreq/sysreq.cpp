#include "platform/sysreq/sysreq.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/message_box.h"

namespace plat::sysreq {
namespace {

struct State {
    std::mutex mu;
    bool failing = false;
    int checks = 0;
    std::vector<std::u16string> shown;
};

bool env_failing() {
    const char* v = std::getenv("ZELK_SYSREQ_FAIL");
    return v && std::strcmp(v, "1") == 0;
}

State& state() {
    static State* s = [] {
        auto* st = new State;
        st->failing = env_failing();
        return st;
    }();
    return *s;
}

// Requirement names are short ASCII texts; anything else is shown as '?'.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

int check(void*, void*, const char*, int) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    ++s.checks;
    return s.failing ? 1 : 0;
}

int show_msg(const char16_t* requirement) {
    std::u16string what = requirement ? std::u16string(requirement) : std::u16string();
    bool failing = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mu);
        s.shown.push_back(what);
        failing = s.failing;
    }
    if (!failing) return 0;
    plat::os::message_box("This computer does not meet the system requirements. " + narrow(what),
                          "System requirements", plat::os::kMbOk | plat::os::kMbIconError);
    return 1;
}

void SysreqControl::reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.failing = env_failing();
    s.checks = 0;
    s.shown.clear();
}

void SysreqControl::set_failing(bool failing) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    s.failing = failing;
}

bool SysreqControl::failing() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.failing;
}

int SysreqControl::check_calls() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.checks;
}

std::vector<std::u16string> SysreqControl::requirements_shown() const {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mu);
    return s.shown;
}

SysreqControl& control() {
    static SysreqControl c;
    return c;
}

}  // namespace plat::sysreq
