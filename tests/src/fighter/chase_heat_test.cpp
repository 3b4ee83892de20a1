// Heat actions in a chase: the player's dash heat actions, its prompt and the once-only entries; the chaser's
// start test (distance to its target), its shared and once-only heat actions and its highlight around a heat
// action it partners; the replayed motion of the intro and of the tutorial dummy; the chaser's guard.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "src/action/act_arms_dispose.h"
#include "src/chase/chaser_manager.h"
#include "src/cse/sprite.h"
#include "src/effect/entity_highlight.h"
#include "src/effect/human_talk_emotion.h"
#include "src/fighter/name_key.h"
#include "src/hact/hact_interface_fighter.h"
#include "src/hact/hact_manager.h"
#include "src/motion/file_motion_property.h"
#include "src/motion/file_motion_set.h"
#include "src/motion/human_motion.h"
#include "src/motion/motion_manager.h"
#include "src/motion/motion_tables.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/motion_table_writer.h"

namespace {

using chase_test::ChaseWorldTest;
using chase_test::Highlighted;

// The archive numbers the table offers, one entry each (kind 0: started by a press).
constexpr int32_t kChaseHeatArchives[] = {8000, 8001, 8006, 31050, 31070, 31080, 5000};

class ChaseHeatTest : public ChaseWorldTest {
protected:
    void SetUp() override {
        ChaseWorldTest::SetUp();
        ChaserControlFactoryStandIn = chase_test::MakeRecordingControl;
    }
    // A heat-action manager whose table holds the chase heat actions.
    void MakeHeatManager() {
        heat = new CActionHActManager(112, 0, 0, kActionNoParent);
        zelk_test::HActCsvSpec spec;
        for (int32_t archive : kChaseHeatArchives) {
            zelk_test::HActCsvEntry e;
            e.name = "h" + std::to_string(archive);
            e.archiveNo = archive;
            e.kind = 0;
            spec.entries.push_back(e);
        }
        table = zelk_test::write_hact_table(spec);
        ASSERT_TRUE(zelk_test::InstallHActTable(heat, table));
        heat->ApplyStateChange();           // idle, as its first frame leaves it
        heat->m_flags |= kHActFlagEnabled;  // as a mission leaves it: heat actions may be asked for
    }
    // Makes the fighter's module offer `archive` and lets the restricted entry list hold it.
    static CHActInterfaceFighter* Offer(Fighter* f, int32_t archive) {
        CHActInterfaceFighter* hact = GetHActInterfaceFighter(f);
        if (hact == nullptr || hact->setup == nullptr) return nullptr;
        hact->setup->entry = -1;
        for (int32_t i = 0; i < int32_t(std::size(kChaseHeatArchives)); ++i)
            if (kChaseHeatArchives[i] == archive) hact->setup->entry = i;
        hact->SetEntryList(1, 0);
        hact->AddEntry(archive);
        return hact;
    }
    static bool PromptShown() {
        // The heat prompt: guide text 35 on word 3.
        for (const SpriteCommandRecord& c : GetSubmittedSpriteCommands())
            if (c.words[3] == 35) return true;
        return false;
    }

    CActionHActManager* heat = nullptr;  // owned by the action manager
    std::string table;
};

TEST_F(ChaseHeatTest, ThePlayerStartsDashHeatActionsOnQuickstepAndTheOthersOnHeavyAttack) {
    MakeHeatManager();
    constexpr uint16_t kHeavy = 1u << 1, kQuick = 1u << 3;
    struct Case {
        int32_t archive;
        bool dashing;
        uint16_t pressed;
        bool started, notice, prompt, removed;
    };
    const Case cases[] = {
        {8000, true, kQuick, true, true, false, false},
        {8001, false, kQuick, true, false, false, false},
        {8000, true, kHeavy, false, true, false, false},  // a dash heat action waits for the quickstep
        {31070, false, kHeavy, true, false, true, true},  // used once: off the list
        {31080, false, kHeavy, true, false, true, true},
        {5000, false, kHeavy, true, false, true, false},
        {5000, false, 0, false, false, true, false},      // offered: the prompt only
    };
    for (const Case& k : cases) {
        Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
        p->stateFlags |= 1u << 24;  // in heat mode: heat actions may start in a mission battle
        p->EnterChaseMode(0, false);
        CHActInterfaceFighter* hact = Offer(p, k.archive);
        ASSERT_NE(hact, nullptr);
        ClearSubmittedSpriteCommands();
        heat->m_flags &= ~kHActFlagNoticeShown;
        p->state = 0;
        p->neutralMode = k.dashing ? 7 : 0;
        p->inputRecord = FighterInputRecord{};
        p->inputRecord.pressed = k.pressed;
        p->requestedState = kFighterStateNone;
        heat->m_leader = -1;
        p->UpdateChaseInput();
        // A started heat action has the manager take the player as its leader and asks for the heat state.
        EXPECT_EQ(p->requestedState == kStateHeatAction, k.started) << k.archive << " " << k.pressed;
        EXPECT_EQ(heat->GetLeader() == p->GetSlot(), k.started) << k.archive << " " << k.pressed;
        EXPECT_EQ((heat->m_flags & kHActFlagNoticeShown) != 0, k.notice) << k.archive << " " << k.dashing;
        EXPECT_EQ(PromptShown(), k.prompt) << k.archive;
        EXPECT_EQ(hact->limitter.IsAllowed(k.archive) == 0, k.removed) << k.archive;
        delete p;
    }
    ClearSubmittedSpriteCommands();
}

TEST_F(ChaseHeatTest, TheDashNoticeGoesOffOnceTheHeatActionIsNoLongerOffered) {
    MakeHeatManager();
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    p->stateFlags |= 1u << 24;
    p->EnterChaseMode(0, false);
    CHActInterfaceFighter* hact = Offer(p, 8000);
    p->state = 0;
    p->neutralMode = 7;
    p->UpdateChaseInput();
    EXPECT_NE(heat->m_flags & kHActFlagNoticeShown, 0u);
    hact->setup->entry = -1;  // nothing offered any more
    p->UpdateChaseInput();
    EXPECT_EQ(heat->m_flags & kHActFlagNoticeShown, 0u);
}

TEST_F(ChaseHeatTest, AChaserMayStartAHeatActionOnlyWithTheManagerAndNotTouchingItsTarget) {
    struct Case {
        bool manager, distanceRule;
        float targetZ;
        int32_t want;
    };
    // Both bodies are 0.35 wide: they touch up to 0.7 apart in the ground plane.
    const Case cases[] = {
        {false, false, 5.0f, 0}, {true, false, 5.0f, 1}, {true, true, 0.7f, 0},
        {true, true, 0.75f, 1},  {true, false, 0.5f, 1},
    };
    for (const Case& k : cases) {
        if (k.manager && heat == nullptr) MakeHeatManager();
        if (!k.manager) {
            ASSERT_EQ(heat, nullptr);
        }
        Player* p = Place<Player>(0, kRolePlayer, 0, k.targetZ, 0);
        Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
        c->EnterChaseMode(0, true);
        c->SetChaseTarget(0);
        chase->flags = k.distanceRule ? kChaseFlagHeatDistance : 0u;
        Offer(c, 5000);
        EXPECT_EQ(c->CanStartHeatAction(), k.want) << k.manager << " " << k.distanceRule << " " << k.targetZ;
        delete c;
        delete p;
    }
}

TEST_F(ChaseHeatTest, TheChasersSharedHeatActionNamesItAndTheOnceOnlyOneLeavesItsList) {
    MakeHeatManager();
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    ASSERT_NE(c->sharedRecord, nullptr);
    c->sharedRecord->heatSlot = -1;
    chase->chaserManager = CreateChaserManager();
    auto heavy = [&] {
        c->state = 0;
        c->heatDelay = 0;
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.pressed = 1u << 1;
        c->requestedState = kFighterStateNone;
        heat->m_leader = -1;
        c->UpdateThink();
    };
    // The start is seen where the game sees it: the manager's leader and the fighter's requested state.
    auto started = [&] { return c->requestedState == kStateHeatAction && heat->GetLeader() == c->GetSlot(); };
    // During the ten frames after entering the chase the press is refused.
    Offer(c, 8006);
    c->state = 0;
    c->heatDelay = 10;
    c->inputRecord.pressed = 1u << 1;
    c->requestedState = kFighterStateNone;
    c->UpdateThink();
    EXPECT_FALSE(started());
    heavy();
    EXPECT_TRUE(started());
    EXPECT_EQ(c->sharedRecord->heatSlot, 2);
    EXPECT_EQ(chase->chaserManager->knockedDownSlot, 2);  // knocked down once the heat action is over
    CHActInterfaceFighter* hact = Offer(c, 31050);
    heavy();
    EXPECT_TRUE(started());
    EXPECT_EQ(hact->limitter.IsAllowed(31050), 0);
    // Without a heat action on offer the press does not start one.
    hact->setup->entry = -1;
    heavy();
    EXPECT_FALSE(started());
}

TEST_F(ChaseHeatTest, TheHighlightIsOffWhileTheChaserPartnersAHeatAction) {
    MakeHeatManager();
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    Chaser* other = Place<Chaser>(3, kRoleChaser, 0, 4, 5);
    ASSERT_TRUE(Highlighted(c));
    heat->m_flags |= kHActFlagReserved;
    heat->m_targetSlot = 2;
    c->UpdateThink();
    other->UpdateThink();
    EXPECT_FALSE(Highlighted(c));
    EXPECT_EQ(c->chaserFlags & 1u, 1u);
    EXPECT_TRUE(Highlighted(other)) << "not its heat action";
    c->UpdateThink();  // taken off once
    EXPECT_FALSE(Highlighted(c));
    heat->m_flags &= ~kHActFlagReserved;
    heat->m_targetSlot = -1;
    c->UpdateThink();
    EXPECT_TRUE(Highlighted(c));
    EXPECT_EQ(c->chaserFlags & 1u, 0u);
}

TEST_F(ChaseHeatTest, SetUpNamesTheChaserForHeatActionsAndGivesItTheChaseFaceInChaseScenes) {
    MakeHeatManager();
    new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);  // the talk props go through it
    for (const int32_t event : {0, 12, 13}) {
        fm->battleEventIndex = event;
        FighterSpawnRecord r = fighter_test::Record(kRoleChaser, 100);
        r.slot = 2;
        MakeNameKey(r.modelKey, "runner_model");
        auto* c = new Chaser(r, fm.get());
        fm->aliveMask |= SlotBit(2);
        // The chaser's own talk emotion, made with it.
        auto* talk = static_cast<HumanTalkEmotion*>(c->FindModuleByName(kHumanTalkEmotionName));
        ASSERT_NE(talk, nullptr);
        talk->propMask = HumanTalkEmotion::PropBit(5);
        c->OnSetup();
        EXPECT_STREQ(heat->GetNameSlot(4), "runner_model");
        EXPECT_TRUE(Highlighted(c));
        // The chase face takes back the kind-5 prop: its mask bit goes only in the chase scenes.
        EXPECT_EQ((talk->propMask & HumanTalkEmotion::PropBit(5)) != 0, event == 0) << event;
        // The removal takes the highlight off.
        c->ReleaseAttachments();
        EXPECT_EQ(FindEntityHighlight(c), nullptr);
        delete c;
        fm->fighters[2] = nullptr;
    }
}

TEST_F(ChaseHeatTest, AChaserIsUntouchableWhileItsMotionPartElevenIsOn) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    EXPECT_EQ(c->IsImmortalNow(), 0);
    c->fightMotion.parts |= uint64_t(1) << 11;
    EXPECT_EQ(c->IsImmortalNow(), 1);
}

// A fighter that a grab may take (the grab takes only the protagonist, enemies and allies).
class Grabbable : public Fighter {
public:
    using Fighter::Fighter;
    int32_t IsEnemy() const override { return 1; }
};

TEST_F(ChaseHeatTest, AChasersOpponentsAreThePlayerAndItsAllies) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    for (int32_t role = 1; role <= 6; ++role)
        EXPECT_EQ(c->IsOpponentRole(role), role == kRolePlayer || role == kRoleNpc ? 1 : 0) << role;
    // A grab reaches the player in front of it, not an enemy standing there.
    Fighter* player = Place<Grabbable>(3, kRolePlayer, 0, 1.0f);
    EXPECT_TRUE(c->CanGrabTarget(3, 1, 0, -1.0f));
    delete player;
    fm->fighters[3] = nullptr;
    Place<Grabbable>(3, kRoleEnemy, 0, 1.0f);
    EXPECT_FALSE(c->CanGrabTarget(3, 1, 0, -1.0f));
}

TEST_F(ChaseHeatTest, TheControllerWaitsWhileAHeatActionIsReserved) {
    MakeHeatManager();
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    auto* control = static_cast<chase_test::RecordingControl*>(c->control);
    heat->m_flags |= kHActFlagReserved;
    c->PushInputHistory();
    EXPECT_EQ(control->thinks, 0);
    heat->m_flags &= ~kHActFlagReserved;
    c->PushInputHistory();
    EXPECT_EQ(control->thinks, 1);
}

TEST_F(ChaseHeatTest, TheTutorialDummyAndThePlayersIntroReplayTheCurrentMotionAsAScriptedMotion) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 4);
    c->EnterChaseMode(0, true);
    c->state = 0;
    c->bodyMotion.code = 77;
    const int32_t plays = c->bodyMotion.plays;
    c->UpdateThink();
    EXPECT_EQ(c->GetRequestedState(), kStateScripted);
    EXPECT_EQ(c->phaseB, 0) << "duration 0";
    EXPECT_EQ(c->bodyMotion.code, 77);
    EXPECT_EQ(c->bodyMotion.plays, plays) << "the motion already plays: not started again";

    BuildPath(3);
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 0);
    p->EnterChaseMode(kPathId, true);
    p->SetChaseIntro(true);
    p->state = 0;
    p->UpdateChaseInput();
    EXPECT_EQ(p->autoRunActive, 1u);
    EXPECT_EQ(p->GetRequestedState(), kStateScripted);
}

TEST_F(ChaseHeatTest, AChaserWithoutGuardMotionsDoesNotGuard) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    struct Case {
        uint16_t pressed, held;
    } const cases[] = {{1u << 2, 1u << 10}, {1u << 6, 0}, {0, 1u << 6}};
    for (const Case& k : cases) {
        c->state = 0;
        c->requestedState = kFighterStateNone;
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.pressed = k.pressed;
        c->inputRecord.held = k.held;
        c->UpdateThink();
        EXPECT_NE(c->GetRequestedState(), 19) << k.pressed << " " << k.held;
    }
}

// Two movesets: set 0 has the guard (key 160, the plain guard of phase 0) and its loop (key 159), set 1
// only the guard.
class ChaseGuardTest : public ChaseHeatTest {
protected:
    void SetUp() override {
        ChaseHeatTest::SetUp();
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the motion manager stays out of the action tree, as the fighters do
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        g_pActionManager = saved;
        zelk_test::motion_property_spec properties;
        properties.data_names = {"d0"};
        for (int i = 0; i < 4; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string props = zelk_test::write_motion_property(properties, true);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(props.data(), props.size()));
        zelk_test::action_set_spec sets;
        sets.sets = {"S0", "S1"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = "k" + std::to_string(k);
        sets.entries = {{"m1", 160}, {"m2", 159}, {"m1", 160}};
        sets.ends = {2, 3};
        const std::string bytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(motions->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
    }
    void TearDown() override {
        for (Chaser* c : made) {
            delete c->m_motion;
            c->m_motion = nullptr;
        }
        motions.reset();
        ChaseHeatTest::TearDown();
    }
    Chaser* MakeChaser(int32_t slot, int32_t set) {
        Chaser* c = Place<Chaser>(slot, kRoleChaser, 0, 0, 5);
        c->m_motion = new Motion::HumanMotion(c, 0);
        c->m_motion->actionSet = set;
        c->EnterChaseMode(0, true);
        c->moveset = set;  // the fighter's moveset is its motion's action set
        made.push_back(c);
        return c;
    }
    std::unique_ptr<MotionManager> motions;
    std::vector<Chaser*> made;
};

TEST_F(ChaseGuardTest, AChaserGuardsByButtonOrByHoldingWhenItsMovesetHasTheLoop) {
    constexpr uint16_t kGrab = 1u << 2, kGuard = 1u << 6, kButton3 = 1u << 10;
    struct Case {
        int32_t set;
        uint16_t pressed, held;
        bool guards;
    };
    const Case cases[] = {
        {0, kGuard, 0, true},            // guard pressed
        {0, 0, kGuard, true},            // guard held, with the loop
        {1, 0, kGuard, false},           // held, but no loop in the moveset
        {1, kGuard, 0, true},            // pressed needs only the guard
        {0, kGrab, kButton3, true},      // grab with button 3: the loop is there
        {1, kGrab, kButton3, false},
    };
    int32_t slot = 2;
    for (const Case& k : cases) {
        Chaser* c = MakeChaser(slot++, k.set);
        c->stateFlags &= ~kStateFlagNew;  // set up and stepped once: it thinks
        c->state = 0;
        c->requestedState = kFighterStateNone;
        c->phase = 9;
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.pressed = k.pressed;
        c->inputRecord.held = k.held;
        c->UpdateThink();
        EXPECT_EQ(c->GetRequestedState() == 19, k.guards) << k.set << " " << k.pressed << " " << k.held;
        if (k.guards) {
            EXPECT_EQ(c->phase, 0);
            EXPECT_EQ(c->phaseB, 0);
        }
    }
}

// One moveset with a motion for every chase key: heavy attack with buttons 1-4 (keys 6, 3, 4, 5), attack with
// one button (keys 35, 14, 27, 31) and the dodge pair (key 145).
class ChaseKeyTest : public ChaseGuardTest {
protected:
    void SetUp() override {
        ChaseGuardTest::SetUp();
        zelk_test::motion_property_spec properties;
        properties.data_names = {"d0"};
        for (int i = 0; i < 12; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string props = zelk_test::write_motion_property(properties, true);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(props.data(), props.size()));
        zelk_test::action_set_spec sets;
        sets.sets = {"S0"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = "k" + std::to_string(k);
        sets.entries = {{"m1", 6}, {"m2", 3}, {"m3", 4}, {"m4", 5}, {"m5", 35}, {"m6", 14}, {"m7", 27}, {"m8", 31}, {"m9", 145}};
        sets.ends = {9};
        const std::string bytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(motions->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
    }
};

TEST_F(ChaseKeyTest, TheButtonsPlayTheMotionsOfTheirKeys) {
    constexpr uint16_t kAttack = 1, kHeavy = 2;
    constexpr uint16_t b1 = 0x100, b2 = 0x200, b3 = 0x400, b4 = 0x800;
    struct Case {
        uint16_t pressed, held;
        int32_t special, key;
    } const cases[] = {
        {kHeavy, b1, 12, 6},  {kHeavy, b2, 12, 3},  {kHeavy, b3, 12, 4},  {kHeavy, b4, 12, 5},
        {kAttack, b1, 12, 35}, {kAttack, b2, 12, 14}, {kAttack, b3, 12, 27}, {kAttack, b4, 12, 31},
        {kAttack, b2 | b3, 4, 0},
    };
    int32_t slot = 2;
    for (const Case& k : cases) {
        Chaser* c = MakeChaser(slot++, 0);
        c->stateFlags &= ~kStateFlagNew;
        c->state = 0;
        c->requestedState = kFighterStateNone;
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.pressed = k.pressed;
        c->inputRecord.held = k.held;
        c->UpdateThink();
        ASSERT_EQ(c->GetRequestedState(), kStateSpecial) << k.pressed << " " << k.held;
        EXPECT_EQ(int32_t(c->specialKind), k.special) << k.key;
        if (k.special != 12) continue;
        const int32_t motion = c->m_motion->GetActionSetMotion(k.key);
        ASSERT_NE(motion, 0) << k.key;
        EXPECT_EQ(int32_t(c->specialEntity), k.key);
        c->SpecialEnter();
        EXPECT_EQ(c->bodyMotion.code, motion) << k.key;
    }
}

// Two movesets: set 0 has the ledge jump (key 96), set 1 does not.
class ChaseLedgeJumpTest : public ChaseHeatTest {
protected:
    void SetUp() override {
        ChaseHeatTest::SetUp();
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the motion manager stays out of the action tree, as the fighters do
        motions = std::make_unique<MotionManager>(4, 15, 5, 315);
        g_pActionManager = saved;
        zelk_test::motion_property_spec properties;
        properties.data_names = {"d0"};
        for (int i = 0; i < 4; ++i) properties.motions.push_back(zelk_test::motion_playing("m" + std::to_string(i), 0));
        const std::string props = zelk_test::write_motion_property(properties, true);
        ASSERT_TRUE(motions->GetPropertyFile()->Parse(props.data(), props.size()));
        zelk_test::action_set_spec sets;
        sets.sets = {"S0", "S1"};
        sets.keys.resize(Motion::kActionSetKeyCount);
        for (int32_t k = 0; k < Motion::kActionSetKeyCount; ++k) sets.keys[size_t(k)] = "k" + std::to_string(k);
        sets.entries = {{"m1", 96}, {"m2", 160}};
        sets.ends = {1, 2};
        const std::string bytes = zelk_test::write_action_set(sets, false);
        ASSERT_TRUE(motions->GetActionSetFile()->Parse(bytes.data(), bytes.size()));
    }
    void TearDown() override {
        motions.reset();
        ChaseHeatTest::TearDown();
    }
    std::unique_ptr<MotionManager> motions;
};

// Quickstep while running starts the ledge jump for a chaser, or for the player dashing along the chase, when
// the moveset has the jump; the jump is asked with neutral mode 7, whose take-off it reads. Protection bit 17
// or a moveset without the jump leaves the fighter where it is.
TEST_F(ChaseLedgeJumpTest, QuickstepJumpsWithNeutralModeSevenWhenTheMovesetHasTheJump) {
    constexpr uint16_t kQuickstep = 1u << 3;
    struct Case {
        bool player;
        int32_t set;
        uint32_t protect;
        bool jumps;
    };
    constexpr Case kCases[] = {
        {false, 0, 0, true}, {false, 1, 0, false}, {false, 0, 1u << 17, false}, {true, 0, 0, true}, {true, 1, 0, false},
    };
    for (const Case& c : kCases) {
        Fighter* f = c.player ? static_cast<Fighter*>(Place<Player>(0, kRolePlayer, 0, 0, 0))
                              : static_cast<Fighter*>(Place<Chaser>(2, kRoleChaser, 0, 0, 5));
        f->m_motion = new Motion::HumanMotion(f, 0);
        f->EnterChaseMode(0, false);  // the player's entry hands its chase moveset to the motion
        f->m_motion->actionSet = c.set;
        f->protectFlags = c.protect;
        f->state = 0;
        f->requestedState = 0;
        f->neutralMode = 5;  // running
        f->inputRecord = FighterInputRecord{};
        f->inputRecord.pressed = kQuickstep;
        f->UpdateChaseInput();
        EXPECT_EQ(f->GetRequestedState() == 21, c.jumps) << c.player << " " << c.set << " " << c.protect;
        EXPECT_EQ(f->neutralMode, c.jumps ? 7 : 5) << c.player << " " << c.set << " " << c.protect;
        delete f->m_motion;
        f->m_motion = nullptr;
        fm->fighters[f->GetSlot()] = nullptr;
        delete f;
    }
}

}  // namespace
