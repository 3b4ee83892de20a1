/*
 * Drives a mission one Update at a time to check its phase machine: when a requested phase takes
 * effect, which phase each state notification asks for, and how the continue and game-over
 * sequence runs from phase 25. A recorder notes each phase and lets the base class handle only
 * those from 25 up. The continue tests look the screens up by action id and play the player's
 * answer by writing screen fields. Their frame counts are tight, because a phase requested in one
 * update runs in the next.
 */
#include <gtest/gtest.h>

#include "src/action/screen_fade.h"
#include "src/mission/mission_command.h"
#include "src/mission/mission_compare.h"
#include "src/mission/mission_imp_base.h"
#include "src/mission/mission_kinds.h"
#include "src/action/action_continue.h"
#include "src/cse/layout.h"
#include "src/msg/ccc.h"
#include "tests/src/mission/mission_fixture.h"

namespace {

// A kind that records which handlers ran.
class PhaseRecorder : public CMissionImpBase {
public:
    explicit PhaseRecorder(const SMissionDesc* d) : CMissionImpBase(d) {}
    void PhaseHandler(int32_t phase) override {
        ran.push_back(phase);
        if (phase == 5) {
            // The second request overwrites the first, so 6 never reaches the record.
            RequestPhase(6);
            RequestPhase(7);
        } else if (phase >= 25) {
            CMissionImpBase::PhaseHandler(phase);
        }
    }
    std::vector<int32_t> ran;
};

SMissionDesc BattleDesc() {
    SMissionDesc d{};
    d.type = 401;
    d.attributes = MISSION_ATTR_BATTLE;
    return d;
}

TEST(MissionPhases, ARequestTakesEffectOnTheNextCallAndTheLastRequestWins) {
    const SMissionDesc d = BattleDesc();
    PhaseRecorder m(&d);
    EXPECT_EQ(m.m_phase, -1);
    m.Update();
    EXPECT_TRUE(m.ran.empty());
    m.RequestPhase(5);
    m.Update();
    m.Update();
    m.Update();
    // The first update runs 5, which leaves 7 requested; the second runs 7; the third has no new
    // request and runs 7 again. A phase therefore repeats on each update until another one is
    // requested.
    EXPECT_EQ(m.ran, (std::vector<int32_t>{5, 7, 7}));
    m.ran.clear();
    for (int32_t outside : {64, -1, 1000}) m.RunPhase(outside);
    EXPECT_TRUE(m.ran.empty());
    EXPECT_FALSE(m.IsReadyToLeave());
    m.RequestPhase(0);
    m.TickState2();
    EXPECT_TRUE(m.IsReadyToLeave());
    EXPECT_TRUE(m.IsReadyToEnter());
}

TEST(MissionPhases, KindsMapTheManagersNotificationsToTheirFirstPhases) {
    struct Case {
        int32_t type;
        int32_t starting, stopping, running;
    };
    // Types 401 and 104 answer 1, 24, 21; the other rows differ from that in at least one column.
    // Type 205, for instance, stops in 56, and 129 starts in 59 and runs in 20.
    const Case cases[] = {{300, 1, 24, 20}, {401, 1, 24, 21}, {106, 52, 24, 21}, {205, 1, 56, 21}, {102, 59, 24, 21},
                          {104, 1, 24, 21}, {107, 57, 24, 21}, {129, 59, 24, 20}, {105, 1, 24, 50}};
    for (const Case& c : cases) {
        CMission* m = CreateMission(FindMissionDesc(MissionDescList, c.type));
        auto* kind = dynamic_cast<CMissionImpBase*>(m);
        ASSERT_NE(kind, nullptr) << c.type;
        const int32_t states[] = {eMissionStarting, eMissionStopping, eMissionRunning, eMissionIdle};
        const int32_t phases[] = {c.starting, c.stopping, c.running, 0};
        for (int i = 0; i < 4; ++i) {
            m->Notify(states[i]);
            EXPECT_EQ(kind->m_requestedPhase, phases[i]) << c.type << " state " << states[i];
        }
        // Seeding 21 tells an ignored notification from one that requests phase 0: state 9 leaves
        // the seed alone except for type 106.
        kind->m_requestedPhase = 21;
        m->Notify(9);
        EXPECT_EQ(kind->m_requestedPhase, c.type == 106 ? 0 : 21) << c.type;
        delete m;
    }
}

class ContinueSequence : public MissionGame {
protected:
    void SetUp() override {
        MissionGame::SetUp();
        const SMissionDesc d = BattleDesc();
        mission = new PhaseRecorder(&d);
        AttachMissionObjects(mission);
    }
    // Reverse order of SetUp: the mission goes while the base fixture's game objects still exist.
    void TearDown() override {
        delete mission;
        MissionGame::TearDown();
    }
    // Looked up afresh on each call, so a destroyed screen reads as null instead of a stale
    // pointer.
    CActionContinue* Screen() { return dynamic_cast<CActionContinue*>(GetActionById(kContinueActionId)); }
    CActionGameOver* GameOver() { return dynamic_cast<CActionGameOver*>(GetActionById(kGameOverActionId)); }
    void Frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) mission->Update();
    }
    PhaseRecorder* mission = nullptr;
};

TEST_F(ContinueSequence, ARetryLeavesRetryingSetAndEntersTheRetryPhase) {
    mission->RequestPhase(25);
    Frames(2);
    ASSERT_NE(Screen(), nullptr);
    EXPECT_EQ(actions->m_hudHideCount, 1);
    Frames(3);
    EXPECT_EQ(mission->m_phase, 26);  // waits for an answer
    Screen()->finished = 1;
    Screen()->cursor = eContinueRetry;
    // The first frame reads the answer in phase 26 and requests 34; the second enters 34.
    Frames(2);
    EXPECT_EQ(mission->m_retrying, 1);
    EXPECT_EQ(mission->m_phase, 34);
}

TEST_F(ContinueSequence, GivingUpShowsTheGameOverScreenAndEndsIdleWithTheTitleScenario) {
    mission->RequestPhase(25);
    Frames(2);
    Screen()->finished = 1;
    Screen()->cursor = eContinueQuit;
    Frames(1);
    // The frame that reads the answer releases the continue screen's hold on the HUD, and phase 27
    // takes a new one in the next frame, so the count runs 1, 0, 1 and ends at 0.
    EXPECT_EQ(actions->m_hudHideCount, 0);
    Frames(1);
    EXPECT_EQ(mission->m_phase, 27);
    EXPECT_EQ(actions->m_hudHideCount, 1);
    ASSERT_NE(GameOver(), nullptr);
    // The game-over layout is not part of this test's data: the screen has nothing to play and is ready at
    // once, and finished as soon as it has started.
    Frames(2);
    EXPECT_EQ(mission->m_phase, 28);  // waits for the fade
    for (int i = 0; i < 40; ++i) ScreenFadeUpdate();
    // The pointer is cleared along with the delete, so that neither later updates nor the screen's
    // own end meet the freed layout.
    delete GameOver()->layout;
    GameOver()->layout = nullptr;
    Frames(1);
    ASSERT_NE(GameOver(), nullptr);
    EXPECT_EQ(GameOver()->started, 1);  // ready at once, so started
    Frames(3);
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(GetActionById(kContinueActionId), nullptr);
    EXPECT_EQ(GetActionById(kGameOverActionId), nullptr);
    EXPECT_EQ(scenarios->m_indexSelections.back(), 104);
    EXPECT_EQ(scenarios->m_kindSelections.back(), 104);
    EXPECT_EQ(actions->m_hudHideCount, 0);
}

TEST_F(ContinueSequence, ALoadedGameHandsItsMissionToTheManagerAndEndsIdle) {
    mission->RequestPhase(25);
    Frames(2);
    Screen()->finished = 1;
    Screen()->cursor = eContinueLoadAndRetry;
    // This value travels through phase 31 to the manager, where it comes back as the requested
    // mission type.
    Screen()->restartValue = 300;
    Frames(2);
    EXPECT_EQ(mission->m_phase, 31);
    Frames(2);
    EXPECT_EQ(mission->m_phase, 0);
    EXPECT_EQ(Manager().m_requestedType, 300);
    EXPECT_EQ(Manager().m_switchState, 1);
}

TEST_F(ContinueSequence, LeavingForTheTitleOrALoadedGameLiftsTheExclusiveTalk) {
    auto* talk = dynamic_cast<CCCC*>(CreateAction(kCCCCActionId, nullptr));
    ASSERT_NE(talk, nullptr);
    for (const int32_t phase : {30, 31}) {
        // Locked again for each phase, since the round before has already brought it to 0.
        talk->talkLockSpeaker = 77;
        mission->RequestPhase(phase);
        Frames(2);
        EXPECT_EQ(mission->m_phase, 0) << phase;
        EXPECT_EQ(talk->talkLockSpeaker, 0) << "phase " << phase << " leaves talks locked to one partner";
    }
    actions->DestroyAction(talk);
}

TEST_F(ContinueSequence, AGameOverScreenThatIsGoneCountsAsEnded) {
    // No game-over screen was ever created here, so the phase must take its absence as the end and
    // request 0 instead of waiting.
    mission->RequestPhase(29);
    Frames(2);
    EXPECT_EQ(mission->m_phase, 0);
}

TEST_F(ContinueSequence, ThePlayLevelWithoutContinuesIsTold) {
    save->SetChosenPlayLevel(3);
    EXPECT_TRUE(mission->IsNoContinue());
    save->SetChosenPlayLevel(2);
    EXPECT_FALSE(mission->IsNoContinue());
}

}  // namespace
