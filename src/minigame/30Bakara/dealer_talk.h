// The dealer's lines at the baccarat table: talks of the table's talk id by line number, played by the talk
// host's message player. One line at a time: a new request cancels the running one. Without an action
// manager or a talk host every operation does nothing and every query answers 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CCCC;
class CMsgPlay;

namespace mng_bakara {

constexpr int32_t kDealerSpeaker = 0x1260064;

class CDealerTalk {
public:
    void Say(int32_t talk, int32_t line);
    void Say(int32_t line) { Say(kDealerSpeaker, line); }
    void Cancel();
    void RequestEnd();
    bool IsTalking() const;
    void SetContinue(int32_t on);
    // 1: the talk steps back while the camera looks aside; anything else brings it back.
    void SetMode(int32_t flag);
    // Before the record is deleted.
    void Release();
    int32_t CurrentLine() const { return line; }

    int32_t talkId = kDealerSpeaker;
    int32_t line = 35;
    // What the sequence asked for: every line requested this visit (the last kHistory), the window mode
    // and the continue flag it set last; they hold even while no player runs.
    static constexpr size_t kHistory = 256;
    std::vector<int32_t> lines;
    int32_t mode = 0;
    int32_t continueFlag = 1;

private:
    static CCCC* Host();
    static CMsgPlay* Running();
};

}  // namespace mng_bakara
