// The fighter manager's lesson checks: the lesson mode, the player's lost health and the verdicts by chapter.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission_flags.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/stage/stage_state.h"
#include "src/story/chapter_record.h"
#include "tests/support/challenge_record.h"
#include "tests/src/fighter/fighter_fixture.h"
#include "src/action/screen_fade.h"
#include "src/mission/mission_val.h"

namespace {
namespace fighter_manager_lesson_test {

// A player that reports a number of counted events this frame.
class Pupil : public Fighter {
public:
    using Fighter::Fighter;
    int32_t events = 0;
    int32_t GetFrameEventCount() const override { return events; }
};

class Lesson : public ::testing::Test {
protected:
    void SetUp() override {
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;
        m = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        StageLoadedStandIn = true;
        CProtagonistRecord::ResetAll();
        // Lessons are judged only without a fade running and before the battle's end is reported.
        ScreenFadeReset();
        MissionGlobals() = CMissionVal{};
        mission.m_state = 1000;  // the mission runs
        CurrentMissionStandIn = &mission;
        g_BattleResult = CBattleResult{};
        challenge.Clear();
        CScenarioState::SetNamedFlag(5, 0);
        player = Place<Pupil>(0, kRolePlayer);
    }
    void TearDown() override {
        m.reset();
        CurrentMissionStandIn = nullptr;
        g_BattleResult = CBattleResult{};
        challenge.Clear();
        CScenarioState::SetNamedFlag(5, 0);
        ScreenFadeReset();
        MissionGlobals() = savedMissionGlobals;
    }
    CMissionVal savedMissionGlobals = MissionGlobals();
    template <class T = Fighter>
    T* Place(int32_t slot, uint32_t role) {
        FighterSpawnRecord r = fighter_test::Record(uint8_t(role), 100);
        r.slot = uint8_t(slot);
        auto* f = new T(r, m.get());
        f->OnSetup();
        m->aliveMask |= SlotBit(slot);
        m->activeMask |= SlotBit(slot);
        m->roles[slot] = role;
        if (role == kRolePlayer) m->playerSlot = int8_t(slot);
        if (role == kRoleEnemy) m->activeOpponentMask |= SlotBit(slot);
        return f;
    }
    void StartLesson(int32_t kind, int32_t value) {
        challenge.Set(kind, value);
        CScenarioState::SetNamedFlag(5, 1);
        m->UpdateLessonMode();
    }

    ScopedChallengeRecord challenge;
    std::unique_ptr<CActionFighterManager> m;
    CMission mission;
    Pupil* player = nullptr;
};

TEST_F(Lesson, TheModeFollowsItsFlagAndSumsTheHealthThePlayerLoses) {
    m->UpdateLessonMode();
    EXPECT_EQ(m->managerFlags & kManagerLesson, 0u);
    player->status->hp = 90;
    StartLesson(2, 1);
    EXPECT_NE(m->managerFlags & kManagerLesson, 0u);
    EXPECT_EQ(m->managerFlags & kManagerLessonEntered, 0u);  // the first step reset the counters
    EXPECT_EQ(m->lessonLastHealth, 90u);
    player->AddHealth(-30);
    m->UpdateLessonMode();
    player->AddHealth(-5);
    m->UpdateLessonMode();
    EXPECT_EQ(m->lessonDamageTotal, 35u);
    player->AddHealth(20);  // healing is not counted back
    m->UpdateLessonMode();
    EXPECT_EQ(m->lessonDamageTotal, 35u);
    EXPECT_EQ(m->lessonLastHealth, 75u);
    CScenarioState::SetNamedFlag(5, 0);
    m->UpdateLessonMode();
    EXPECT_EQ(m->managerFlags & kManagerLesson, 0u);
}

TEST_F(Lesson, VerdictsFollowTheChapterValue) {
    struct Case {
        const char* what;
        int32_t value;
        uint32_t dealtFlags;
        uint16_t dealt;
        int32_t events;
        bool cleared;
        int32_t before;
        int32_t verdict;
    } const cases[] = {
        {"counted moves, too few", 0, 0, 0, 3, true, 0, 2},
        {"counted moves, enough", 0, 0, 0, 4, true, 0, 1},
        {"counted moves, opponents left", 0, 0, 0, 9, false, 0, 0},
        {"forbidden hit", 2, 0x10, 0, 0, false, 0, 2},
        {"clean and cleared", 2, 0, 0, 0, true, 0, 1},
        {"clean, not cleared", 2, 0, 0, 0, false, 0, 0},
        {"hit of kind 1", 4, 0x2, 0, 0, false, 0, 2},
        {"kind 0 without kind 9", 4, 0x1, 0, 0, false, 0, 2},
        {"kind 0 with kind 9", 4, 0x201, 0, 0, false, 0, 0},
        {"cleared", 9, 0, 0, 0, true, 0, 1},
        {"cleared after a failure", 9, 0, 0, 0, true, 2, 2},
        {"no lesson value", 6, 0x13, 5, 9, true, 0, 0},
    };
    for (const Case& c : cases) {
        Fighter* enemy = Place(3, kRoleEnemy);
        StartLesson(2, c.value);
        g_BattleResult.lessonVerdict = c.before;
        m->lessonCounter = 0;
        player->dealtHitFlags = c.dealtFlags;
        player->damageDealt = c.dealt;
        player->events = c.events;
        if (c.cleared) m->activeOpponentMask = 0;
        m->JudgeLesson();
        EXPECT_EQ(g_BattleResult.lessonVerdict, c.verdict) << c.what;
        delete enemy;
        m->fighters[3] = nullptr;
        m->aliveMask &= ~SlotBit(3);
        m->activeMask &= ~SlotBit(3);
    }
}

TEST_F(Lesson, TheTenHitLessonJudgesOnlyOnStepsThatDealtDamage) {
    Place(3, kRoleEnemy);
    StartLesson(2, 3);
    player->damageDealt = 0;
    m->JudgeLesson();
    EXPECT_EQ(m->lessonCounter, 0u);
    player->damageDealt = 12;
    for (int32_t i = 0; i < 9; ++i) m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->JudgeLesson();  // the tenth hit with the opponent still up
    EXPECT_EQ(g_BattleResult.lessonVerdict, 2);
    // Ten hits that finish the last opponent pass.
    g_BattleResult.lessonVerdict = 0;
    m->lessonCounter = 9;
    m->activeOpponentMask = 0;
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 1);
}

TEST_F(Lesson, NothingIsJudgedWhileTheBattleIsHeldOrTheMissionDoesNotRun) {
    StartLesson(2, 9);
    m->activeOpponentMask = 0;
    m->SetLocked(1);
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->SetLocked(0);
    mission.m_state = 0;
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    mission.m_state = 1000;
    MissionGlobals().battleWordA = 1;
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    MissionGlobals().battleWordA = 0;
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 1);
}

TEST_F(Lesson, TheFirstChaptersHealTheOpponentsAndEndAKnockedDownPlayer) {
    Fighter* enemy = Place(3, kRoleEnemy);
    enemy->status->hp = 50;
    StartLesson(0, 7);
    m->UpdateLessonMode();
    EXPECT_EQ(enemy->GetHealth(), 52);
    challenge.Set(0, 6);
    player->state = kStateDown;
    player->reactionWord = 0xF000;
    m->UpdateLessonMode();
    EXPECT_FALSE(player->IsDead());
    player->fightMotion.parts |= uint64_t(1) << 10;
    m->UpdateLessonMode();
    EXPECT_TRUE(player->IsDead());
}

TEST_F(Lesson, LeavingTheKnockDownLessonStandingFailsIt) {
    Fighter* walker = Place(3, kRoleEnemy);
    Fighter* floored = Place(4, kRoleEnemy);
    StartLesson(2, 9);
    floored->state = kStateDown;
    floored->reactionWord = 0xF010;
    m->LeaveBattle(4);
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->LeaveBattle(3);
    EXPECT_EQ(g_BattleResult.lessonVerdict, 2);
    (void)walker;
}

}  // namespace fighter_manager_lesson_test
}  // namespace
