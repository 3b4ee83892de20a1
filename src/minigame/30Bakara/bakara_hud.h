// The baccarat HUD: the table layout's panels and the win-or-lose layout.
// Minimal for now: objects are shown and hidden as flags, animations end at once, the panels' draws are
// counted; the layouts come with the HUD.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bakara {

class CCustomer;
class CCustomerPlayer;
class CRecordSheet;

constexpr int32_t kHudObjects = 11;
constexpr int32_t kHudScoreList = 7;

class CBakaraHud {
public:
    bool IsLoaded() const { return ready[0] != 0 && ready[1] != 0; }
    void Bind() {
        ready[0] = ready[1] = 1;
    }
    void ShowObject(int32_t i) {
        if (i >= 0 && i < kHudObjects) shown[i] = 1;
    }
    void HideObject(int32_t i) {
        if (i >= 0 && i < kHudObjects) shown[i] = 0;
    }
    bool IsObjectOut(int32_t i) const { return i < 0 || i >= kHudObjects || shown[i] == 0; }
    // Object i plays its shown (kind 1) animation: it is shown.
    bool IsObjectAnim(int32_t i, int32_t kind) const { return kind == 1 && !IsObjectOut(i); }
    void ShowWinLose(int32_t i) { winLose.push_back(i); }
    bool IsWinLoseState(int32_t) const { return true; }
    void HideAll() { allHidden = 1; }
    void RestoreAll() { allHidden = 0; }
    void DrawHands() { ++handDraws; }
    void DrawLimits(int32_t low, int32_t high) {
        limits[0] = low;
        limits[1] = high;
    }
    void DrawPlayerPanel(const CCustomerPlayer*) { ++panelDraws; }
    void DrawResultPanel(int32_t r, const CCustomerPlayer*) { resultDrawn = r; }
    void DrawScoreList(int32_t first, const CRecordSheet*) { scrollDrawn = first; }
    void DrawSeatPanel(const CCustomer*) { ++seatPanelDraws; }
    void DrawPrompt() { ++promptDraws; }
    int32_t ready[2] = {};
    int32_t shown[kHudObjects] = {};
    std::vector<int32_t> winLose;
    int32_t allHidden = 0;
    int32_t handDraws = 0;
    int32_t limits[2] = {};
    int32_t panelDraws = 0;
    int32_t resultDrawn = -1;
    int32_t scrollDrawn = -1;
    int32_t seatPanelDraws = 0;
    int32_t promptDraws = 0;
};

}  // namespace mng_bakara
