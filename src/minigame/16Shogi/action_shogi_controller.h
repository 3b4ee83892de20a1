// The player's move input: a cursor over the board and the piece stand driven by pad, arrow keys or mouse;
// picking a piece up, showing where it may go, the promotion question, the fourfold-repetition refusal and
// the hand-over to the CPU; and the player's clock.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"
#include "src/minigame/16Shogi/shogi_kyokumen.h"

class CCSEObjAll;
class CSIXAXISListener;

namespace mng_shogi {

class CActionShogiTaikyoku;

constexpr float kPlayerByoyomi = 30.0f - 1.0f / 60.0f;
constexpr uint32_t kCueCursorMove = 0x94000C;
constexpr uint32_t kCuePickUp = 0x94000A;
constexpr uint32_t kCueRefuse = 0x10021;
constexpr uint32_t kPadTakeBack = 0x4;
constexpr uint32_t kPadRules = 0x8;

struct ShogiTarget {
    int32_t rank = 0;
    int32_t file = 0;
    uint8_t piece = 0;
};

class CActionShogiController : public CActionShogiBase {
public:
    using Step = void (CActionShogiController::*)();

    void Update() override;
    void Draw() override;

    void StepBoard();
    void StepStand();
    void StepMoveTarget();
    void StepDropTarget();
    void StepApplyMove();
    void FinishMove();
    void DecidePromotion();
    void BuildTargets();
    void TickClock();
    void DrawBoardCursor();
    void DrawStandCursor();
    void DrawTargets();

    // The stand cell under the cursor (the cursor's file is -cell there).
    int32_t StandCell() const { return int32_t(-cursorX); }
    bool IsTarget(int32_t file, int32_t rank) const;

    Step updateStep = &CActionShogiController::StepBoard;
    Step drawStep = &CActionShogiController::DrawBoardCursor;
    int32_t sourceRank = 0;
    int32_t sourceFile16 = 0;
    int32_t heldPiece = 0;
    CCSEObjAll* layout = nullptr;
    SShogiMove move{};
    float mainTime = 300.0f;
    float byoyomi = kPlayerByoyomi;
    int32_t clockOn = 0;
    float cursorX = 5.0f, cursorY = 0.0f, cursorZ = 5.0f, cursorW = 0.0f;
    int32_t timeOut = 0;
    CSIXAXISListener* listener = nullptr;
    CKyokumen* position = nullptr;
    ShogiTarget targets[81] = {};
    int32_t targetCount = 0;
    CActionShogiTaikyoku* match = nullptr;
    int32_t keysReleased = 1;
    int32_t keyTimer = 0;
    // What the board drawing reads: the picked-up piece's square (0 from the hand, -1 none) and the source
    // square while a board piece is picked up (0 none).
    int32_t heldSquare = -1;
    int32_t sourceSquare = 0;

private:
    // The frame's directions from pad (with repeat) and arrow keys; `repeatKeys` allows held-arrow repeat.
    uint32_t ReadDirections(bool repeatKeys);
    void ClearHeld();
    void PickUp(int32_t square);
    // Mouse on the board: the cell under the pointer, false when none.
    bool MouseBoardCell(int32_t* file, int32_t* rank) const;
    bool MouseStandCell(int32_t* cell) const;
    bool MouseInStand() const;
    bool MouseActive() const;
    bool Decided() const;
    bool Cancelled() const;
    uint32_t PadPressed(uint32_t mask) const;
    void MoveBoardCursor(uint32_t dirs, bool standExit);
    void PlaceCursorNode(float factorX, float factorZ) const;
};

}  // namespace mng_shogi
