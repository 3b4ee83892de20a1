// The fighter manager's lesson checks: the lesson mode, the player's lost health and the verdicts by chapter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "src/action/act_arms_dispose.h"
#include "src/action/action_ultimate_result.h"
#include "src/file/file_ultimate.h"
#include "src/onigokko/chase_event.h"
#include "src/reactive_object/reactive_object.h"
#include "src/scenario_manager/scenario_manager.h"

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/fighter/fighter.h"
#include "src/mission/battle_result.h"
#include "src/mission/mission.h"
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
    // Tests write this directly; in the counted-moves rows below, 3 fails and 4 passes.
    int32_t events = 0;
    int32_t GetFrameEventCount() const override { return events; }
};

// Holds one manager, a running mission and a player in slot 0. A test places opponents, picks a
// lesson through the challenge record and named flag 5, then reads g_BattleResult.lessonVerdict,
// where 0 is undecided, 1 passed and 2 failed.
class Lesson : public ::testing::Test {
protected:
    void SetUp() override {
        CActionManager* saved = g_pActionManager;
        // With the global pointer null during construction, the manager has no action manager to
        // attach to, so the unique_ptr stays its one owner. The former pointer goes back right
        // afterwards.
        g_pActionManager = nullptr;
        m = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
        StageLoadedStandIn = true;
        CProtagonistRecord::ResetAll();
        // Lessons are judged only without a fade running and before the battle's end is reported.
        ScreenFadeReset();
        // Judging is held while battleWordA is set, so each test begins from fresh globals.
        MissionGlobals() = CMissionVal{};
        CurrentMissionStandIn = &mission;
        RunMission();
        g_BattleResult = CBattleResult{};
        challenge.Clear();
        // Named flags are static state and outlive the fixture, so flag 5 is cleared both here and
        // in TearDown; left set, it would start the next test in lesson mode.
        CScenarioState::SetNamedFlag(5, 0);
        player = Place<Pupil>(0, kRolePlayer);
    }
    void TearDown() override {
        // The manager goes first, while the mission pointer and the battle globals it worked with
        // are still in place.
        m.reset();
        CurrentMissionStandIn = nullptr;
        g_BattleResult = CBattleResult{};
        challenge.Clear();
        CScenarioState::SetNamedFlag(5, 0);
        ScreenFadeReset();
        MissionGlobals() = savedMissionGlobals;
    }
    // Copied when the fixture is constructed, which is before SetUp overwrites the globals;
    // TearDown writes the copy back.
    CMissionVal savedMissionGlobals = MissionGlobals();
    // Creates a fighter and does by hand the bookkeeping that makes it count in the battle.
    // Place(3, kRoleEnemy), for example, sets SlotBit(3) in the alive, active and active-opponent
    // masks and records the role, while a player sets playerSlot instead of the opponent mask.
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
    // The mission goes through its life states as the mission manager moves it: idle, starting, running.
    void RunMission() {
        while (mission.m_state != eMissionRunning) mission.AdvanceState();
    }
    // The record and the flag must be set before the mode is stepped, because the step that enters
    // lesson mode takes the player's current health as its baseline. Set the player's health
    // before calling this.
    void StartLesson(int32_t kind, int32_t value) {
        challenge.Set(kind, value);
        CScenarioState::SetNamedFlag(5, 1);
        m->UpdateLessonMode();
    }

    ScopedChallengeRecord challenge;
    std::unique_ptr<CActionFighterManager> m;
    // CurrentMissionStandIn points at this member, so TearDown has to null that pointer before the
    // fixture is destroyed.
    CMission mission;
    Pupil* player = nullptr;
};

TEST_F(Lesson, TheModeFollowsItsFlagAndSumsTheHealthThePlayerLoses) {
    m->UpdateLessonMode();
    EXPECT_EQ(m->managerFlags & kManagerLesson, 0u);
    // Set before the lesson starts so that entry picks it up as the baseline.
    player->status->hp = 90;
    StartLesson(2, 1);
    EXPECT_NE(m->managerFlags & kManagerLesson, 0u);
    EXPECT_EQ(m->managerFlags & kManagerLessonEntered, 0u);  // the first step reset the counters
    EXPECT_EQ(m->lessonLastHealth, 90u);
    // Each step adds the drop since the last one: 90 to 60 gives 30, then 60 to 55 gives 5, 35 in
    // total. The later rise to 75 adds nothing but does move the baseline, so a further loss would
    // be measured from 75.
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
    // Clearing the named flag is not enough by itself; the manager's own bit follows at its next
    // step.
    m->UpdateLessonMode();
    EXPECT_EQ(m->managerFlags & kManagerLesson, 0u);
}

// The value selects the rule. 0 weighs the event count once no opponent is left, 2 fails on hit
// flag 0x10, 4 fails on certain kinds of hit, and 9 asks just for the opponents to be gone. A
// value without a rule, such as 6, leaves the verdict alone whatever the player did.
TEST_F(Lesson, VerdictsFollowTheChapterValue) {
    struct Case {
        const char* what;
        int32_t value;
        // One bit for each kind of hit: 0x2 is kind 1, and 0x201 is kind 0 together with kind 9.
        uint32_t dealtFlags;
        uint16_t dealt;
        int32_t events;
        bool cleared;
        // The verdict already in place when judging starts. The row that begins with 2 and still
        // ends with 2 shows that clearing the opponents does not turn a failure into a pass.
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
        // Overwrites what the previous row left, since the battle result is global and carries
        // over between rows.
        g_BattleResult.lessonVerdict = c.before;
        m->lessonCounter = 0;
        player->dealtHitFlags = c.dealtFlags;
        player->damageDealt = c.dealt;
        player->events = c.events;
        // Emptying this mask is what counts as a cleared battle; the enemy object still exists and
        // keeps its alive bit.
        if (c.cleared) m->activeOpponentMask = 0;
        m->JudgeLesson();
        EXPECT_EQ(g_BattleResult.lessonVerdict, c.verdict) << c.what;
        // The enemy is freed here and not by the manager, so its slot pointer and mask bits must
        // be cleared too, or the next row would start with a dangling pointer in slot 3.
        delete enemy;
        m->fighters[3] = nullptr;
        m->aliveMask &= ~SlotBit(3);
        m->activeMask &= ~SlotBit(3);
    }
}

// lessonCounter rises by one for each judged step with damage, whatever the amount, and the
// verdict falls on the tenth.
TEST_F(Lesson, TheTenHitLessonJudgesOnlyOnStepsThatDealtDamage) {
    Place(3, kRoleEnemy);
    StartLesson(2, 3);
    player->damageDealt = 0;
    m->JudgeLesson();
    EXPECT_EQ(m->lessonCounter, 0u);
    player->damageDealt = 12;
    // damageDealt stays at 12, so each call counts as another hit: nine calls bring the counter to
    // 9, one short of a verdict.
    for (int32_t i = 0; i < 9; ++i) m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->JudgeLesson();  // the tenth hit with the opponent still up
    EXPECT_EQ(g_BattleResult.lessonVerdict, 2);
    // Ten hits that finish the last opponent pass.
    g_BattleResult.lessonVerdict = 0;
    // Starting from 9 makes the next call the tenth hit, this time with no opponent left.
    m->lessonCounter = 9;
    m->activeOpponentMask = 0;
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 1);
}

// The lesson is one that would pass at once, value 9 with no opponents, so each 0 below comes from
// the one condition being held. The last call lifts them all and passes.
TEST_F(Lesson, NothingIsJudgedWhileTheBattleIsHeldOrTheMissionDoesNotRun) {
    StartLesson(2, 9);
    m->activeOpponentMask = 0;
    m->SetLocked(1);
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->SetLocked(0);
    mission.AdvanceState();  // the mission stops
    ASSERT_EQ(mission.m_state, eMissionStopping);
    m->JudgeLesson();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    // Stepping on from the stopping state comes round to running again, which the loop waits for.
    RunMission();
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
    // The mode has now been stepped twice, once inside StartLesson and once here; together they
    // raise the enemy from 50 to 52.
    m->UpdateLessonMode();
    EXPECT_EQ(enemy->GetHealth(), 52);
    // The mode is already on, so changing the record is enough to switch to the other lesson.
    challenge.Set(0, 6);
    player->state = kStateDown;
    player->reactionWord = 0xF000;
    m->UpdateLessonMode();
    EXPECT_FALSE(player->IsDead());
    // The last missing condition: with the same state and reaction word, the player stayed alive
    // until this bit was set.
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
    // The floored enemy leaves first, because once the walker has set the verdict to 2 this
    // departure could no longer be shown to be harmless.
    m->LeaveBattle(4);
    EXPECT_EQ(g_BattleResult.lessonVerdict, 0);
    m->LeaveBattle(3);
    EXPECT_EQ(g_BattleResult.lessonVerdict, 2);
    (void)walker;
}

// A lesson is judged in the game's own frame: the manager's update follows the lesson flag and its
// post-update judges, while the mission runs.
TEST_F(Lesson, ALessonIsJudgedInTheFrameOfARunningMission) {
    // StartLesson is avoided because it steps the mode itself; here Update has to notice the flag
    // and PostUpdate has to give the verdict.
    challenge.Set(2, 9);
    CScenarioState::SetNamedFlag(5, 1);
    player->status->hp = 80;
    m->Update();
    EXPECT_NE(m->managerFlags & kManagerLesson, 0u);
    EXPECT_EQ(m->lessonLastHealth, 80u) << "the first lesson step took the player's health";
    m->PostUpdate();
    EXPECT_EQ(g_BattleResult.lessonVerdict, 1) << "no opponent is left in the fight";
}

// The chase lessons: an object of the chase's own kind still standing keeps the first one open; the
// challenge overlay reaching its target ends any of them.
class ChaseLesson : public Lesson {
protected:
    // Keeps just the key and the position and ignores the other arguments; Spawn sets the flags
    // and kind that the lesson looks at.
    static reactive_object* MakeObject(const uint8_t key[16], const EntityVec4& at, const float*, int32_t, int32_t,
                                       int32_t, int32_t) {
        auto* o = new reactive_object();
        std::memcpy(o->params.key, key, 16);
        o->SetPosition(at);
        return o;
    }
    void SetUp() override {
        // The base goes first, as it swaps g_pActionManager for a moment and puts it back. The
        // actions created below need the pointer to be at this fixture's manager already, since
        // DestroyAll is what frees them.
        Lesson::SetUp();
        saved = g_pActionManager;
        g_pActionManager = &actions;
        g_ReactiveObjectFactory = &MakeObject;
        arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
        chase = new CActionChase(kChaseActionId, 22, 2, kActionNoParent);
        CScenarioState::SetNamedFlag(kDone, 0);
    }
    void TearDown() override {
        CScenarioState::SetNamedFlag(kDone, 0);
        actions.DestroyAll();
        g_ReactiveObjectFactory = nullptr;
        g_pActionManager = saved;
        Lesson::TearDown();
    }
    reactive_object* Spawn(uint32_t flags, int32_t kind) {
        uint32_t id = kEntityNoId;
        reactive_object* o = arms->SpawnObjectByName("BOX", 0, 1, 1, &id);
        o->params.flags = flags;
        o->params.kind = kind;
        return o;
    }
    bool Done() const { return CScenarioState::TestNamedFlag(kDone, 1) != 0; }
    // A chase lesson reports through this named flag, so these tests read it and not the battle
    // verdict.
    static constexpr int32_t kDone = 1407;
    CActionManager actions;
    CActionManager* saved = nullptr;
    CActArmsDispose* arms = nullptr;
    CActionChase* chase = nullptr;
};

// An object holds the lesson open if bit 12 of its flags is set and its kind is not 9. The chase
// must also be running without the ending bit, or even an empty field does not finish the lesson.
TEST_F(ChaseLesson, TheFirstIsDoneOnceTheRunningChaseLeavesNoMarkedObjectStanding) {
    struct Case {
        const char* what;
        uint8_t chaseState;
        uint32_t objectFlags;  // 0: no object
        int32_t objectKind;
        bool done;
    } const cases[] = {
        {"a marked object stands", kChaseStateRunning, 1u << 12, 3, false},
        {"only an unmarked object", kChaseStateRunning, 1u << 11, 3, true},
        {"a marked object of kind 9 does not count", kChaseStateRunning, 1u << 12, 9, true},
        {"nothing left", kChaseStateRunning, 0, 0, true},
        {"the chase is ending", kChaseStateRunning | kChaseStateEnding, 0, 0, false},
        {"the chase has not started", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        // The flag stays raised once set, so without this a finished row would make the rows after
        // it look finished too.
        CScenarioState::SetNamedFlag(kDone, 0);
        arms->DeleteAllEntities();
        if (c.objectFlags != 0) Spawn(c.objectFlags, c.objectKind);
        chase->stateByte = c.chaseState;
        StartLesson(3, 1);
        m->JudgeLesson();
        EXPECT_EQ(Done(), c.done) << c.what;
    }
    // Another chase lesson does not look at the objects.
    CScenarioState::SetNamedFlag(kDone, 0);
    // A running chase with no objects is the very setting that finishes value 1; with value 2 it
    // must not.
    arms->DeleteAllEntities();
    chase->stateByte = kChaseStateRunning;
    challenge.Set(3, 2);
    m->JudgeLesson();
    EXPECT_FALSE(Done());
}

TEST_F(ChaseLesson, AnyIsDoneWhenTheChallengeOverlayReachesItsTarget) {
    CFileUltimate table{"ultimate.bin", 0u, 0u, 0};
    UltimateRecord record{};
    record.kind = 1;
    record.timeLimit = 5;
    table.records = &record;
    table.count = 1;
    CScenarioManager scenarios;
    scenarios.ready_files[4] = &table;
    // The table and this pointer are in place before the overlay is created, so the record's limit
    // of 5 can be reached from the start: 4 elapsed is short of it, 5 meets it.
    g_pScenarioManager = &scenarios;
    auto* overlay = new CActionUltimateResult(kUltimateResultActionId, 18, 10, kActionNoParent);
    Spawn(1u << 12, 3);  // the first lesson's own test stays open
    chase->stateByte = kChaseStateRunning;
    StartLesson(3, 4);
    overlay->state |= kUltimateClockRunning;
    overlay->elapsed = 4;
    m->JudgeLesson();
    EXPECT_FALSE(Done());
    overlay->elapsed = 5;
    m->JudgeLesson();
    EXPECT_TRUE(Done());
    // Both the scenario manager and the record are locals of this test, so the global pointer and
    // the table let go of them before they leave scope.
    g_pScenarioManager = nullptr;
    table.records = nullptr;
}

}  // namespace fighter_manager_lesson_test
}  // namespace
