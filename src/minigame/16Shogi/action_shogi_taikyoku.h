// The match: the position on the table, the clocks, the move input, the dialog and the CPU's thinking, and
// the drawing of the board, the pieces, the hands and the on-screen information.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"
#include "src/minigame/16Shogi/action_shogi_controller.h"
#include "src/minigame/16Shogi/action_shogi_dialog.h"
#include "src/minigame/16Shogi/action_shogi_shikou.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"
#include "src/minigame/16Shogi/shogi_position_file.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;
class IStagePartMesh;

namespace mng_shogi {

constexpr int32_t kBoardMeshes = 12;
constexpr int32_t kHandBadges = 14;
constexpr int32_t kMeshBoard = 0;
constexpr int32_t kMeshPlayerKing = 8;
constexpr int32_t kMeshCpuKing = 9;
constexpr int32_t kMeshShade = 10;
constexpr int32_t kMeshLastMoveSign = 11;
constexpr int32_t kRankTitleBytes = 12;

// The model a piece code is drawn with: mesh index, turned over (a promoted piece) and reversed (the CPU's).
struct PieceModel {
    int32_t mesh = -1;  // -1: nothing is drawn
    bool turnedOver = false;
    bool reversed = false;
};
PieceModel PieceModelFor(int32_t code);

// One hand kind that takes a slot of a side's piece stand.
struct HandSlot {
    int32_t code = 0;
    int32_t count = 0;
    int32_t slot = 0;
    float file = 0.0f;  // the pseudo-square the piece stands on
    float rank = 0.0f;
    float badgeX = 0.0f;  // where its count badge goes on screen
    float badgeY = 0.0f;
    bool badge = false;  // two or more: the count is shown
};
// The slots of side 16 (codes 17-23) or 32 (33-39), in order; a held piece from the hand counts one less.
int32_t LayoutHandSlots(const CKyokumen& position, int32_t side, int32_t heldFromHand, HandSlot out[7]);

// The frames the four clock digit nodes are frozen at for t seconds: minutes' units, the minutes' tens (an
// unrounded fraction), seconds' tens and seconds' units.
struct ClockFrames {
    float digit[4] = {};
};
ClockFrames ClockDigits(float seconds);

// World point of a board square (file, rank in board units).
inline float SquareX(float file) { return file * -0.1f; }
inline float SquareZ(float rank) { return (rank - 1.0f) * 0.11f + 0.1f; }

constexpr int32_t kHistoryMoves = 6;
constexpr int32_t kEndWaitFrames = 180;
constexpr int32_t kShogiWinFlag = 308;
constexpr int32_t kShogiWinCounter = 14;
constexpr int32_t kTakeBacksAtStart = 3;

// Clears the story flags that remember which opponent or problem was chosen.
void ShogiClearChoiceFlags();

// The match: whose turn it is, the dialogs, take-backs, the byoyomi countdown, the ending and the result.
class CActionShogiTaikyoku : public CActionShogiBase {
public:
    using Phase = void (CActionShogiTaikyoku::*)();

    CActionShogiTaikyoku();
    ~CActionShogiTaikyoku() override;
    CActionShogiTaikyoku(const CActionShogiTaikyoku&) = delete;
    CActionShogiTaikyoku& operator=(const CActionShogiTaikyoku&) = delete;
    void Draw() override;
    void Update() override;
    int32_t QueryPauseMode() override { return kShogiPauseNoOpinion; }

    void StartMatch(const char* bookPath, int32_t firstSide, CSIXAXISListener* listener);
    void ClearByoyomi();
    void SetPlayerToMove();
    void SetCpuToMove();
    void PushHistory(const SShogiMove& m);
    void OnCheck();
    void OnCheckmate();
    void OnResign();
    void PlayerGivesUp();
    void OfferTakeBack();
    void AskTakeBack();
    void AskPromotion();
    void OpenRules();
    void ResumeTurn();
    void StartTakeBack();
    void StartEnding();

    // Phases.
    void UpdateTurnPhase();
    void DrawTurnPhase();
    void UpdateDialogPhase();
    void DrawDialogPhase();
    void TakeBackSlidePhase();
    void DrawTakeBackPhase();
    void EndWait();
    void WatchPauseEnd();
    void IdlePhase() {}
    // One step of the byoyomi countdown voice (steps 1-10; 0 idle).
    void RunCountdown();

    void DrawBoard3D();
    void DrawHud2D();
    void DrawPieceOnSquare(float file, float rank, float height, int32_t piece);
    void DrawPieceAt(float x, float y, float z, int32_t piece);
    void DrawHeldPiece(float file, float rank, float height, int32_t piece);
    void DrawSquareShade(int32_t file, int32_t rank);
    void DrawHandShades();
    // The shade mesh scaled over the whole board.
    void DrawVeil();

    bool PlayerIsMover() const { return mover == &controller; }

    Phase updatePhase = &CActionShogiTaikyoku::UpdateTurnPhase;
    Phase watchPhase = &CActionShogiTaikyoku::WatchPauseEnd;
    Phase drawPhase = &CActionShogiTaikyoku::DrawTurnPhase;
    CKyokumen* position = nullptr;
    char title[kRankTitleBytes] = "Init";
    float timeLimit = 300.0f;
    int32_t takeBacks = kTakeBacksAtStart;
    int32_t ambience = -1;
    int32_t veil = 0;
    int32_t started = 0;
    int32_t firstSide = 0;
    char bookPath[260] = {};
    CSIXAXISListener* listener = nullptr;
    CSEObj** handBadges = nullptr;
    CCSEObjAll* layout1 = nullptr;
    CCSEObjAll* layout2 = nullptr;
    IStagePartMesh** boardMeshes = nullptr;
    uint8_t record[kPositionRecordBytes] = {};
    SShogiMove lastMove{};
    CActionShogiDialog dialog;
    CActionShogiController controller;
    CActionShogiShikou thinking;
    CActionShogiBase* mover = nullptr;
    SShogiMove history[kHistoryMoves] = {};
    float takeBackSlide[8] = {};
    int32_t movesLimited = 0;
    int32_t movesLeft = -1;
    int32_t countdownVoice = 1;  // the countdown step to run, 0 idle
    int32_t backgroundTexture = -1;  // the resource "s_sak_shogi_always", -1 until found
    int32_t backgroundDraws = 0;
    uint32_t endCounter = 0;
    int32_t protagonist = 0;
    int32_t endReason = 0;  // what the result banner says: 1 the player lost on resignation, 3/4 mates, 5 the CPU resigned

private:
    uint32_t SheetCue(bool sheetB, uint32_t cue) const;
    void OpenDialog(int32_t state, int32_t cursorValue, int32_t windowCursorValue);
    void DrawMesh(int32_t index, float x, float y, float z, float scale, bool turnedOver, bool reversed, int32_t tiltX);
    void DrawHand(int32_t side, int32_t heldFromHand, int32_t firstBadge);
};

}  // namespace mng_shogi
