/*
 * Checks arena tournaments, the tutorial fight and the extra fight by driving their missions phase
 * by phase and reading back what they leave behind. StartArenaRounds sets the tournament kind,
 * AdvanceArenaRound moves through the bouts, and a mission then either runs one phase directly
 * with RunPhase or takes it through RequestPhase and Update. Results show up in the phase
 * requested next, in g_ArenaGlobals, in the CScenarioState flags and in the player's health
 * record. Most of that state is global and outlives a test, so cases reset it before use or put it
 * back afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_dispose_manager.h"
#include "src/action/action_yes_no.h"
#include "src/colosseum/arena.h"
#include "src/colosseum/arena_actions.h"
#include "src/colosseum/arena_caption.h"
#include "src/colosseum/arena_cse_tex.h"
#include "src/colosseum/arena_extra_hud.h"
#include "src/colosseum/arena_match.h"
#include "src/colosseum/arena_sound.h"
#include "src/colosseum/arena_state.h"
#include "src/effect/effect_discoball.h"
#include "src/file/file_enemy_dispose.h"
#include "src/file/file_texture.h"
#include "src/hact/hact_manager.h"
#include "src/menu/protagonist_models.h"
#include "src/fighter/fighter.h"
#include "src/colosseum/arena_allstar.h"
#include "src/mission/arena_globals.h"
#include "src/mission/mission_arena.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mission_kinds.h"
#include "src/mission/mission_stack.h"
#include "src/stage/battle_finish.h"
#include "src/stage/stage_action.h"
#include "src/story/tutorial.h"
#include "tests/src/mission/mission_fixture.h"
#include "tests/support/fighter_slots.h"
#include "tests/support/arena_state_scope.h"

namespace {

// Runs each kind up to a given zero-based round. The table puts the final at round 1 for kind 0,
// at round 0 for kinds 13 and 27, and at round 3 for kinds 5 and 28; kind 30 is not yet final at
// round 1.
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
        // Rounds are reached by stepping from the start, so the battle mission counter checked
        // below must follow the same steps: round 3 takes three advances.
        for (int32_t i = 0; i < c.round; ++i) AdvanceArenaRound();
        EXPECT_EQ(IsFinalArenaRound(), c.final) << c.kind << " round " << c.round;
        EXPECT_EQ(GetBattleMissionCounter(), c.round);
    }
    // A plain TEST has no fixture teardown, so the last case's kind and round are cleared by hand
    // before another test reads them.
    g_ArenaGlobals = ArenaGlobals{};
}

// Covers the bounds of the five round entries, the fallback when no arena stage is set, and what a
// reset clears.
TEST(ArenaRounds, EntriesAreReadByRoundAndNeverPastTheFifth) {
    g_ArenaGlobals = ArenaGlobals{};
    for (int32_t i = 0; i < 5; ++i) SetArenaRoundEntry(i, 10 + i);
    // Writes at 5 and -1 must be dropped. The entries hold 10 to 14, so a 99 showing up in the
    // reads below would reveal a write that got through.
    SetArenaRoundEntry(5, 99);
    SetArenaRoundEntry(-1, 99);
    g_ArenaGlobals.arenaRound = 3;
    EXPECT_EQ(GetArenaRoundEntry(), 13);
    EXPECT_EQ(GetArenaNextRoundEntry(), 14);
    // Round 4 is the last valid index: its own entry is 14, and the entry after it reads as -1
    // instead of running off the array.
    g_ArenaGlobals.arenaRound = 4;
    EXPECT_EQ(GetArenaRoundEntry(), 14);
    EXPECT_EQ(GetArenaNextRoundEntry(), -1);
    // While no arena stage is set, GetArenaStage answers with the mission stack's stage, so 7 is
    // returned here. Setting 40 overrides it, and the reset further down makes the 7 visible
    // again.
    CMissionStack::SetStageId(7);
    EXPECT_EQ(GetArenaStage(), 7) << "no arena stage: the stack's";
    SetArenaStage(40);
    EXPECT_EQ(GetArenaStage(), 40);
    g_ArenaGlobals.arenaNamesSet = g_ArenaGlobals.arenaHeatFinish = g_ArenaGlobals.arenaHeatFinishAck = 1;
    ResetArenaRounds();
    EXPECT_EQ(g_ArenaGlobals.arenaNamesSet + g_ArenaGlobals.arenaHeatFinish + g_ArenaGlobals.arenaHeatFinishAck, 0);
    EXPECT_EQ(GetArenaStage(), 7);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaRoundEntries[4], 0);
    CMissionStack::SetStageId(0);
}

// Ending a tournament through ClearArenaTournament must zero the kind seen by the arena code and
// drop flags 1224 and 1236, while most of the round entries stay as they were.
TEST(ArenaRounds, TheArenaReadsTheTournamentKindOfTheGlobals) {
    const zelk_test::ArenaStateScope arena;
    g_ArenaGlobals = ArenaGlobals{};
    StartArenaRounds(5);
    ArenaModeFlag = 1;
    EXPECT_TRUE(IsArenaKind4Or5());
    CScenarioState::SetNamedFlag(1224, 1);
    CScenarioState::SetNamedFlag(1236, 1);
    // Two neighbouring entries get different values so that the clear can be told apart from a
    // full wipe: the 9 at index 4 goes to 0 and the 8 at index 3 survives.
    SetArenaRoundEntry(3, 8);
    SetArenaRoundEntry(4, 9);
    ClearArenaTournament();
    EXPECT_EQ(ArenaTournamentKind, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaRoundEntries[4], 0);
    EXPECT_EQ(g_ArenaGlobals.arenaRoundEntries[3], 8) << "only the fifth entry goes with the tournament";
    EXPECT_EQ(CScenarioState::TestNamedFlag(1224, 1), 0);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1236, 1), 0);
    ArenaModeFlag = 0;
}

// Fixture for tests that need a real mission and a player with health. It owns one mission at a
// time and registers a stack-free Fighter member in the fighter slots, with 100 of 500 health at
// the start, so percentages and caps can be checked with plain numbers.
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
    // The slots are emptied and the mission destroyed while the player, its status record and the
    // base fixture's objects still exist; the base TearDown therefore comes last.
    void TearDown() override {
        slots.Reset();
        mission.reset();
        g_ArenaGlobals = ArenaGlobals{};
        MissionGame::TearDown();
    }
    // Creates a mission of the given type and returns it as T, or null if the factory made another
    // class. The fixture keeps ownership, so the returned pointer dies with the next Make or
    // mission.reset(). The argument of reset() is evaluated first, which means the new mission is
    // constructed before the old one is destroyed; a test whose mission clears globals in its
    // destructor has to reset the old one beforehand.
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

// Between rounds a win adds 30 percent of the maximum: 100 + 0.3 * 500 = 250. From 450 the same
// gain would give 600, so it stops at 500. A win in the final restores everything and ends the
// tournament.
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
    // Round 3 is the final for kind 5. Jumping there directly with 10 health separates the full
    // restore from the normal gain, which would only reach 160.
    g_ArenaGlobals.arenaRound = 3;
    status.hp = 10;
    CScenarioState::SetNamedFlag(1230, 1);
    arena->FinishWin();
    EXPECT_EQ(status.hp, 500);
    EXPECT_EQ(g_ArenaGlobals.arenaRound, 0);
    EXPECT_EQ(g_ArenaGlobals.arenaKind, 0) << "the tournament ended";
    EXPECT_EQ(CScenarioState::TestNamedFlag(1230, 1), 0);
}

// GetLoseNextPhase does more than choose a phase: except for kind 30 it ends the tournament on the
// spot. Kinds 5 and 0 also drop the player to 1 health, while 20 and 28 leave the 100 alone.
TEST_F(ArenaGame, ALostRoundNeverOffersAContinue) {
    struct Case {
        int32_t kind;
        int32_t next;
        int32_t health;
    };
    // Kind 30 has to stay last, because the checks after the loop use the globals its loss leaves
    // behind. It goes to phase 44 with health and tournament still intact.
    for (const Case c : {Case{5, 0, 1}, Case{0, 0, 1}, Case{20, 0, 100}, Case{28, 0, 100}, Case{30, 44, 100}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        // Cleared after Make, so nothing the previous case left in the round state or the
        // final-loss mark reaches this one.
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(c.kind);
        AdvanceArenaRound();
        status.hp = 100;
        EXPECT_EQ(arena->GetLoseNextPhase(), c.next) << c.kind;
        EXPECT_EQ(status.hp, c.health) << c.kind;
        if (c.next == 0) { EXPECT_EQ(g_ArenaGlobals.arenaRound, 0) << c.kind; }
    }
    // A kind-30 loss shows the result screen and only then leaves with health 1.
    auto* arena = Make<CMissionMacroColosseum>(403);
    EXPECT_EQ(g_ArenaGlobals.arenaFinalLoss, 1);
    arena->RunPhase(46);
    EXPECT_EQ(status.hp, 1);
    EXPECT_EQ(g_ArenaGlobals.arenaKind, 0);
    EXPECT_EQ(arena->m_requestedPhase, 0);
}

// Finish(true) takes the way out for a fight that was broken off: the round and kind go back to 0
// and the story flags 837 and 1616 are dropped, so no later fight sees a tournament still running.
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

// Walks the tutorial from set-up through the delay and the question to the chosen outcome. Answer
// 1 requests phase 22, which counts as a win, and answer 0 requests phase 35, the battle retry.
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
        // Mission and screen fade are stepped side by side because no game loop runs here. The
        // limit of 100 keeps a question that fails to appear from hanging the test; the exact
        // count is checked afterwards.
        while (tutorial->m_phase != 45 && frames < 100) {
            tutorial->Update();
            ScreenFadeUpdate();
            ++frames;
        }
        EXPECT_EQ(frames, 61) << "60 frames of delay, then the question";
        auto* question = dynamic_cast<CActionTutorialRetryYesNo*>(GetActionById(227));
        ASSERT_NE(question, nullptr);
        // The answer is written straight into the mission and the question action removed by hand,
        // which stands for a player having decided. The later test with several offers goes
        // through the question's own Decide instead.
        tutorial->retryAnswer = answer;
        tutorial->ReleaseAction(227);
        // Releasing can leave the action in place, so it is looked up again and destroyed if it is
        // still there. The mission moves on once the question no longer exists.
        if (CActionBase* still = GetActionById(227)) actions->DestroyAction(still);
        for (int32_t i = 0; i < 70 && tutorial->m_phase != 46; ++i) {
            tutorial->Update();
            ScreenFadeUpdate();
        }
        ASSERT_EQ(tutorial->m_phase, 46);
        EXPECT_EQ(tutorial->m_requestedPhase, answer != 0 ? 22 : 35) << answer;
        // CountsRetry uses up its exemption: the first call after the question answers false and
        // the next one true. Calling it an extra time, for instance while debugging, changes what
        // these two checks see.
        EXPECT_FALSE(tutorial->CountsRetry()) << "a retry from the tutorial's own question is not counted";
        EXPECT_TRUE(tutorial->CountsRetry());
        tutorial->Shutdown();
        EXPECT_EQ(CScenarioState::TestNamedFlag(638, 1), 0);
        // The fade state is global, so it is cleared before the second answer starts its own fade
        // and frame count.
        ScreenFadeReset();
    }
}

// Repeats the whole offer three times on a single mission object, so anything the first question
// leaves in the mission or among the actions would spoil the second or third.
TEST_F(ArenaGame, EveryRetryOfferInOneTutorialAsksTheQuestionAgain) {
    auto* tutorial = Make<CMissionMacroTutorial>(404);
    ASSERT_NE(tutorial, nullptr);
    // Each round: the fight is set up, the pages are not finished, and the question closes itself once the
    // player answers (the mission never releases it by hand).
    const auto offer = [&](int32_t yes) {
        tutorial->RunPhase(4);
        tutorial->RequestPhase(tutorial->GetWinNextPhase());
        for (int32_t i = 0; i < 100 && tutorial->m_phase != 45; ++i) {
            tutorial->Update();
            ScreenFadeUpdate();
        }
        auto* question = dynamic_cast<CActionTutorialRetryYesNo*>(GetActionById(227));
        if (question == nullptr) return -1;
        question->Decide(yes);
        // The action is fetched anew in each pass, since its own update may queue it for
        // destruction and the flush then deletes it. The loop ends when the lookup finds nothing.
        for (int32_t i = 0; i < 200 && GetActionById(227) != nullptr; ++i) {
            GetActionById(227)->Update();
            actions->FlushDestroyQueue();
        }
        for (int32_t i = 0; i < 70 && tutorial->m_phase != 46; ++i) {
            tutorial->Update();
            ScreenFadeUpdate();
        }
        return tutorial->m_phase == 46 ? tutorial->m_requestedPhase : -2;
    };
    EXPECT_EQ(offer(0), 35) << "first offer, retry chosen";
    EXPECT_FALSE(tutorial->CountsRetry());
    EXPECT_EQ(offer(0), 35) << "second offer in the same mission, retry chosen";
    EXPECT_EQ(offer(1), 22) << "third offer, leave chosen: the fight counts as won";
    tutorial->Shutdown();
    ScreenFadeReset();
}

// Creating the mission marks the extra fight as active and sets flag 1459; destroying it undoes
// both and also drops the challenge flag 1256. The explicit mission.reset() is what triggers that
// second half.
TEST_F(ArenaGame, TheExtraFightLivesAsLongAsItsMission) {
    CScenarioState::SetNamedFlag(1256, 1);
    auto* extra = Make<CMissionMacroColosseumExtra>(414);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(g_ArenaGlobals.extraFightActive, 1);
    EXPECT_EQ(CScenarioState::TestNamedFlag(1459, 1), 1);
    EXPECT_EQ(extra->GetWinNextPhase(), 0) << "a first-group fight goes straight on";
    status.hp = 80;
    // Asking for the phase after a loss already applies the loss: health falls from 80 to 1 and
    // the result is marked as shown.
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

// The fight that shows the extra fight's result (a won timed challenge, a lost kill count) waits in its
// result phase until the extra-fight HUD ends the mission with the outcome: a win goes on to the scenario the
// story names next, a loss returns to the mission that was stacked before the fight.
TEST_F(ArenaGame, TheExtraFightsResultEndsTheMissionThroughTheExtraFightHud) {
    struct Case {
        int32_t challengeFlag;
        bool won;
    };
    for (const Case c : {Case{1259, true}, Case{1041, true}, Case{1255, false}, Case{1038, false}}) {
        CScenarioState::SetNamedFlag(c.challengeFlag, 1);
        auto* extra = Make<CMissionMacroColosseumExtra>(414);
        ASSERT_NE(extra, nullptr);
        // The mission finds its outcome through the scenario's conditions, where the test sets
        // index 5 for a win and index 6 for a loss. The scenario id built below carries 3 in its
        // upper 16 bits, matching the 3 given to this group, and 0 in the lower ones for its
        // single scenario.
        CScenarioManager::Scenario fight;
        fight.conditions[c.won ? 5 : 6] = true;
        scenarios->m_groups.clear();
        scenarios->m_groups.push_back(CScenarioManager::Group{3, 0, {fight}});
        extra->m_scenarioId = int32_t(3u << 16);
        CMissionStack::SetScenarioId(uint32_t(extra->m_scenarioId));
        // The mission before the fight waits on the stack.
        CMissionStack::SetMissionType(300);
        ASSERT_TRUE(g_missionStack->Push());
        CMissionStack::SetMissionType(414);
        CMission* previousMain = Manager().m_mainMission;
        // The HUD ends the mission through the manager, so the manager must take this one for its
        // running main mission, with no switch pending and no type requested.
        Manager().m_mainMission = extra;
        Manager().m_requestedType = -1;
        Manager().m_switchState = 0;
        extra->m_state = eMissionRunning;
        // Taken before the fight so that a win can be measured as exactly one more selection,
        // whatever the list held already.
        const size_t selections = scenarios->m_selections.size();
        extra->RequestAction(kColosseumExtraActionId, kNoActionId);
        auto* hud = dynamic_cast<CActionColosseumExtra*>(GetActionById(kColosseumExtraActionId));
        ASSERT_NE(hud, nullptr);
        status.hp = 80;
        extra->RequestPhase(21);
        // Steps the mission, the finishing effect and the HUD in turn, looking the actions up each
        // frame because either may appear or vanish on the way. A loss runs until phase 0; a win
        // stops as soon as a new scenario has been selected.
        for (int32_t frame = 0; frame < 1000 && extra->m_phase != 0; ++frame) {
            extra->Update();
            if (CActionBase* effect = GetActionById(kFinishBattleActionId)) effect->Update();
            if (CActionBase* live = GetActionById(kColosseumExtraActionId)) live->Update();
            if (c.won && scenarios->m_selections.size() > selections) break;
        }
        EXPECT_EQ(extra->resultShown, 1) << c.challengeFlag;
        EXPECT_EQ(hud->result, 3) << c.challengeFlag << ": the HUD ended the mission";
        if (c.won) {
            EXPECT_EQ(scenarios->m_selections.size(), selections + 1) << c.challengeFlag << ": the next scenario is chosen";
            // The win's flags are queued, so they have to be flushed before TestNamedFlag can see
            // them.
            CScenarioState::FlushQueuedFlags();
            EXPECT_EQ(CScenarioState::TestNamedFlag(834, 1), 1) << c.challengeFlag;
            EXPECT_EQ(CScenarioState::TestNamedFlag(979 + ChooseExtraChallengeLevel(), 1), 1) << "the challenge is cleared";
        } else {
            EXPECT_EQ(extra->m_phase, 0) << c.challengeFlag;
            EXPECT_EQ(Manager().m_requestedType, 300) << c.challengeFlag << ": back to the stacked mission";
            EXPECT_EQ(status.hp, 1) << c.challengeFlag;
        }
        // One result only: a later update ends nothing again.
        const size_t after = scenarios->m_selections.size();
        // The opposite result is offered on purpose: if the HUD still accepted results, a lost
        // case would now count as a win and add a selection.
        hud->ShowResult(!c.won);
        hud->Update();
        EXPECT_EQ(scenarios->m_selections.size(), after) << c.challengeFlag;
        // The manager's pointer is put back before mission.reset() below deletes the fight, so it
        // does not keep the address of a destroyed mission.
        Manager().m_mainMission = previousMain;
        Manager().m_requestedType = -1;
        Manager().m_switchState = 0;
        extra->ReleaseAction(kColosseumExtraActionId);
        if (CActionBase* still = GetActionById(kColosseumExtraActionId)) actions->DestroyAction(still);
        mission.reset();
        g_missionStack->Reset();
        // Flags survive from case to case. Without clearing 834 and the eight level flags 979 to
        // 986, the second win could pass on what the first one set.
        CScenarioState::SetNamedFlag(834, 0);
        for (int32_t level = 0; level < 8; ++level) CScenarioState::SetNamedFlag(979 + level, 0);
    }
}

// In round 2 of kind 5, phase 21 first runs with no heat finish recorded and must change nothing.
// With both the finish and its acknowledgement set, the same phase ends the tournament, restores
// the 40 health to 500 and puts the arena stage back to -1.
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

// The final's stage screens light the disco balls for the opening; once the fight runs they are told so and
// the lighting goes off.
TEST_F(ArenaGame, TheFinalsDiscoBallsGoOffOnceTheFightRuns) {
    auto* arena = Make<CMissionMacroColosseum>(403);
    ASSERT_NE(arena, nullptr);
    StartArenaRounds(1);
    AdvanceArenaRound();
    AdvanceArenaRound();
    arena->RequestPhase(10);
    arena->Update();
    auto* screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kTougijyoCseTexActionId));
    ASSERT_NE(screens, nullptr);
    // Starts as false so that a true can only come from the call. The second query is the mirror
    // image: the variable is true by then, so the call has to write false for the check to pass.
    bool lit = false;
    EXPECT_FLOAT_EQ(DiscoballFactorProduct(&lit), 1.0f);
    EXPECT_TRUE(lit) << "the final's opening lights the disco balls";
    arena->RequestPhase(21);
    arena->Update();
    DiscoballFactorProduct(&lit);
    EXPECT_FALSE(lit) << "the running fight switched them off";
    EXPECT_EQ(arena->m_phase, 21);
    // The lighting belongs to an action, not to the mission, so both arena actions are removed by
    // id here; otherwise they would live on past the checks.
    arena->ReleaseAction(kTougijyoCseTexActionId);
    for (int32_t id : {kTougijyoCseTexActionId, kTougijyoCaptionActionId})
        if (CActionBase* action = GetActionById(id)) actions->DestroyAction(action);
}

// The arena's set-up waits with the battle's for the previous mission; then a sound action left from before
// goes, and every kind outside fighter training announces with a new one, while fighter training asks for its
// battle manager.
TEST_F(ArenaGame, TheSetUpGivesEveryFightANewAnnouncerOnceThePreviousMissionHasStopped) {
    struct Case {
        int32_t kind;
        bool leftOver;  // a sound action of an earlier fight still exists
        int32_t handOver;
        bool announcer;
        bool training;
    };
    for (const Case c : {Case{5, true, 1, true, false}, Case{5, false, 1, true, false}, Case{20, true, 1, false, true},
                         Case{5, true, 0, false, false}, Case{20, false, 0, false, false}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        StartArenaRounds(c.kind);
        // Null when nothing is left over, which lets one comparison serve both waiting cases:
        // either the old action is still the one found, or there is still none.
        CActionBase* old = c.leftOver ? CreateAction(kColosseumSEActionId, GetActionById(0)) : nullptr;
        // Stands for the previous mission having stopped (1) or not (0). The set-up reads it from
        // shared mission data, so it is returned to 0 at the end of each case.
        GetMissionVal()->handOver = c.handOver;
        // A waiting phase runs every frame; one that has set up moves on.
        for (int32_t frame = 0; frame < (c.handOver != 0 ? 1 : 3); ++frame) arena->RunPhase(2);
        CActionBase* sound = GetActionById(kColosseumSEActionId);
        const char* label = c.handOver != 0 ? "set up" : "waiting";
        if (c.handOver == 0) {
            EXPECT_EQ(sound, old) << c.kind << " " << label << ": nothing is touched while the battle waits";
        } else {
            EXPECT_EQ(sound != nullptr, c.announcer) << c.kind << " " << c.leftOver;
            if (old != nullptr) {
                EXPECT_NE(sound, old) << c.kind << ": the left-over action goes";
            }
        }
        EXPECT_EQ(GetActionById(309) != nullptr, c.training) << c.kind << " " << label;
        arena->Shutdown();
        mission.reset();
        // Objects queued for destruction are deleted before the next case, which would otherwise
        // find them as left-overs of its own and make a new sound action look like an old one.
        actions->FlushDestroyQueue();
        for (int32_t id : {kColosseumSEActionId, 309})
            if (CActionBase* action = GetActionById(id)) actions->DestroyAction(action);
        GetMissionVal()->handOver = 0;
    }
}

// The first bout's staging makes the arena manager, and the manager takes the announcer's cue sheet then,
// not only in the later bouts that find it kept from the one before; off the arena stage there is none.
TEST_F(ArenaGame, TheFirstBoutsStagingGivesTheArenaManagerTheAnnouncersSheet) {
    // The stage action registers itself under id 7 when constructed, as the assertion after it
    // confirms, and is destroyed through the action manager at the end. Changing m_stageId on this
    // one object switches between the arena stage 102 and an ordinary stage 5.
    auto* stage = new CActionStage(7, 10, 2, kActionNoParent);
    ASSERT_EQ(GetActionById(7), stage);
    struct Case {
        int32_t stageId;
        bool manager;
    };
    for (const Case c : {Case{102, true}, Case{5, false}}) {
        stage->m_stageId = c.stageId;
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        StartArenaRounds(5);
        // The case means nothing if a manager is already there, so it insists on starting without
        // one. The removal by id at the end of the loop keeps that true for the second stage.
        ASSERT_EQ(GetActionById(kColosseumManagerActionId), nullptr) << "no bout before this one";
        arena->Start();
        arena->RequestPhase(4);
        arena->Update();
        ASSERT_EQ(arena->m_phase, 4);
        auto* manager = dynamic_cast<CActionColosseumManager*>(GetActionById(kColosseumManagerActionId));
        ASSERT_EQ(manager != nullptr, c.manager) << c.stageId;
        if (manager != nullptr) {
            EXPECT_EQ(manager->sheetLoaded, 1) << "the first bout holds the announcer's sheet";
        }
        arena->Shutdown();
        mission.reset();
        actions->FlushDestroyQueue();
        for (int32_t id : {kColosseumManagerActionId, 197})
            if (CActionBase* action = GetActionById(id)) actions->DestroyAction(action);
    }
    actions->DestroyAction(stage);
}

// Phase 10 fills the dispose file with the round's fighters, then asks for phase 7. Kind 20 gets
// there in one run; kinds 5 and 30 first create the stage screens and the caption and hold back
// until the screens' picture is ready.
TEST_F(ArenaGame, TheRoundsFightersComeFromTheDisposeManagerAndAnEarlierTournamentsLossIsForgotten) {
    struct Case {
        int32_t kind;
        uint32_t records;  // tag matches have four, the fighter-training duels three, singles two
        bool waitsForScreens;
    };
    ArenaModeActive = 1;
    for (const Case c : {Case{20, 3, false}, Case{5, 4, true}, Case{30, 2, true}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        auto* dispose = dynamic_cast<CActionDisposeManager*>(CreateAction(kDisposeManagerActionId, nullptr));
        ASSERT_NE(dispose, nullptr);
        // Gives the manager an empty file to fill, so countLoop afterwards reflects the records
        // made for this round: 3, 4 or 2 by kind.
        dispose->AdoptFile(new CFileEnemyDispose(nullptr, 2, 0, 1, kFileLoadAlloc, 0));
        g_ArenaGlobals.arenaFinalLoss = 1;  // left by a lost kind-30 tournament
        StartArenaRounds(c.kind);
        arena->RunPhase(10);
        EXPECT_EQ(g_ArenaGlobals.arenaFinalLoss, 0) << c.kind;
        EXPECT_EQ(dispose->GetCurrentFile()->countLoop, c.records) << c.kind;
        if (c.waitsForScreens) {
            EXPECT_NE(arena->m_requestedPhase, 7) << c.kind;
            auto* screens = dynamic_cast<CActionTougijyoCseTex*>(GetActionById(kTougijyoCseTexActionId));
            ASSERT_NE(screens, nullptr) << c.kind;
            EXPECT_EQ(screens->kind, c.kind);
            EXPECT_NE(GetActionById(kTougijyoCaptionActionId), nullptr) << c.kind;
            ASSERT_NE(screens->picture, nullptr);
            // Simulates a load in progress. Phase 10 runs again without requesting phase 7, and
            // only after pictureLoaded is set does the next run let the fight go on.
            screens->picture->loaded = false;  // the picture's request still pending
            arena->RunPhase(10);
            EXPECT_NE(arena->m_requestedPhase, 7) << "the screens' picture is still loading";
            screens->pictureLoaded = true;
            arena->RunPhase(10);
        } else {
            EXPECT_EQ(GetActionById(kTougijyoCseTexActionId), nullptr) << c.kind;
        }
        EXPECT_EQ(arena->m_requestedPhase, 7) << c.kind;
        arena->Shutdown();
        mission.reset();
        for (int32_t id : {kDisposeManagerActionId, kTougijyoCaptionActionId, kTougijyoCseTexActionId})
            if (CActionBase* action = GetActionById(id)) actions->DestroyAction(action);
    }
    ArenaModeActive = 0;
}

// Shows which model names PrepareOpening puts in the heat action's two slots. Flag 1157 puts model
// 2 in the first slot, otherwise a story flag puts the current protagonist there. Opponent flags
// pick by offset from 880, so 882 gives index 2, "op_3". Without one, the result depends on the
// flags, kind and parameter. Kind 30 sets no names even with both flags on.
TEST_F(ArenaGame, TheFinalsOpeningNamesFollowTheStoryFlagsAndTheTournament) {
    const char* const opponents[5] = {"op_1", "op_2", "op_3", "op_4", "op_5"};
    for (int32_t i = 0; i < 5; ++i) g_ArenaFinalOpponentModels[i] = opponents[i];
    auto* hact = dynamic_cast<CActionHActManager*>(CreateAction(kHActManagerAction, nullptr));
    ASSERT_NE(hact, nullptr);
    const char* protagonist = GetDefaultModelName(GetCurrentProtagonist());
    const char* third = GetDefaultModelName(2);
    ASSERT_NE(protagonist, nullptr);
    ASSERT_NE(third, nullptr);
    struct Case {
        int32_t storyFlag;     // 0 none
        int32_t opponentFlag;  // 880-883, 0 none
        int32_t finalWon;      // flag 1157
        int32_t kind;
        int32_t param;
        const char* slot0;
        const char* slot1;
        bool namesSet;
    };
    const Case cases[] = {
        {0, 0, 0, 5, 0, "-", "-", false},
        {0, 882, 1, 5, 0, third, "op_3", true},
        {0, 0, 1, 5, 0, third, "op_5", true},
        {839, 0, 0, 5, 48, protagonist, "op_4", true},
        {1092, 0, 0, 4, 10, protagonist, "op_1", true},
        {1616, 0, 0, 2, 47, protagonist, "-", true},
        {839, 881, 0, 20, 0, protagonist, "op_2", true},
        {839, 881, 0, 30, 0, "-", "-", true},
    };
    for (const Case& c : cases) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        // All flags used by the table are cleared first, since a flag from an earlier case would
        // change which names are chosen.
        for (int32_t f : {839, 1092, 1616, 1157, 880, 881, 882, 883}) CScenarioState::SetNamedFlag(f, 0);
        if (c.storyFlag != 0) CScenarioState::SetNamedFlag(c.storyFlag, 1);
        if (c.opponentFlag != 0) CScenarioState::SetNamedFlag(c.opponentFlag, 1);
        CScenarioState::SetNamedFlag(1157, c.finalWon);
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(c.kind);
        SetArenaMissionParam(c.param);
        // The dash marks a slot as untouched. It differs from each model name, so a slot that
        // PrepareOpening leaves alone can be told from one it fills.
        hact->SetNameSlot("-", 0);
        hact->SetNameSlot("-", 1);
        arena->PrepareOpening();
        EXPECT_STREQ(hact->GetNameSlot(0), c.slot0) << c.storyFlag << " kind " << c.kind;
        EXPECT_STREQ(hact->GetNameSlot(1), c.slot1) << c.storyFlag << " kind " << c.kind;
        EXPECT_EQ(g_ArenaGlobals.arenaNamesSet != 0, c.namesSet) << c.storyFlag << " kind " << c.kind;
    }
    for (const char*& name : g_ArenaFinalOpponentModels) name = nullptr;
}

// Phase 17 records the finish only when the names were set and the opening heat mode is exactly 1;
// mode 2 does not count. It sets the two marks that phase 21 later needs in order to end the
// tournament.
TEST_F(ArenaGame, TheDecidingOpeningHeatActionEndsTheTournamentOnceItHasPlayed) {
    struct Case {
        int32_t namesSet;
        int32_t openingHeatMode;
        int32_t finished;
    };
    for (const Case c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 2, 0}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(5);
        g_ArenaGlobals.arenaNamesSet = c.namesSet;
        arena->m_openingHeatMode = c.openingHeatMode;
        arena->RunPhase(17);
        EXPECT_EQ(g_ArenaGlobals.arenaHeatFinish, c.finished) << c.namesSet << " " << c.openingHeatMode;
        EXPECT_EQ(g_ArenaGlobals.arenaHeatFinishAck, c.finished) << c.namesSet << " " << c.openingHeatMode;
    }
}

TEST_F(ArenaGame, OnlyTheTagTournamentsCarryTheFirstPartnersHealthIntoTheNextRound) {
    FighterStatusRecord partnerStatus[2]{};
    Fighter partners[2];
    partnerStatus[0].hp = 70;
    partnerStatus[1].hp = 20;
    for (int32_t i = 0; i < 2; ++i) {
        partnerStatus[i].maxHp = 300;
        partners[i].status = &partnerStatus[i];
        // The partners go into slots 2 and 5, with 70 and 20 health. The different values show
        // whose health was carried over.
        slots.Place(2 + 3 * i, &partners[i], 3);
    }
    struct Case {
        int32_t kind;
        uint16_t carried;
    };
    for (const Case c : {Case{5, 70}, Case{4, 70}, Case{0, 55}, Case{28, 55}}) {
        auto* arena = Make<CMissionMacroColosseum>(403);
        ASSERT_NE(arena, nullptr);
        g_ArenaGlobals = ArenaGlobals{};
        StartArenaRounds(c.kind);
        // 55 matches neither partner, so finding it after the win proves the carried value was
        // left alone, as it is for kinds 0 and 28.
        ArenaPartnerCarriedHp = 55;
        arena->FinishWin();
        EXPECT_EQ(ArenaPartnerCarriedHp, c.carried) << c.kind;
        EXPECT_EQ(g_ArenaGlobals.arenaRound, 1) << c.kind;
    }
    ArenaPartnerCarriedHp = 0xFFFF;
}

// In an all-star tournament each round's outcome is kept for the tournament's result screen, by round.
TEST_F(ArenaGame, AnAllStarTournamentKeepsEachRoundsOutcome) {
    auto* arena = Make<CMissionMacroColosseum>(403);
    ASSERT_NE(arena, nullptr);
    ArenaModeActive = 1;
    g_ArenaGlobals.arenaKind = 30;
    // -1 is neither outcome, so the 0 expected for the lost second round has to be written by
    // OnLoseEffect and cannot be a left-over default.
    for (int32_t& won : ArenaAllStarRoundWon) won = -1;
    const int32_t outcomes[3] = {1, 0, 1};
    for (int32_t round = 0; round < 3; ++round) {
        // The round is set by hand because the effects only record the outcome under the current
        // round; the expected result is 1, 0, 1 at indexes 0 to 2.
        g_ArenaGlobals.arenaRound = round;
        if (outcomes[round] != 0)
            arena->OnWinEffect();
        else
            arena->OnLoseEffect();
    }
    for (int32_t round = 0; round < 3; ++round) EXPECT_EQ(ArenaAllStarRoundWon[round], outcomes[round]) << round;
    for (int32_t& won : ArenaAllStarRoundWon) won = 0;
    ArenaModeActive = 0;
}

}  // namespace
