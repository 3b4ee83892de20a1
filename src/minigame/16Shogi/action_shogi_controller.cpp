/*
 * Runs the human player's turn: moving the cursor, picking up a piece from the board or the stand,
 * setting it down and keeping the clock. updateStep and drawStep hold the current stage, and each
 * Update ticks the clock and runs one step, which may install the next. StepBoard and StepStand
 * lead to StepMoveTarget or StepDropTarget, then to StepApplyMove and FinishMove, which passes the
 * turn to the computer or reports mate. The steps share the move being built and the cursor: file
 * and rank from 1 to 9, or the negated stand cell in cursorX.
 */
#include "src/minigame/16Shogi/action_shogi_controller.h"

#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"

namespace mng_shogi {

namespace {

constexpr int32_t kInputRepeatDelay = 30;
constexpr int32_t kInputRepeatInterval = 2;
constexpr int32_t kArrowRepeatFill = 60;
constexpr int32_t kArrowReadCost = 4;
constexpr uint32_t kCursorObject = 2;
constexpr uint32_t kCursorNode = 0x20001;
constexpr uint32_t kCseHiddenFlag = 2;
constexpr uint16_t kCursorPriority = 0x8000;
// Arrow keys by their virtual-key codes, in the order of the pad's direction bits.
struct ArrowKey {
    int32_t key;
    uint32_t direction;
};
constexpr ArrowKey kArrowKeys[4] = {
    {0x26, kPadMenuUp}, {0x28, kPadMenuDown}, {0x25, kPadMenuLeft}, {0x27, kPadMenuRight}};

InputKeyboard* ActiveKeyboard() {
    InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? keyboard : nullptr;
}

}  // namespace

// The pointer drives the cursor only while the keyboard and mouse are the active device and the mouse is in
// use this frame (moved or a button held), so a pointer left lying somewhere does not pull the cursor back.
bool CActionShogiController::MouseActive() const {
    const InputMouse* mouse = ActiveMouse();
    return mouse != nullptr && (mouse->GetMoveX() != 0.0f || mouse->GetMoveY() != 0.0f || mouse->GetButtonHeld(0) != 0);
}

uint32_t CActionShogiController::PadPressed(uint32_t mask) const { return ListenerPressed(listener, mask); }
bool CActionShogiController::Decided() const { return ListenerButton(listener, ConfirmButtonIndex) != 0; }
bool CActionShogiController::Cancelled() const { return ListenerButton(listener, CancelButtonIndex) != 0; }

// Merges the pad with the arrow keys, whose repeat runs on keyTimer, lowered by 2 a call. With
// repeatKeys set, idle calls fill it to 60. A press is then accepted at once and leaves 58 + 4 =
// 62, so a held key counts again 31 calls later and at every second call after that. Without
// repeatKeys a press counts once until the arrows are released.
uint32_t CActionShogiController::ReadDirections(bool repeatKeys) {
    uint32_t dirs = 0;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    if (pad != nullptr)
        dirs = pad->GetRepeat(kPadMenuUp | kPadMenuDown | kPadMenuLeft | kPadMenuRight, kInputRepeatDelay,
                              kInputRepeatInterval);
    InputKeyboard* keyboard = ActiveKeyboard();
    if (keyboard == nullptr) return dirs;
    if (keyTimer > 0) keyTimer -= 2;
    uint32_t keys = 0;
    for (const ArrowKey& a : kArrowKeys)
        if (keyboard->IsKeyDown(a.key)) keys |= a.direction;
    if (keys == 0) {
        keysReleased = 1;
        if (repeatKeys) keyTimer = kArrowRepeatFill;
        return dirs;
    }
    if (keysReleased != 0 || (repeatKeys && keyTimer <= 0)) {
        keyTimer += kArrowReadCost;
        keysReleased = 0;
        dirs |= keys;
    }
    return dirs;
}

// Columns run against the files, so column = 9 - file: file 7, rank 3 is column 2, row 2. The
// outputs are written only on success, and a pointer resting on the cursor's own cell gives false.
bool CActionShogiController::MouseBoardCell(int32_t* file, int32_t* rank) const {
    InputMouse* mouse = g_pInputMouse.load();
    if (!MouseActive() || mouse == nullptr) return false;
    // The grid answers the row and the column of a hit on another cell than the one it is given: the
    // cursor's, so only a changed cell counts.
    int32_t inner = int32_t(cursorZ) - 1, outer = 9 - int32_t(cursorX);
    if (!mouse->HitTestGrid(9, 81, 0, 0, 64, 370, 58, 64, 3, 3, &inner, &outer, false, 0, 0, 0)) return false;
    const int32_t row = inner, column = outer;
    if (row < 0 || row > 8 || column < 0 || column > 8) return false;
    *file = 9 - column;
    *rank = row + 1;
    return true;
}

// A cell is 3 times its row plus its column, so cell 5 is row 1, column 2. While the cursor is on
// the board, -1 is passed as the current cell and any stand cell counts as a change.
bool CActionShogiController::MouseStandCell(int32_t* cell) const {
    InputMouse* mouse = g_pInputMouse.load();
    if (!MouseActive() || mouse == nullptr) return false;
    const int32_t current = cursorX <= 0.0f ? StandCell() : -1;
    int32_t inner = current >= 0 ? current / 3 : -1, outer = current >= 0 ? current % 3 : -1;
    if (!mouse->HitTestGrid(3, 9, 0, 0, 453, 964, 58, 64, 3, 3, &inner, &outer, false, 0, 0, 0)) return false;
    if (inner < 0 || inner > 2 || outer < 0 || outer > 2) return false;
    *cell = outer + 3 * inner;
    return true;
}

bool CActionShogiController::MouseInStand() const {
    InputMouse* mouse = g_pInputMouse.load();
    return MouseActive() && mouse != nullptr && mouse->IsCursorInRect(453, 964, 201, 218);
}

void CActionShogiController::Update() {
    TickClock();
    if (updateStep != nullptr) (this->*updateStep)();
}

void CActionShogiController::Draw() {
    if (SceneCameras.currentPass == kShogiPass3D && drawStep != nullptr) (this->*drawStep)();
    // While the pause action exists the cursor is thrown far from its square: at file 5 the x
    // offset is 934 - 5000 = -4066 instead of 629. This comes after the draw step so that it has
    // the last word.
    if (layout != nullptr && layout->IsBuilt() && GetActionById(kPauseRootMinigameId) != nullptr)
        if (CSEObj* cursor = layout->GetObj(kCursorObject))
            cursor->SetNodeOffset(kCursorNode, 934.0f - 1000.0f * cursorX, 1000.0f * cursorZ + 25.0f);
}

// heldSquare becomes -1 because 0 already means a piece from the stand. Choosing the next steps is
// left to the caller.
void CActionShogiController::ClearHeld() {
    sourceRank = 0;
    sourceFile16 = 0;
    heldPiece = 0;
    heldSquare = -1;
    sourceSquare = 0;
}

// The caller must have checked that position is set and the square occupied. The source is kept as
// file times 16 plus rank (file 7, rank 6 is 118) and has to be stored before BuildTargets reads
// it.
void CActionShogiController::PickUp(int32_t square) {
    ShogiPlayCue(kCuePickUp);
    sourceFile16 = FileOf(square) * 16;
    sourceRank = RankOf(square);
    heldPiece = position->At(square);
    heldSquare = square;
    sourceSquare = square;
    BuildTargets();
    updateStep = &CActionShogiController::StepMoveTarget;
    drawStep = &CActionShogiController::DrawTargets;
}

// Handles one direction a call, up and down before left and right, and stops at 1 and 9. Left
// raises the file because file 1 is at the right edge. Callers pass standExit as false while a
// piece is held, so it cannot be carried onto the stand.
void CActionShogiController::MoveBoardCursor(uint32_t dirs, bool standExit) {
    const int32_t x = int32_t(cursorX), z = int32_t(cursorZ);
    if ((dirs & kPadMenuUp) != 0) {
        if (z > 1) cursorZ -= 1.0f, ShogiPlayCue(kCueCursorMove);
    } else if ((dirs & kPadMenuDown) != 0) {
        if (z < 9) cursorZ += 1.0f, ShogiPlayCue(kCueCursorMove);
    } else if ((dirs & kPadMenuLeft) != 0) {
        if (x < 9) cursorX += 1.0f, ShogiPlayCue(kCueCursorMove);
    } else if ((dirs & kPadMenuRight) != 0) {
        if (x > 1) {
            cursorX -= 1.0f;
            ShogiPlayCue(kCueCursorMove);
        } else if (standExit) {
            // Off the board's right edge onto the stand, in the row nearest the cursor.
            cursorX = z == 8 ? -3.0f : (z == 9 ? -6.0f : 0.0f);
            ShogiPlayCue(kCueCursorMove);
            updateStep = &CActionShogiController::StepStand;
            drawStep = &CActionShogiController::DrawStandCursor;
        }
    }
}

void CActionShogiController::StepBoard() {
    // Read ahead of the early returns, because the call also advances the key repeat.
    const uint32_t dirs = ReadDirections(true);
    int32_t f = 0, r = 0, cell = 0;
    if (MouseBoardCell(&f, &r)) {
        cursorX = float(f), cursorZ = float(r);
        ShogiPlayCue(kCueCursorMove);
    } else if (MouseInStand()) {
        cursorX = MouseStandCell(&cell) ? -float(cell) : 0.0f;
        ShogiPlayCue(kCueCursorMove);
        updateStep = &CActionShogiController::StepStand;
        drawStep = &CActionShogiController::DrawStandCursor;
        return;
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && MouseActive()) mouse->UpdateClickCommand();
    if (Decided()) {
        const int32_t square = SquareOf(int32_t(cursorX), int32_t(cursorZ));
        if (position != nullptr && IsBoardSquare(square) && position->At(square) != 0) PickUp(square);
        return;
    }
    if (PadPressed(kPadTakeBack) != 0) {
        if (match != nullptr) match->AskTakeBack();
        return;
    }
    if (PadPressed(kPadRules) != 0) {
        if (match != nullptr) match->OpenRules();
        return;
    }
    MoveBoardCursor(dirs, true);
}

void CActionShogiController::StepStand() {
    const uint32_t dirs = ReadDirections(true);
    int32_t cell = StandCell();
    int32_t hit = 0;
    if (MouseStandCell(&hit)) {
        cursorX = -float(hit);
        cell = hit;
        ShogiPlayCue(kCueCursorMove);
    } else if (MouseActive() && !MouseInStand()) {
        // MouseStandCell fails for an unchanged cell too, so only the added MouseInStand test
        // shows that the pointer has left. The cursor lands on file 1 beside its row: cell 4 gives
        // rank 7 + 1 = 8.
        cursorX = 1.0f;
        cursorZ = float(7 + cell / 3);
        ShogiPlayCue(kCueCursorMove);
        updateStep = &CActionShogiController::StepBoard;
        drawStep = &CActionShogiController::DrawBoardCursor;
        return;
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && MouseActive()) mouse->UpdateClickCommand();
    if (dirs != 0) {
        if ((dirs & kPadMenuUp) != 0) {
            if (cell > 2) cursorX = -float(cell - 3), ShogiPlayCue(kCueCursorMove);
        } else if ((dirs & kPadMenuDown) != 0) {
            if (cell < 6) cursorX = -float(cell + 3), ShogiPlayCue(kCueCursorMove);
        } else if ((dirs & kPadMenuRight) != 0) {
            if (cell < 8) cursorX = -float(cell + 1), ShogiPlayCue(kCueCursorMove);
        } else if ((dirs & kPadMenuLeft) != 0) {
            ShogiPlayCue(kCueCursorMove);
            // cursorZ still holds the rank it had on the board. From cell 0 a rank of 4 is kept,
            // while 9 is brought back to 7, the rank beside the top row.
            if (cell % 3 == 0) {
                // Back to the board at file 1, beside the stand row the cursor was on.
                if (cell == 3) cursorZ = 8.0f;
                else if (cell == 6) cursorZ = 9.0f;
                else if (int32_t(cursorZ) >= 7) cursorZ = 7.0f;
                cursorX = 1.0f;
                updateStep = &CActionShogiController::StepBoard;
                drawStep = &CActionShogiController::DrawBoardCursor;
            } else {
                cursorX = -float(cell - 1);
            }
        }
        return;
    }
    if (Decided()) {
        int32_t n = 0;
        // Cells count only the kinds in hand, in ascending code. With 17, 19 and 22 held, cell 1
        // picks 19 and cell 2 picks 22, while cell 3 runs through the loop and picks nothing.
        for (int32_t code = 17; code <= 24; ++code) {
            if (position == nullptr || position->Hand(code) == 0) continue;
            if (n++ != cell) continue;
            ShogiPlayCue(kCuePickUp);
            // A source of 0 marks a drop, and BuildTargets copies it into move.from. The cursor
            // must also return to a real file before a target square can be formed from it.
            sourceRank = 0;
            sourceFile16 = 0;
            sourceSquare = 0;
            heldPiece = code;
            heldSquare = 0;
            cursorX = 1.0f;
            BuildTargets();
            updateStep = &CActionShogiController::StepDropTarget;
            drawStep = &CActionShogiController::DrawTargets;
            return;
        }
        return;
    }
    if (PadPressed(kPadTakeBack) != 0) {
        if (match != nullptr) match->AskTakeBack();
    } else if (PadPressed(kPadRules) != 0) {
        if (match != nullptr) match->OpenRules();
    }
}

// Tries the held piece on all 81 squares and keeps those IsPlayableMove accepts. The held piece
// and its source must be set first; without a position the list stays empty.
void CActionShogiController::BuildTargets() {
    targetCount = 0;
    move.from = uint8_t(sourceFile16 + sourceRank);
    move.piece = uint8_t(heldPiece);
    if (position == nullptr) return;
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f) {
            move.to = uint8_t(SquareOf(f, r));
            if (position->IsPlayableMove(move) != 0) targets[targetCount++] = {r, f, uint8_t(heldPiece)};
        }
    move.to = 0;
}

bool CActionShogiController::IsTarget(int32_t file, int32_t rank) const {
    for (int32_t i = 0; i < targetCount; ++i)
        if (targets[i].file == file && targets[i].rank == rank) return true;
    return false;
}

void CActionShogiController::StepMoveTarget() {
    move.from = uint8_t(sourceFile16 + sourceRank);
    move.piece = uint8_t(heldPiece);
    // Held arrow keys do not repeat here, so each press moves one cell; the pad still repeats.
    const uint32_t dirs = ReadDirections(false);
    int32_t f = 0, r = 0;
    if (MouseBoardCell(&f, &r)) {
        cursorX = float(f), cursorZ = float(r);
        ShogiPlayCue(kCueCursorMove);
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && MouseActive()) mouse->UpdateClickCommand();
    if (Decided()) {
        move.to = uint8_t(SquareOf(int32_t(cursorX), int32_t(cursorZ)));
        // StepBoard picks up any occupied square, so the test below 33 is what keeps an opponent's
        // piece from being set down. A refusal leaves the piece held for another try.
        if (position != nullptr && position->IsPlayableMove(move) != 0 && heldPiece < 33) DecidePromotion();
        else ShogiPlayCue(kCueRefuse);
        return;
    }
    if (Cancelled()) {
        ShogiPlayCue(kCuePickUp);
        ClearHeld();
        updateStep = &CActionShogiController::StepBoard;
        drawStep = &CActionShogiController::DrawBoardCursor;
        return;
    }
    MoveBoardCursor(dirs, false);
}

void CActionShogiController::StepDropTarget() {
    move.from = 0;
    move.piece = uint8_t(heldPiece);
    const uint32_t dirs = ReadDirections(true);
    int32_t f = 0, r = 0;
    if (MouseBoardCell(&f, &r)) {
        cursorX = float(f), cursorZ = float(r);
        ShogiPlayCue(kCueCursorMove);
    }
    if (InputMouse* mouse = g_pInputMouse.load(); mouse != nullptr && MouseActive()) mouse->UpdateClickCommand();
    if (Decided()) {
        move.to = uint8_t(SquareOf(int32_t(cursorX), int32_t(cursorZ)));
        if (position != nullptr && position->IsPlayableMove(move) != 0) {
            // A drop takes nothing and cannot promote, so neither field may carry a value into
            // DoMove.
            move.captured = 0;
            move.promote = 0;
            updateStep = &CActionShogiController::StepApplyMove;
            if (position->IsFourfoldRepetition() != 0) {
                ClearHeld();
                updateStep = &CActionShogiController::StepBoard;
                drawStep = &CActionShogiController::DrawBoardCursor;
            }
        }
        ShogiPlayCue(kCueRefuse);
        return;
    }
    if (Cancelled()) {
        ShogiPlayCue(kCuePickUp);
        ClearHeld();
        updateStep = &CActionShogiController::StepBoard;
        drawStep = &CActionShogiController::DrawBoardCursor;
        return;
    }
    MoveBoardCursor(dirs, false);
}

// A choice of 0 means no promotion and 2 means promotion without asking. Any other value is put to
// the match, or counts as no promotion when there is no match. The caller must have checked
// position.
void CActionShogiController::DecidePromotion() {
    const int32_t choice = position->PromotionChoice(move.from, move.to);
    const uint8_t there = position->At(move.to);
    // Codes above 32 are the opponent's. The captured piece is noted before DoMove changes the
    // square, since UndoMove is given the same move.
    move.captured = there > 32 ? there : 0;
    updateStep = &CActionShogiController::StepApplyMove;
    if (choice == 0) move.promote = 0;
    else if (choice == 2) move.promote = 1;
    else if (match != nullptr) match->AskPromotion();
    else move.promote = 0;
}

// Repetition can only be judged with the move on the board, so it is made first and, on a fourth
// occurrence, taken back with the same move. position must be set, as the target steps ensure.
void CActionShogiController::StepApplyMove() {
    position->DoMove(kSente, move);
    ClearHeld();
    if (position->IsFourfoldRepetition() != 0) {
        position->UndoMove(kSente, move);
        ShogiPlayCue(kCueRefuse);
        move = SShogiMove{};
        updateStep = &CActionShogiController::StepBoard;
        drawStep = &CActionShogiController::DrawBoardCursor;
        return;
    }
    const int32_t king = position->GoteKing();
    if (king != 0 && position->SenteAttacks(king) != 0) {
        // On check, FinishMove is left for a later Update so that OnCheck comes first; otherwise
        // it runs in this same call.
        updateStep = &CActionShogiController::FinishMove;
        if (match != nullptr) match->OnCheck();
        return;
    }
    FinishMove();
}

void CActionShogiController::FinishMove() {
    if (position->IsMated(kSente) != 0) {
        if (match != nullptr) match->OnCheckmate();
    } else {
        ShogiPlayCue(kCueSetDown);
        updateStep = &CActionShogiController::StepBoard;
        drawStep = &CActionShogiController::DrawBoardCursor;
        if (layout != nullptr && layout->IsBuilt())
            if (CSEObj* cursor = layout->GetObj(kCursorObject)) {
                // Hidden as the turn passes to the computer; the next cursor draw step shows it
                // again.
                cursor->m_flags |= kCseHiddenFlag;
                cursor->SetHidden(1);
            }
        if (match != nullptr) match->SetCpuToMove();
    }
    // The history needs the finished move, so this comes before the reset.
    if (match != nullptr) match->PushHistory(move);
    move = SShogiMove{};
    if (match != nullptr) {
        if (match->movesLimited == 0) byoyomi = kPlayerByoyomi;
        // 0 and -1 are left alone, so the count stops at 0 instead of running on into -1.
        if (match->movesLeft != 0 && match->movesLeft != -1) match->movesLeft -= 1;
    } else {
        byoyomi = kPlayerByoyomi;
    }
}

// Times are in seconds, at 60 calls a second. byoyomi is touched only once mainTime is used up,
// and 10 seconds of it last about 600 calls. When moves are limited there is no byoyomi, and the
// player gives up as soon as mainTime is gone.
void CActionShogiController::TickClock() {
    if (clockOn != 1) return;
    if (mainTime > 0.0f) {
        mainTime -= 1.0f / 60.0f;
        return;
    }
    if (match != nullptr && match->movesLimited != 0) {
        byoyomi = 0.0f;
        match->PlayerGivesUp();
        timeOut = 1;
        return;
    }
    if (byoyomi > 0.0f) byoyomi -= 1.0f / 60.0f;
    else if (match != nullptr) match->PlayerGivesUp();
}

// With factors 61 and 65, file 5, rank 3 gives 934 - 305 = 629 and 195 + 25 = 220. It also undoes
// the hiding done in FinishMove.
void CActionShogiController::PlaceCursorNode(float factorX, float factorZ) const {
    if (layout == nullptr || !layout->IsBuilt()) return;
    CSEObj* cursor = layout->GetObj(kCursorObject);
    if (cursor == nullptr) return;
    cursor->m_flags &= ~kCseHiddenFlag;
    cursor->SetHidden(0);
    cursor->m_priority = kCursorPriority;
    cursor->SetNodeOffset(kCursorNode, 934.0f - factorX * cursorX, factorZ * cursorZ + 25.0f);
}

void CActionShogiController::DrawBoardCursor() {
    const bool paused = GetActionById(kPauseRootMinigameId) != nullptr;
    PlaceCursorNode(paused ? 1061.0f : 61.0f, paused ? 1065.0f : 65.0f);
}

void CActionShogiController::DrawStandCursor() {
    if (layout == nullptr || !layout->IsBuilt()) return;
    CSEObj* cursor = layout->GetObj(kCursorObject);
    if (cursor == nullptr) return;
    const int32_t cell = StandCell();
    cursor->m_flags &= ~kCseHiddenFlag;
    cursor->SetHidden(0);
    cursor->m_priority = kCursorPriority;
    // Cell 5 is column 2, row 1, which gives 995 + 122 = 1117 and 480 + 65 = 545.
    cursor->SetNodeOffset(kCursorNode, 995.0f + 61.0f * float(cell % 3), 480.0f + 65.0f * float(cell / 3));
}

// Shades the squares the held piece cannot go to and leaves its targets plain. The piece itself is
// drawn at the cursor, shifted by 0.05 along both axes.
void CActionShogiController::DrawTargets() {
    if (match == nullptr) return;
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f)
            if (!IsTarget(f, r)) match->DrawSquareShade(f, r);
    match->DrawHandShades();
    match->DrawHeldPiece(cursorX + 0.05f, cursorZ + 0.05f, 0.1f, heldPiece);
    PlaceCursorNode(61.0f, 65.0f);
}

}  // namespace mng_shogi
