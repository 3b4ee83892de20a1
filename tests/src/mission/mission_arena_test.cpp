#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_yes_no.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/arena_actions.h"
#include "src/fighter/fighter.h"
#include "src/mission/arena_globals.h"
#include "src/mission/mission_arena.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/story/tutorial.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

TEST(ArenaRounds, TheFinalRoundDependsOnTheTournamentKind) {
    struct Case {
        int32_t kind;
        int32_t round;
        bool final;
    };
    for (const Case c : {Case{0, 0, false}, Case{0, 1, true}, Case{13, 0, true}, Case{27, 0, true}, Case{28, 0, false},
                         Case{28, 3, true}, Case{5, 2, false}, Case{5, 3, true}, Case{30, 1, false}}) {
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(c.kind);
        for (int32_t i = 0; i < c.round; ++i) AdvanceArenaRound();
        EXPECT_EQ(IsFinalArenaRound(), c.final) << c.kind << " round " << c.round;
        EXPECT_EQ(GetBattleMissionCounter(), c.round);
    }
    g_ArenaGlobals = ArenaGlobals{};
}

TEST(ArenaRounds, EntriesAreReadByRoundAndNeverPastTheFifth) {
    g_ArenaGlobals = ArenaGlobals{};
    for (int32_t i = 0; i < 5; ++i) SetArenaRoundEntry(i, 10 + i);
    SetArenaRoundEntry(5, 99);
    SetArenaRoundEntry(-1, 99);
    g_ArenaGlobals.arenaRound = 3;
    EXPECT_EQ(GetArenaRoundEntry(), 13);
    EXPECT_EQ(GetArenaNextRoundEntry(), 14);
    g_ArenaGlobals.arenaRound = 4;
    EXPECT_EQ(GetArenaRoundEntry(), 14);
    EXPECT_EQ(GetArenaNextRoundEntry(), -1);
    CMissionStack::SetStageId(7);
    EXPECT_EQ(GetArenaStage(), 7) << "no arena stage: the stack's";
    SetArenaStage(40);
    EXPECT_EQ(GetArenaStage(), 40);
    ResetArenaRounds();
    EXPECT_EQ(GetArenaStage(), 7);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaRoundEntries[4], 0);
    CMissionStack::SetStageId(0);
}

TEST(ArenaRounds, TheArenaReadsTheTournamentKindOfTheGlobals) {
    g_ArenaGlobals = ArenaGlobals{};
    StartArenaRounds(5);
    ArenaModeFlag = 1;
    EXPECT_TRUE(IsArenaKind4Or5());
    CScenarioState::SetNamedFlag(1224, 1);
    CScenarioState::SetNamedFlag(1236, 1);
    ClearArenaTournament();
    EXPECT_EQ(ArenaTournamentKind, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1224, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1236, 1), 0);
    ArenaModeFlag = 0;
}

class ArenaGame : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        g_ArenaGlobals = ArenaGlobals{};
        status.hp = 100;
        status.maxHp = 500;
        player.status = &status;
        slots.SetPlayer(&player);
    }
    void TearDown() override {
        slots.Reset();
        mission.reset();
        g_ArenaGlobals = ArenaGlobals{};
        MissionGame::TearDown();
    }
    template <typename T>
    T* Make(int32_t type) {
        desc = SMissionDesc{};
        desc.type = type;
        mission.reset(CreateMission(&desc));
        T* m = dynamic_cast<T*>(mission.get());
        if (m != nullptr) {
            AttachMissionObjects(m);
            m->m_manager = g_pMissionManager;
        }
        return m;
    }
    SMissionDesc desc{};
    std::unique_ptr<CMission> mission;
    FighterStatusRecord status{};
    Fighter player;
    zelk_test::TestFighterSlots slots;
};

TEST_F(ArenaGame, AWonRoundHealsThirtyPercentAndAFinalRoundRestoresAll) {
    auto* arena = Make<CMissionMacroColosseum>(403);
    ASSERT_NE(arena, nullptr);
    StartArenaRounds(5);
    arena->FinishWin();
    EXPECT_EQ(status.hp, 250);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 1);
    EXPECT_EQ(arena->m_requestedPhase, 0);
    status.hp = 450;
    arena->FinishWin();
    EXPECT_EQ(status.hp, 500) << "capped at the maximum";
    g_ArenaGlobals.arenaRound = 3;
    status.hp = 10;
    CScenarioState::SetNamedFlag(1230, 1);
    arena->FinishWin();
    EXPECT_EQ(status.hp, 500);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaKind, 0) << "the tournament ended";
    EXPECT_EQ(CScenarioState::TestNamedFlag(1230, 1), 0);
}

TEST_F(ArenaGame, ALostRoundNeverOffersAContinue) {
    struct Case {
        int32_t kind;
        int32_t next;
        int32_t health;
    };
    for (const Case c : {Case{5, 0, 1}, Case{0, 0, 1}, Case{20, 0, 100}, Case{28, 0, 100}, Case{30, 44, 100}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(c.kind);
        AdvanceArenaRound();
        status.hp = 100;
        EXPECT_EQ(arena->GetLoseNextPhase(), c.next) << c.kind;
        EXPECT_EQ(status.hp, c.health) << c.kind;
        if (c.next == 0) EXPECT_EQ(g_ArenaGlobals.arenaRound, 0) << c.kind;
    }
    // A kind-30 loss shows the result screen and only then leaves with health 1.
    auto* arena = Make<CMissionMacroColosseum>(403);
    EXPECT_EQ(g_ArenaGlobals.arenaFinalLoss, 1);
    arena->RunPhase(46);
    EXPECT_EQ(status.hp, 1);
    EXPECT_EQ(g_ArenaGlobals.arenaKind, 0);
    EXPECT_EQ(arena->m_requestedPhase, 0);
}

TEST_F(ArenaGame, AnAbandonedArenaFightEndsTheTournament) {
    auto* arena = Make<CMissionMacroColosseum>(403);
    ASSERT_NE(arena, nullptr);
    StartArenaRounds(4);
    AdvanceArenaRound();
    CScenarioState::SetNamedFlag(837, 1);
    CScenarioState::SetNamedFlag(1616, 1);
    arena->Finish(true);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaKind, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(837, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1616, 1), 0);
}

TEST_F(ArenaGame, TheTutorialsRetryQuestionDecidesBetweenAWinAndTheBattleRetry) {
    for (const int32_t answer : {1, 0}) {
        auto* tutorial = Make<CMissionMacroTutorial>(404);
        ASSERT_NE(tutorial, nullptr);
        tutorial->RunPhase(4);
        EXPECT_EQ(tutorial->retryDelay, 60);
        EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 1);
        auto* lesson = dynamic_cast<CActionTutorial*>(GetActionById(kTutorialActionId));
        ASSERT_NE(lesson, nullptr);
        EXPECT_EQ(tutorial->GetWinNextPhase(), 44) << "pages not finished";
        tutorial->RequestPhase(44);
        int32_t frames = 0;
        while (tutorial->m_phase != 45 && frames < 100) {
            tutorial->Update();
            ScreenFadeUpdate();
            ++frames;
        }
        EXPECT_EQ(frames, 61) << "60 frames of delay, then the question";
        auto* question = dynamic_cast<CActionTutorialRetryYesNo*>(GetActionById(227));
        ASSERT_NE(question, nullptr);
        tutorial->retryAnswer = answer;
        tutorial->ReleaseAction(227);
        if (CActionBase* still = GetActionById(227)) actions->DestroyAction(still);
        for (int32_t i = 0; i < 70 && tutorial->m_phase != 46; ++i) {
            tutorial->Update();
            ScreenFadeUpdate();
        }
        ASSERT_EQ(tutorial->m_phase, 46);
        EXPECT_EQ(tutorial->m_requestedPhase, answer != 0 ? 22 : 35) << answer;
        EXPECT_FALSE(tutorial->CountsRetry()) << "a retry from the tutorial's own question is not counted";
        EXPECT_TRUE(tutorial->CountsRetry());
        tutorial->Shutdown();
        EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 0);
        ScreenFadeReset();
    }
}

TEST_F(ArenaGame, TheExtraFightLivesAsLongAsItsMission) {
    CScenarioState::SetNamedFlag(1256, 1);
    auto* extra = Make<CMissionMacroColosseumExtra>(414);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(g_ArenaGlobals.extraFightActive, 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1459, 1), 1);
    EXPECT_EQ(extra->GetWinNextPhase(), 0) << "a first-group fight goes straight on";
    status.hp = 80;
    EXPECT_EQ(extra->GetLoseNextPhase(), 44);
    EXPECT_EQ(status.hp, 1);
    EXPECT_EQ(extra->resultShown, 1);
    extra->Finish(false);
    EXPECT_EQ(extra->m_requestedPhase, 46);
    mission.reset();
    EXPECT_EQ(g_ArenaGlobals.extraFightActive, 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1459, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1256, 1), 0);
}

TEST_F(ArenaGame, AnArenaFightTakesTheArenaStageAndEndsTheTournamentWhenTheDecidingHeatActionPlayed) {
    auto* arena = Make<CMissionMacroColosseum>(403);
    ASSERT_NE(arena, nullptr);
    StartArenaRounds(5);
    AdvanceArenaRound();
    AdvanceArenaRound();
    SetArenaStage(44);
    EXPECT_EQ(arena->GetBattleStage(0), 44);
    EXPECT_EQ(arena->GetCaptionSubId(0), 0xFF02);
    status.hp = 40;
    arena->RunPhase(21);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 2) << "no heat finish: the fight goes on";
    g_ArenaGlobals.arenaHeatFinish = 1;
    g_ArenaGlobals.arenaHeatFinishAck = 1;
    arena->RunPhase(21);
    EXPECT_EQ(arena->m_requestedPhase, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaStage, -1);
    EXPECT_EQ(g_ArenaGlobals.arenaHeatFinish, 0);
    EXPECT_EQ(status.hp, 500);
}

}  // namespace
