// The bowling 2-D screen (the HUD). The score sheet's cells are worked out from the score table here;
// the layout objects are minimal for now (the layout player's bowling project): the screen records the
// calls it gets and the sheet cells it would print, so that the manager's sequences can be driven and
// checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/07Bowling/bowling_ranking_board.h"

namespace mng_bowling {

class CBowlingScore;

// One printed cell of the score sheet: a text (a pin count, "G", "-" or a frame total) or a mark (1 spare,
// 0 strike, 2 split), at a cell of a panel row: 1 + 3 x (frame - first frame shown) + ball for a ball,
// 3 + 3 x (frame - first frame shown) for a total (shifted by one on the current frame).
struct ScoreSheetCell {
    int32_t player = 0;
    int32_t frame = 0;
    int32_t cell = 0;
    int32_t mark = -1;  // -1 for a text
    std::string text;
};

// The sheet kind of a panel: 0 for panels 4 and 7, 1 for 5 and 8, 2 for 3 and 6, else 3.
int32_t ScoreSheetKind(int32_t panel);
// The cells of the sheet shown on a panel: frames from max(0, f - 2) to f (kind 2 from 0), one player or
// two (panels 2, 6, 7 and 8).
std::vector<ScoreSheetCell> BuildScoreSheet(const CBowlingScore& score, int32_t panel);

class CBowlingScreen {
public:
    struct Call {
        int32_t op, object, value;
    };
    enum : int32_t {
        kShow,
        kPlay,
        kStop,
        kHideAll,
        kPinIndicator,
        kPanel,
        kPower,
        kStrikeCount,
        kPlayerTurn,
        kSpin,
        kTargetPin,
        kScoreSheet,
        kScoreMessage,
        kChooseFrame,
        kBallStock,
        kSheetWithSelection,
        kRankingValue,
        kCaption,
        kToggleList,
    };
    bool IsLoaded() const { return loaded != 0 && rankingReady != 0; }
    // Creates the ranking sub-screen.
    int32_t Create() { return ranking.Create(); }
    // Each frame until the screen is built: the ranking sub-screen binds its objects.
    void Setup() {
        ++setupSteps;
        ranking.Bind();
    }
    void Show(int32_t object, int32_t on) { calls.push_back({kShow, object, on}); }
    void Play(int32_t object, int32_t animation) { calls.push_back({kPlay, object, animation}); }
    void Stop(int32_t object, int32_t value) { calls.push_back({kStop, object, value}); }
    void HideAll() { calls.push_back({kHideAll, -1, 0}); }
    void ShowPinIndicator(uint32_t mask) { calls.push_back({kPinIndicator, -1, int32_t(mask)}); }
    // The panel object of a panel type and index (40 for none and for the ranking board).
    static int32_t PanelObject(int32_t type, int32_t index);
    void SetPanel(int32_t type, int32_t index, int32_t animation);
    void ShowStrikeCount(int32_t n) { calls.push_back({kStrikeCount, -1, n}); }
    void ShowPlayerTurn(int32_t step, int32_t range) { calls.push_back({kPlayerTurn, range, step}); }
    void ShowSpin(float value) { calls.push_back({kSpin, -1, int32_t(value * 1000.0f)}); }
    void ShowPinIndicatorFor(int32_t pin) { calls.push_back({kTargetPin, -1, pin}); }
    // True while the object is hidden: never shown, or stopped since it was last shown or played.
    bool CheckAnimation(int32_t object, int32_t) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->op == kHideAll) return true;
            if (it->object != object) continue;
            if (it->op == kShow || it->op == kPlay) return false;
            if (it->op == kStop) return true;
        }
        return true;
    }
    void ShowPower(float value) { calls.push_back({kPower, -1, int32_t(value * 1000.0f)}); }
    void UpdateToggleList() { calls.push_back({kToggleList, -1, 0}); }
    // Panel 11 shows only the split-make caption instead of a sheet.
    void ShowScoreSheet(const CBowlingScore& score);
    void ShowScoreMessage(const char* text, int32_t ball) {
        calls.push_back({kScoreMessage, -1, ball});
        texts.push_back(text != nullptr ? text : "");
    }
    void ShowChooseFrame() { calls.push_back({kChooseFrame, 20, 0}); }
    void ShowBallStock(int32_t count) { calls.push_back({kBallStock, 31, count}); }
    void ShowSheetWithSelection(const CBowlingScore& score, const int32_t* selected, int32_t current, int32_t cursor);
    void SetRankingValue(int32_t v) {
        rankingValue = v;
        ranking.value = v;
        ranking.ShowValue();
        calls.push_back({kRankingValue, -1, v});
    }
    void ShowCaption(const char* text) {
        if (text == nullptr) return;
        calls.push_back({kCaption, 36, 0});
        texts.push_back(text);
    }

    int32_t loaded = 1;
    int32_t rankingReady = 1;
    int32_t setupSteps = 0;
    int32_t currentPanel = 40;  // none
    int32_t rankingValue = 0;
    CNetRankingBoard ranking;
    std::vector<Call> calls;
    std::vector<std::string> texts;  // the captions and messages printed, in order
    std::vector<ScoreSheetCell> sheet;  // the cells of the last sheet shown
};

}  // namespace mng_bowling
