// The dealer's talk lines at the table and the talk window's show and hide.
// Minimal for now: it records every line asked for; a line counts as open for `holdFrames` updates (0: it is
// over at once) until the message layer comes.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_blackjack {

constexpr uint32_t kTalkTable = 0x1020232;
constexpr uint32_t kTalkPrompt = 0x1D70001;
constexpr uint32_t kTalkResult = 0x1D70002;
constexpr uint32_t kTalkMenu = 0x1D70003;

struct BJTalkLine {
    uint32_t talk;
    int32_t line;
};

class CDealerTalk {
public:
    void Request(uint32_t talk, int32_t line) {
        lines.push_back({talk, line});
        openFrames = holdFrames;
    }
    void Cancel() { openFrames = 0; }
    void Close() { openFrames = 0; }
    bool IsOpen() const { return openFrames > 0; }
    void ShowWindow() { windowShown = 1; }
    void HideWindow() { windowShown = 0; }
    void Update() {
        if (openFrames > 0) --openFrames;
    }
    bool Said(uint32_t talk, int32_t line) const {
        for (const BJTalkLine& l : lines)
            if (l.talk == talk && l.line == line) return true;
        return false;
    }

    std::vector<BJTalkLine> lines;
    int32_t openFrames = 0;
    int32_t holdFrames = 0;
    int32_t windowShown = 1;
};

}  // namespace mng_blackjack
