// A crane-booth visit through the game's action at 60 and 30 frames a second: walking up to a machine,
// being seated, paying, the two moves, the grab, the drop, a win and its prizes, and leaving.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include <sys/syscall.h>
#include <unistd.h>

#include "engine/base/heap.h"
#include "src/cse/sprite.h"
#include "src/map/action_map_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage/stage_draw_nodes.h"

namespace crane_test {
namespace {

using namespace mg_ufo;

TEST_P(CraneVisit, TheGameIsActiveFromTheEntryThroughAWinAndNotWhileLoadingOrOutside) {
    EXPECT_EQ(game->IsGameActive(), 0);  // loading has not run yet
    EXPECT_FALSE(game->IsReady());
    ASSERT_TRUE(LoadBooth());
    EXPECT_TRUE(game->IsReady());
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(game->IsGameActive(), 0);
    player.position[0] = -0.34f;
    player.position[1] = 1.0f;
    player.position[2] = -1.5f;
    Press(Confirm());
    EXPECT_EQ(org->phase, kPhaseEntering);
    EXPECT_EQ(game->IsGameActive(), 1);
    Stock(0, 4);
    ASSERT_TRUE(RunToPhase(kPhaseAtMachine, FramesFor(3.0f)));
    EXPECT_EQ(game->IsGameActive(), 1);
    org->claws[0].ChangeState(ClawState::ReturnHome);  // as an earlier stay leaves it
    DropPrize(0);
    clawArrives = true;
    ASSERT_TRUE(RunToPhase(kPhaseWin, 5));
    EXPECT_EQ(game->IsGameActive(), 1);
}

TEST_P(CraneVisit, TheBoothCameraIsTakenOnlyAfterThirtyFramesWithAPlayer) {
    player.alive = false;
    Run(40);
    EXPECT_EQ(org->flags & kUfoCameraTaken, 0u);
    player.alive = true;
    Run(30);
    EXPECT_EQ(org->flags & kUfoCameraTaken, 0u);
    Frame();
    EXPECT_NE(org->flags & kUfoCameraTaken, 0u);
}

TEST_P(CraneVisit, RefillRequestsForBothMachinesInOneFrameAreServedOneAFrame) {
    ASSERT_TRUE(LoadBooth());
    CScenarioState::SetNamedFlag(kFlagRefill0, 1);
    CScenarioState::SetNamedFlag(kFlagRefill1, 1);
    Frame();
    EXPECT_EQ(org->refills[0], 1);
    EXPECT_EQ(org->refills[1], 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagRefill0, 1), 0);
    EXPECT_NE(CScenarioState::TestNamedFlag(kFlagRefill1, 1), 0);
    Frame();
    EXPECT_EQ(org->refills[1], 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagRefill1, 1), 0);
}

struct StoryLayoutCase {
    int32_t asked, end, restore, done;  // named flags 1422, 1423, 1424, 1425
    int32_t protagonist, area;
    int32_t slot0, slot1;  // the layouts placed afterwards (-1: the ones loading placed stay)
};

// The story's layout is checked once the machines are loaded: with its request standing, the third
// protagonist and the booth's area, the end layout goes into the first machine or both machines get their
// own layouts back; once done it is not asked again.
TEST_P(CraneVisit, TheStorysLayoutIsPlacedOnceWhenItsFlagsTheProtagonistAndTheAreaAskForIt) {
    const StoryLayoutCase cases[] = {
        {1, 1, 0, 0, 3, 20, 22, -1}, {1, 0, 1, 0, 3, 20, 5, 7},   {1, 1, 1, 0, 3, 20, 22, -1},
        {1, 0, 0, 0, 3, 20, -1, -1}, {0, 1, 1, 0, 3, 20, -1, -1}, {1, 1, 1, 1, 3, 20, -1, -1},
        {1, 1, 1, 0, 2, 20, -1, -1}, {1, 1, 1, 0, 3, 19, -1, -1},
    };
    for (const StoryLayoutCase& c : cases) {
        ASSERT_NE(StageWithPlayerInArea(c.area), nullptr);
        ASSERT_TRUE(LoadBooth());
        // Loading placed each machine's drawn layout; a case that places nothing leaves them.
        const int32_t loaded[2] = {org->placedSlot[0], org->placedSlot[1]};
        org->protagonist = c.protagonist;
        org->prizeSet[0] = 1;
        org->variant[0] = 2;
        org->prizeSet[1] = 2;
        org->variant[1] = 1;
        CScenarioState::SetNamedFlag(kFlagStoryLayoutAsked, c.asked);
        CScenarioState::SetNamedFlag(kFlagStoryLayoutEnd, c.end);
        CScenarioState::SetNamedFlag(kFlagStoryLayoutRestore, c.restore);
        CScenarioState::SetNamedFlag(kFlagStoryLayoutDone, c.done);
        Frame();
        const int32_t placed = org->placements;
        Run(3);
        EXPECT_EQ(org->placedSlot[0], c.slot0 >= 0 ? c.slot0 : loaded[0])
            << c.asked << c.end << c.restore << c.done << c.protagonist << c.area;
        EXPECT_EQ(org->placedSlot[1], c.slot1 >= 0 ? c.slot1 : loaded[1])
            << c.asked << c.end << c.restore << c.done << c.protagonist << c.area;
        EXPECT_EQ(org->storyLayoutChecked, c.slot0 >= 0 ? 1 : 0);
        EXPECT_EQ(org->placements, placed) << "placed once";
        TearDown();
        SetUp();
    }
}

// Whether a block lies in the memory of a heap category.
bool InCategory(const void* block, int32_t category) {
    const vqd::heap_region* r = vqd::g_game_heap.category_region[category];
    const char* p = static_cast<const char*>(block);
    return r != nullptr && p >= r->base && p < r->base + r->size;
}

// The game's set-up runs in its own memory whatever category the caller runs in, its growable arrays
// included, and gives the caller's category back.
TEST_P(CraneVisit, TheSetUpTakesTheGamesArraysFromTheInstanceMemory) {
    game->DestroyNow();
    game = nullptr;
    const uint32_t stackTop = vqd::g_heap_category_stack.top;
    ASSERT_EQ(vqd::heap_init(nullptr, vqd::heap_reserve_size() + vqd::heap_debug_size() + 0x400000), 0u);
    ASSERT_EQ(vqd::heap_push_category(vqd::eHEAP_CATEGORY_MISSION, 0), 0u);
    bool made = false, wonInInstance = false, wonInMission = true;
    int32_t categoryAfter = -1;
    {
        auto* visit = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        if (visit != nullptr && visit->organizer != nullptr) {
            made = visit->organizer->wonByKind.count == uint32_t(kPrizeKinds);
            wonInInstance = InCategory(visit->organizer->wonByKind.data, vqd::eHEAP_CATEGORY_INSTANCE);
            wonInMission = InCategory(visit->organizer->wonByKind.data, vqd::eHEAP_CATEGORY_MISSION);
            categoryAfter = vqd::heap_current_category();
        }
        if (visit != nullptr) visit->DestroyNow();
    }
    while (vqd::g_heap_category_stack.top > stackTop) vqd::heap_pop_category();
    vqd::heap_shutdown();
    EXPECT_TRUE(made);
    EXPECT_TRUE(wonInInstance);
    EXPECT_FALSE(wonInMission);
    EXPECT_EQ(categoryAfter, vqd::eHEAP_CATEGORY_MISSION) << "the caller's category is given back";
}

// The first time the player sits at a machine the game's pause answer goes to the pause manager, and the
// story remembers it for good.
TEST_P(CraneVisit, TheFirstSeatingEverGivesThePauseManagerTheGamesPauseAnswer) {
    for (const int32_t before : {0, 1}) {
        auto* pauseManager = dynamic_cast<CActionPauseMan*>(CreateAction(kPauseManagerId, nullptr));
        ASSERT_NE(pauseManager, nullptr);
        pauseManager->m_pauseFlags = 0;
        CScenarioState::SetNamedFlag(kFlagPauseTaught, before);
        Stock(0, 2);
        EnterMachine(0);
        Frame();
        EXPECT_EQ(pauseManager->m_pauseFlags & 2u, before == 0 ? 2u : 0u) << before;
        EXPECT_NE(CScenarioState::TestNamedFlag(kFlagPauseTaught, 1), 0);
        TearDown();
        SetUp();
    }
}

struct FacingCase {
    float turns;  // heading in half turns (pi = 1)
    bool prompt;
};

TEST_P(CraneVisit, TheEntryPromptShowsOnlyWithinPointFourPiOfFacingTheMachine) {
    const FacingCase cases[] = {{0.0f, true}, {0.39f, true}, {-0.39f, true}, {0.41f, false}, {-0.41f, false}, {1.0f, false}};
    ASSERT_TRUE(LoadBooth());
    player.position[0] = -0.34f;
    player.position[1] = 1.0f;
    player.position[2] = -1.5f;  // the entry point lies straight ahead along +z
    for (const FacingCase& c : cases) {
        ClearSubmittedSpriteCommands();
        player.heading = int32_t(std::lround(c.turns * 32768.0f)) & 0xFFFF;
        Frame();
        const auto& commands = GetSubmittedSpriteCommands();
        const bool shown = std::any_of(commands.begin(), commands.end(), [](const auto& r) { return r.words[0] == 3; });
        EXPECT_EQ(shown, c.prompt) << c.turns;
        EXPECT_EQ(org->phase, kPhaseOutside);
    }
    player.position[2] = 5.0f;  // outside both entry volumes
    player.heading = 0;
    Press(Confirm());
    EXPECT_EQ(org->phase, kPhaseOutside);
    ClearSubmittedSpriteCommands();
}

TEST_P(CraneVisit, SeatingPlacesThePlayerAtTheChosenMachineAfterTheViewHasTurned) {
    Stock(1, 3);
    EnterMachine(1);
    EXPECT_EQ(org->machine, 1);
    EXPECT_EQ(player.placed, 1);
    EXPECT_FLOAT_EQ(player.position[2], -2.634f);
    EXPECT_EQ(uint32_t(player.placedAngle), 0xFFE2EAA0u);
    EXPECT_EQ(org->cam.GetMode(), 2);
    EXPECT_NE(org->flags & (kUfoAtMachine | kUfoPlayerFollowsFade), 0u);
    EXPECT_LT(org->bystanderFade, 0.5f);
    EXPECT_GT(player.hiddenFrames, 0);
}

struct PayCase {
    int32_t money;
    int32_t credits;
    int32_t moneyAfter;
};

TEST_P(CraneVisit, PayingNeedsFiveHundredAndGivesExactlyThreeCredits) {
    const PayCase cases[] = {{499, 0, 499}, {500, 3, 0}, {1200, 3, 700}};
    for (const PayCase& c : cases) {
        SetMoney(c.money);
        Stock(0, 5);
        EnterMachine(0);
        Run(FramesFor(1.0f));
        EXPECT_EQ(org->hudElements[kHudPay]->IsVisible(), c.money >= kCranePrice) << c.money;
        Pay();
        EXPECT_EQ(org->credits[0], c.credits) << c.money;
        EXPECT_EQ(Money(), c.moneyAfter) << c.money;
        EXPECT_EQ(sound.Count(kCueCoin), c.credits != 0 ? 1 : 0) << c.money;
        EXPECT_EQ(org->phase, c.credits != 0 ? kPhaseFirstMove : kPhaseAtMachine) << c.money;
        org->AddCredits(5);
        EXPECT_EQ(org->credits[0], kMaxCredits);
        org->AddCredits(-9);
        EXPECT_EQ(org->credits[0], 0);
        TearDown();
        SetUp();
    }
}

TEST_P(CraneVisit, TheCreditCounterWalksOneCreditEveryFiftiethOfASecond) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    int32_t frames = 0;
    std::vector<int32_t> seen{org->shownCredits[0]};
    while (org->shownCredits[0] != 3 && frames < 60) {
        Frame();
        ++frames;
        if (seen.empty() || seen.back() != org->shownCredits[0]) seen.push_back(org->shownCredits[0]);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_NEAR(float(frames) * Dt(), 0.15f, Dt() + 0.001f);
    const CSENodeRecord* digit = org->hudElements[kHudCredits]->GetLayoutObject()->FindNode(0x10002);
    ASSERT_NE(digit, nullptr);
    EXPECT_EQ(digit->frame, 3.0f);
}

TEST_P(CraneVisit, CancelLeavesAnEmptyMachineAndTheViewIsHandedBack) {
    SetMoney(0);
    Stock(0, 5);
    EnterMachine(0);
    const int32_t counted = g_completedCategoryCounts;
    Press(Cancel());  // within the first second nothing happens
    EXPECT_EQ(org->phase, kPhaseAtMachine);
    Run(FramesFor(1.0f));
    EXPECT_TRUE(org->hudElements[kHudLeave]->IsVisible());
    Press(Cancel());
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(game->IsGameActive(), 0);
    EXPECT_EQ(org->cam.GetMode(), 11);
    EXPECT_EQ(org->blendFrames, 30);
    EXPECT_EQ(org->flags & (kUfoAtMachine | kUfoPlayerFollowsFade | kUfoManagerRequest), 0u);
    EXPECT_EQ(g_completedCategoryCounts, counted + 1);
    EXPECT_EQ(org->savedPingPong, INT_MAX);
}

TEST_P(CraneVisit, WithCreditsLeftCancelKeepsThePlayerButAQuitLeavesAndTheCreditsAreLost) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    ASSERT_EQ(org->phase, kPhaseFirstMove);
    pause->m_quitRequest = 1;
    Frame();
    EXPECT_EQ(org->phase, kPhaseAtMachine);  // the play is given up first
    pause->m_quitRequest = 0;
    Run(FramesFor(1.2f));
    Press(Cancel());
    EXPECT_EQ(org->phase, kPhaseAtMachine);
    EXPECT_EQ(org->credits[0], 3);
    pause->m_quitRequest = 1;
    Frame();
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(org->credits[0], 0);
    EXPECT_EQ(org->cam.GetMode(), 1);
    EXPECT_EQ(org->quitFade, 1);
    EXPECT_EQ(pause->m_quitRequest, 0);
    EXPECT_EQ(pause->m_inputDelay, 30);
}

TEST_P(CraneVisit, APrizeThatFallsWhileTheClawWaitsAtHomeIsAWinAtOnce) {
    Stock(0, 5);
    EnterMachine(0);
    clawArrives = true;
    org->claws[0].ChangeState(ClawState::ReturnHome);
    DropPrize(0, 6);
    Frame();
    EXPECT_EQ(org->phase, kPhaseWin);
    EXPECT_EQ(org->cam.GetMode(), 10);
    Run(FramesFor(8.5f));
    EXPECT_EQ(org->awardedPrizes, 1);
    EXPECT_EQ(org->wonByKind.data[6], 1);
    EXPECT_EQ(org->prizesLeft[0], 4);
    Press(Confirm());  // no credits: back to waiting at the machine
    EXPECT_EQ(org->phase, kPhaseAtMachine);
}

TEST_P(CraneVisit, AShortTapMovesTheClawATenthOfASecondAndAReleaseAfterThatStopsItAtOnce) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Frame();
    clawArrives = false;
    Press(Confirm());
    ASSERT_EQ(org->claws[0].GetState(), ClawState::MoveSideways);
    EXPECT_EQ(org->credits[0], 2);
    EXPECT_EQ(sound.Count(kCueFirstMove), 1);
    int32_t frames = 0;
    while (!org->claws[0].IsArrived() && frames < 60) {
        Frame();
        ++frames;
    }
    EXPECT_GE(float(frames) * Dt(), 0.1f - 0.001f);
    EXPECT_LE(float(frames) * Dt(), 0.1f + Dt() + 0.001f);
    EXPECT_EQ(sound.Count(kVoiceCues[int32_t(Voice::FirstMoveReleased)][0]), 1);
    // Arrived: a second later the second move begins.
    ASSERT_TRUE(RunToPhase(kPhaseSecondMove, FramesFor(1.2f)));
    EXPECT_EQ(org->claws[0].GetState(), ClawState::Idle);
    EXPECT_EQ(org->cam.GetMode(), 6);
}

// While a move waits, the stick sways the view by a hundredth of the first stick value (its axis bit 0) and
// of the second (axis bit 2), each only while no screen above took its axis.
TEST_P(CraneVisit, TheStickSwaysTheViewOnlyThroughTheAxesTheGameStillHolds) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Frame();
    clawArrives = false;
    ASSERT_EQ(org->phase, kPhaseFirstMove);
    ScreenAbove* above = ScreenAbove::Attach();
    struct Case {
        uint32_t taken;  // axis bits the screen above holds
        float sway;
    };
    constexpr Case kCases[] = {{0, 0.003f}, {1, 0.001f}, {4, 0.002f}, {5, 0.0f}, {2, 0.003f}};
    pads[0].left_x = 0.2f;
    pads[0].left_y = 0.1f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.taken);
        above->takesAxes = c.taken;
        Frame();  // the screen above takes its axes from this poll on
        org->cam.sway.target = org->cam.sway.current = 0.0f;
        Frame();
        ASSERT_EQ(org->phase, kPhaseFirstMove);
        EXPECT_NEAR(org->cam.sway.target, c.sway, 1e-6f);
    }
    pads[0].left_x = pads[0].left_y = 0.0f;
}

// A confirm press that a screen above takes while the claw moves counts as released: the claw stops once
// its first tenth of a second has passed.
TEST_P(CraneVisit, AHeldConfirmThatAScreenAboveTookStopsTheClawAsAReleaseDoes) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Frame();
    clawArrives = false;
    ScreenAbove* above = ScreenAbove::Attach();
    Press(Confirm());
    ASSERT_EQ(org->claws[0].GetState(), ClawState::MoveSideways);
    for (int32_t i = 0; i < FramesFor(0.05f); ++i) Frame(Confirm());
    ASSERT_FALSE(org->claws[0].IsArrived());
    EXPECT_EQ(org->lampOn[0], 1);
    above->takesButtons = Confirm();
    int32_t frames = 0;
    while (!org->claws[0].IsArrived() && frames < FramesFor(1.0f)) {
        Frame(Confirm());
        ++frames;
    }
    EXPECT_TRUE(org->claws[0].IsArrived());
    EXPECT_LE(frames, FramesFor(0.1f) + 2);
    EXPECT_EQ(org->lampOn[0], 0);
}

TEST_P(CraneVisit, TheSecondMoveRunsAtLeastOneSecondHoweverShortThePress) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Frame();
    clawArrives = false;
    Press(Confirm());
    for (int32_t i = 0; i < FramesFor(0.5f); ++i) Frame(Confirm());
    ASSERT_TRUE(RunToPhase(kPhaseSecondMove, FramesFor(2.0f)));
    Press(Confirm());
    ASSERT_EQ(org->claws[0].GetState(), ClawState::MoveDepth);
    float stoppedAt = -1;  // the phase time the stopping frame saw
    for (int32_t i = 0; i < FramesFor(2.0f) && stoppedAt < 0; ++i) {
        const float seen = org->phaseTime;
        Frame();
        if (org->claws[0].IsArrived() || org->phase == kPhaseGrab) stoppedAt = seen;
    }
    EXPECT_GT(stoppedAt, 1.0f);
    EXPECT_LE(stoppedAt, 1.0f + Dt() + 0.001f);
    EXPECT_EQ(org->phase, kPhaseGrab);  // the first move's hold time already passed a second
    EXPECT_EQ(org->claws[0].GetState(), ClawState::Open);
    EXPECT_EQ(sound.Count(kCueSecondMoveEnded), 1);
}

// The whole try: grab, drop, a prize falls during the drop, the win, the award after eight seconds and the
// next play with the credits left.
TEST_P(CraneVisit, AWonPrizeIsHandedOutAfterEightSecondsAndTheNextPlayFollows) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    PlayMoves(0.5f, 0.2f);
    std::vector<ClawState> states;
    for (int32_t i = 0; i < FramesFor(12.0f) && org->phase != kPhaseDrop; ++i) {
        Frame();
        if (states.empty() || states.back() != org->claws[0].GetState()) states.push_back(org->claws[0].GetState());
    }
    ASSERT_EQ(org->phase, kPhaseDrop);
    EXPECT_EQ(states, (std::vector<ClawState>{ClawState::Open, ClawState::Lower, ClawState::Close, ClawState::Raise,
                                              ClawState::CarryToChute}));
    EXPECT_EQ(sound.Count(kCueClose), 1);
    EXPECT_EQ(sound.Count(kCueRaise), 1);
    Run(FramesFor(1.2f));
    EXPECT_EQ(org->claws[0].GetState(), ClawState::Release);
    // the released load lands in the chute
    DropPrize(0, 5);
    DropPrize(0, 5);
    ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(1.0f)));
    int32_t frames = 0;
    while (org->awardedPrizes == 0 && frames < FramesFor(10.0f)) {
        Frame();
        ++frames;
    }
    EXPECT_NEAR(float(frames) * Dt(), 8.0f, 3 * Dt());
    EXPECT_EQ(org->awardedPrizes, 2);
    EXPECT_EQ(org->wonByKind.data[5], 2);
    EXPECT_GT(org->hudElements[kHudWinBanner]->fadeStep, 0.0f);  // the banner is fading out
    EXPECT_EQ(sound.Count(kVoiceCues[int32_t(Voice::Win)][0]), 1);
    EXPECT_EQ(org->claws[0].GetState(), ClawState::Idle);
    Press(Confirm());
    EXPECT_EQ(org->phase, kPhaseFirstMove);  // two credits are left
    EXPECT_EQ(org->prizesLeft[0], 3);
    EXPECT_EQ(org->playFinished, 1);
    EXPECT_EQ(org->claws[0].GetState(), ClawState::ReturnHome);
}

// A try in which the claw moves as the frame drives it, no motion finished by hand: it lowers, closes,
// rises and carries to the chute by itself. Nothing falls, so after three seconds over the chute the music
// fades out over 30 frames, the booth loop comes back at 0.9 and the next play starts the music again.
TEST_P(CraneVisit, ATryWhoseClawMovesByItselfEndsADropWithNothingWonInTheNextPlay) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    ASSERT_TRUE(RunToPhase(kPhaseFirstMove, FramesFor(1.0f)));
    const auto home = [&] {
        return org->claws[0].GetState() == ClawState::ReturnHome && org->claws[0].IsArrived();
    };
    for (int32_t i = 0; i < FramesFor(10.0f) && !home(); ++i) Frame();
    ASSERT_TRUE(home());
    Press(Confirm());
    for (int32_t i = 0; i < FramesFor(0.5f); ++i) Frame(Confirm());
    ASSERT_TRUE(RunToPhase(kPhaseSecondMove, FramesFor(3.0f)));
    Press(Confirm());
    for (int32_t i = 0; i < FramesFor(0.2f); ++i) Frame(Confirm());
    ASSERT_TRUE(RunToPhase(kPhaseGrab, FramesFor(3.0f)));
    const float startY = org->claws[0].GetPosition().y;
    float lowest = startY, highestAfterLowest = -1e9f;
    std::vector<ClawState> states;
    uint32_t bgm = 0;
    int32_t musicBefore = 0;
    for (int32_t i = 0; i < FramesFor(30.0f) && (org->phase == kPhaseGrab || org->phase == kPhaseDrop); ++i) {
        bgm = org->bgmStream;
        musicBefore = sound.musicStarts;
        Frame();
        if (states.empty() || states.back() != org->claws[0].GetState()) states.push_back(org->claws[0].GetState());
        const float y = org->claws[0].GetPosition().y;
        if (org->claws[0].GetState() == ClawState::Lower) lowest = std::min(lowest, y);
        if (org->claws[0].GetState() == ClawState::Raise) highestAfterLowest = std::max(highestAfterLowest, y);
    }
    EXPECT_EQ(states, (std::vector<ClawState>{ClawState::Open, ClawState::Lower, ClawState::Close, ClawState::Raise,
                                              ClawState::CarryToChute, ClawState::Release, ClawState::ReturnHome}));
    EXPECT_LT(lowest, startY - 0.05f) << "the claw went down";
    EXPECT_GT(highestAfterLowest, lowest + 0.05f) << "and came up again";
    ASSERT_EQ(org->phase, kPhaseFirstMove);  // two credits left
    EXPECT_EQ(org->awardedPrizes, 0);
    EXPECT_EQ(org->prizesLeft[0], 5);
    EXPECT_EQ(sound.Count(kCueRelease), 1);
    ASSERT_FALSE(sound.streamStops.empty());
    EXPECT_EQ(sound.streamStops.back(), (std::pair<uint32_t, int32_t>{bgm, 30}));
    EXPECT_FLOAT_EQ(org->boothLoopVolumeTarget, 0.9f);
    EXPECT_NE(org->flags & kUfoBoothLoopOn, 0u);
    EXPECT_EQ(sound.musicStarts, musicBefore + 1) << "the next play starts the music again";
}

// Cancel a second into a drop that carries nothing and over a chute nothing fell into: the rest of the drop
// is skipped, the music level comes back over 120 frames, the music stops over 60, and the next play
// leaves the music alone.
TEST_P(CraneVisit, CancelDuringADropThatCarriesNothingSkipsItToTheNextPlay) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    PlayMoves(0.3f, 0.0f);
    ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
    clawArrives = false;
    Run(FramesFor(1.05f));
    ASSERT_EQ(org->phase, kPhaseDrop);
    ASSERT_FALSE(org->claws[0].IsTouchingPrize());
    const uint32_t bgm = org->bgmStream;
    ASSERT_NE(bgm, uint32_t(kNoSound));
    const int32_t musicBefore = sound.musicStarts;
    const size_t stopsBefore = sound.streamStops.size();
    Press(Cancel());
    EXPECT_EQ(org->phase, kPhaseFirstMove);
    EXPECT_EQ(org->claws[0].GetState(), ClawState::ReturnHome);
    ASSERT_FALSE(sound.streamVolumes.empty());
    EXPECT_EQ(sound.streamVolumes.back().handle, sound.ambience);
    EXPECT_EQ(sound.streamVolumes.back().volume, 10000);
    EXPECT_EQ(sound.streamVolumes.back().frames, 120);
    ASSERT_EQ(sound.streamStops.size(), stopsBefore + 1);
    EXPECT_EQ(sound.streamStops.back(), (std::pair<uint32_t, int32_t>{bgm, 60}));
    EXPECT_EQ(org->bgmStream, uint32_t(kNoSound));
    EXPECT_EQ(sound.musicStarts, musicBefore) << "the next play keeps the music as it is";
    EXPECT_NE(org->flags & kUfoBoothLoopRestart, 0u);
}

// A prize that falls while the claw waits at home in the first move is a win at once: the credit counter
// and the move prompt go, the booth loop is silenced and the pause menu is the plain one.
TEST_P(CraneVisit, APrizeThatFallsWhileTheClawWaitsForTheFirstMoveIsAWinAtOnce) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    // A play given up at once: back at the machine the booth loop sounds again, and with credits left the
    // next play starts by itself.
    Frame();
    pause->m_quitRequest = 1;
    Frame();
    pause->m_quitRequest = 0;
    ASSERT_EQ(org->phase, kPhaseAtMachine);
    Run(3);
    ASSERT_NE(org->flags & kUfoBoothLoopOn, 0u);
    ASSERT_TRUE(RunToPhase(kPhaseFirstMove, FramesFor(5.0f)));
    Run(FramesFor(3.2f));
    ASSERT_EQ(org->phase, kPhaseFirstMove);
    ASSERT_TRUE(org->hudElements[kHudCredits]->IsVisible());
    ASSERT_TRUE(org->hudElements[kHudMovePrompt0]->IsVisible());
    ASSERT_NE(org->flags & kUfoBoothLoopOn, 0u);
    pause->m_menuKind = 1;
    DropPrize(0, 6);
    Frame();
    EXPECT_EQ(org->phase, kPhaseWin);
    EXPECT_EQ(org->flags & kUfoBoothLoopOn, 0u);
    EXPECT_EQ(org->boothLoopVolumeTarget, 0.0f);
    EXPECT_EQ(pause->m_menuKind, 0);
    Run(20);
    EXPECT_FALSE(org->hudElements[kHudCredits]->IsVisible());
    EXPECT_FALSE(org->hudElements[kHudMovePrompt0]->IsVisible());
}

// A HUD that could not make its elements leaves the game playable: seating, a try, a win and the next
// play run without them.
TEST_P(CraneVisit, ATryRunsWhenTheHudCouldNotMakeItsElements) {
    SetMoney(500);
    Stock(0, 5);
    for (auto*& e : org->hudElements) e = nullptr;
    EnterMachine(0);
    Run(3);
    Pay();
    PlayMoves(0.3f, 0.0f);
    ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
    DropPrize(0);
    ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(3.0f)));
    Run(FramesFor(2.5f));
    Press(Confirm());
    EXPECT_EQ(org->awardedPrizes, 1);
    EXPECT_EQ(org->phase, kPhaseFirstMove);
    clawArrives = false;
    pause->m_quitRequest = 1;
    Frame();
    pause->m_quitRequest = 0;
    EXPECT_EQ(org->phase, kPhaseAtMachine);
    Run(FramesFor(1.5f));
    Press(Cancel());
    Run(3);
}

TEST_P(CraneVisit, ConfirmAfterTwoSecondsOfAWinHandsThePrizesOutAtOnce) {
    SetMoney(500);
    Stock(0, 1);
    EnterMachine(0);
    Pay();
    PlayMoves(0.3f, 0.0f);
    ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
    DropPrize(0);
    ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(3.0f)));
    Run(FramesFor(1.0f));
    Press(Confirm());  // too early: nothing
    EXPECT_EQ(org->phase, kPhaseWin);
    Run(FramesFor(1.2f));
    Press(Cancel());
    EXPECT_EQ(org->awardedPrizes, 1);
    EXPECT_EQ(org->phase, kPhaseAtMachine);  // the machine is empty now
    EXPECT_EQ(org->cam.GetMode(), 2);
    EXPECT_EQ(pause->m_menuKind, 1);
}

TEST_P(CraneVisit, AQuitRequestInAnyPhaseOfATrySendsTheClawHomeAndWaitsAtTheMachine) {
    for (uint32_t quitIn = kPhaseFirstMove; quitIn <= kPhaseWin; ++quitIn) {
        SetMoney(500);
        Stock(0, 5);
        EnterMachine(0);
        Pay();
        if (quitIn >= kPhaseSecondMove) {
            clawArrives = true;
            Frame();
            clawArrives = false;
            Press(Confirm());
            ASSERT_TRUE(RunToPhase(kPhaseSecondMove, FramesFor(3.0f)));
        }
        if (quitIn >= kPhaseGrab) {
            Press(Confirm());
            ASSERT_TRUE(RunToPhase(kPhaseGrab, FramesFor(3.0f)));
            clawArrives = true;
        }
        if (quitIn >= kPhaseDrop) {
            ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
        }
        if (quitIn == kPhaseWin) {
            DropPrize(0);
            ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(3.0f)));
        }
        ASSERT_EQ(org->phase, quitIn);
        pause->m_quitRequest = 1;
        Frame();
        EXPECT_EQ(org->phase, kPhaseAtMachine) << quitIn;
        EXPECT_EQ(org->claws[0].GetState(), ClawState::ReturnHome) << quitIn;
        EXPECT_EQ(org->cam.GetMode(), 2) << quitIn;
        EXPECT_NE(org->flags & kUfoBoothLoopRestart, 0u) << quitIn;
        TearDown();
        SetUp();
    }
}

TEST_P(CraneVisit, TheOptionsPageHidesAndShowsEveryHudElement) {
    ASSERT_TRUE(LoadBooth());
    Frame();
    game->HideHud();
    for (ufo2d_element* e : org->hudElements) EXPECT_TRUE(e->GetLayoutObject()->IsHidden());
    game->ShowHud();
    for (ufo2d_element* e : org->hudElements) EXPECT_FALSE(e->GetLayoutObject()->IsHidden());
}

TEST_P(CraneVisit, TheActionDrivesTheOrganizerAndItsHudAndCameraAsChildTasks) {
    ASSERT_EQ(org->ChildCount(), 2u);
    EXPECT_EQ(org->ChildAt(0), static_cast<task*>(&org->hud));
    EXPECT_EQ(org->ChildAt(1), static_cast<task*>(&org->cam));
    EXPECT_EQ(org->hud.queue, game->queue);  // the HUD loads in the action's queue
    EXPECT_EQ(org->cam.GetMode(), 1);
    EXPECT_NE(org->flags & kUfoStandAlone, 0u);
    EXPECT_EQ(org->wonByKind.count, uint32_t(kPrizeKinds));
    // Otherwise it answers the pause and menu questions as every minigame does.
    EXPECT_EQ(game->GetPriority(), 9);
    EXPECT_EQ(game->IsSelectMenuRequested(), 0);
    EXPECT_TRUE(game->CanPause());
    EXPECT_EQ(game->GetKind(), kPauseNoOpinion);
}

// The stand-alone booth holds the player fighter's capped setting at 0.9 every frame; a story machine leaves
// it alone.
TEST_P(CraneVisit, TheStandAloneBoothCapsThePlayersSettingEachFrame) {
    player.caps = 0;
    Run(3);
    EXPECT_GE(player.caps, 3);
    EXPECT_FLOAT_EQ(player.capLimit, 0.9f);
    game->DestroyNow();
    MissionAttributeStandIn = 0;
    game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
    ASSERT_NE(game, nullptr);
    org = game->organizer;
    ASSERT_EQ(org->flags & kUfoStandAlone, 0u);
    player.caps = 0;
    Run(3);
    EXPECT_EQ(player.caps, 0);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneVisit, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace crane_test
