// The bowling 2-D screen (the HUD): the layout project "pjs_mg_bowling" with its 40 objects, extra copies
// of four template objects (the score-sheet marks and the split-challenge selector), and the small display
// operations the manager, its sequences, the throw input and the capturing mode call. It holds no game
// rules: callers pass the numbers, masks and texts. The layout player draws the objects.
//
// Object numbers of 40 or more are ignored by every operation. An object is "marked" by the play-state
// hold bit: a marked and hidden object stays out of sight until it is revealed or played again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/07Bowling/bowling_ranking_board.h"

class CCSEObjAll;
class CSEObj;

namespace mng_bowling {

class CBowlingScore;

constexpr const char* kBowlingLayout = "pjs_mg_bowling";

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
// The text node of a sheet cell on a panel: one row of nodes per player (top-level sibling player + 1),
// cell 0 holding the row's caption (the bowler's name).
uint32_t ScoreSheetNode(int32_t kind, int32_t player, int32_t cell);

class CBowlingScreen {
public:
    static constexpr int32_t kObjects = 40;
    static constexpr int32_t kNone = 40;
    static constexpr int32_t kSheetCells = 42;
    static constexpr int32_t kSelectorSize = 10;
    // The node of a sheet-cell copy whose frame picks the mark (0 strike, 1 spare, 2 split).
    static constexpr uint32_t kSheetMarkNode = 1;

    CBowlingScreen() = default;
    ~CBowlingScreen() { Destroy(); }
    CBowlingScreen(const CBowlingScreen&) = delete;
    CBowlingScreen& operator=(const CBowlingScreen&) = delete;

    // Creates the layout and the ranking sub-screen; returns 1.
    int32_t Create();
    // Each frame until the screen is built: the ranking sub-screen binds its objects; once the layout has
    // loaded, its objects are taken and the copies made. A project that cannot be read settles the screen
    // without objects (every operation then does nothing), so the game is not held for ever. Returns 1
    // once settled.
    int32_t Setup();
    void Destroy();
    // Built (or settled without objects) and the ranking sub-screen bound (or settled).
    bool IsLoaded() const;
    bool HasFailed() const { return failed != 0; }
    // The layout object of a number, null for 40 or more and before the screen is built.
    CSEObj* GetObject(int32_t n) const { return n >= 0 && n < kObjects ? objects[n] : nullptr; }
    bool HasObject(int32_t n) const { return GetObject(n) != nullptr; }

    // Queries.
    bool IsPlaying(int32_t n) const;
    bool IsShowing(int32_t n) const;
    bool IsInAnimation(int32_t n, int32_t a) const;
    // which 0: the object is in one of its hidden animations (2, 5 or 12); which 1: its time is at least one
    // frame before the animation's last frame.
    bool CheckAnimation(int32_t n, int32_t which) const;
    bool TestFlag4(int32_t n) const;

    // Display operations.
    void Show(int32_t n, int32_t mode);
    void Hide(int32_t n);
    void Unhide(int32_t n);
    void Play(int32_t n, int32_t a);
    void Stop(int32_t n, int32_t mode);
    void HideAll();
    // The panel object of a panel type and index (40 for none and for the ranking board).
    static int32_t PanelObject(int32_t type, int32_t index);
    void SetPanel(int32_t type, int32_t index, int32_t a);
    void ShowSheetWithSelection(const CBowlingScore& score, const int32_t* selected, int32_t current, int32_t cursor);
    // Panel 11 shows only the split-make caption instead of a sheet.
    void ShowScoreSheet(const CBowlingScore& score);
    // The text in the caption cell of a sheet row (the row of that player).
    void ShowScoreMessage(const char* text, int32_t ball);
    void ShowPinIndicator(uint32_t mask);
    void ShowPinIndicatorFor(int32_t pin);
    void ShowPower(float x);
    void ShowSpin(float s);
    void ShowPlayerTurn(int32_t a, int32_t b);
    void ShowStrikeCount(int32_t n);
    void ShowBallStock(int32_t count);
    void ShowSplitMake();
    void ShowChooseFrame();
    void ShowCaption(const char* text);
    void ResetChallengeSelector();
    void CloseChallengeSelector();
    void PlaceChallengeCursor(int32_t flag);
    void ShowChallengeList(int32_t count, const uint32_t* masks);
    void ShowFrameSelector(int32_t current, int32_t count, const int32_t* states);
    void MoveFrameSelector(int32_t current, int32_t count, const int32_t* states);
    void ShowSelectorMark(int32_t i, int32_t a);
    void ShowChallengeResult(int32_t made, int32_t total);
    void SetRankingValue(int32_t v);
    void UpdateToggleList();

    CCSEObjAll* layout = nullptr;
    CSEObj* objects[kObjects] = {};
    CSEObj* sheetCells[kSheetCells] = {};
    CSEObj* selectorItems[kSelectorSize] = {};
    CSEObj* selectorMarks[kSelectorSize] = {};
    CSEObj* selectorHighlights[kSelectorSize] = {};
    CNetRankingBoard ranking;
    std::vector<CSEObj*> toggleList;
    int32_t spinIconAngle = 0;
    int32_t loaded = 0;
    int32_t currentPanel = kNone;
    int32_t subPanel = kNone;
    int32_t failed = 0;     // the project could not be read: settled without objects
    int32_t rankingReady = 0;
    int32_t sheetCellsUsed = 0;  // mark cells placed by the last sheet

private:
    void TakeObjects();
    // The five selector items around `current`: their item indexes and the nodes of object 20 they go to.
    template <typename F>
    void ForSelectorWindow(int32_t current, int32_t count, F&& f) const;
};

}  // namespace mng_bowling
