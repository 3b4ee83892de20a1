// The betting layout of the roulette table: the grid of bet spots and what each pays, the bets on the table,
// the cursor, the bet timer and the end of betting, and the result marking with the number history.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/minigame/11Roulette/roulette_task.h"

class CActionMinigameBet;
class InputMouse;

namespace mng_billiard {
class CBilliardInputBase;
}  // namespace mng_billiard

namespace mng_roulette {

class CRouletteTaskRule;
class CRouletteTaskSystemMessage;
class CRouletteTaskCamera;

constexpr int32_t kBoardRows = 11;
constexpr int32_t kBoardColumns = 26;
constexpr int32_t kBoardCells = kBoardRows * kBoardColumns;  // 286
constexpr int32_t kBetNoSpot = 64;
constexpr int32_t kBetDoubleZero = 37;
constexpr int32_t kBetStraightOdds = 36;
constexpr int32_t kBetTableLimit = 1000;
constexpr int32_t kBetTableLimitEvent = 2000;
constexpr int32_t kBetEventPlaces = 5;
constexpr int32_t kBetTimerFrames = 1859;
constexpr int32_t kHistoryLength = 8;
constexpr int32_t kChipKinds = 4;
constexpr int32_t kChipValues[kChipKinds] = {1, 5, 25, 100};
constexpr float kChipHeight = 0.003f;
// Chips paid back without a notice; chips won also count toward the chips-won total.
constexpr uint32_t kChipsNoNotice = 0x80000000u;
constexpr uint32_t kChipsWonNoNotice = 0x90000000u;
constexpr int32_t kChipCounter = 1;
constexpr int32_t kCurrentProtagonist = 4;

// Pad bits the board reads.
constexpr uint32_t kBoardPadWheelShot = 1u << 4;
constexpr uint32_t kBoardPadCloseUpShot = 1u << 5;
constexpr uint32_t kBoardPadQuickBet = 1u << 7;
constexpr uint32_t kBoardPadItem = 1u << 3;
constexpr uint32_t kBoardPadRules = 1u << 2;
constexpr uint32_t kBoardPadUp = 1u << 28;
constexpr uint32_t kBoardPadDown = 1u << 29;
constexpr uint32_t kBoardPadLeft = 1u << 30;
constexpr uint32_t kBoardPadRight = 1u << 31;
// Camera shots: the table, the wheel, the board close-up.
constexpr int32_t kBoardShotTable = 0;
constexpr int32_t kBoardShotWheel = 1;
constexpr int32_t kBoardShotCloseUp = 2;

// The present window the items are used from, and the items that force the result.
constexpr int32_t kBoardItemShopKind = 4;
constexpr int32_t kBoardItemShop = 0x550001;
// The item window draws at this order, above the table's screens.
constexpr int32_t kItemWindowDrawOrder = 0x3000;
constexpr uint16_t kBoardForcingItems[3] = {478, 479, 480};

// The table's texts as built in. Each is shown from its entry of the loaded string table when that entry has
// a text (BoundOrBuiltIn), so the player reads them in the table's language.
constexpr const char* kBetEndQuestion = "ベットを終了してもよろしいですか？";
constexpr const char* kBetStakeLabel = "賭けチップ";
constexpr const char* kBetHeldLabel = "所持チップ";
constexpr const char* kBetTooFewChips = "チップが足りません。";
constexpr const char* kBetFivePlaces = "チップを賭けられる場所は5箇所までです。";
constexpr const char* kBetIntroText = "チップをベットしてください。\n%d枚まで賭けられます。";
constexpr const char* kBetOddsText = "このオッズは%d倍です。\n残り%s枚ベットできます。";
constexpr const char* kBetOddsFullText = "このオッズは%d倍です。\nこれ以上ベットできません。";

// The binding keeps an entry only when its printf conversions are those its reader passes, so a bound format
// entry is safe to format with.

// The bet-spot code of a grid cell; kBetNoSpot outside the grid.
int32_t BetGrid(int32_t row, int32_t column);
// Chips paid back per chip bet on a code, the stake included (before the event doubling).
int32_t BetOdds(int32_t code);
// Whether the spot of the cell (row, column) wins for the number (0-37, 37 = 00).
bool BetWins(int32_t row, int32_t column, int32_t number);
// The cell that keeps the bets of the spot at (row, column).
void BetSpotCell(int32_t row, int32_t column, int32_t* outRow, int32_t* outColumn);
// The number's colour: 0 black, 1 red, 2 green.
int32_t BoardNumberColour(int32_t number);
// The cell a number is marked on.
void NumberCell(int32_t number, int32_t* outRow, int32_t* outColumn);
// The centre of a cell in board coordinates (u, v), and its table position x, z.
void CellPosition(int32_t row, int32_t column, float* u, float* v);
void BoardToTable(float u, float v, float* x, float* z);
// The value written with at least minDigits digits and a comma before every group of three from the right.
// Returns the length written (the text is cut to fit the buffer).
int32_t FormatChips(char* out, size_t size, int32_t value, int32_t minDigits);
// The outline of a spot on the board in board coordinates (u, v): a rectangle or a five-cornered plate, drawn
// as a fan from its first point. Returns the number of points (0 for a spot drawn with no outline of its own).
int32_t CellOutline(int32_t code, float u[5], float v[5]);
// Fills the outline of a spot on the table surface in the colour (0xAARRGGBB).
void CellHighlight(int32_t code, uint32_t colour);
constexpr uint32_t kCellHighlightColour = 0x80ffffffu;
// The mouse's board: the screen points (1280 x 720) that stand for cells, and the cell each stands for.
constexpr int32_t kBoardMousePoints = 159;
// Splits an amount into chips from the largest value down; counts[k] chips of kChipValues[k]. Returns the
// number of chips.
int32_t SplitChips(int32_t amount, int32_t counts[kChipKinds]);

class CRouletteTaskLayout final : public CRouletteTask<CRouletteTaskLayout> {
public:
    CRouletteTaskLayout();
    ~CRouletteTaskLayout() override;

    // Runs the bet timer (ending betting in the same frame it runs out), then the job, then feeds the bet
    // bar, the bet frame, the last stake and the history.
    void Update() override;
    // The draw passes: the bound handler, then what the board itself draws in that pass (the chips, the
    // cursor highlight, the table's shadow-caster box).
    void InvokeHandler(int32_t binding) override;
    // The chip stacks of every spot, drawn in a scene pass.
    void DrawChips(int32_t pass);
    // The cursor entity's model over the chips of the cursor's spot (handler of pass 10 while betting).
    void DrawCursor();
    // Stands the cursor entity on the cursor's cell and gives that point.
    void PlaceCursor(float* x, float* y, float* z);

    void ClearBets();
    void StartBetting();
    void ShowResult(int32_t number);
    int32_t TotalBet() const;
    int32_t MinimumBet() const { return 1; }
    int32_t TableLimit() const;
    int32_t RemainingBet() const;
    int32_t PlacesUsed() const;
    int32_t Payout(int32_t number) const;
    bool HasWinningBet(int32_t number) const;
    // Opens or closes the system message window when that changes.
    void SetMessageOpen(int32_t open);

    // The cursor steps by e columns and d rows (each -1, 0 or 1), passing over cells that are no spot and
    // snapping between the wide spots.
    void MoveCursor(int32_t e, int32_t d);
    // The pad's quick bet on the cursor's spot: takes the bet back, or bets the last stake again.
    void QuickBet();
    // The player confirms the end of betting.
    void EndBettingByPlayer();

    // The height of the chips stacked on the spot of a cell.
    float StackHeight(int32_t row, int32_t column);
    int32_t Bet(int32_t row, int32_t column) const;
    int32_t& CanonicalBet(int32_t row, int32_t column);
    // The last text typed into the system message window.
    const char* LastText() const { return lastText; }

    // The steps of the betting job.
    void BettingIntro();
    void BettingResume();
    void BettingInput();
    void AskEndBetting();
    void WaitEndAnswer();
    void OpenItemWindow();
    void OpenItemShop();
    void ItemChosen();
    void OpenStake();
    void StakeWait();
    void StakeDone();
    void EndBetting();
    void OpenRuleMenu();
    void WaitRuleMenu();
    // The steps of the result job.
    void ResultCloseUp();
    void WaitCloseUp();
    void MarkerStart();
    void MarkerDrop();
    void ShowNumber();
    void HideNumber();
    void EndResult();

    int32_t resultFlag = 0;
    int32_t cursorColumn = 0;
    int32_t cursorRow = 0;
    int32_t stakeCancelled = 0;
    int32_t resultNumber = 0;
    float markerProgress = 0.0f;
    int32_t messageOpen = 0;
    // The table's texts and the rule menu, run by the scene's task list.
    CRouletteTaskSystemMessage* systemMessage = nullptr;
    CRouletteTaskRule* ruleTask = nullptr;
    uint8_t ruleMenuOpen = 0;
    int32_t bets[kBoardCells] = {};
    int32_t betsOnTable = 0;
    int32_t stakeWindowOpen = 0;
    int32_t betTimer = 0;
    int32_t endedByPlayer = 0;
    int32_t snapBetFrame = 0;
    int32_t lastStake = 0;
    // The chips held when the stake window opened.
    int32_t chipsAtStake = 0;
    // The amount the stake window showed last, so each change the player makes is heard once.
    int32_t stakeShown = 0;
    int32_t frameCounter = 0;
    int32_t history[kHistoryLength];
    // The shot betting asked the camera for; what the camera shows is its own record.
    int32_t cameraShot = kBoardShotTable;
    // The camera the board cuts and moves in; null: the shots are only recorded.
    CRouletteTaskCamera* camera = nullptr;
    // The input betting reads; null: the scene's pad.
    mng_billiard::CBilliardInputBase* input = nullptr;

private:
    void StepNow(Handler handler);
    void CutCamera(int32_t shot);
    // The scene's cursor and win-marker entities shown or hidden; without a scene nothing happens.
    void ShowCursor(bool shown);
    void ShowWinMarker(bool shown);
    bool CursorShown() const;
    mng_billiard::CBilliardInputBase* Input() const;
    // The cursor step of one axis: a held direction repeats up to the edge, a new press wraps.
    int32_t AxisStep(mng_billiard::CBilliardInputBase* in, uint32_t less, uint32_t more, bool atLess, bool atMore) const;
    void MoveByPad(mng_billiard::CBilliardInputBase* in);
    // The cell of the board point nearest the mouse, when the mouse is over the board.
    void PointByMouse(InputMouse* mouse);
    void DrawCursorHighlight();
    void AddShadowBox();
    // The chips are on screen: always while a result is marked, otherwise off the wheel shot.
    bool ChipsSeen() const;
    // The amount drawn on the spot of a cell: the stake window's while it stakes that spot.
    int32_t ShownAmount(int32_t row, int32_t column);
    // Shows or hides the bet bar, the bet frame, the last stake, the history and the event icon.
    void ShowScreens(bool shown, bool withBarAndFrame);
    CActionMinigameBet* StakeWindow() const;
    void TypeText(const char* text);
    void ShowOdds();
    bool EventMode() const;
    char lastText[512] = {};
};

}  // namespace mng_roulette
