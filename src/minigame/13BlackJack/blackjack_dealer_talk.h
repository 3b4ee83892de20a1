// The dealer speaks through the game's talk system: each comment is line n of one of the table's talks. This
// is the table's small front end to the talk host: it starts a line (cancelling the one running) and shows,
// hides, closes or cancels the talk window. Without a talk host every operation does nothing; every window
// operation does nothing without a running message player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CCCC;
class CMsgPlay;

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
    // Takes the action manager's talk host.
    CDealerTalk();

    void Say(uint32_t talk, int32_t line);
    void Cancel();
    void Close();
    void HideWindow();
    void ShowWindow();
    void SetShown(int32_t hidden);
    void Hide();
    void Show();
    // Before the control is freed.
    void Release();
    // A line is running in the talk window.
    bool IsOpen() const;
    // Kept for the table's per-frame call; the talk host runs the lines.
    void Update() {}
    // Whether this visit asked for the line (the record holds the last kHistory lines).
    bool Said(uint32_t talk, int32_t line) const;

    static constexpr size_t kHistory = 256;
    CCCC* host = nullptr;
    uint32_t talkId = kTalkTable;
    std::vector<BJTalkLine> lines;

private:
    CMsgPlay* Running() const;
};

}  // namespace mng_blackjack
