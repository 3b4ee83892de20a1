#include "platform/os/message_box.h"

#include <cstdio>
#include <mutex>

#include "platform/os/system_allocator.h"

namespace plat::os {
namespace {

// A record kept in memory of its own: the calls are read back after the game heap is gone.
struct StoredCall {
    SystemString text;
    SystemString caption;
    uint32_t type;
};

struct State {
    std::mutex mutex;
    int answer = 0;
    SystemVector<StoredCall> calls;
    std::function<void()> while_shown;
};

State& state() {
    static State s;
    return s;
}

// The first button of each button set, indexed by the low four bits of the type.
constexpr int kFirstButton[] = {kIdOk, kIdOk, kIdAbort, kIdYes, kIdYes, kIdRetry};

}  // namespace

int message_box(std::string_view text, std::string_view caption, uint32_t type) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                 static_cast<int>(text.size()), text.data());
    State& s = state();
    std::function<void()> while_shown;
    int answer;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.push_back({SystemString(text.data(), text.size()), SystemString(caption.data(), caption.size()), type});
        while_shown = std::move(s.while_shown);
        s.while_shown = nullptr;
        const uint32_t buttons = type & 0xF;
        answer = s.answer != 0 ? s.answer : buttons < std::size(kFirstButton) ? kFirstButton[buttons] : kIdOk;
    }
    // Run without the lock: what the user does meanwhile may show boxes of its own.
    if (while_shown) while_shown();
    return answer;
}

int32_t SystemMessageBoxA(void* /*owner*/, const char* text, const char* caption, uint32_t type) {
    return message_box(text != nullptr ? std::string_view(text) : std::string_view(),
                       caption != nullptr ? std::string_view(caption) : std::string_view(), type);
}

void MessageBoxControl::set_answer(int answer) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().answer = answer;
}

std::vector<MessageBoxCall> MessageBoxControl::calls() const {
    std::lock_guard<std::mutex> lock(state().mutex);
    std::vector<MessageBoxCall> out;
    for (const StoredCall& c : state().calls)
        out.push_back({std::string(c.text.data(), c.text.size()), std::string(c.caption.data(), c.caption.size()), c.type});
    return out;
}

void MessageBoxControl::while_next_shown(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().while_shown = std::move(action);
}

void MessageBoxControl::clear() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().answer = 0;
    state().while_shown = nullptr;
}

MessageBoxControl& message_box_control() {
    static MessageBoxControl control;
    return control;
}

}  // namespace plat::os
