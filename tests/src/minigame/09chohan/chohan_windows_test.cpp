// The chohan table's camera glides, its point windows' counts, the choice window's pad navigation and the
// throw history's counts, each as the table drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "port/button_assignment.h"
#include "src/minigame/09chohan/chohan_camera.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/minigame/09chohan/chohan_windows.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/sixaxis_slot.h"
#include "tests/src/minigame/09chohan/chohan_visit_fixture.h"

namespace {

using namespace NameChohan;

float Distance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The intro's heading glides from 0x7500 to 0x9000 at 5 a frame: 1383 frames, and there it stays.
TEST(ChohanCamera, TheIntroHeadingReachesItsTargetWithoutOvershooting) {
    auto* camera = new CCameraChohan;
    camera->ShotIntro();
    EXPECT_EQ(camera->heading, 0x7500);
    int32_t frames = 0;
    while (camera->heading != 0x9000 && frames < 5000) {
        camera->Update();
        ++frames;
        ASSERT_LE(camera->heading, 0x9000) << frames;
    }
    EXPECT_EQ(frames, 1383);
    for (int32_t i = 0; i < 100; ++i) camera->Update();
    EXPECT_EQ(camera->heading, 0x9000);
    EXPECT_FLOAT_EQ(camera->GetTarget()[0], kChohanPlacement[kPlaceMat].x);
    EXPECT_NEAR(Distance(camera->GetEye(), camera->GetTarget()), 4.85f, 1e-4f);
    delete camera;
}

// A shot placed by an eye and a look-at point takes its orbit from them, and its distance glide stops on
// its target.
TEST(ChohanCamera, AnEyeShotTakesItsOrbitFromTheEyeAndItsDistanceGlideStopsOnTarget) {
    auto* camera = new CCameraChohan;
    camera->ShotShake();
    camera->Update();
    const float start = camera->distance + 0.002f;
    EXPECT_NEAR(start, 0.86486f * std::sqrt(1.6f * 1.6f + 0.1f * 0.1f), 1e-4f);
    EXPECT_NEAR(Distance(camera->GetEye(), camera->GetTarget()), camera->distance, 1e-4f);
    for (int32_t i = 0; i < 1000; ++i) camera->Update();
    EXPECT_FLOAT_EQ(camera->distance, camera->targetDistance);
    EXPECT_NEAR(camera->targetDistance, 0.8f * start, 1e-4f);
    delete camera;
}

// The shots placed at the mat look at their entry of the placement table, moved by the shot's offset.
TEST(ChohanCamera, MatShotsLookAtTheirPlacementEntry) {
    struct Case { void (CCameraChohan::*shot)(); int32_t entry; float dx, dy; };
    const Case kCases[] = {
        {&CCameraChohan::ShotIntro, kPlaceMat, 0.0f, 0.0f},           {&CCameraChohan::ShotShake, kPlaceShaker, 0.0f, 0.6f},
        {&CCameraChohan::ShotPullBack, kPlacePullBack, 0.0f, 0.0f},   {&CCameraChohan::ShotClose, kPlaceClosing, -0.012f, 0.0f},
        {&CCameraChohan::ShotResult, kPlaceMat, 0.0f, 0.5f},          {&CCameraChohan::ShotLeave, kPlaceShaker, 0.0f, 0.73f},
        {&CCameraChohan::ShotCheatReveal, kPlaceNearRow, 0.0f, 0.7f}, {&CCameraChohan::ShotCheatShaker, kPlaceShaker, 0.0f, 0.45f},
    };
    auto* camera = new CCameraChohan;
    for (const Case& c : kCases) {
        (camera->*c.shot)();
        const ChohanPoint& p = kChohanPlacement[c.entry];
        EXPECT_FLOAT_EQ(camera->GetTarget()[0], p.x + c.dx) << c.entry;
        EXPECT_FLOAT_EQ(camera->GetTarget()[1], p.y + c.dy) << c.entry;
        EXPECT_FLOAT_EQ(camera->GetTarget()[2], p.z) << c.entry;
    }
    delete camera;
}

// The money and point windows count over 30 steps: a difference under 30 moves one point a frame, 300 moves
// 10 a frame and ends on the target; a closed window does not count.
TEST(ChohanPointWindow, CountsOverThirtyStepsOrOnePointAFrame) {
    struct Case { int32_t from, to, wantFrames; };
    const Case kCases[] = {{100, 120, 20}, {100, 400, 30}, {400, 100, 30}, {50, 40, 10}, {0, 29, 29}, {7, 7, 0}};
    for (const Case& c : kCases) {
        for (bool money : {false, true}) {
            std::unique_ptr<CPointWindow> w = money ? std::unique_ptr<CPointWindow>(new CMoneyWindow)
                                                    : std::make_unique<CPointWindow>();
            w->Open(c.from);
            w->CountTo(c.to);
            int32_t frames = 0;
            int32_t last = c.from;
            while (w->direction != 0 && frames < 100) {
                w->Step();
                ++frames;
                EXPECT_LE(std::abs(w->value - last), std::max(1, std::abs(c.to - c.from) / 30)) << c.from;
                last = w->value;
            }
            EXPECT_EQ(frames, c.wantFrames) << c.from << " to " << c.to;
            EXPECT_EQ(w->value, c.to) << c.from << " to " << c.to;
        }
    }
    CPointWindow closed;
    closed.CountTo(300);
    closed.Step();
    EXPECT_EQ(closed.value, 0);
    EXPECT_EQ(closed.direction, 0);
}

// After 1000 throws in one visit both counts restart and the total shown is taken modulo 1000; the list
// keeps the last 50 throws, newest first.
TEST(ChohanResultHistory, ThousandThrowsRestartTheCounts) {
    CResultHistory h;
    for (int32_t i = 0; i < 999; ++i) h.AddThrow(1 + i % 6, 1 + (i / 6) % 6);
    EXPECT_EQ(h.cho + h.han, 999);
    EXPECT_FALSE(h.wrapped);
    EXPECT_EQ(h.Total() % 1000, 999);
    h.AddThrow(2, 3);
    EXPECT_EQ(h.cho, 0);
    EXPECT_EQ(h.han, 0);
    EXPECT_TRUE(h.wrapped);
    EXPECT_EQ(h.Total() % 1000, 0);
    EXPECT_EQ(h.Listed(), 50);
    h.AddThrow(1, 1);
    EXPECT_EQ(h.cho, 1);
    EXPECT_EQ(h.Total() % 1000, 1);
    EXPECT_EQ(h.ThrowNumber(0), 1);   // the newest
    EXPECT_EQ(h.ThrowNumber(1), 0);   // the 1000th
    EXPECT_EQ(h.ThrowNumber(2), 999);
    EXPECT_EQ(h.last.a, 1);
}

// The first throws of a visit: the counts go by the parity of the sum, and the list holds only what was thrown.
TEST(ChohanResultHistory, CountsChoAndHanByTheSum) {
    CResultHistory h;
    const int32_t dice[][2] = {{1, 1}, {2, 3}, {6, 6}, {5, 2}, {4, 4}};
    for (const auto& d : dice) h.AddThrow(d[0], d[1]);
    EXPECT_EQ(h.cho, 3);
    EXPECT_EQ(h.han, 2);
    EXPECT_EQ(h.Listed(), 5);
}

// Lists of three and four items use their own frames.
TEST(ChohanChoiceWindow, TheFrameFollowsTheNumberOfItems) {
    const char* const items[4] = {"a", "b", "c", "d"};
    CChoiceWindow w;
    for (const auto& [n, want] : {std::pair{1, 1}, {2, 1}, {3, 7}, {4, 0}}) {
        w.Close();
        EXPECT_EQ(w.ChooseText(items, n, false, -1), -1);
        EXPECT_EQ(w.frame, want) << n;
    }
}

class ChohanChoicePad : public chohan_test::ChohanVisitOn<::testing::Test> {};

// On the table's number pick, down on 1 gives 6 and up on 6 gives 1; with two numbers, right on the second
// slot returns to the first.
TEST_F(ChohanChoicePad, TheNumbersWrapRoundTheFaces) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(3);  // "２つの出目予想"
    ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->picking; }, 10));
    CChoiceWindow* w = Game()->choiceWindow;
    ASSERT_EQ(w->numberCount, 2);
    EXPECT_EQ(w->cursor, 0);
    Tap(kPadMenuUp);  // from no face, the first is 1
    EXPECT_EQ(w->numbers[0], 1);
    Tap(kPadMenuDown);
    EXPECT_EQ(w->numbers[0], 6);
    Tap(kPadMenuUp);
    EXPECT_EQ(w->numbers[0], 1);
    Tap(kPadMenuRight);
    EXPECT_EQ(w->cursor, 1);
    Tap(kPadMenuDown);
    EXPECT_EQ(w->numbers[1], 6);
    Tap(kPadMenuRight);
    EXPECT_EQ(w->cursor, 0);
    Tap(kPadMenuLeft);
    EXPECT_EQ(w->cursor, 1);
    // The pick is reported once its decision has played out.
    Tap(1u << ConfirmButtonIndex);
    EXPECT_TRUE(w->blinking);
    EXPECT_TRUE(RunUntil([&] { return Game()->pickedNumbers[0] == 1 && Game()->pickedNumbers[1] == 6; }, 30));
}

// Cancel on the number pick goes back to the choice of bet; the bet kinds are offered again and a side
// can be taken.
TEST_F(ChohanChoicePad, CancelOnTheNumbersGoesBackToTheChoiceOfBet) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(2);  // "１つの出目予想"
    CChoiceWindow* w = Game()->choiceWindow;
    ASSERT_TRUE(RunUntil([&] { return w->picking; }, 10));
    Tap(kPadMenuUp);
    Tap(1u << CancelButtonIndex);
    ASSERT_TRUE(RunUntil([&] { return w->active && !w->picking; }, 10)) << "the bet kinds again";
    EXPECT_TRUE(Game()->layout->GetObj(2)->IsHidden()) << "the number frame goes with the pick";
    EXPECT_EQ(Game()->sideChosen, 0);
    EXPECT_EQ(Game()->stakeOpened, 0);
    EXPECT_EQ(w->count, Game()->choices);
    Choose(kHan);
    EXPECT_TRUE(RunToStakeWindow());
    EXPECT_EQ(Game()->side, kHan);
    EXPECT_EQ(Game()->specialKind, kSpecialNone);
}

// The bet choice opens its list with no cursor; the cursor appears on the first item after half a second
// (the frame the list opens counts), moves and wraps with up and down, and the decision is reported only
// after its 15-frame blink.
TEST_F(ChohanChoicePad, TheListCursorAppearsMovesAndWraps) {
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    CChoiceWindow* w = Game()->choiceWindow;
    ASSERT_GE(w->count, 2);
    EXPECT_EQ(w->cursor, -1) << "the list opens with no cursor";
    EXPECT_EQ(w->framesOpen, 1);
    for (int32_t f = 0; f < 28; ++f) Frame();
    EXPECT_EQ(w->cursor, -1);
    Frame();
    EXPECT_EQ(w->cursor, 0);
    Tap(kPadMenuUp);
    EXPECT_EQ(w->cursor, w->count - 1);
    Tap(kPadMenuDown);
    EXPECT_EQ(w->cursor, 0);
    Tap(kPadMenuDown);
    EXPECT_EQ(w->cursor, 1);
    Frame(1u << ConfirmButtonIndex);
    int32_t frames = 0;
    while (w->blinking && frames < 100) {
        EXPECT_EQ(Game()->stakeOpened, 0);
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 16);
}

}  // namespace

namespace {

// During the bet the history button opens the history over the table, which then holds the choice still;
// cancel closes it and the choice goes on.
TEST_F(ChohanChoicePad, TheHistoryButtonOpensTheHistoryOverTheBet) {
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    CChoiceWindow* w = Game()->choiceWindow;
    Tap(kPadMenuDown);
    const int32_t cursor = w->cursor;
    Tap(kHistoryButton);
    ASSERT_TRUE(Game()->history->open);
    EXPECT_FLOAT_EQ(Game()->history->appear, 3.0f + 0.4f * 2);
    Tap(kPadMenuDown);
    EXPECT_EQ(w->cursor, cursor) << "the choice holds while the history is up";
    Tap(1u << CancelButtonIndex);
    EXPECT_FALSE(Game()->history->open);
    Tap(kPadMenuDown);
    EXPECT_NE(w->cursor, cursor);
}

// Cancel while the history is up only closes it: the number pick or the stake window under it stays where
// it was and takes the pad again from the next frame, and the bet goes through.
enum class Under { kNumberPick, kStake };
class ChohanHistoryOver : public chohan_test::ChohanVisitOn<::testing::TestWithParam<Under>> {};

TEST_P(ChohanHistoryOver, CancelOnlyClosesTheHistory) {
    const bool overPick = GetParam() == Under::kNumberPick;
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    CChoiceWindow* w = Game()->choiceWindow;
    CActionMinigameBet* stake = StakeWindow();
    ASSERT_NE(stake, nullptr);
    if (overPick) {
        Choose(2);  // "１つの出目予想"
        ASSERT_TRUE(RunUntil([&] { return w->active && w->picking; }, 10));
        Tap(kPadMenuUp);
        ASSERT_EQ(w->numbers[0], 1);
    } else {
        Choose(kCho);
        ASSERT_TRUE(RunToStakeWindow());
        ASSERT_TRUE(RunUntil([&] { return stake->IsLayoutReady(); }, 10));
    }
    Tap(kHistoryButton);
    ASSERT_TRUE(Game()->history->open);
    if (!overPick) {
        EXPECT_EQ(stake->m_betFlags & kMinigameBetOpen, 0u) << "suspended under the history";
    }
    Frame(1u << CancelButtonIndex);
    EXPECT_FALSE(Game()->history->open);
    for (int32_t f = 0; f < 3; ++f) Frame();
    EXPECT_EQ(Game()->sideChosen, 1);
    if (overPick) {
        EXPECT_TRUE(w->active && w->picking) << "still on the numbers";
        EXPECT_EQ(Game()->amountPhase, 0);
        Tap(kPadMenuUp);
        EXPECT_EQ(w->numbers[0], 2) << "the pick takes the pad again";
        PickNumbers(2);
        ASSERT_TRUE(RunToStakeWindow());
        ASSERT_TRUE(RunUntil([&] { return stake->IsLayoutReady(); }, 10));
    } else {
        EXPECT_EQ(Game()->stakeOpened, 1);
        EXPECT_NE(stake->m_betFlags & kMinigameBetOpen, 0u) << "the stake window resumed";
    }
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateClose, 10)) << "the bet is placed";
    EXPECT_EQ(Game()->amount, 100);
}

INSTANTIATE_TEST_SUITE_P(OverTheBet, ChohanHistoryOver, ::testing::Values(Under::kNumberPick, Under::kStake));

// Cancel on the stake window takes the bet back: a side bet returns to the choice of bet with the player's
// entry off the board, a number bet to its numbers; nothing is taken from the money.
TEST_F(ChohanChoicePad, CancelOnTheStakeTakesTheBetBack) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    CChoiceWindow* w = nullptr;
    for (const bool numberBet : {false, true}) {
        SCOPED_TRACE(numberBet ? "number bet" : "side bet");
        ASSERT_TRUE(RunUntil([&] { return Game()->choiceWindow->active && !Game()->choiceWindow->picking; }, 30));
        w = Game()->choiceWindow;
        if (numberBet) {
            Choose(2);  // "１つの出目予想"
            PickNumbers(4);
        } else {
            Choose(kHan);
        }
        ASSERT_TRUE(RunToStakeWindow());
        CActionMinigameBet* stake = StakeWindow();
        ASSERT_TRUE(RunUntil([&] { return stake->IsLayoutReady(); }, 10));
        Tap(1u << CancelButtonIndex);
        EXPECT_EQ(Game()->stakeOpened, 0);
        EXPECT_EQ(stake->m_betFlags & kMinigameBetOpen, 0u) << "the stake window closes";
        EXPECT_EQ(Game()->state, kStateBet);
        EXPECT_EQ(Money(), 5000);
        if (numberBet) {
            EXPECT_TRUE(w->active && w->picking) << "back on the numbers";
            EXPECT_EQ(Game()->sideChosen, 1);
        } else {
            EXPECT_TRUE(w->active && !w->picking) << "back on the bet kinds";
            EXPECT_EQ(Game()->sideChosen, 0);
            EXPECT_EQ(Game()->betBoard->playerSide, -1) << "the player's entry leaves the board";
        }
    }
    // Cancel on the numbers too, and a side bet still goes through.
    Tap(1u << CancelButtonIndex);
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateClose, 10));
    EXPECT_EQ(Money(), 4900);
}

// The two-number bet's fixed stake locks the stake window; a side bet chosen after taking it back can be edited.
TEST_F(ChohanChoicePad, APlainBetAfterATwoNumberBetTakenBackCanBeStaked) {
    CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    Choose(3);  // the two-number bet
    PickNumbers(2, 5);
    ASSERT_TRUE(RunToStakeWindow());
    CActionMinigameBet* stake = StakeWindow();
    ASSERT_TRUE(RunUntil([&] { return stake->IsLayoutReady(); }, 10));
    EXPECT_NE(stake->m_betFlags & kMinigameBetLocked, 0u);
    Tap(1u << CancelButtonIndex);  // back to the numbers
    Tap(1u << CancelButtonIndex);  // back to the bet kinds
    Choose(kCho);
    ASSERT_TRUE(RunToStakeWindow());
    EXPECT_EQ(stake->m_betFlags & kMinigameBetLocked, 0u);
    ConfirmStake(100);
    ASSERT_TRUE(RunToState(kStateClose, 10));
    EXPECT_EQ(Money(), 4900);
    CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 0);
}

}  // namespace

#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {

class ChohanMoneySound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("interface", zelk_test::numbered_cues(0x30, 0, 0));
        InstallTable({{1, "interface"}});
        ASSERT_EQ(snd_cue::LoadSheet(1, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(1));
    }
    // Whether a voice is playing the cue.
    static bool Heard(uint32_t cue) {
        for (int32_t i = 0; i < snd_sys_cue::ActiveVoices().count; ++i)
            if (const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(i); v != nullptr && v->m_cueId == cue) return true;
        return false;
    }
};

// The money rolls with its counting sound while it grows, which gives way to the counted cue at the end; a
// falling count is silent.
TEST_F(ChohanMoneySound, TheCountingSoundRunsWhileTheMoneyGrows) {
    CMoneyWindow w;
    w.Open(100);
    w.CountTo(400);
    ASSERT_NE(w.countingSound, 0u);
    EXPECT_TRUE(Heard(CMoneyWindow::kCueCounting));
    for (int32_t f = 0; f < 29; ++f) w.Step();
    EXPECT_NE(w.countingSound, 0u) << "still counting";
    const uint32_t counting = w.countingSound;
    w.Step();
    EXPECT_EQ(w.value, 400);
    EXPECT_EQ(w.countingSound, 0u);
    EXPECT_TRUE(Heard(CMoneyWindow::kCueCounted));
    Frames(2);
    EXPECT_NE(snd_cue::GetStatus(counting), 2);
    w.CountTo(100);
    EXPECT_EQ(w.countingSound, 0u) << "no counting sound while the money falls";
}

}  // namespace

#include "engine/input/input_mouse.h"

namespace {

// With the mouse driving the pointer, the hovered row of the list takes the cursor.
TEST_F(ChohanChoicePad, TheHoveredRowTakesTheCursor) {
    SetMoney(5000);
    ASSERT_TRUE(RunToBetChoice());
    CChoiceWindow* w = Game()->choiceWindow;
    ASSERT_GE(w->count, 2);
    ASSERT_LE(w->count, 4);
    Tap(kPadMenuDown);
    InputMouse mouse;
    InputMouse* saved = g_pInputMouse.load();
    g_pInputMouse.store(&mouse);
    mouse.m_pointerMode.store(1);
    const int32_t top = w->count == 2 ? 318 : w->count == 3 ? 298 : 280;
    for (int32_t row = w->count - 1; row >= 0; --row) {
        mouse.m_cursorX = 600;
        mouse.m_cursorY = top + 41 * row + 20;
        Frame();
        EXPECT_EQ(w->cursor, row);
    }
    g_pInputMouse.store(saved);
}

}  // namespace

namespace {

// A gambler's mood icon comes from its wins; the player's tentative entry stands once and can be withdrawn.
TEST(ChohanBetBoard, EntriesTakeTheirMoodAndThePlayersEntryIsTentative) {
    CBetBoard board;
    board.Show();
    struct Case { int32_t side, wins, mood; };
    const Case kCases[] = {{0, 5, 2}, {0, 9, 0}, {1, 1, 4}, {1, 6, 2}, {0, 3, 3}};
    for (const Case& c : kCases) board.AddEntry(c.side, "gambler", 100, c.wins);
    EXPECT_EQ(board.counts[0], 3);
    EXPECT_EQ(board.counts[1], 2);
    int32_t at[2] = {0, 0};
    for (const Case& c : kCases) EXPECT_EQ(board.entries[c.side][at[c.side]++].mood, c.mood) << c.wins;

    board.AddPlayerEntry(1, 0, 3);
    EXPECT_EQ(board.counts[1], 3);
    board.AddPlayerEntry(0, 0, 3);
    EXPECT_EQ(board.counts[0], 3) << "one tentative entry at a time";
    board.SetPreview(250);
    EXPECT_TRUE(board.previewFlag[1]);
    EXPECT_EQ(board.previewAmount[1], 250);
    EXPECT_FALSE(board.previewFlag[0]);
    board.WithdrawPlayerEntry();
    EXPECT_EQ(board.counts[1], 2);
    EXPECT_EQ(board.playerSide, -1);
    board.ClearPreview();
    EXPECT_FALSE(board.previewFlag[1]);
    board.Hide();
    EXPECT_FALSE(board.shown);
}

}  // namespace

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "tests/support/csb_writer.h"
#include "tests/support/drawn_quads.h"
#include "src/msg/language_index.h"

namespace {

class ChohanWindowTexts : public ::testing::Test {
protected:
    void SetUp() override {
        g_pFont = &font;
        savedLanguage = GetLanguageIndex();
        // Object 6 is the dice stamp, whose node 1 shows a face: face f takes rectangle f - 1 of the texture,
        // an eighth of it wide.
        zelk_test::CsbProjectSpec chouhan = zelk_test::simple_csb(12);
        chouhan.textures = {{}};
        for (int32_t k = 0; k < 6; ++k) chouhan.textures[0].push_back(CsbRect{k / 8.0f, 0.0f, (k + 1) / 8.0f, 1.0f});
        chouhan.objects[6] = zelk_test::csb_tree({1}, kCsbNodePicture, 6);
        chouhan.objects[5] = zelk_test::csb_tree({1}, kCsbNodePicture, 6);  // the board's mood icon
        // A stamp's picture steps through its patterns, one a frame.
        for (int32_t stamp : {5, 6})
            chouhan.objects[size_t(stamp)].anims[0].tracks.push_back(
                zelk_test::CsbTrackSpec{1, kCsbChannelPattern, kCsbStep, {{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f},
                                                                        {3.0f, 3.0f}, {4.0f, 4.0f}, {5.0f, 5.0f}}});
        // The number frame, object 2: the slots of a pair at nodes 1 and 257, of a single number at 513.
        chouhan.objects[2] = zelk_test::CsbObjectSpec{};
        for (int32_t sibling = 0; sibling < 3; ++sibling) {
            zelk_test::CsbNodeSpec group;
            group.kind = kCsbNodeGroup;
            chouhan.objects[2].nodes.push_back(group);
            zelk_test::CsbNodeSpec slot;
            slot.parent = int16_t(2 * sibling);
            slot.number = 1;
            slot.x = kSlots[sibling][0];
            slot.y = kSlots[sibling][1];
            chouhan.objects[2].nodes.push_back(slot);
        }
        chouhan.objects[2].anims.resize(3);
        for (int32_t a = 0; a < 3; ++a) chouhan.objects[2].anims[size_t(a)].id = uint8_t(a);
        // The number cursor, object 9: one picture centred on the object's position.
        chouhan.objects[9] = zelk_test::CsbObjectSpec{};
        chouhan.objects[9].nodes.push_back(zelk_test::CsbNodeSpec{});
        chouhan.objects[9].anims.resize(3);
        for (int32_t a = 0; a < 3; ++a) chouhan.objects[9].anims[size_t(a)].id = uint8_t(a);
        projects = std::make_unique<zelk_test::CseProjects>(
            std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_chouhan", chouhan}});
        layout = std::make_unique<CCSEObjAll>("pjs_mg_chouhan", 0);
        for (int32_t i = 0; i < 20 && !layout->IsBuilt(); ++i) {
            zelk_test::CseProjects::Pump();
            layout->Setup(0);
        }
        ASSERT_TRUE(layout->IsBuilt());
    }
    void TearDown() override {
        SetLanguageIndex(savedLanguage);
        layout.reset();
        projects.reset();
        g_pFont = nullptr;
    }
    // The slots of the number frame by top-level sibling: the pair's first and second, then the single.
    static constexpr float kSlots[3][2] = {{560.0f, 350.0f}, {700.0f, 350.0f}, {630.0f, 340.0f}};
    // One 2-D frame as the table's frame draws it: the layout's own pass over the objects it steps, the
    // window's draw, then the layouts' quads; the quads of the texture given, back to front.
    static std::vector<zelk_test::DrawnQuad> DrawnFrame(const std::function<void()>& draw, int32_t texture) {
        zelk_test::ScopedBatchList batch;
        CseUpdatePlayStates();
        draw();
        CSEQueueLayouts(0);
        std::vector<zelk_test::DrawnQuad> out;
        for (const zelk_test::DrawnQuad& q : zelk_test::batched_quads())
            if (q.texture == texture) out.push_back(q);
        return out;
    }
    // The face a quad of the dice stamp shows.
    static int32_t FaceOf(const zelk_test::DrawnQuad& q) { return int32_t(std::lround(q.uv[0] * 8.0f)) + 1; }
    // The texts printed since the count given.
    std::vector<std::string> PrintedSince(int32_t from) const {
        std::vector<std::string> out;
        for (int32_t i = from; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        return out;
    }
    CFont font;
    int32_t savedLanguage = 0;
    std::unique_ptr<zelk_test::CseProjects> projects;
    std::unique_ptr<CCSEObjAll> layout;
};

// The money window prints its label and the points, with separators in language 3; a closed point window
// prints nothing once its object has ended.
TEST_F(ChohanWindowTexts, TheMoneyWindowPrintsItsPoints) {
    struct Case { int32_t language, value; const char* want; };
    for (const Case c : {Case{0, 12345, "12345点"}, Case{3, 12345, "12,345点"}}) {
        SetLanguageIndex(c.language);
        CMoneyWindow w(layout.get());
        w.Open(c.value);
        const int32_t before = font.m_prints;
        w.Draw();
        EXPECT_EQ(PrintedSince(before), (std::vector<std::string>{"持ち点", c.want})) << c.language;
    }
    CPointWindow point(layout.get());
    point.Open(300);
    int32_t before = font.m_prints;
    point.Draw();
    EXPECT_EQ(PrintedSince(before), (std::vector<std::string>{"現在の勝ち点", "300点"}));
    point.Close();
    for (int32_t f = 0; f < 600 && !layout->GetObj(4)->IsHidden(); ++f) point.Draw();
    before = font.m_prints;
    point.Draw();
    EXPECT_TRUE(PrintedSince(before).empty());
}

// The item under the list's cursor is printed grey, the others in their own colour.
TEST_F(ChohanWindowTexts, TheListPrintsTheItemUnderItsCursorGrey) {
    const char* const items[2] = {"丁", "半"};
    CChoiceWindow w(layout.get());
    for (const int32_t at : {1, 0}) {
        EXPECT_EQ(w.ChooseText(items, 2, false, at), -1);
        w.Step();
        const int32_t before = font.m_prints;
        w.Draw();
        int32_t seen = 0;
        for (int32_t i = before; i < font.m_prints; ++i) {
            const CFont::PrintRecord& r = font.m_recent[i % 8];
            for (int32_t k = 0; k < 2; ++k) {
                if (std::string(r.text) != items[k]) continue;
                ++seen;
                if (k == at) {
                    EXPECT_EQ(r.colour, 0xFF888888u) << items[k];
                }
                else EXPECT_EQ(r.colour, GetUiColor(4)) << items[k];
            }
        }
        EXPECT_EQ(seen, 2) << at;
        w.Close();
    }
}

// The open history lists the throws newest first with their numbers, then the counts.
TEST_F(ChohanWindowTexts, TheHistoryPrintsItsThrowsAndCounts) {
    CResultHistory h(layout.get());
    h.AddThrow(1, 1);
    h.AddThrow(2, 3);
    h.Open();
    for (int32_t f = 0; f < 100; ++f) h.Step();
    const int32_t before = font.m_prints;
    h.Draw();
    EXPECT_EQ(PrintedSince(before), (std::vector<std::string>{"半2", "丁1", "2回中", "1回", "1回"}));
}

// Each entry of the board shows its mood icon, which slides in from outside its side over three frames: to
// the left of cho, to the right of han.
TEST_F(ChohanWindowTexts, BoardEntriesShowTheirMoodIconSlidingIn) {
    constexpr int32_t kIconTexture = 45;
    layout->GetObj(5)->SetNodeTexture(1, kIconTexture);
    CBetBoard board(layout.get());
    board.Show();
    board.AddEntry(kCho, "a", 100, 5);
    board.AddEntry(kCho, "b", 200, 9);
    board.AddEntry(kHan, "c", 300, 1);
    std::vector<float> left[2];  // the icons' left edges by frame, cho first then han
    for (int32_t frame = 0; frame < 5; ++frame) {
        // Only the entries show an icon: the layout does not draw the icon object where its file puts it.
        std::vector<zelk_test::DrawnQuad> icons = DrawnFrame([&] { board.Draw(2, 1, 300, 300); }, kIconTexture);
        ASSERT_EQ(icons.size(), 3u) << frame;
        std::sort(icons.begin(), icons.end(), [](const auto& a, const auto& b) { return a.left() < b.left(); });
        left[0].push_back(icons.front().left());
        left[1].push_back(icons.back().left());
    }
    const float kSlide[4] = {50.0f, 50.0f * 2 / 3, 50.0f / 3, 0.0f};
    for (int32_t frame = 0; frame < 5; ++frame) {
        const float slide = kSlide[std::min(frame, 3)];
        EXPECT_NEAR(left[0][size_t(frame)] - left[0][4], -slide, 0.01f) << frame;
        EXPECT_NEAR(left[1][size_t(frame)] - left[1][4], slide, 0.01f) << frame;
    }
}

// The board's title is printed twice, at both of its nodes, before the sides' headers.
TEST_F(ChohanWindowTexts, TheBoardPrintsItsTitleAtBothItsNodes) {
    CBetBoard board(layout.get());
    board.Show();
    const int32_t before = font.m_prints;
    board.Draw(0, 0, 0, 0);
    const std::vector<std::string> printed = PrintedSince(before);
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], "賭け状況");
    EXPECT_EQ(printed[1], "賭け状況");
}

// Both numbers of a pair are drawn at half the stamp's size at their slots, in front of the frame, a
// highlighted number greyed; the stamp itself is not drawn again by the layout.
TEST_F(ChohanWindowTexts, BothPickedNumbersShowTheirFaces) {
    constexpr int32_t kFaceTexture = 44;
    layout->GetObj(6)->SetNodeTexture(1, kFaceTexture);
    CChoiceWindow w(layout.get());
    w.StartNumbers(2, 3, 0);
    w.numbers[0] = 3;
    w.numbers[1] = 5;
    std::vector<zelk_test::DrawnQuad> faces = DrawnFrame([&] { w.Draw(); }, kFaceTexture);
    ASSERT_EQ(faces.size(), 2u);
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.left() < b.left(); });
    for (int32_t i = 0; i < 2; ++i) {
        const zelk_test::DrawnQuad& q = faces[size_t(i)];
        EXPECT_FLOAT_EQ(q.width(), 8.0f);
        EXPECT_EQ(FaceOf(q), w.numbers[i]);
        EXPECT_EQ(q.colour[0], i == 0 ? 0xB4B4B4B4u : 0xFFFFFFFFu) << "3 is highlighted";
        EXPECT_EQ(q.priority, 0x4000);
    }
    EXPECT_NEAR(faces[1].left() - faces[0].left(), kSlots[1][0] - kSlots[0][0], 0.01f);
}

// The number cursor stands on the slot of the cursor and follows it, in front of the frame, which is drawn
// behind the numbers.
TEST_F(ChohanWindowTexts, TheNumberCursorStandsOnItsSlot) {
    constexpr int32_t kCursorTexture = 46, kFrameTexture = 47;
    layout->GetObj(9)->SetNodeTexture(0, kCursorTexture);
    for (uint32_t node : {1u, 257u, 513u}) layout->GetObj(2)->SetNodeTexture(node, kFrameTexture);
    struct Case { int32_t count, cursor, slot; };
    const Case kCases[] = {{2, 0, 0}, {2, 1, 1}, {2, 0, 0}, {1, 0, 2}};
    CChoiceWindow w(layout.get());
    for (const Case& c : kCases) {
        w.StartNumbers(c.count);
        w.cursor = c.cursor;
        const std::vector<zelk_test::DrawnQuad> cursor = DrawnFrame([&] { w.Draw(); }, kCursorTexture);
        ASSERT_EQ(cursor.size(), 1u) << c.count << c.cursor;
        EXPECT_FLOAT_EQ(cursor[0].centreX(), kSlots[c.slot][0]) << c.count << c.cursor;
        EXPECT_FLOAT_EQ(cursor[0].centreY(), kSlots[c.slot][1]) << c.count << c.cursor;
        EXPECT_EQ(cursor[0].priority, 0x4000);
        const std::vector<zelk_test::DrawnQuad> frame = DrawnFrame([&] { w.Draw(); }, kFrameTexture);
        ASSERT_EQ(frame.size(), 3u);
        for (const zelk_test::DrawnQuad& q : frame) EXPECT_EQ(q.priority, 20480);
    }
}

// A number pick that follows a list of any size leaves nothing of itself on the screen once it closes: its
// frame, the faces and the cursor are hidden.
TEST_F(ChohanWindowTexts, AClosedNumberPickHidesItsFrame) {
    const char* const items[4] = {"a", "b", "c", "d"};
    for (int32_t n : {2, 3, 4}) {
        CChoiceWindow w(layout.get());
        w.ChooseText(items, n, false, 0);
        w.Close();
        w.StartNumbers(1);
        ASSERT_FALSE(layout->GetObj(1)->IsHidden()) << n;
        w.Close();
        for (int32_t object : {1, 2, 6, 9}) EXPECT_TRUE(layout->GetObj(object)->IsHidden()) << n << " object " << object;
    }
}

// Each listed throw shows both its dice faces at one and a half times the stamp's size, newest first from
// the left, the first die above the second; the history and its faces cover the table, and the stamp is not
// drawn again by the layout.
TEST_F(ChohanWindowTexts, TheHistoryShowsBothFacesOfEachThrow) {
    constexpr int32_t kFaceTexture = 44, kFrameTexture = 48;
    layout->GetObj(6)->SetNodeTexture(1, kFaceTexture);
    layout->GetObj(11)->SetNodeTexture(0, kFrameTexture);
    CResultHistory h(layout.get());
    const int32_t dice[][2] = {{1, 1}, {2, 3}, {6, 4}};
    for (const auto& d : dice) h.AddThrow(d[0], d[1]);
    h.Open();
    for (int32_t f = 0; f < 100; ++f) h.Step();
    std::vector<zelk_test::DrawnQuad> faces = DrawnFrame([&] { h.Draw(); }, kFaceTexture);
    ASSERT_EQ(faces.size(), 6u);
    std::sort(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        return a.centreX() != b.centreX() ? a.centreX() < b.centreX() : a.centreY() < b.centreY();
    });
    std::vector<int32_t> shown;
    for (const zelk_test::DrawnQuad& q : faces) {
        EXPECT_FLOAT_EQ(q.width(), 16.0f * 1.5f);
        EXPECT_FLOAT_EQ(q.height(), 16.0f * 1.5f);
        EXPECT_EQ(q.priority, 20480);
        shown.push_back(FaceOf(q));
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{6, 4, 2, 3, 1, 1}));
    const std::vector<zelk_test::DrawnQuad> frame = DrawnFrame([&] { h.Draw(); }, kFrameTexture);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].priority, 20480);
}

}  // namespace
