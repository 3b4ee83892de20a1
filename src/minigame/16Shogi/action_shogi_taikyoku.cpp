/*
 * Runs a match as a state machine on three member pointers: Update calls the watch phase and then
 * the update phase, Draw calls the draw phase, and events swap these pointers between turn,
 * dialog, take-back slide and ending. In a turn, control passes to the mover, either the move
 * input or the CPU's thinking, and both work on the one position owned here. Handlers such as
 * OnCheck record the result, play their cues and open a dialog, which replaces the turn phases
 * until ResumeTurn puts them back. StartMatch copies the record, time limit and layouts into the
 * helpers, so these must be filled in beforehand. Drawing follows the current scene pass: meshes
 * in the 3D pass, text and layout objects in the 2D pass.
 */
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"

#include <cstdio>
#include <cstring>

#include "engine/base/angle.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/action/action_pause.h"
#include "engine/gs/gs_draw_state.h"
#include "engine/gs/render_context.h"
#include "src/cse/sprite_window.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"
#include "engine/gs/gs_render.h"
#include "src/cse/layout.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_pass.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "engine/gs/texture_handle.h"
#include "src/fighter/name_key.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/mission/mission.h"
#include "src/mission/mission_command.h"
#include "src/msg/scenario_state.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/util/pad_vibration.h"
#include "src/string_tbl/text_tables.h"
#include <cmath>

namespace mng_shogi {

namespace {
constexpr int32_t kHeldTilt = 61896;
constexpr uint32_t kCsePausedFlag = 2;
constexpr int32_t kHudTextSize = 24;
constexpr float kHudTextPriority = 20480.0f;
constexpr int32_t kNameAlign = 33;
constexpr int32_t kNumberAlign = 36;
constexpr uint32_t kBadgeTint = 0xff00ff00u;
constexpr int32_t kBadgeDrawOrder = -10;
// One button glyph per take-back the player still has, at most three, on these text nodes of object 4.
constexpr const char* kTakeBackGlyph = "<Action:Button_Square,Shogi>";
constexpr uint32_t kTakeBackNodes[] = {1, 257, 513};
// The veil's overlay draw state: the premultiplied-alpha mode, the shade laid over the board by its cover (a
// dark shade dims the board; never additive, which could only brighten it).
constexpr int32_t kOverlayBlendMode = 8;
constexpr const char* kBackgroundName = "s_sak_shogi_always";
// The HUD's lines are rows of the move-format table: the string table replaces them.
enum HudFormatRow : int32_t {
    kHudTitleAfterName,  // "　　%s": the rank title after the player's name
    kHudCpuNameLine,     // "%s　　%s": the CPU's name and rank
    kHudPlyCount,        // "%3d手目"
    // Row 3 of the table is not used here, hence the explicit value. These numbers index
    // ShogiMoveFormatTexts directly and must follow its row order.
    kHudMovesLeft = 4,   // "残り手数　%d手"
};
// The row is used as a printf format, so each caller's arguments must fit its specifiers: two
// strings for the CPU's line, one integer for the ply count.
const char* HudFormat(HudFormatRow row) { return ShogiMoveFormatTexts[row]; }

// The player's line: the name as it stands, then the rank title through its format (the name is no format).
void PrintNameAndTitle(const char* name, const char* title) {
    char line[512];
    int n = std::snprintf(line, sizeof(line), "%s", name != nullptr ? name : "");
    // snprintf returns the length it wanted, not what fitted. A 600-byte name gives n = 600, the
    // line keeps its first 511 bytes and the title is dropped; after an error (negative) the title
    // is written from the start of the buffer.
    if (n < 0) n = 0;
    if (size_t(n) < sizeof(line)) std::snprintf(line + n, sizeof(line) - size_t(n), HudFormat(kHudTitleAfterName), title);
    g_pFont->Printf("%s", line);
}
constexpr uint32_t kBackgroundRegistry = 1;
constexpr int32_t kRulePageViewerId = 97;
constexpr int32_t kCheckVibrationPlayer = 6;
constexpr int32_t kCheckVibrationCpu = 3;
constexpr uint32_t kCueBanner = 0x940007;
constexpr uint32_t kCueTimeOver = 0x94000D;
constexpr uint32_t kCueCountdownFirst = 0x94000E;

// The cast gives null for an action of another class as well as for a null lookup, so callers that
// read the menu's fields must test the result.
CActionSelectPause* MatchSelectPause() { return dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId)); }

// Sets the shared font up for one line of the on-screen information at a text node of a layout object;
// false when there is nothing to print with.
bool StartHudLine(CSEObj* object, uint32_t node, int32_t align, int32_t dy) {
    if (g_pFont == nullptr || object == nullptr) return false;
    // The font is shared, so it is reset before the node sets it up. The changes below come last
    // because they adjust what the node setup left: dy is added to its y, and size, alignment and
    // colours replace its values.
    g_pFont->ResetDrawState();
    object->SetupFontFromNode(node, 1);
    g_pFont->m_y += dy;
    g_pFont->SetSize(kHudTextSize);
    g_pFont->m_align = align;
    g_pFont->m_z = kHudTextPriority;
    g_pFont->m_colour = 0xff000000u;
    g_pFont->m_style = kFontStyleShadow;
    g_pFont->m_edgeColour = 0xffffffffu;
    return true;
}
}  // namespace

// The low three bits pick the mesh for kinds 1 to 7, 8 marks a promoted piece, and 16 or 32 gives
// the side. Code 27 is mesh 3 turned over, and 43 is mesh 3 turned over and reversed. The kings,
// 24 and 40, have separate meshes 8 and 9. A code outside these ranges, such as 0 or 32, keeps
// mesh -1 and draws nothing.
PieceModel PieceModelFor(int32_t code) {
    PieceModel m;
    if (code >= 17 && code <= 24) m.mesh = code - 16;
    else if (code >= 25 && code <= 31) m.mesh = code - 24, m.turnedOver = true;
    else if (code >= 33 && code <= 39) m.mesh = code - 32, m.reversed = true;
    else if (code == 40) m.mesh = kMeshCpuKing, m.reversed = true;
    else if (code >= 41 && code <= 47) m.mesh = code - 40, m.turnedOver = true, m.reversed = true;
    return m;
}

int32_t LayoutHandSlots(const CKyokumen& position, int32_t side, int32_t heldFromHand, HandSlot out[7]) {
    int32_t c = 0;
    for (int32_t kind = 1; kind <= 7; ++kind) {
        const int32_t code = side | kind;
        int32_t count = position.Hand(code);
        // The held piece is still counted in the position until the move is made. If it was the
        // last of its kind, the kind gives up its slot and the later kinds move up.
        if (code == heldFromHand) count -= 1;
        if (count < 1) continue;
        HandSlot& s = out[c];
        s.code = code;
        s.count = count;
        s.slot = c;
        s.badge = count >= 2;
        // The stands mirror each other in rows of three. With kinds 1, 3, 4 and 7 in hand, kind 7
        // takes slot 3: for the player file -1, rank 8 and badge (1024, 582); for the CPU file 11,
        // rank 2 and badge (294, 192).
        if (side == kSente) {
            s.file = float(-1 - c % 3), s.rank = float(7 + c / 3);
            s.badgeX = float(1024 + 60 * (c % 3)), s.badgeY = float(522 + 60 * (c / 3));
        } else {
            s.file = float(11 + c % 3), s.rank = float(3 - c / 3);
            s.badgeX = float(294 - 60 * (c % 3)), s.badgeY = float(252 - 60 * (c / 3));
        }
        // Only kinds that are shown advance the slot, so the stand has no gaps and at most seven
        // entries of out are written.
        ++c;
    }
    return c;
}

// For 754 seconds (12:34) the frames are 2, about 1.257, 3 and 4. The seconds' units can come from
// the whole time because 60 is a multiple of 10.
ClockFrames ClockDigits(float t) {
    ClockFrames f;
    const int32_t whole = int32_t(t);
    f.digit[0] = float(int32_t(t / 60.0f) % 10);
    f.digit[1] = (t / 60.0f) / 10.0f;
    f.digit[2] = float((whole % 60) / 10);
    f.digit[3] = float(whole % 10);
    return f;
}

CActionShogiTaikyoku::CActionShogiTaikyoku() : position(new CKyokumen) {
    static constexpr uint8_t kNoHands[kHandBytes] = {};
    position->Setup(0, kInitialDiagram, kNoHands);
    position->CapturesDiscarded() = 0;
    // The input and the thinking get plain pointers to the same position; this object keeps
    // ownership and deletes it.
    controller.position = position;
    controller.match = this;
    thinking.SetPosition(position);
    thinking.SetMatch(this);
    dialog.match = this;
    mover = &controller;
    uint8_t key[32];
    backgroundTexture = vqd::gs_find_resource_by_key(MakeNameKey(key, kBackgroundName), kBackgroundRegistry);
    protagonist = GetCurrentProtagonist();
}

CActionShogiTaikyoku::~CActionShogiTaikyoku() {
    // The pause menu the match switched off comes back for the game around it.
    if (CActionSelectPause* pause = MatchSelectPause(); pause != nullptr && pause->m_menuFlag == 0) {
        pause->m_menuKind = 1;
        pause->m_menuFlag = 1;
    }
    // The members are destroyed after this body has run, so the destructors of the input, the
    // dialog and the thinking must not touch the position.
    delete position;
}

void CActionShogiTaikyoku::StartMatch(const char* path, int32_t side, CSIXAXISListener* input) {
    // A path longer than 259 bytes is cut to fit and still ends in a zero; a null path becomes an
    // empty string.
    std::snprintf(bookPath, sizeof(bookPath), "%s", path != nullptr ? path : "");
    firstSide = side;
    listener = input;
    started = 1;
    // The cast gives both branches one pointer type, since the input and the thinking share only
    // their base class.
    mover = side == kSente ? static_cast<CActionShogiBase*>(&controller) : &thinking;
    thinking.Configure(record, bookPath);
    thinking.timeLeft = timeLimit;
    controller.listener = input;
    dialog.listener = input;
    // The record can only take the take-backs away; otherwise the count set before the match
    // stays.
    if (RecordForbidsTakeBacks(record)) takeBacks = 0;
    // A time limit of zero means play without a clock, and DrawHud2D then holds all the digits at
    // frame 0.
    controller.clockOn = timeLimit != 0.0f ? 1 : 0;
    controller.layout = layout1;
    dialog.layout1 = layout1;
    dialog.layout = layout2;
}

void CActionShogiTaikyoku::ClearByoyomi() {
    controller.byoyomi = 0.0f;
    // The countdown has to go idle together with the byoyomi: with step 1 still armed, a byoyomi
    // of 0 is below 9 and RunCountdown would start speaking.
    countdownVoice = 0;
}

void CActionShogiTaikyoku::Update() {
    // The watch runs first so that a quit request takes effect in the same frame: PlayerGivesUp
    // swaps updatePhase, and the next line already updates the dialog.
    if (watchPhase != nullptr) (this->*watchPhase)();
    if (updatePhase != nullptr) (this->*updatePhase)();
}

void CActionShogiTaikyoku::Draw() {
    if (drawPhase != nullptr) (this->*drawPhase)();
}

void CActionShogiTaikyoku::SetPlayerToMove() { mover = &controller; }
void CActionShogiTaikyoku::SetCpuToMove() { mover = &thinking; }

void CActionShogiTaikyoku::PushHistory(const SShogiMove& m) {
    // Shifting from the back keeps an entry from being overwritten before it is copied. Index 0 is
    // the newest move and the oldest falls out. The argument must not refer to a later history
    // entry, as the loop changes those before m is read.
    for (int32_t i = kHistoryMoves - 1; i > 0; --i) history[i] = history[i - 1];
    history[0] = m;
    lastMove = m;
}

uint32_t CActionShogiTaikyoku::SheetCue(bool sheetB, uint32_t cue) const {
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(protagonist, &a, &b);
    // The cue sheet goes in the upper 16 bits and the cue in the lower 16, so sheet 0x94 with cue
    // 7 gives 0x940007, the form of the fixed cues above.
    return ((sheetB ? b : a) << 16) + cue;
}

void CActionShogiTaikyoku::OpenDialog(int32_t state, int32_t cursorValue, int32_t windowCursorValue) {
    dialog.Install(CActionShogiDialog::State(state), cursorValue, windowCursorValue);
    // From here UpdateTurnPhase no longer runs, so the mover and the countdown voice stand still
    // until ResumeTurn.
    updatePhase = &CActionShogiTaikyoku::UpdateDialogPhase;
    drawPhase = &CActionShogiTaikyoku::DrawDialogPhase;
}

void CActionShogiTaikyoku::OnCheck() {
    if (PlayerIsMover()) {
        ShogiPlayCue(SheetCue(true, 1));
        RequestPadVibration(kCheckVibrationPlayer, 2, 1, 0, 0);
    } else {
        RequestPadVibration(kCheckVibrationCpu, 2, 1, 0, 0);
    }
    ShogiPlayCue(kCueBanner);
    // Passing the dialog's own cursors back leaves them where they were, since a banner asks no
    // question.
    OpenDialog(CActionShogiDialog::kCheckBanner, dialog.cursor, dialog.windowCursor);
}

void CActionShogiTaikyoku::OnCheckmate() {
    // The mover counts as the side that gave mate, so this must be called before the turn is
    // handed over; otherwise the win flag would go to the wrong side.
    if (PlayerIsMover()) {
        CScenarioState::SetNamedFlag(kShogiWinFlag, 1);
        ShogiPlayCue(SheetCue(true, 2));
        endReason = 3;
    } else {
        ShogiPlayCue(SheetCue(false, 5));
        endReason = 4;
    }
    ShogiPlayCue(kCueBanner);
    SetActionPauseMenu(MatchSelectPause(), 0);
    OpenDialog(CActionShogiDialog::kCheckmateBanner, dialog.cursor, dialog.windowCursor);
}

void CActionShogiTaikyoku::OnResign() {
    // The test is the reverse of the one in OnCheckmate, because here the mover is the side that
    // resigns.
    if (!PlayerIsMover()) {
        CScenarioState::SetNamedFlag(kShogiWinFlag, 1);
        // The parity of the ply picks between two cues: ply 41 plays cue 3, ply 42 plays cue 2.
        ShogiPlayCue(SheetCue(false, (position->Ply() & 1) != 0 ? 3 : 2));
        endReason = 5;
    } else {
        ShogiPlayCue(SheetCue(true, 3));
        endReason = 1;
    }
    SetActionPauseMenu(MatchSelectPause(), 0);
    OpenDialog(CActionShogiDialog::kResignBanner, dialog.cursor, dialog.windowCursor);
}

void CActionShogiTaikyoku::PlayerGivesUp() {
    ShogiPlayCue(SheetCue(true, 3));
    OpenDialog(CActionShogiDialog::kTimeUpBanner, dialog.cursor, dialog.windowCursor);
}

void CActionShogiTaikyoku::OfferTakeBack() { OpenDialog(CActionShogiDialog::kMateOffer, 0, 1); }

void CActionShogiTaikyoku::AskTakeBack() {
    // A take-back undoes two moves, one of each side, so it is refused while the second newest
    // entry is empty, which a destination of 0 marks.
    if (history[1].to == 0 || takeBacks <= 0) return;
    OpenDialog(CActionShogiDialog::kTakeBackQuestion, 1, 2);
}

void CActionShogiTaikyoku::AskPromotion() { OpenDialog(CActionShogiDialog::kPromotionQuestion, 0, 1); }

void CActionShogiTaikyoku::OpenRules() { OpenDialog(CActionShogiDialog::kRulePages, 0, dialog.windowCursor); }

void CActionShogiTaikyoku::ResumeTurn() {
    updatePhase = &CActionShogiTaikyoku::UpdateTurnPhase;
    drawPhase = &CActionShogiTaikyoku::DrawTurnPhase;
}

void CActionShogiTaikyoku::StartTakeBack() {
    const SShogiMove& newest = history[0];
    const SShogiMove& previous = history[1];
    // Even entries belong to the newest move and odd ones to the move before it. Entries 0 to 3
    // are the goals, x then z, on the squares the pieces came from; 4 to 7 are the current points,
    // which start on the squares they went to.
    takeBackSlide[0] = SquareX(float(FileOf(newest.from)));
    takeBackSlide[1] = SquareX(float(FileOf(previous.from)));
    takeBackSlide[2] = SquareZ(float(RankOf(newest.from)));
    takeBackSlide[3] = SquareZ(float(RankOf(previous.from)));
    takeBackSlide[4] = SquareX(float(FileOf(newest.to)));
    takeBackSlide[5] = SquareX(float(FileOf(previous.to)));
    takeBackSlide[6] = SquareZ(float(RankOf(newest.to)));
    takeBackSlide[7] = SquareZ(float(RankOf(previous.to)));
    updatePhase = &CActionShogiTaikyoku::TakeBackSlidePhase;
    drawPhase = &CActionShogiTaikyoku::DrawTakeBackPhase;
}

void CActionShogiTaikyoku::TakeBackSlidePhase() {
    float* s = takeBackSlide;
    // Each frame halves the remaining distance. Over three files (0.3) it goes 0.15, 0.075,
    // 0.0375, and the third frame ends the slide because the rest is under 0.05 on both axes. Only
    // the newest move's piece is tested.
    const float x = (s[4] + s[0]) * 0.5f, z = (s[6] + s[2]) * 0.5f;
    if (std::fabs(s[0] - x) < 0.05f && std::fabs(s[2] - z) < 0.05f) {
        // The moves must come off in reverse order, because the newest may have captured the piece
        // the earlier one moved. The fixed sides hold only if the CPU moved last, that is, on the
        // player's turn.
        position->UndoMove(kGote, history[0]);
        position->UndoMove(kSente, history[1]);
        // The two undone moves leave the list and the freed end is cleared, so AskTakeBack can
        // recognise the empty entries. Six entries are three pairs, enough for the three
        // take-backs at the start.
        for (int32_t i = 0; i < kHistoryMoves - 2; ++i) history[i] = history[i + 2];
        history[kHistoryMoves - 2] = history[kHistoryMoves - 1] = SShogiMove{};
        lastMove = history[0];
        // In a match with a move limit a take-back neither uses up the count nor refills the
        // byoyomi.
        if (movesLimited == 0) {
            takeBacks -= 1;
            controller.byoyomi = kPlayerByoyomi;
        }
        ShogiPlayCue(kCueSetDown);
        mover = &controller;
        ResumeTurn();
        return;
    }
    s[4] = x;
    s[6] = z;
    s[5] = (s[5] + s[1]) * 0.5f;
    s[7] = (s[7] + s[3]) * 0.5f;
}

void CActionShogiTaikyoku::DrawTakeBackPhase() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        DrawBoard3D();
        DrawPieceAt(takeBackSlide[4], 0.0f, takeBackSlide[6], history[0].piece);
        DrawPieceAt(takeBackSlide[5], 0.0f, takeBackSlide[7], history[1].piece);
    } else if (SceneCameras.currentPass == kShogiPass2D) {
        DrawHud2D();
    }
}

void CActionShogiTaikyoku::StartEnding() {
    // A byoyomi below zero means the time ran out, which gets its own cue; the countdown voice is
    // stopped with it.
    if (controller.byoyomi < 0.0f) {
        ShogiPlayCue(kCueTimeOver);
        countdownVoice = 0;
    }
    if (CMission* mission = GetCurrentMission(); mission != nullptr && mission->m_command != nullptr)
        mission->m_command->FadeScreen(1, float(kEndWaitFrames), 0, 0);
    // The test for -1, no stream, has to come before the cast, which would turn it into a huge id.
    // Fade and sound both get kEndWaitFrames, the length EndWait counts, so they finish as the
    // mission is told.
    if (ambience != -1 && snd_stream::IsPlaying(uint32_t(ambience))) snd_stream::Stop(uint32_t(ambience), kEndWaitFrames);
    updatePhase = &CActionShogiTaikyoku::EndWait;
}

void CActionShogiTaikyoku::EndWait() {
    endCounter += 1;
    // Calls 1 to 180 only wait; call 181 carries out the ending.
    if (endCounter <= uint32_t(kEndWaitFrames)) return;
    // A win adds to the counter and keeps the choice flags; any other result clears them.
    if (CScenarioState::TestNamedFlag(kShogiWinFlag, 1) != 0) CScenarioState::AddNamedCounter(kShogiWinCounter, 1);
    else ShogiClearChoiceFlags();
    if (CMission* mission = GetCurrentMission()) mission->Notify(1);
    endCounter = 0;
    // Going idle makes sure the mission is notified once and the win is counted once.
    updatePhase = &CActionShogiTaikyoku::IdlePhase;
}

void CActionShogiTaikyoku::WatchPauseEnd() {
    CActionSelectPause* pause = MatchSelectPause();
    if (pause == nullptr || pause->m_quitRequest == 0) return;
    if (CActionBase* pages = GetActionById(kRulePageViewerId)) pages->DestroyNow();
    PlayerGivesUp();
    dialog.frameCounter = 0;
    // The quit request is not reset here, so the watch itself is switched off; otherwise the
    // give-up banner would be opened again each frame.
    watchPhase = &CActionShogiTaikyoku::IdlePhase;
    ShogiClearChoiceFlags();
}

void CActionShogiTaikyoku::UpdateTurnPhase() {
    if (mover != nullptr) mover->Update();
    if (thinking.balloons != nullptr) thinking.balloons->Update();
    // Above 11 seconds the voice is armed from step 1 again, so a refilled byoyomi gets a full
    // countdown. The check follows the mover's update so that it sees this frame's time.
    if (controller.byoyomi > 11.0f) countdownVoice = 1;
    RunCountdown();
    veil = 0;
}

void CActionShogiTaikyoku::RunCountdown() {
    if (countdownVoice < 1 || countdownVoice > 10) return;
    // Step n speaks once the byoyomi falls below 10 - n seconds.
    if (controller.byoyomi >= float(10 - countdownVoice)) return;
    // Step 1 speaks below 9 seconds with cue 0x94000E, step 10 below 0 with 0x940017, and then the
    // voice goes idle. One call speaks at most one step, so after a sudden drop the steps follow
    // frame by frame.
    ShogiPlayCue(kCueCountdownFirst + uint32_t(countdownVoice - 1));
    countdownVoice = countdownVoice < 10 ? countdownVoice + 1 : 0;
}

void CActionShogiTaikyoku::DrawTurnPhase() {
    if (SceneCameras.currentPass == kShogiPass3D) DrawBoard3D();
    else if (SceneCameras.currentPass == kShogiPass2D) DrawHud2D();
    if (mover == &controller) controller.Draw();
    thinking.Draw();
}

void CActionShogiTaikyoku::UpdateDialogPhase() { dialog.Update(); }

void CActionShogiTaikyoku::DrawDialogPhase() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        DrawBoard3D();
        DrawVeil();
    } else if (SceneCameras.currentPass == kShogiPass2D && layout1 != nullptr && layout1->IsBuilt()) {
        if (CSEObj* cursor = layout1->GetObj(2)) cursor->SetHidden(1);
        // The rule pictures need the HUD objects hidden, and DrawHud2D must be left out as well,
        // because it would show objects 4 and 8 again.
        if (dialog.InRulePictures()) {
            for (int32_t n = 0; n <= 10; ++n)
                if (CSEObj* o = layout1->GetObj(n)) o->SetHidden(1);
        } else {
            DrawHud2D();
        }
    }
    dialog.Draw();
}

void ShogiClearChoiceFlags() {
    // Both loops include their last number, so flags 370 and 391 are cleared too.
    for (int32_t n = kShogiFirstOpponentFlag; n <= 370; ++n) CScenarioState::SetNamedFlag(n, 0);
    for (int32_t n = kShogiFirstPuzzleFlag; n <= 391; ++n) CScenarioState::SetNamedFlag(n, 0);
}

void CActionShogiTaikyoku::DrawMesh(int32_t index, float x, float y, float z, float scale, bool turnedOver,
                                    bool reversed, int32_t tiltX) {
    if (boardMeshes == nullptr || index < 0 || index >= kBoardMeshes || boardMeshes[index] == nullptr) return;
    // Rows are the model's axes in world space, the last row the position.
    float sx = scale, sy = scale, sz = scale;
    // Each half turn negates two axes, never one, so the model is not mirrored. With both turns x
    // flips twice and only y and z stay negated, a half turn about x.
    if (turnedOver) sx = -sx, sy = -sy;  // half turn about z
    if (reversed) sx = -sx, sz = -sz;    // half turn about y
    float world[4][4] = {{sx, 0, 0, 0}, {0, sy, 0, 0}, {0, 0, sz, 0}, {x, y, z, 1}};
    if (tiltX != 0) {
        const float s = vqd::angle16_sin(tiltX), c = vqd::angle16_cos(tiltX);
        for (int32_t i = 0; i < 3; ++i) {
            // Both new rows need the old values, hence the copies. Only the y and z axes are mixed
            // and the position row is left alone, so the piece tilts in place.
            const float r1 = world[1][i], r2 = world[2][i];
            world[1][i] = c * r1 + s * r2;
            world[2][i] = c * r2 - s * r1;
        }
    }
    StagePartsSetWorldMatrix(world);
    boardMeshes[index]->DrawOpaqueQueueTranslucent();
}

void CActionShogiTaikyoku::DrawPieceAt(float x, float y, float z, int32_t piece) {
    if (SceneCameras.currentPass != kShogiPass3D) return;
    const PieceModel m = PieceModelFor(piece);
    if (m.mesh >= 0) DrawMesh(m.mesh, x, y, z, 1.0f, m.turnedOver, m.reversed, 0);
}

void CActionShogiTaikyoku::DrawPieceOnSquare(float file, float rank, float height, int32_t piece) {
    DrawPieceAt(SquareX(file), height, SquareZ(rank), piece);
}

void CActionShogiTaikyoku::DrawHeldPiece(float file, float rank, float height, int32_t piece) {
    // Only the player's codes can be held. PieceModelFor has a mesh for each code from 17 to 31,
    // so the index needs no further test.
    if (SceneCameras.currentPass != kShogiPass3D || piece < 17 || piece > 31) return;
    const PieceModel m = PieceModelFor(piece);
    DrawMesh(m.mesh, SquareX(file), height, SquareZ(rank), 1.0f, m.turnedOver, m.reversed, kHeldTilt);
}

void CActionShogiTaikyoku::DrawSquareShade(int32_t file, int32_t rank) {
    DrawMesh(kMeshShade, SquareX(float(file)), 0.05f, SquareZ(float(rank)), 1.0f, false, false, 0);
}

void CActionShogiTaikyoku::DrawHandShades() {
    // These points are the middles of the two stands as LayoutHandSlots lays them out: x 0.2 and z
    // 0.87 are file -2, rank 8, and x -1.2 and z 0.21 are file 12, rank 2.
    DrawMesh(kMeshShade, 0.2f, 0.05f, 0.87f, 1.0f, false, false, 0);
    DrawMesh(kMeshShade, -1.2f, 0.05f, 0.21f, 1.0f, false, false, 0);
}

void CActionShogiTaikyoku::DrawVeil() {
    // The veil darkens what is under it, so it is drawn in the overlay state, never additively; the state the
    // board was drawn in comes back afterwards, so that what is drawn over the veil (the held piece) stays
    // opaque.
    vqd::render_context* c = vqd::gs_current_render_context();
    // The low four bits of the key hold the blend mode. Without a context, mode 0 and no additive
    // state are what gets put back.
    const int32_t blendBefore = c != nullptr ? int32_t(c->blend_key & 0xF) : 0;
    const bool additiveBefore = c != nullptr && c->additive_state != 0;
    vqd::gs_set_blend_mode(kOverlayBlendMode);
    vqd::gs_set_additive_state(false);
    // x -0.5 is file 5, the middle of the board, and z 0.5 lies close to rank 5 at 0.54; height
    // 3.0 puts the veil above the pieces.
    DrawMesh(kMeshShade, -0.5f, 3.0f, 0.5f, 20.0f, false, false, 0);
    vqd::gs_set_additive_state(additiveBefore);
    vqd::gs_set_blend_mode(blendBefore);
}

void CActionShogiTaikyoku::DrawHand(int32_t side, int32_t heldFromHand, int32_t firstBadge) {
    HandSlot slots[7];
    const int32_t n = LayoutHandSlots(*position, side, heldFromHand, slots);
    bool shown[7] = {};
    for (int32_t i = 0; i < n; ++i) {
        DrawPieceOnSquare(slots[i].file, slots[i].rank, 0.0f, slots[i].code);
        // Badges belong to a kind, not a slot: 0 to 6 are the player's and 7 to 13 the CPU's. CPU
        // code 35 uses badge 7 + 35 - 33 = 9, wherever its slot puts it on screen.
        CSEObj* badge = handBadges != nullptr ? handBadges[firstBadge + slots[i].code - (side | 1)] : nullptr;
        if (badge == nullptr) continue;
        if (slots[i].badge) {
            if (g_pFont != nullptr) {
                g_pFont->ResetDrawState();
                g_pFont->m_x = int32_t(slots[i].badgeX);
                g_pFont->m_y = int32_t(slots[i].badgeY);
                g_pFont->Printf("%d", slots[i].count);
            }
            badge->SetTintRgb(kBadgeTint);
            badge->m_order = kBadgeDrawOrder;
            badge->SetTransform(slots[i].badgeX, slots[i].badgeY, 1.0f, 1.0f);
            badge->ApplyTransform();
            badge->m_flags &= ~kCsePausedFlag;
            badge->SetHidden(0);
            shown[slots[i].code - (side | 1)] = true;
        }
    }
    if (handBadges == nullptr) return;
    for (int32_t k = 0; k < 7; ++k) {
        CSEObj* badge = handBadges[firstBadge + k];
        if (badge == nullptr || shown[k]) continue;
        // A badge not needed this frame is restarted, paused and hidden, which covers kinds with
        // one piece or none.
        badge->Restart(0);
        badge->m_flags |= kCsePausedFlag;
        badge->SetHidden(1);
    }
}

void CActionShogiTaikyoku::DrawBoard3D() {
    auto* stage = dynamic_cast<CActionStage*>(GetActionById(kStageActionId));
    if (stage != nullptr && stage->IsLoaded() != 0 && backgroundTexture != -1) {
        CSprite sprite;
        sprite.SetUvMode(0);
        sprite.SetSize(1280.0f, 720.0f);
        sprite.SetTextureHandle(backgroundTexture);
        sprite.SetBlendMode(1);
        sprite.m_x = 640.0f;
        sprite.m_y = 360.0f;
        sprite.DrawDirect(1);
        // Sets the blend mode back to 0 so that the board and pieces are not drawn with the
        // background sprite's mode.
        vqd::gs_set_blend_mode(0);
        ++backgroundDraws;
    }
    DrawMesh(kMeshBoard, 0.0f, 0.0f, 0.0f, 1.0f, false, false, 0);
    const bool holding = controller.heldPiece != 0 && controller.heldPiece < 33;
    for (int32_t r = 1; r <= 9; ++r)
        for (int32_t f = 1; f <= 9; ++f) {
            const int32_t s = SquareOf(f, r);
            // The position still has the held piece on its square until the move is made, so it is
            // skipped here and not shown twice. A held square of 0 means it came from the hand,
            // which is handled below.
            if (holding && controller.heldSquare == s) continue;
            if (thinking.moveFrom != 0 && thinking.moveFrom == s) continue;
            const uint8_t piece = position->At(s);
            if (piece != 0) DrawPieceOnSquare(float(f), float(r), 0.0f, piece);
        }
    const int32_t heldFromHand = holding && controller.heldSquare == 0 ? controller.heldPiece : 0;
    DrawHand(kSente, heldFromHand, 0);
    DrawHand(kGote, 0, 7);
    // Only the CPU's last move is marked, as codes from 33 are its pieces, and the sign goes away
    // once the player has picked a source square.
    if (lastMove.to != 0 && lastMove.piece >= 33 && controller.sourceSquare == 0)
        DrawMesh(kMeshLastMoveSign, SquareX(float(FileOf(lastMove.to))), 0.0f, SquareZ(float(RankOf(lastMove.to))), 1.0f,
                 false, false, 0);
    // The order matters: the veil has to cover the board and pieces, while the piece awaiting the
    // promotion answer is drawn after it and stays bright.
    if (veil != 0) DrawVeil();
    if (dialog.inPromotionQuestion != 0 && controller.heldPiece != 0)
        DrawHeldPiece(controller.cursorX + 0.05f, controller.cursorZ + 0.05f, 0.1f, controller.heldPiece);
}

void CActionShogiTaikyoku::DrawHud2D() {
    if (layout1 == nullptr || !layout1->IsBuilt()) return;
    for (int32_t n : {7, 9})
        if (CSEObj* o = layout1->GetObj(n)) o->SetHidden(1);
    const bool clockOn = controller.clockOn != 0;
    auto freezeClock = [&](int32_t object, uint32_t firstNode, float t) {
        CSEObj* o = layout1->GetObj(object);
        if (o == nullptr) return;
        const ClockFrames f = ClockDigits(t);
        for (uint32_t i = 0; i < 4; ++i) o->SetNodeTime(firstNode + i, clockOn ? f.digit[i] : 0.0f);
    };
    float player = controller.mainTime > 0.0f ? controller.mainTime : float(controller.byoyomi);
    // The added second rounds the display up: 0.4 seconds left still shows 1, and 0 appears only
    // once the time is out. The CPU's clock is shown without it.
    player = controller.timeOut != 0 ? 0.0f : player + 1.0f;
    freezeClock(0, 769, player);
    freezeClock(8, 257, thinking.timeLeft);
    if (CSEObj* o = layout1->GetObj(8)) o->SetHidden(0);
    if (CSEObj* o = layout1->GetObj(5)) o->SetNodeTime(257, float(thinking.gauge));
    if (StartHudLine(layout1->GetObj(0), 257, kNameAlign, 0))
        PrintNameAndTitle(GetCurrentProtagonistName(), title);
    if (StartHudLine(layout1->GetObj(1), 257, kNameAlign, 3))
        g_pFont->Printf(HudFormat(kHudCpuNameLine), RecordText(record, kRecordNameText), RecordText(record, kRecordRankText));
    // The number shown is that of the move now being played, so a ply of 0 prints as 1.
    if (StartHudLine(layout1->GetObj(3), 257, kNumberAlign, 0))
        g_pFont->Printf(HudFormat(kHudPlyCount), position->Ply() + 1);
    if (CSEObj* o = layout1->GetObj(10)) {
        o->SetHidden(movesLimited != 0 ? 0 : 1);
        if (movesLimited != 0 && StartHudLine(o, 1, kNumberAlign, 0)) g_pFont->Printf(HudFormat(kHudMovesLeft), movesLeft);
    }
    if (CSEObj* o = layout1->GetObj(4)) {
        o->SetHidden(0);
        // The take-backs left, as button glyphs; the minigame pause screen covers them.
        const int32_t left = takeBacks < 0 ? 0 : (takeBacks > 3 ? 3 : takeBacks);
        if (g_pFont != nullptr && GetActionById(kPauseRootMinigameId) == nullptr)
            for (int32_t i = 0; i < left; ++i) {
                g_pFont->ResetDrawState();
                o->SetupFontFromNode(kTakeBackNodes[i], 1);
                g_pFont->Printf("%s", kTakeBackGlyph);
            }
    }
    if (CSEObj* warning = layout2 != nullptr && layout2->IsBuilt() ? layout2->GetObj(10) : nullptr) {
        // From 10 seconds up the warning is restarted, paused and hidden, ready to run from its
        // start below 10. With a move limit and less than 10 seconds neither branch applies and it
        // stays as it was.
        if (controller.byoyomi >= 10) {
            warning->Restart(0);
            warning->m_flags |= kCsePausedFlag;
            warning->SetHidden(1);
        } else if (movesLimited == 0) {
            warning->m_flags &= ~(kCseRunPaused | kCsePausedFlag);
            warning->m_flags |= 4u;
            warning->SetHidden(0);
        }
    }
}

}  // namespace mng_shogi
