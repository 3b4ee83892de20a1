// What a stay at a crane machine leaves behind and the prompts on the way: the story entry and its HUD
// hold, the story results written on leaving, the empty-machine marks, the payment line, the booth loop
// after a given-up play and the move prompt.
#include "tests/src/minigame/14Klimbo/crane_visit_fixture.h"

#include "src/entity/entity.h"
#include "src/entity/entity_registry.h"
#include "src/human.h"
#include "src/fighter/stalker_manager.h"
#include "src/save_data/achievements.h"

namespace crane_test {
namespace {

using namespace mg_ufo;
using CraneStay = CraneVisit;

// The mission's target: a follower of the player registered to stay with him (value 1). The action
// manager of the fixture takes the follower manager down with it.
CActStalkerManager* FollowerStaying(uint32_t id) {
    auto* followers = new CActStalkerManager(kStalkerManagerActionId, 23, 2, kActionNoParent);
    followers->RegisterStalker(int32_t(id), 1);
    return followers;
}

TEST_P(CraneStay, AStoryEntryHoldsTheHudAndTalksUntilThePlayerLeaves) {
    game->DestroyNow();
    MissionAttributeStandIn = 0;  // a story mission: the stage's machine asks for the game
    game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
    ASSERT_NE(game, nullptr);
    org = game->organizer;
    EXPECT_EQ(org->flags & kUfoStandAlone, 0u);
    Frame();
    player.position[2] = -2.0f;
    Run(3);
    EXPECT_EQ(org->phase, kPhaseOutside);  // nobody asked yet
    CScenarioState::SetNamedFlag(kFlagEntryRequest, 1);
    Frame();
    EXPECT_EQ(org->phase, kPhaseEntering);
    EXPECT_EQ(org->machine, 1);  // the player stands on the second machine's side of the booth
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagEntryRequest, 1), 0);
    EXPECT_NE(CScenarioState::TestNamedFlag(kFlagAtCrane, 1), 0);
    EXPECT_EQ(manager->m_hudHideCount, 1);
    Stock(1, 2);
    ASSERT_TRUE(RunToPhase(kPhaseAtMachine, FramesFor(3.0f)));
    Run(FramesFor(1.1f));
    Press(Cancel());
    EXPECT_EQ(org->phase, kPhaseOutside);
    EXPECT_EQ(manager->m_hudHideCount, 0);
    EXPECT_EQ(manager->m_hudStateValues[0], 30);
    EXPECT_EQ(manager->m_hudStateValues[1], 30);
}

struct ResultCase {
    int32_t targetMode;
    int32_t kindWon;  // -1: nothing won
    int32_t flagSet;  // 0: neither result flag
};

TEST_P(CraneStay, LeavingWritesTheStoryResultOfTheTargetPrize) {
    const ResultCase cases[] = {
        {1, 5, kFlagTargetWon}, {1, 9, kFlagTargetMissed}, {1, -1, kFlagTargetMissed}, {2, 10, kFlagTargetWon},
        {2, 11, kFlagTargetWon}, {2, 5, kFlagTargetMissed}, {0, 5, 0},
    };
    for (const ResultCase& c : cases) {
        SetMoney(0);
        Stock(0, 3);
        Stock(1, 3);
        // The story asks for the target (1385 or 1386) and the mission's target is present.
        FollowerStaying(0x0A000300u);
        CScenarioState::SetNamedFlag(1385, c.targetMode == 1 ? 1 : 0);
        CScenarioState::SetNamedFlag(1386, c.targetMode == 2 ? 1 : 0);
        EnterMachine(0);
        EXPECT_EQ(org->targetMode, c.targetMode);
        if (c.kindWon >= 0) org->wonByKind.data[c.kindWon] = 1;
        Run(FramesFor(1.1f));
        Press(Cancel());
        ASSERT_EQ(org->phase, kPhaseOutside);
        for (const int32_t flag : {kFlagTargetWon, kFlagTargetMissed})
            EXPECT_EQ(CScenarioState::TestNamedFlag(flag, 1) != 0, flag == c.flagSet) << c.targetMode << " " << c.kindWon;
        TearDown();
        SetUp();
    }
}

struct EmptyCase {
    int32_t left0, left1;
    bool mark0, mark1;
};

TEST_P(CraneStay, LeavingMarksAnEmptiedMachineAndEndingTheGameClearsTheMarks) {
    const EmptyCase cases[] = {{0, 0, true, false}, {0, 4, true, false}, {4, 0, false, true}, {4, 4, false, false}};
    for (const EmptyCase& c : cases) {
        SetMoney(0);
        Stock(0, c.left0);
        Stock(1, c.left1);
        EnterMachine(0);
        Run(FramesFor(1.1f));
        Press(Cancel());
        ASSERT_EQ(org->phase, kPhaseOutside);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagMachine0Empty, 1) != 0, c.mark0) << c.left0 << c.left1;
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagMachine1Empty, 1) != 0, c.mark1) << c.left0 << c.left1;
        game->DestroyNow();
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagMachine0Empty, 1), 0);
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagMachine1Empty, 1), 0);
        TearDown();
        SetUp();
    }
}

TEST_P(CraneStay, ThePaymentLineIsSpokenOnlyOnceAPlayHasFinished) {
    for (const int32_t finished : {0, 1}) {
        SetMoney(500);
        Stock(0, 5);
        EnterMachine(0);
        org->playFinished = finished;
        Pay();
        EXPECT_EQ(sound.Count(kVoiceCues[int32_t(Voice::Payment)][0]), finished) << finished;
        EXPECT_EQ(sound.Count(kCueCoin), 1);
        TearDown();
        SetUp();
    }
}

TEST_P(CraneStay, AfterAGivenUpPlayTheBoothLoopStartsOnceTheClawIsHome) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    org->claws[0].SetPosition(bux::vec4{-0.3f, 1.4f, 0.1f, 0.0f});  // lowered in the machine when given up
    pause->m_quitRequest = 1;
    Frame();
    pause->m_quitRequest = 0;
    ASSERT_EQ(org->phase, kPhaseAtMachine);
    Run(5);
    EXPECT_EQ(sound.Count(kCueBoothLoop), 0);  // the claw is still on its way
    int32_t frames = 0;
    while (!org->claws[0].IsArrived() && frames < FramesFor(5.0f)) {
        EXPECT_EQ(sound.Count(kCueBoothLoop), 0);
        Frame();
        ++frames;
    }
    // 0.595 away at 0.2 a second, home once within sqrt(0.001) of it: 2.82 s.
    EXPECT_NEAR(float(frames + 5) * Dt(), 2.82f, 0.04f);
    Frame();
    EXPECT_EQ(sound.Count(kCueBoothLoop), 1);
    EXPECT_NE(org->flags & kUfoBoothLoopOn, 0u);
    EXPECT_EQ(org->flags & kUfoBoothLoopRestart, 0u);
    Run(10);
    EXPECT_EQ(sound.Count(kCueBoothLoop), 1);
}

TEST_P(CraneStay, TheMovePromptAndItsLineComeOnceAfterThreeSecondsOfWaiting) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Run(FramesFor(2.9f));
    EXPECT_FALSE(org->hudElements[kHudMovePrompt0]->IsVisible());
    Run(FramesFor(0.2f));
    EXPECT_TRUE(org->hudElements[kHudMovePrompt0]->IsVisible());
    Run(FramesFor(2.0f));
    EXPECT_EQ(sound.Count(kVoiceCues[int32_t(Voice::MovePrompt)][0]), 1);
    EXPECT_FALSE(org->hudElements[kHudMovePrompt0 + 1]->IsVisible());
}

// The phases count game time: when the action manager runs two or three 60 Hz frames in one, the move
// prompt's three seconds pass in a half or a third of the frames.
TEST_P(CraneStay, AtAHigherGameSpeedTheMovePromptComesAfterThreeSecondsOfGameTime) {
    for (const uint32_t speed : {2u, 3u}) {
        SCOPED_TRACE(speed);
        SetMoney(500);
        Stock(0, 5);
        EnterMachine(0);
        manager->m_gameSpeed = speed;
        const int32_t perFrame = std::max(int32_t(speed), 60 / Fps());
        const auto framesFor = [&](float s) { return int32_t(std::lround(s * 60.0f / float(perFrame))); };
        Pay();
        clawArrives = true;
        Run(framesFor(2.9f));
        EXPECT_FALSE(org->hudElements[kHudMovePrompt0]->IsVisible());
        Run(framesFor(0.2f));
        EXPECT_TRUE(org->hudElements[kHudMovePrompt0]->IsVisible());
        manager->m_gameSpeed = 1;
        TearDown();
        SetUp();
    }
}

// The first move lowers the music: the booth's own ambience when it stands alone, else the game's music.
TEST_P(CraneStay, TheFirstMoveLowersTheBoothAmbienceOrTheGamesMusic) {
    for (const bool standAlone : {true, false}) {
        game->DestroyNow();
        MissionAttributeStandIn = standAlone ? 0xFFFFFFFFu : 0u;
        game = dynamic_cast<CActionMini14Klimbo*>(CreateAction(kCraneGameActionId, nullptr));
        ASSERT_NE(game, nullptr);
        org = game->organizer;
        SetMoney(500);
        Stock(0, 5);
        ASSERT_TRUE(LoadBooth());
        player.position[0] = -0.34f;
        player.position[1] = 1.0f;
        player.position[2] = 1.0f;  // the first machine's side of the booth
        if (standAlone) {
            player.position[2] = -1.5f;
            Press(Confirm());
        } else {
            CScenarioState::SetNamedFlag(kFlagEntryRequest, 1);
            Frame();
        }
        ASSERT_TRUE(RunToPhase(kPhaseAtMachine, FramesFor(3.0f))) << standAlone;
        ASSERT_EQ(org->machine, 0);
        Pay();
        sound.streamVolumes.clear();
        sound.managerLevels.clear();
        clawArrives = true;
        Frame();
        clawArrives = false;
        Press(Confirm());
        if (standAlone) {
            ASSERT_EQ(sound.streamVolumes.size(), 1u);
            EXPECT_EQ(sound.streamVolumes[0].handle, sound.ambience);
            EXPECT_EQ(sound.streamVolumes[0].volume, 5000);
            EXPECT_EQ(sound.streamVolumes[0].frames, 30);
            EXPECT_TRUE(sound.managerLevels.empty());
        } else {
            ASSERT_EQ(sound.managerLevels.size(), 1u);
            EXPECT_EQ(sound.managerLevels[0].level, 0.5f);
            EXPECT_EQ(sound.managerLevels[0].frames, 30);
            EXPECT_TRUE(sound.streamVolumes.empty());
        }
        TearDown();
        SetUp();
    }
}

// The characters' own visibility update runs after the game's frame, as the draw does it: the level the
// game gave them is the one they are drawn with, however their distance fade stands.
TEST_P(CraneStay, TheOtherCharactersFadeOutWhileThePlayerIsAtAMachineAndBackWhenHeLeaves) {
    CActEntityManager registry;
    struct EntitiesScope {
        CActEntityManager* saved = g_pEntityManager;
        ~EntitiesScope() { g_pEntityManager = saved; }
    } entitiesScope;
    g_pEntityManager = &registry;
    const EntityVec4 at{0, 0, 0, 1};
    Human passer(at, 0, 1, "c_em_a", 0, -1), clerk(at, 0, 1, "c_em_b", 0, -1);  // gone before the registry
    for (Human* h : {&passer, &clerk}) {
        CHumanDraw::UpdateLoadState(h->GetDraw());
        ASSERT_TRUE(h->IsDrawReady());
        h->SetFlags(h->GetFlags() | kEntityFlagActive);
        ASSERT_EQ(registry.PushActive(h), 1);
    }
    // One frame of the game, then the characters' visibility; true when both were left out of the draw.
    const auto frameAndLook = [&](uint32_t pressed = 0) {
        Frame(pressed, pressed);
        for (Human* h : {&passer, &clerk}) h->UpdateVisibility(nullptr, 0);
        return passer.m_drawSkipped == 1 && clerk.m_drawSkipped == 1;
    };
    SetMoney(0);
    Stock(0, 2);
    ASSERT_TRUE(LoadBooth());
    player.position[0] = -0.34f;
    player.position[1] = 1.0f;
    player.position[2] = -1.5f;
    frameAndLook(Confirm());
    ASSERT_EQ(org->phase, kPhaseEntering);
    for (int32_t i = 0; i < FramesFor(1.0f); ++i) frameAndLook();
    EXPECT_GT(passer.DrawAlpha(), 0.05f);  // half way through the turn of the view
    EXPECT_LT(passer.DrawAlpha(), 0.95f);
    EXPECT_FLOAT_EQ(passer.DrawAlpha(), org->bystanderFade);
    EXPECT_FLOAT_EQ(clerk.DrawAlpha(), org->bystanderFade);
    for (int32_t i = 0; i < FramesFor(3.0f) && org->phase != kPhaseAtMachine; ++i) frameAndLook();
    ASSERT_EQ(org->phase, kPhaseAtMachine);
    for (int32_t i = 0; i < FramesFor(1.1f); ++i) frameAndLook();
    EXPECT_EQ(org->bystanderFade, 0.0f);
    EXPECT_TRUE(frameAndLook());  // out of sight while the player plays
    EXPECT_FALSE(frameAndLook(Cancel()));
    ASSERT_EQ(org->phase, kPhaseOutside);
    EXPECT_LT(passer.DrawAlpha(), 0.2f);  // coming back in, not at once
    for (int32_t i = 0; i < 30; ++i) frameAndLook();
    EXPECT_EQ(org->bystanderFadeOn, 0);
    EXPECT_EQ(passer.DrawAlpha(), 1.0f);
    EXPECT_EQ(clerk.DrawAlpha(), 1.0f);
}

TEST_P(CraneStay, EndingTheGameDuringAStayGivesBackItsHoldOnTheGameSpeedAndItsMarks) {
    Stock(0, 2);
    EnterMachine(0);
    ASSERT_NE(org->flags & kUfoManagerRequest, 0u);
    ASSERT_GT(manager->m_speedRequestCount, 0);
    EXPECT_EQ(manager->m_speedRequests[manager->m_speedRequestCount - 1], 1);
    const int32_t before = manager->m_speedRequestCount;
    CScenarioState::SetNamedFlag(kFlagMachine1Empty, 1);
    game->DestroyNow();
    ASSERT_EQ(manager->m_speedRequestCount, before + 1);
    EXPECT_EQ(uint32_t(manager->m_speedRequests[before]), uint32_t(kSpeedPop));
    EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagMachine1Empty, 1), 0);
    EXPECT_EQ(GetActionById(kCraneGameActionId), nullptr);
}

TEST_P(CraneStay, ThePrizeFlapOpensHalfASecondIntoAWinAndTheFirstLampLightsWhileTheClawIsSteered) {
    SetMoney(500);
    Stock(0, 5);
    EnterMachine(0);
    Pay();
    clawArrives = true;
    Frame();
    clawArrives = false;
    Press(Confirm());
    for (int32_t i = 0; i < 4; ++i) Frame(Confirm());
    EXPECT_FLOAT_EQ(org->lampLevel[0], 1.0f);  // a quarter a frame while held
    Frame();  // released: the claw stops
    Frame();
    EXPECT_FLOAT_EQ(org->lampLevel[0], 0.6f);  // a fifth a frame once it is not
    org->claws[0].ChangeState(ClawState::ReturnHome);
    clawArrives = true;
    DropPrize(0);
    ASSERT_TRUE(RunToPhase(kPhaseWin, 5));
    Run(FramesFor(0.5f));
    EXPECT_EQ(org->flapLevel, 0.0f);
    Run(10);
    EXPECT_NEAR(org->flapLevel, 0.2f, 0.021f);
    Run(60);
    EXPECT_EQ(org->flapLevel, 1.0f);
    EXPECT_NEAR(org->flapAngle, 0.4f * 3.14159265f, 1e-5f);  // 72 degrees
    Run(FramesFor(2.0f));
    Press(Confirm());
    ASSERT_NE(org->phase, kPhaseWin);
    Run(10);
    EXPECT_NEAR(org->flapLevel, 0.7f, 0.031f);
}

// While the player is at a machine the mission's target character is out of the view every frame; once he
// has left it is drawn again. An id that names nobody hides nobody.
TEST_P(CraneStay, TheTargetCharacterIsOutOfViewEveryFrameWhileThePlayerIsAtAMachine) {
    CActEntityManager registry;
    struct EntitiesScope {
        CActEntityManager* saved = g_pEntityManager;
        ~EntitiesScope() { g_pEntityManager = saved; }
    } entitiesScope;
    g_pEntityManager = &registry;
    constexpr uint32_t kTargetId = 0x0A000200u;
    Human target, other;
    target.SetIdFromValue(kTargetId);
    other.SetIdFromValue(kTargetId + 1);
    registry.RegisterId(&target);
    registry.RegisterId(&other);
    // One frame; true when the target was asked to skip its draw in it.
    const auto hiddenInFrame = [&](uint32_t pressed = 0) {
        target.m_drawSkip[0] = other.m_drawSkip[0] = 0;
        Frame(pressed, pressed);
        return target.m_drawSkip[0] == 1;
    };
    // The mission's target list names the target as present.
    CActStalkerManager* followers = FollowerStaying(kTargetId);
    struct FollowersScope {
        CActStalkerManager* followers;
        ~FollowersScope() { followers->DestroyNow(); }
    } followersScope{followers};
    SetMoney(0);
    Stock(0, 2);
    EXPECT_FALSE(hiddenInFrame());
    EnterMachine(0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(hiddenInFrame()) << i;
    EXPECT_EQ(other.m_drawSkip[0], 0);
    followers->UnregisterStalker(int32_t(kTargetId));
    followers->RegisterStalker(int32_t(kTargetId + 7), 1);  // nobody
    EXPECT_FALSE(hiddenInFrame());
    EXPECT_EQ(other.m_drawSkip[0], 0);
    followers->UnregisterStalker(int32_t(kTargetId + 7));
    followers->RegisterStalker(int32_t(kTargetId), 1);
    Run(FramesFor(1.1f));
    hiddenInFrame(Cancel());
    ASSERT_EQ(org->phase, kPhaseOutside);
    EXPECT_FALSE(hiddenInFrame());
}

struct ArcadeCase {
    int32_t othersSet;  // the group's other two marks, 957 and 958
    bool trophy;
};

// The crane's mark in the arcade group is set when the next play starts after a finished one; when it is
// the last of the group the trophy follows.
TEST_P(CraneStay, TheNextPlayAfterAFinishedOneMarksTheCraneAndCompletesTheArcadeTrophy) {
    const ArcadeCase cases[] = {{1, true}, {0, false}};
    const uint64_t savedTrophies = g_UnlockedTrophies;
    for (const ArcadeCase& c : cases) {
        g_UnlockedTrophies = 0;
        CScenarioState::SetNamedFlag(957, c.othersSet);
        CScenarioState::SetNamedFlag(958, c.othersSet);
        SetMoney(500);
        Stock(0, 5);
        EnterMachine(0);
        Pay();
        PlayMoves(0.3f, 0.0f);
        ASSERT_TRUE(RunToPhase(kPhaseDrop, FramesFor(12.0f)));
        DropPrize(0);
        ASSERT_TRUE(RunToPhase(kPhaseWin, FramesFor(3.0f)));
        Run(FramesFor(2.2f));
        EXPECT_EQ(CScenarioState::TestNamedFlag(kFlagPlayed, 1), 0) << "no play has finished yet";
        Press(Confirm());
        ASSERT_EQ(org->phase, kPhaseFirstMove);
        Frame();  // the claw is home for the next play
        EXPECT_NE(CScenarioState::TestNamedFlag(kFlagPlayed, 1), 0) << c.othersSet;
        EXPECT_EQ(org->playFinished, 0);
        EXPECT_EQ((g_UnlockedTrophies >> Trophy::WELCOME_TO_ORVO & 1) != 0, c.trophy) << c.othersSet;
        TearDown();
        SetUp();
    }
    g_UnlockedTrophies = savedTrophies;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, CraneStay, ::testing::Values(60, 30),
                         [](const ::testing::TestParamInfo<int32_t>& info) { return std::to_string(info.param) + "fps"; });

}  // namespace
}  // namespace crane_test
