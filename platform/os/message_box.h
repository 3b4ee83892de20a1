// Message boxes for a program without a screen: the text goes to stderr and a configured answer comes back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::os {

// Button sets and icons (low bits choose the buttons).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbOkCancel = 0x1;
constexpr uint32_t kMbAbortRetryIgnore = 0x2;
constexpr uint32_t kMbYesNoCancel = 0x3;
constexpr uint32_t kMbYesNo = 0x4;
constexpr uint32_t kMbRetryCancel = 0x5;
constexpr uint32_t kMbIconError = 0x10;
constexpr uint32_t kMbIconWarning = 0x30;
constexpr uint32_t kMbIconInformation = 0x40;

// Answers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdAbort = 3;
constexpr int kIdRetry = 4;
constexpr int kIdIgnore = 5;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Prints caption and text to stderr and returns the configured answer (by default the first button of the set).
int message_box(std::string_view text, std::string_view caption, uint32_t type);

// The modal box of the system with an ANSI text and caption (either may be null): shown as message_box does,
// recorded for the control side, and answered with the configured answer (OK for an OK box).
int32_t SystemMessageBoxA(void* owner, const char* text, const char* caption, uint32_t type);

struct MessageBoxCall {
    std::string text;
    std::string caption;
    uint32_t type;
};

// The control side: tests choose the answer and read back what was shown.
class MessageBoxControl {
public:
    void set_answer(int answer);  // 0 restores the default answer
    // The next box runs this while it is shown, before it is answered (once): what the user does meanwhile
    // in the program's other windows. clear() drops it.
    void while_next_shown(std::function<void()> action);
    std::vector<MessageBoxCall> calls() const;
    void clear();
};
MessageBoxControl& message_box_control();

}  // namespace plat::os
