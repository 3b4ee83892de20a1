/*
 * Runs the toss of five pawns as two member pointers, one for the current update step and one for
 * the current draw step. Update walks intro, prompt, roll and result; when the manager has fixed
 * the first mover beforehand, the intro goes straight to the announcement. Draw works by render
 * pass: board, pawns and marker in the 3-D pass, framed text in the 2-D pass. The steps and the
 * drawing share pawnValues, heights, spin and message. The last confirmation clears the update
 * step and calls the manager, which reads result, so result must be set by then.
 */
#include "src/minigame/16Shogi/action_shogi_furigoma.h"

#include <cstdio>

#include "engine/model/matrix_stack.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/16Shogi/action_shogi_manager.h"
#include "src/minigame/16Shogi/action_shogi_taikyoku.h"
#include "src/minigame/16Shogi/mini16_shogi.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/mission/mission_flags.h"
#include "src/scene/scene_pass.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/stage_parts/stage_parts_draw.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "src/string_tbl/text_tables.h"
#include "src/wanderer/random15.h"

namespace mng_shogi {

namespace {

// The toss texts are rows of the opening table: the string table replaces them.
enum TossRow : int32_t {
    // The values count up from 0 and index the table directly, so inserting or reordering a row
    // shifts every text after it.
    kTossIntroText,        // 先手/後手を決める為に振り駒を行います
    kTossStopText,         // <Action:Button_Cross@Shogi>を押して駒を止めて下さい
    kTossPlayerFirstText,  // 「歩」が多いのであなたの先手です
    kTossCpuFirstText,     // 「と」が多いので相手の先手です
    kAnnouncePlayerFirst,  // あなたの先手で始めます
    kAnnounceCpuFirst,     // あなたの後手で始めます
    // Used as a printf format with one int argument, so a replacement text must keep exactly one
    // %d.
    kMovesLimitFormat,     // %d手以内に詰めてください
};
const char* TossText(TossRow row) { return ShogiOpeningTexts[row]; }

constexpr uint32_t kTossCueBounceA = 0x940008, kTossCueBounceB = 0x94000C, kTossCueStop = 0x94000B;
constexpr uint32_t kTossCueHandOver = 0x940008;
constexpr int32_t kTossPawnMesh = 1, kTossMarkerMesh = 10;
// Degrees added to the shared spin, one per pawn, so the five do not turn in unison.
constexpr int32_t kTossPhase[kTossPawns] = {20, 80, 0, 40, 120};
constexpr float kTossTop = 0.6f, kTossNudgeFloor = 0.3f;
// How far above the board the tossed pawns hang.
constexpr float kTossPawnLift = 20.0f;
constexpr float kTossMessageX = 640.0f, kTossMessageY = 504.0f, kTossLimitY = 564.0f;

bool TossAtHalfRate() { return g_pActionManager != nullptr && g_pActionManager->IsFrameRateHalved(); }

// Maps a full turn of 360 degrees to 65536, so 90 becomes 16384 and 180 becomes 32768. Nothing is
// wrapped: inputs above 360 give results above 65536.
int32_t DegreesToAngle16(int32_t degrees) { return int32_t(int64_t(degrees) * 65536 / 360); }

// Going through "%s" keeps percent signs in the text from being read as conversions; a text longer
// than the buffer is cut and still terminated.
void CopyTossText(char* out, const char* text) { std::snprintf(out, kTossMessageBytes, "%s", text); }

// The world matrix of a toss piece through the model layer's stack, so that its turns share the engine's
// angle table: placed at (x, y, z), turned on itself by `turn` (a 16-bit angle in the screen plane), then
// about the vertical by `spin`, and scaled.
void TossWorld(float world[4][4], float x, float y, float z, float scale, int32_t turn, int32_t spin) {
    vqd::t_matrix_stack<1> stack;
    stack.translate(x, y, z);
    // Each turn applies to a vertex before the ones already on the stack: the spin goes on first so that
    // the piece is turned on itself before it spins.
    stack.rotate_y16(spin);
    vqd::MatrixStackRotateY(&stack, turn);
    // Only the upper 3x3 part is scaled, so the position passed in is kept whatever the scale.
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c) world[r][c] = stack.top[4 * r + c] * (r < 3 && c < 3 ? scale : 1.0f);
}

}  // namespace

CActionShogiFurigoma::CActionShogiFurigoma() { CopyTossText(message, TossText(kTossIntroText)); }

void CActionShogiFurigoma::Update() {
    if (updateStep != nullptr) (this->*updateStep)();
}

void CActionShogiFurigoma::Draw() {
    if (drawStep != nullptr) (this->*drawStep)();
}

bool CActionShogiFurigoma::Decided() const {
    return ShogiDecidePressed(listener);
}

// The 121st call is the one that moves on. Modes 1 and 2 skip StepResult, so result must already
// hold the side, and they draw their own announcement instead of message.
void CActionShogiFurigoma::StepIntro() {
    if (++frameCounter < kTossIntroFrames) return;
    if (mode == 1) {
        updateStep = &CActionShogiFurigoma::StepAnnounced;
        drawStep = &CActionShogiFurigoma::DrawPlayerFirst;
    } else if (mode == 2) {
        updateStep = &CActionShogiFurigoma::StepAnnounced;
        drawStep = &CActionShogiFurigoma::DrawCpuFirst;
    } else {
        updateStep = &CActionShogiFurigoma::StepPrompt;
        drawStep = &CActionShogiFurigoma::DrawToss;
    }
}

void CActionShogiFurigoma::StepPrompt() {
    if (!Decided()) return;
    updateStep = &CActionShogiFurigoma::StepRoll;
    CopyTossText(message, TossText(kTossStopText));
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(GetCurrentProtagonist(), &a, &b);
    // The sheet number goes into the upper 16 bits of the cue id and leaves the lower 16 at zero.
    ShogiPlayCue(a << 16);
}

void CActionShogiFurigoma::StepRoll() {
    const bool half = TossAtHalfRate();
    // The wrap is tested before the step, so at full rate spin climbs to 370 and the next frame
    // gives 10; at half rate it climbs to 380 and then gives 20.
    if (spin > 360) spin = 0;
    spin += half ? 20 : 10;
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    const uint32_t repeat = pad != nullptr ? pad->GetRepeat(kPadMenuUp | kPadMenuDown, 30, 2) : 0;
    for (int32_t i = 0; i < kTossPawns; ++i) {
        float& speed = speeds[i][2];
        // Speed grows steadily until the pawn reaches 0.6, where it is thrown back at -0.04.
        // Without nudges at full rate, the speeds -0.04, -0.035 down to -0.005 add up to -0.18, so
        // a pawn leaving 0.6 turns round near 0.42.
        if (heights[i] < kTossTop) {
            speed += half ? 0.01f : 0.005f;
        } else {
            speed = -0.04f;
            ShogiPlayCue(kTossCueBounceA);
            ShogiPlayCue(kTossCueBounceB);
        }
        if (heights[i] > kTossNudgeFloor) {
            if ((repeat & kPadMenuUp) != 0) speed -= 0.0025f;
            else if ((repeat & kPadMenuDown) != 0) speed += 0.005f;
        }
        // At half rate each update stands for two frames, hence the doubled move here and the
        // doubled gain in speed above.
        heights[i] += half ? 2.0f * speed : speed;
    }
    // Fresh draws replace the values on every update, so the frame of the button press decides
    // which ones count.
    for (int32_t& v : pawnValues) v = SharedRandom15();
    if (!Decided()) return;
    for (int32_t& v : pawnValues) {
        // Remainders 1 and 3 of the division by 5 give the promoted side; 0, 2 and 4 give the pawn
        // side. A draw of 8 leaves 3 and becomes 180, while 7 leaves 2 and becomes 0.
        v = (v % 5) % 2 == 1 ? 180 : 0;
        if (v == 0) ++faceUpCount;
    }
    updateStep = &CActionShogiFurigoma::StepResult;
    ShogiPlayCue(kTossCueStop);
}

// Repeats each update until the player confirms, writing the same result and message again. Five
// pawns cannot tie: three or more pawn faces give the player the first move, two or fewer the CPU.
void CActionShogiFurigoma::StepResult() {
    if (faceUpCount < 3) {
        result = kFirstMoverCpu;
        CopyTossText(message, TossText(kTossCpuFirstText));
    } else {
        result = kFirstMoverPlayer;
        CopyTossText(message, TossText(kTossPlayerFirstText));
    }
    StepAnnounced();
}

void CActionShogiFurigoma::StepAnnounced() {
    if (!Decided()) return;
    // With no step left, further Update calls do nothing, so the manager is told only once.
    updateStep = nullptr;
    ShogiPlayCue(kTossCueHandOver);
    if (manager != nullptr) manager->OnFirstMoverDecided();
}

void CActionShogiFurigoma::PrintMessage(const char* text, float y, bool framed) {
    if (g_pFont == nullptr) return;
    g_pFont->ResetDrawState();
    g_pFont->m_colour = 0xFFFFFFFFu;
    g_pFont->m_edgeColour = 0xFFFFFFFFu;
    g_pFont->SetSize(32);
    g_pFont->m_x = int32_t(kTossMessageX);
    g_pFont->m_y = int32_t(y);
    g_pFont->m_align = kFontAlignCentreX | kFontAlignCentreY;
    g_pFont->Printf("%s", text);
    if (!framed || popup == nullptr) return;
    popup->SetPosition(kTossMessageX, y, 0x6000);
    // The frame is measured with the font size set above, so that setup has to come first. A text
    // 400 wide and 32 high gets a frame of 480 by 92.
    popup->SetSize(g_pFont->GetTextWidth(text) + 80.0f, float(g_pFont->GetTextHeight(text)) + 60.0f);
    popup->SetStyle(5);
    popup->SetAlpha(1.0f);
    popup->Draw();
}

void CActionShogiFurigoma::DrawMarker(float x, float y, float z) {
    if (manager == nullptr || manager->boardMeshes[kTossMarkerMesh] == nullptr) return;
    float world[4][4];
    TossWorld(world, x, y, z, 20.0f, 0, 0);
    StagePartsSetWorldMatrix(world);
    manager->boardMeshes[kTossMarkerMesh]->DrawOpaqueQueueTranslucent();
}

void CActionShogiFurigoma::DrawPawns() {
    IStagePartMesh* pawn = manager != nullptr ? manager->boardMeshes[kTossPawnMesh] : nullptr;
    if (pawn == nullptr) return;
    for (int32_t i = 0; i < kTossPawns; ++i) {
        // The pawns hang in a row well above the board (and above the veil that darkens it), each bouncing
        // along the board's depth so that the hop shows on screen under the camera that looks straight down.
        float world[4][4];
        // Raw draws are folded into 0 to 180 degrees, which makes the pawns flicker while rolling.
        // The settled values 0 and 180 pass through % 181 unchanged, so they show the exact face.
        TossWorld(world, -(0.3f + 0.1f * float(i)), kTossPawnLift, heights[i], 1.0f, DegreesToAngle16(pawnValues[i] % 181),
                  DegreesToAngle16(spin + kTossPhase[i]));
        StagePartsSetWorldMatrix(world);
        pawn->DrawOpaqueQueueTranslucent();
    }
}

namespace {
// The pause screen of the minigame covers the 2-D overlay.
bool TossOverlayShown() {
    return SceneCameras.currentPass == kShogiPass2D && GetActionById(kPauseRootMinigameId) == nullptr;
}

// Called on every 3-D draw of the intro and toss, so the objects get hidden as soon as the layout
// is built, even if that happens midway.
void HideTossHudObjects(CActionShogiManager* manager) {
    if (manager == nullptr || manager->layout1 == nullptr || !manager->layout1->IsBuilt()) return;
    for (int32_t n : {7, 9})
        if (CSEObj* o = manager->layout1->GetObj(n)) o->SetHidden(1);
}
}  // namespace

void CActionShogiFurigoma::DrawIntro() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        if (manager != nullptr) manager->ShowTossBanner();
        if (manager != nullptr && manager->match != nullptr) manager->match->DrawBoard3D();
        HideTossHudObjects(manager);
        DrawMarker(0.0f, 0.0f, 0.0f);
    } else if (TossOverlayShown()) {
        PrintMessage(message, kTossMessageY);
    }
}

// Serves prompt, roll and result alike: the steps change message, and the pawns stand still once
// StepRoll stops changing spin and heights.
void CActionShogiFurigoma::DrawToss() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        if (manager != nullptr && manager->match != nullptr) manager->match->DrawBoard3D();
        HideTossHudObjects(manager);
        DrawPawns();
        DrawMarker(-0.5f, 3.0f, 0.5f);
    } else if (TossOverlayShown()) {
        PrintMessage(message, kTossMessageY);
    }
}

void CActionShogiFurigoma::DrawPlayerFirst() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        if (manager != nullptr && manager->match != nullptr) manager->match->DrawBoard3D();
        DrawMarker(0.0f, 0.0f, 0.0f);
    } else if (TossOverlayShown()) {
        // The text comes straight from the table because the fixed-mover path never writes it into
        // message.
        PrintMessage(TossText(kAnnouncePlayerFirst), kTossMessageY);
        if (manager != nullptr && manager->movesLimited != 0) {
            char line[kTossMessageBytes];
            std::snprintf(line, sizeof(line), TossText(kMovesLimitFormat), manager->movesLeft);
            // A second line under the framed one: the frame stays behind the first.
            PrintMessage(line, kTossLimitY, false);
        }
    }
}

void CActionShogiFurigoma::DrawCpuFirst() {
    if (SceneCameras.currentPass == kShogiPass3D) {
        if (manager != nullptr && manager->match != nullptr) manager->match->DrawBoard3D();
        DrawMarker(0.0f, 0.0f, 0.0f);
    } else if (TossOverlayShown()) {
        PrintMessage(TossText(kAnnounceCpuFirst), kTossMessageY);
    }
}

}  // namespace mng_shogi
