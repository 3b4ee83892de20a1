// The first-move toss: the intro wait, the roll and its stop, the result, the announced orders, the drawing.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "engine/base/angle.h"
#include "engine/gs/render_context.h"
#include "port/graphics_settings.h"
#include "src/cse/font.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/16Shogi/shogi_cues.h"
#include "src/mission/mission_flags.h"
#include "src/stage_parts/stage_parts_mesh.h"
#include "tests/src/minigame/16Shogi/shogi_bound_texts.h"
#include "tests/src/minigame/16Shogi/shogi_flow_fixture.h"
#include "tests/support/recording_context.h"
#include "tests/support/shogi_position_writer.h"

using namespace mng_shogi;
using zelk_test::ShogiPositionSpec;
using zelk_test::WriteShogiPosition;

namespace {

class TossMesh final : public IStagePartMesh {
public:
    uint32_t AttributeWord() const override { return 0; }
    uint32_t PartCount() const override { return 0; }
    uint16_t PartMaterialAttribute(uint32_t) const override { return 0; }
    void DrawPartItems(uint32_t) override {}
    void ApplyPartMaterial(uint32_t) override {}
    void ApplyPartTexture(uint32_t) override {}
    void OnMaterialSet(uint32_t) override {}
    void GetBoundingBox(float c[4], float h[4]) const override {
        for (int i = 0; i < 4; ++i) c[i] = h[i] = 0.0f;
    }
    void DrawOpaqueQueueTranslucent() override {
        ++draws;
        // Without a current render context the draw is still counted but no matrix is stored, so
        // worlds can be shorter than draws. A test that reads worlds must first set up a recording
        // context.
        if (const vqd::render_context* c = vqd::gs_current_render_context()) worlds.push_back(c->transform.world);
    }
    void DrawLuminanceQueueTranslucent() override {}
    int draws = 0;
    std::vector<vqd::matrix4> worlds;  // the world matrix of each draw, when a render context records
};

// The wording the toss is expected to show while no string table is bound; the test that binds
// table 300 expects that table's entries instead.
constexpr const char* kPlayerFirstText =
    "\xe3\x80\x8c\xe6\xad\xa9\xe3\x80\x8d\xe3\x81\x8c\xe5\xa4\x9a\xe3\x81\x84\xe3\x81\xae\xe3\x81\xa7\xe3\x81\x82\xe3"
    "\x81\xaa\xe3\x81\x9f\xe3\x81\xae\xe5\x85\x88\xe6\x89\x8b\xe3\x81\xa7\xe3\x81\x99";  // 「歩」が多いのであなたの先手です
constexpr const char* kCpuFirstText =
    "\xe3\x80\x8c\xe3\x81\xa8\xe3\x80\x8d\xe3\x81\x8c\xe5\xa4\x9a\xe3\x81\x84\xe3\x81\xae\xe3\x81\xa7\xe7\x9b\xb8\xe6"
    "\x89\x8b\xe3\x81\xae\xe5\x85\x88\xe6\x89\x8b\xe3\x81\xa7\xe3\x81\x99";  // 「と」が多いので相手の先手です

class ShogiToss : public shogi_test::ShogiFlow {
protected:
    void SetUp() override {
        shogi_test::ShogiFlow::SetUp();
        saved = g_pFont;
        g_pFont = &font;
        // Tests write seeds straight into this global generator state, so the value from before
        // the test is kept for TearDown.
        savedRandom = g_Random15State;
        MountFiles({{"Kyokumen0020.bin", WriteShogiPosition(ShogiPositionSpec{})}});
        shogi = new CActionShogiManager;
        // The manager gets raw pointers to meshes owned by the fixture. This covers the first
        // manager alone: a test that builds a new one and wants to count draws has to hand the
        // meshes over again.
        for (int i = 0; i < kBoardMeshes; ++i) shogi->boardMeshes[i] = &meshes[size_t(i)];
        toss = shogi->toss;
        // Drops any cues recorded while the manager was being built, so that later checks see
        // those of the test itself.
        ShogiCues().Clear();
    }
    void TearDown() override {
        // g_pFont points at a member of this fixture, so it must be put back before the fixture is
        // destroyed or it would dangle.
        g_pFont = saved;
        g_Random15State = savedRandom;
        // Mode 1 is the full-rate mode the other tests count on. Left at 0, the spin and bounce
        // steps of later tests would double.
        Brix::graphics_settings::instance().set_fps_mode(1, false);
        shogi_test::ShogiFlow::TearDown();
    }
    // A decide is a whole frame with the confirm button down, so each call also advances the toss
    // by one update.
    void Decide() { Frame(1u << ConfirmButtonIndex); }
    // Runs exactly the length of the intro wait without a press. One frame fewer would leave a
    // started toss in StepIntro; after this count it stands in StepPrompt with its first decide
    // still unused.
    void PassIntro() {
        for (int i = 0; i < kTossIntroFrames; ++i) Frame();
    }
    CFont font;
    CFont* saved = nullptr;
    uint32_t savedRandom = 0;
    std::array<TossMesh, kBoardMeshes> meshes;
    // Borrowed from the current manager. It must be read again each time a test replaces shogi,
    // since the old pointer goes with the old manager.
    CActionShogiFurigoma* toss = nullptr;
};

}  // namespace

// Each pawn lands on its value mod 5: odd (1, 3) promoted face up (180), even pawn face up (0); three or more
// face-up pawns give the player the first move.
TEST_F(ShogiToss, TheStoppedPawnsDecideTheFirstMover) {
    // faceUp counts the even remainders. Seed 0 gives 2, 2, 3, 3, 0, so three pawns are face up
    // and the player starts; seed 8 gives 2, 1, 3, 1, 0, so two are and the CPU starts. The cases
    // sit on both sides of the limit of three, plus the extreme of five.
    struct Case { uint32_t seed; int32_t faceUp; int32_t result; const char* text; };
    const Case cases[] = {
        {0, 3, kFirstMoverPlayer, kPlayerFirstText},  // values mod 5: 2, 2, 3, 3, 0
        {1, 3, kFirstMoverPlayer, kPlayerFirstText},  // 2, 2, 1, 4, 1
        {2, 5, kFirstMoverPlayer, kPlayerFirstText},  // 2, 2, 2, 0, 2
        {8, 2, kFirstMoverCpu, kCpuFirstText},        // 2, 1, 3, 1, 0
        {9, 2, kFirstMoverCpu, kCpuFirstText},        // 2, 1, 1, 2, 1
    };
    for (const Case& c : cases) {
        // A finished toss has handed control on, so each case begins with a new manager and
        // fetches its toss again.
        delete shogi;
        shogi = new CActionShogiManager;
        toss = shogi->toss;
        shogi->StartToss();
        PassIntro();
        ASSERT_EQ(toss->updateStep, &CActionShogiFurigoma::StepPrompt) << c.seed;
        Decide();
        ASSERT_EQ(toss->updateStep, &CActionShogiFurigoma::StepRoll);
        // The seed goes in right before the stopping press. Any frame of rolling in between could
        // draw from the generator and shift the five expected values.
        g_Random15State = c.seed;
        Decide();  // the roll draws five values and the press stops them
        ASSERT_EQ(toss->updateStep, &CActionShogiFurigoma::StepResult);
        uint32_t s = c.seed;
        for (int32_t i = 0; i < kTossPawns; ++i) {
            // Repeats the generator's step independently of the toss. From seed 8 the first state
            // is 8 * 85 + 127 = 807, remainder 2, so the pawn lands at 0; the next is 3186 after
            // masking to 15 bits, remainder 1, so it lands at 180. The order of the draws is
            // therefore checked as well as their count.
            s = (s * 85u + 127u) & 0x7FFFu;
            EXPECT_EQ(toss->pawnValues[i], (s % 5) % 2 == 1 ? 180 : 0) << c.seed << " pawn " << i;
        }
        EXPECT_EQ(toss->faceUpCount, c.faceUp) << c.seed;
        EXPECT_EQ(ShogiCues().Last(), 0x94000Bu);
        // One frame of StepResult without a press, after which the outcome and its message are
        // read and the toss must still be the current step.
        Frame();
        EXPECT_EQ(toss->result, c.result) << c.seed;
        EXPECT_STREQ(toss->message, c.text);
        EXPECT_EQ(shogi->current, toss) << "the result waits for decide";
        Decide();
        EXPECT_EQ(shogi->current, shogi->cpuSetup);
        // The toss passes its outcome on through the set-up step, which becomes current again when
        // the result is confirmed.
        EXPECT_EQ(shogi->cpuSetup->firstMoverSide, c.result);
        EXPECT_EQ(ShogiCues().Last(), 0x940008u);
    }
}

TEST_F(ShogiToss, TheIntroIgnoresDecideAndTheFirstPressAfterItStartsTheRoll) {
    shogi->StartToss();
    // Confirm is pressed on every frame of the wait but the last, which shows that presses neither
    // shorten the intro nor pile up for the prompt.
    for (int i = 0; i < kTossIntroFrames - 1; ++i) Decide();
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepIntro);
    Decide();  // the 121st frame ends the wait, the press is not the prompt's
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepPrompt);
    EXPECT_EQ(toss->drawStep, &CActionShogiFurigoma::DrawToss);
    ShogiCues().Clear();
    // A frame without a press must leave the prompt standing, so the change to StepRoll below can
    // be put down to the decide.
    Frame();
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepPrompt);
    Decide();
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepRoll);
    uint32_t a = 0, b = 0;
    ShogiProtagonistSheets(GetCurrentProtagonist(), &a, &b);
    // The cue number carries the sheet in its upper 16 bits, so this is cue 0 of the protagonist's
    // first sheet. The cues were cleared after the intro, so exactly one play belongs to the
    // prompt or the press that starts the roll.
    EXPECT_EQ(ShogiCues().Count(a << 16), 1);
    EXPECT_NE(std::strstr(toss->message, "<Action:Button_Cross@Shogi>"), nullptr);
}

TEST_F(ShogiToss, TheRollStepsSpinAndBounceAtTwiceTheRateInTheHalvedFrameRate) {
    // Mode 0 is the halved frame rate, where one frame has to cover twice the motion: the spin
    // step goes from 10 to 20 and the speed step from 0.005 to 0.01.
    struct Case { int fpsMode; int32_t spinStep; float rise; };
    const Case cases[] = {{1, 10, 0.005f}, {0, 20, 0.01f}};
    for (const Case& c : cases) {
        delete shogi;
        shogi = new CActionShogiManager;
        toss = shogi->toss;
        // Set before the toss starts, so that no frame of the case runs at the previous case's
        // rate.
        Brix::graphics_settings::instance().set_fps_mode(c.fpsMode, false);
        shogi->StartToss();
        PassIntro();
        Decide();
        Frame();  // one roll frame
        EXPECT_EQ(toss->spin, c.spinStep) << c.fpsMode;
        // Pawn 1 starts at rest and 0.5 high: its speed grows by one step and moves it by one (or two) speeds.
        EXPECT_FLOAT_EQ(toss->speeds[1][2], c.rise) << c.fpsMode;
        // At the halved rate both the speed step and the distance per speed double, so the first
        // move is four times as long: 0.5 + 0.005 = 0.505 in mode 1, but 0.5 + 2 * 0.01 = 0.52 in
        // mode 0.
        EXPECT_FLOAT_EQ(toss->heights[1], 0.5f + (c.fpsMode == 0 ? 2.0f : 1.0f) * c.rise) << c.fpsMode;
        // With the first roll frame this makes 41 frames, or 410 degrees at the slower step, so
        // the spin must have passed a full turn. The bound allows one step of overshoot before the
        // wrap.
        for (int i = 0; i < 40; ++i) Frame();
        EXPECT_LE(toss->spin, 360 + c.spinStep) << "the spin wraps after a full turn";
    }
    Brix::graphics_settings::instance().set_fps_mode(1, false);
}

TEST_F(ShogiToss, APawnReachingTheTopFallsBackWithTheBounceCues) {
    shogi->StartToss();
    PassIntro();
    Decide();
    // Puts pawn 0 at the top by hand instead of rolling until it gets there. The next frame sets
    // its speed to -0.04 and already applies it: 0.61 - 0.04 = 0.57.
    toss->heights[0] = 0.61f;
    ShogiCues().Clear();
    Frame();
    EXPECT_FLOAT_EQ(toss->speeds[0][2], -0.04f);
    EXPECT_FLOAT_EQ(toss->heights[0], 0.57f);
    EXPECT_EQ(ShogiCues().Count(0x940008), 1);
    EXPECT_EQ(ShogiCues().Count(0x94000C), 1);
}

TEST_F(ShogiToss, AnnouncedOrdersWaitForDecideAndPrintTheirLines) {
    // A null line or limit is not checked. The font keeps just the last text printed, so in the
    // limited case the moves line has replaced the order's line and is the one that can be
    // compared.
    struct Case { bool cpuFirst; int32_t limited; const char* line; const char* limit; };
    const Case cases[] = {
        {false, 0, "\xe3\x81\x82\xe3\x81\xaa\xe3\x81\x9f\xe3\x81\xae\xe5\x85\x88\xe6\x89\x8b\xe3\x81\xa7\xe5\xa7\x8b\xe3\x82\x81\xe3\x81\xbe\xe3\x81\x99", nullptr},
        {false, 1, nullptr, "3\xe6\x89\x8b\xe4\xbb\xa5\xe5\x86\x85\xe3\x81\xab\xe8\xa9\xb0\xe3\x82\x81\xe3\x81\xa6\xe3\x81\x8f\xe3\x81\xa0\xe3\x81\x95\xe3\x81\x84"},
        {true, 0, "\xe3\x81\x82\xe3\x81\xaa\xe3\x81\x9f\xe3\x81\xae\xe5\xbe\x8c\xe6\x89\x8b\xe3\x81\xa7\xe5\xa7\x8b\xe3\x82\x81\xe3\x81\xbe\xe3\x81\x99", nullptr},
    };
    for (const Case& c : cases) {
        delete shogi;
        shogi = new CActionShogiManager;
        toss = shogi->toss;
        shogi->movesLimited = c.limited;
        // This count is the 3 that appears in the expected moves line.
        shogi->movesLeft = 3;
        if (c.cpuFirst) shogi->SetCpuFirst();
        else shogi->SetPlayerFirst();
        PassIntro();
        EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepAnnounced);
        EXPECT_EQ(toss->drawStep, c.cpuFirst ? &CActionShogiFurigoma::DrawCpuFirst : &CActionShogiFurigoma::DrawPlayerFirst);
        Frame();
        if (c.line != nullptr) { EXPECT_STREQ(font.m_lastText, c.line); }
        if (c.limit != nullptr) { EXPECT_STREQ(font.m_lastText, c.limit) << "the moves line follows the order"; }
        EXPECT_FLOAT_EQ(shogi->popup->m_fill.m_y, 504.0f) << "the frame stays behind the order's line";
        EXPECT_EQ(shogi->current, toss);
        Decide();
        EXPECT_EQ(shogi->current, shogi->cpuSetup);
        EXPECT_EQ(shogi->cpuSetup->firstMoverSide, c.cpuFirst ? kFirstMoverCpu : kFirstMoverPlayer);
    }
}

// Each line of the toss and of the announced orders comes from the bound string table's opening table.
TEST_F(ShogiToss, TheTossAndTheOrdersPrintTheBoundStringTablesTexts) {
    const shogi_test::BoundShogiTexts bound({{300, 0, "Tossing for the first move"}, {300, 1, "Press to stop"},
                                             {300, 2, "Pawns: you move first"}, {300, 3, "Tokins: CPU moves first"},
                                             {300, 4, "You play first"}, {300, 5, "You play second"},
                                             {300, 6, "Mate within %d moves"}});
    ASSERT_TRUE(bound.Bound());
    struct Case { uint32_t seed; const char* result; };
    // One seed for each outcome: 0 leaves three pawns face up, 8 leaves two, so both result lines
    // of the table are reached.
    for (const Case c : {Case{0, "Pawns: you move first"}, Case{8, "Tokins: CPU moves first"}}) {
        delete shogi;
        shogi = new CActionShogiManager;
        toss = shogi->toss;
        shogi->StartToss();
        PassIntro();
        EXPECT_STREQ(font.m_lastText, "Tossing for the first move");
        Decide();
        Frame();
        EXPECT_STREQ(font.m_lastText, "Press to stop");
        g_Random15State = c.seed;
        Decide();
        Frame();
        EXPECT_STREQ(font.m_lastText, c.result) << c.seed;
    }
    struct Order { bool cpuFirst; const char* line; const char* limit; };
    // The limit entry is a format, and movesLeft fills its %d: with 3 it prints as "Mate within 3
    // moves". For the CPU-first order the moves line is left unchecked, although the limit is set
    // there too.
    for (const Order o : {Order{false, "You play first", "Mate within 3 moves"}, Order{true, "You play second", nullptr}}) {
        delete shogi;
        shogi = new CActionShogiManager;
        toss = shogi->toss;
        shogi->movesLimited = 1;
        shogi->movesLeft = 3;
        if (o.cpuFirst) shogi->SetCpuFirst();
        else shogi->SetPlayerFirst();
        PassIntro();
        // The order and its limit are printed in the same frame, so the last text alone cannot
        // show both. Everything printed after this mark is searched instead.
        const int32_t before = font.m_prints;
        Frame();
        const std::vector<std::string> printed = shogi_test::PrintedSince(font, before);
        EXPECT_TRUE(shogi_test::Printed(printed, o.line)) << o.line;
        if (o.limit != nullptr) {
            EXPECT_TRUE(shogi_test::Printed(printed, o.limit)) << o.limit;
        }
    }
}

TEST_F(ShogiToss, TheRollDrawsFivePawnsAndTheMarkerOverTheBoard) {
    shogi->StartToss();
    // Runs one frame with fresh counters and returns the draws of mesh 1, the pawn, and mesh 10,
    // the marker.
    auto frameDraws = [&] {
        for (TossMesh& m : meshes) m.draws = 0;
        Frame();
        return std::array<int, 2>{meshes[1].draws, meshes[10].draws};
    };
    // Taken as the baseline: the board on display draws the pawn mesh too, so the toss's pawns can
    // be told apart only by the difference between two frames.
    const auto intro = frameDraws();
    EXPECT_EQ(intro[1], 1) << "the marker during the intro";
    // No decide is pressed, so the frame measured next belongs to the prompt, whose drawing is
    // already DrawToss. The five pawns are thus on show before the roll is started.
    for (int i = 0; i < kTossIntroFrames; ++i) Frame();
    const auto roll = frameDraws();
    EXPECT_EQ(roll[0] - intro[0], kTossPawns) << "five pawns on top of the board's own";
    EXPECT_EQ(roll[1], 1);
    // The pause screen of the minigame hides the message, not the board.
    const int32_t prints = font.m_prints;
    CActionBase* pause = CreateAction(kPauseRootMinigameId, nullptr);
    ASSERT_NE(pause, nullptr);
    // Counters are cleared after the pause action is made, so the single marker draw below comes
    // from the paused frame, while an unchanged print count shows that its text was held back.
    for (TossMesh& m : meshes) m.draws = 0;
    Frame();
    EXPECT_EQ(font.m_prints, prints);
    EXPECT_EQ(meshes[10].draws, 1);
}

// The stopped pawns stand in a row high over the board at their bounce heights; each is turned on itself by its landing (180
// upside down, exactly, on the engine's angle table) and spun about the vertical by the spin and its phase.
TEST_F(ShogiToss, TheStoppedPawnsLieInARowTurnedByTheirLanding) {
    zelk_test::recording_context recording;
    shogi->StartToss();
    PassIntro();
    Decide();
    // Moves the spin away from its start, so the side axis checks below work on a real rotation
    // rather than on the phases alone.
    for (int i = 0; i < 7; ++i) Frame();  // the spin moves on
    g_Random15State = 8;                 // lands 0, 180, 180, 180, 0
    Decide();
    ASSERT_EQ(toss->updateStep, &CActionShogiFurigoma::StepResult);
    // Drops the matrices of the roll's frames, so that the lists hold the draws of a single frame
    // after the stop.
    meshes[1].worlds.clear();
    meshes[10].worlds.clear();
    Frame();
    ASSERT_GE(meshes[1].worlds.size(), size_t(kTossPawns));
    ASSERT_EQ(meshes[10].worlds.size(), 1u);
    const float veilHeight = meshes[10].worlds[0].m[3][1];
    // The pawn mesh also draws the board's own pawns, and the toss's five come after them, so the
    // last kTossPawns matrices are the ones to check.
    const vqd::matrix4* pawns = meshes[1].worlds.data() + (meshes[1].worlds.size() - kTossPawns);
    // The offset in degrees that each pawn adds to the shared spin, so that the five do not turn
    // in step.
    const int32_t phases[kTossPawns] = {20, 80, 0, 40, 120};
    for (int32_t i = 0; i < kTossPawns; ++i) {
        const float(*m)[4] = pawns[i].m;
        // Row 3 of the world matrix holds the position. The row runs towards negative x in steps
        // of 0.1, from -0.3 for pawn 0 to -0.7 for pawn 4.
        EXPECT_FLOAT_EQ(m[3][0], -(0.3f + 0.1f * float(i))) << i;
        // High over the board and over the veil drawn after them; the bounce runs along the board's depth,
        // across the view of the camera looking straight down.
        EXPECT_FLOAT_EQ(m[3][1], 20.0f) << i;
        EXPECT_GT(m[3][1], veilHeight) << i;
        EXPECT_FLOAT_EQ(m[3][2], toss->heights[i]) << i;
        // The pawn's up: straight up or straight down, whatever the spin.
        const float up = toss->pawnValues[i] == 180 ? -1.0f : 1.0f;
        // Compared exactly, without a tolerance: a half turn that left a small remainder here
        // would tilt the pawn and fail.
        EXPECT_EQ(m[1][0], 0.0f) << i;
        EXPECT_EQ(m[1][1], up) << i;
        EXPECT_EQ(m[1][2], 0.0f) << i;
        // Its side axis turns with the spin about the vertical, reversed when upside down.
        const int32_t spin = (toss->spin + phases[i]) * 65536 / 360;
        EXPECT_NEAR(m[0][0], up * vqd::angle16_cos(spin), 1e-6f) << i;
        EXPECT_EQ(m[0][1], 0.0f) << i;
        EXPECT_NEAR(m[0][2], -up * vqd::angle16_sin(spin), 1e-6f) << i;
    }
}

// A left click anywhere is a decide of the toss: it starts the roll from the prompt.
TEST_F(ShogiToss, ALeftClickStartsTheRoll) {
    shogi_test::ScopedMouse mouse;
    shogi->StartToss();
    PassIntro();
    ASSERT_EQ(toss->updateStep, &CActionShogiFurigoma::StepPrompt);
    // With the mouse present but not clicked the prompt has to stay, which rules out that the
    // mouse alone counts as a decide.
    Frame();
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepPrompt) << "no click, no decide";
    mouse.Click(true);
    Frame();
    // The button is let go after the frame that saw it pressed; no further frame runs, so the
    // check below sees the result of that one click.
    mouse.Click(false);
    EXPECT_EQ(toss->updateStep, &CActionShogiFurigoma::StepRoll);
}
