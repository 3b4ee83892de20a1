#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "src/chase/chase_path_graph.h"
#include "src/wanderer/path_graph.h"
#include "tests/src/fighter/chase_fixture.h"

namespace {

using chase_test::ChaseWorldTest;
using chase_test::RecordingControl;
using chase_test::Highlighted;

class ChaserTest : public ChaseWorldTest {
protected:
    void SetUp() override {
        ChaseWorldTest::SetUp();
        ChaserControlFactoryStandIn = chase_test::MakeRecordingControl;
    }
    static RecordingControl* Control(Chaser* c) { return static_cast<RecordingControl*>(c->control); }
    // One think step with a pressed and a held command word.
    static void Think(Chaser* c, uint16_t pressed, uint16_t held = 0) {
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.pressed = pressed;
        c->inputRecord.held = held;
        c->lastChaseRequest = Fighter::ChaseRequest{};
        c->UpdateThink();
    }
};

TEST_F(ChaserTest, SetupTakesHpFromTheRecordKindAndInputMode) {
    struct Case {
        uint16_t start;
        int32_t hp;
    };
    constexpr Case kCases[] = {{0, 300}, {50, 50}, {300, 300}, {301, 300}, {65535, 300}};
    int32_t slot = 1;
    for (const Case& c : kCases) {
        FighterSpawnRecord r = fighter_test::Record(kRoleChaser, 300);
        r.startHp = c.start;
        r.kind = uint8_t(slot == 1 ? 200 : 12);
        r.slot = uint8_t(slot);
        auto* ch = new Chaser(r, fm.get());
        fm->aliveMask |= SlotBit(slot);  // the manager owns it from here on
        ch->OnSetup();
        EXPECT_EQ(ch->GetHealth(), c.hp) << c.start;
        EXPECT_EQ(ch->GetMaxHealth(), 300);
        EXPECT_EQ(ch->GetInputMode(), 1);
        EXPECT_EQ(ch->GetFighterKind(), slot == 1 ? 4 : 12);  // a kind past the table becomes 4
        EXPECT_TRUE(Highlighted(ch));
        ++slot;
    }
}

TEST_F(ChaserTest, EnteringBuildsTheControllerAndTakesTheGaugeFromTheRowOrTheLastSegment) {
    BuildPath(2);
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(kPathId, true);
    ASSERT_NE(c->control, nullptr);
    EXPECT_EQ(Control(c)->type, 5);
    EXPECT_EQ(c->GetChaseStamina(), 600);
    EXPECT_EQ(c->GetMaxChaseStamina(), 600);
    EXPECT_EQ(c->heatDelay, 10);
    EXPECT_EQ(c->sharedRecord, &chase->sharedRecord);
    c->LeaveChaseMode();
    EXPECT_EQ(c->control, nullptr);
    chase->flags |= kChaseFlagCarryGauge;
    chase->savedGauge = 123;
    chase->savedGaugeMax = 456;
    c->EnterChaseMode(kPathId, true);
    EXPECT_EQ(c->GetChaseStamina(), 123);
    EXPECT_EQ(c->GetMaxChaseStamina(), 456);
}

TEST_F(ChaserTest, TheControllerAnswersForTheChaserAndFallsBackWithoutOne) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->SetMovesetForKind(99, 77);
    EXPECT_EQ(c->GetIdleMoveset(1), 240);
    EXPECT_EQ(c->GetIdleMoveset(0), 77);
    c->moveset = 1;
    c->RestoreMoveset();
    EXPECT_EQ(c->GetMoveset(), 77);
    // Without a controller.
    EXPECT_EQ(c->GetMapIconKind(), 0);
    EXPECT_EQ(c->IsChaseOpen(), 0);
    c->EnterChaseMode(0, false);
    delete c->control;
    c->control = nullptr;
    c->status->chaseStamina = 1;
    EXPECT_EQ(c->UseHurtMoveset(), 1);
    c->status->chaseStamina = 2;
    EXPECT_EQ(c->UseHurtMoveset(), 0);
    c->SetChaseIntro(1);
    c->status->chaseStamina = 1;
    EXPECT_EQ(c->UseHurtMoveset(), 0);
    c->SetChaseIntro(0);
    c->chaseVelocity = Vec4f{60, 0, 0, 0};
    float out[4];
    c->PredictPosition(out, 60);
    EXPECT_FLOAT_EQ(out[0], 60.0f);
    // With one.
    c->LeaveChaseMode();
    c->EnterChaseMode(0, false);
    RecordingControl* k = Control(c);
    k->reactionKind = 3;
    k->clearShot = 1;
    k->inRange = 1;
    k->ahead[0] = 8;
    EXPECT_EQ(c->GetMapIconKind(), 3);
    EXPECT_EQ(c->IsChaseOpen(), 1);
    EXPECT_EQ(c->UseHurtMoveset(), 1);
    c->PredictPosition(out, 12);
    EXPECT_FLOAT_EQ(out[0], 8.0f);
    EXPECT_EQ(c->IsImmortalNow(), 0);
    k->givingUp = 1;
    EXPECT_EQ(c->IsImmortalNow(), 1);
    // The node the chaser is at is the nearer end of its control's edge.
    CChasePathNode nearer(EntityVec4{0, 0, 0, 0}, 0.5f);
    nearer.SetIdFromValue(0x00C2FFFF);
    k->nearer = &nearer;
    c->UpdatePathNode(false);
    EXPECT_EQ(c->GetPathNodeId(), 0x00C2FFFFu);
    k->nearer = nullptr;
    c->SetChaseTarget(0);
    EXPECT_EQ(k->log.back(), "update 0");
}

// The reaction of a special action follows the action entered, whoever requested it: here the plain state
// request that a shove from another fighter or a script makes, not the chaser's own chase inputs.
TEST_F(ChaserTest, ReactionsAreScheduledForHitsJumpsAndSpecialActions) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, false);
    RecordingControl* k = Control(c);
    c->DamageEnter();
    c->JumpEnter();
    const std::vector<std::string> hitAndJump = {"react 5 6", "react 6 6"};
    EXPECT_EQ(k->log, hitAndJump);
    struct Case {
        int32_t special;
        const char* reaction;  // null: none
    };
    constexpr Case kCases[] = {{0, nullptr}, {2, "react 4 6"}, {3, nullptr},  {4, "react 4 6"}, {5, "react 4 6"},
                               {9, "react 4 6"}, {11, "react 6 6"}, {12, nullptr}};
    for (const Case& t : kCases) {
        k->log.clear();
        c->lastChaseRequest = Fighter::ChaseRequest{};
        c->RequestSpecialAction(t.special, 0, 0);
        c->UpdateStateChange();
        ASSERT_EQ(c->state, kStateSpecial) << t.special;
        const std::vector<std::string> want = t.reaction != nullptr ? std::vector<std::string>{t.reaction}
                                                                    : std::vector<std::string>{};
        EXPECT_EQ(k->log, want) << "special " << t.special;
    }
}

TEST_F(ChaserTest, TheControllerFillsTheInputOnlyForAnAiDrivenChaser) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, false);
    RecordingControl* k = Control(c);
    k->input.pressed = 0x0101;
    c->inputRecord.pressed = 0x8000;
    c->PushInputHistory();
    EXPECT_EQ(k->thinks, 1);
    EXPECT_EQ(k->moves, 1);
    EXPECT_EQ(c->inputRecord.pressed, 0x0101);
    c->SetInputMode(2);
    c->inputRecord.pressed = 0x8000;
    c->PushInputHistory();
    EXPECT_EQ(k->thinks, 2);
    EXPECT_EQ(k->inputs, 1);
    EXPECT_EQ(c->inputRecord.pressed, 0x8000);
}

// The think step turns the controller's buttons into chase moves; a button whose moveset motion is missing
// falls through to the grab, attack and quickstep tests of the same frame.
TEST_F(ChaserTest, ButtonsBecomeChaseMovesAndMissingMotionsFallThrough) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    c->heatDelay = 0;
    constexpr uint16_t kAttack = 1, kHeavy = 2, kGrab = 4, kQuick = 8;
    constexpr uint16_t b1 = 0x100, b2 = 0x200, b3 = 0x400, b4 = 0x800;
    struct Case {
        uint16_t pressed, held;
        int32_t special;
    };
    const Case cases[] = {
        {kHeavy | kQuick, b1, 7},           // heavy with button 1 lacks key 6: the quickstep dodge runs
        {kAttack, b1 | b3, 2},              // tackle
        {kAttack, b1 | b4, 3},              // shove
        {kAttack, b2 | b3, -1},             // no motion 145
        {kAttack, b1, -1},                  // no motion 35
        {kQuick, b1, 7},
        {kQuick, b2, -1},
        {kGrab, b2, 9},                     // with the controller's state value
        {kHeavy | kAttack, b1 | b3, 2},
    };
    Control(c)->stateValue = 44;
    for (const Case& k : cases) {
        c->state = 0;
        Think(c, k.pressed, k.held);
        const int32_t got = c->lastChaseRequest.kind == 1 ? c->lastChaseRequest.id : -1;
        EXPECT_EQ(got, k.special) << std::hex << k.pressed << " " << k.held;
        if (got >= 0) {
            // The special action itself is requested with the chase's arguments.
            EXPECT_EQ(c->GetRequestedState(), kStateSpecial);
            EXPECT_EQ(c->specialKind, uint32_t(got));
            EXPECT_EQ(c->specialEntity, c->lastChaseRequest.arg);
        }
        if (got == 9) {
            EXPECT_EQ(c->lastChaseRequest.arg, 44u);
        }
    }
}

TEST_F(ChaserTest, TwoChasersCannotClaimOnePathEdge) {
    BuildPath(3);
    Chaser* a = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    Chaser* b = Place<Chaser>(3, kRoleChaser, 0, 1, 5);
    a->EnterChaseMode(kPathId, true);
    b->EnterChaseMode(kPathId, true);
    for (Chaser* c : {a, b}) {
        Control(c)->current = nodes[0].get();
        Control(c)->next = nodes[1].get();
    }
    Think(a, 4, 0x100);
    EXPECT_EQ(Control(a)->mode, edges[0]->GetId());
    Think(b, 4, 0x100);
    EXPECT_EQ(Control(b)->mode, 0u);  // the edge is busy: the press is spent
    // A missing next node refuses the action too.
    Control(b)->next = nullptr;
    Think(b, 4, 0x800);
    EXPECT_EQ(Control(b)->mode, 0u);
    // The path action lasts while the special state runs, then the edge is given back.
    a->state = kStateSpecial;
    a->inputRecord.pressed = 0xFFFF;
    a->UpdateThink();
    EXPECT_EQ(a->inputRecord.pressed, 0);
    EXPECT_EQ(Control(a)->mode, edges[0]->GetId());
    a->state = 0;
    Think(a, 0);
    EXPECT_EQ(Control(a)->mode, 0u);
    EXPECT_EQ(Control(a)->log.back(), "update 1");
    Think(b, 4, 0x100);
    Control(b)->next = nodes[1].get();
    Think(b, 4, 0x100);
    EXPECT_EQ(Control(b)->mode, edges[0]->GetId());
}

TEST_F(ChaserTest, TheTutorialDummyOnlyReplaysItsMotion) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 4);
    c->EnterChaseMode(0, true);
    for (int frame = 0; frame < 3; ++frame) {
        c->state = 0;
        Think(c, 1, 0x500);
        EXPECT_EQ(c->lastChaseRequest.kind, 3) << frame;
    }
    EXPECT_EQ(c->chaseRequestCount, 3u);
    c->state = kStateDamage;
    Think(c, 1, 0x500);
    EXPECT_EQ(c->lastChaseRequest.kind, 0);
}

TEST_F(ChaserTest, BlockedInputOrALockedManagerStopsTheMovesOutsideTheIntro) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    chase->SetHoldFlag(1);  // the chase holds its fighters' inputs
    Think(c, 1, 0x500);
    EXPECT_EQ(c->lastChaseRequest.kind, 0);
    EXPECT_EQ(c->heatDelay, 10);
    c->SetChaseIntro(1);
    Think(c, 1, 0x500);
    EXPECT_EQ(c->lastChaseRequest.id, 2);
    EXPECT_EQ(c->heatDelay, 9);
}

// The chase holds its chasers unkillable while the fighter manager's scene kind is 12 or 15, or while a chase
// scene flag of kind 9 or 6 is up; the chaser asks at the start of each frame.
TEST_F(ChaserTest, HoldModeMakesAChasingChaserUnkillable) {
    struct Case {
        int32_t kind;
        int32_t flag;  // 0: none
        bool unkillable;
    };
    const Case cases[] = {{12, 0, true}, {15, 0, true}, {9, 928, true}, {6, 931, true},
                          {9, 0, false}, {9, 930, false}, {3, 928, false}, {0, 0, false}};
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    fm->battleEventIndex = 12;
    c->BeginFrame();
    EXPECT_EQ(c->protectFlags & 2u, 0u) << "not chasing";
    c->EnterChaseMode(0, true);
    for (const Case& k : cases) {
        std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
        if (k.flag != 0) CScenarioState::SetNamedFlag(k.flag, 1);
        fm->battleEventIndex = k.kind;
        c->protectFlags = 0;
        c->BeginFrame();
        EXPECT_EQ((c->protectFlags & 2u) != 0, k.unkillable) << k.kind << " " << k.flag;
    }
    std::memset(CScenarioState::s_named, 0, sizeof CScenarioState::s_named);
    fm->battleEventIndex = 0;
}

// Repositioning puts the chaser at the point a distance along the path from the node nearest its target,
// facing along the edge, unless another live fighter stands within 0.7 of that point.
TEST_F(ChaserTest, RepositionOnPathKeepsClearOfOtherFighters) {
    BuildPath(3);
    Player* p = Place<Player>(0, kRolePlayer, 0, 1, 0);
    Chaser* c = Place<Chaser>(2, kRoleChaser, 5, -30, 5);
    c->EnterChaseMode(kPathId, true);
    c->SetChaseTarget(0);
    fighter_test::Probe* other = Place<fighter_test::Probe>(4, kRoleEnemy, 0.69f, 12, 4);
    c->RepositionOnPath(12);
    EntityVec4 at;
    c->GetPosition(&at);
    EXPECT_EQ(at.x, 5.0f);
    EXPECT_EQ(at.z, -30.0f);
    other->SetPosition(EntityVec4{0.71f, 0, 12, 0});
    c->requestedState = 7;
    c->RepositionOnPath(12);
    c->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 12.0f);
    EXPECT_EQ(c->GetAngle(), 0);  // the edge runs along +z
    EXPECT_EQ(c->GetRequestedState(), kStateNeutral);
    EXPECT_EQ(Control(c)->log.back(), "update 1");
    (void)p;
}

// On the chase project's path group the same step walks the group's forward edges from the node nearest the
// target.
TEST_F(ChaserTest, RepositionOnPathWalksTheChaseProjectsPathGroup) {
    PathGroup group;
    group.SetIdFromValue(kPathId);
    std::vector<std::unique_ptr<CChasePathNode>> graphNodes;
    for (int i = 0; i < 3; ++i) {
        graphNodes.push_back(std::make_unique<CChasePathNode>(EntityVec4{0, 0, 10.0f * float(i), 0}, 0.5f));
        graphNodes.back()->SetIdFromValue(0x00C30000u + uint32_t(i) + 1);
        group.AddNode(graphNodes.back().get());
    }
    std::vector<std::unique_ptr<CChasePathEdge>> graphEdges;
    for (int i = 0; i + 1 < 3; ++i) {
        graphEdges.push_back(std::make_unique<CChasePathEdge>(nullptr, graphNodes[size_t(i)].get(), graphNodes[size_t(i) + 1].get()));
        group.AddEdge(graphEdges.back().get());
    }
    ASSERT_EQ(g_pEntityManager->FindById(kPathId), &group);
    Player* p = Place<Player>(0, kRolePlayer, 0, 1, 0);
    Chaser* c = Place<Chaser>(2, kRoleChaser, 5, -30, 5);
    c->EnterChaseMode(kPathId, true);
    c->SetChaseTarget(0);
    c->RepositionOnPath(15);
    EntityVec4 at;
    c->GetPosition(&at);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, 15.0f);
    EXPECT_EQ(c->GetAngle(), 0);  // the edge runs along +z
    for (auto& e : graphEdges) group.RemoveEdge(e.get());
    graphEdges.clear();
    for (auto& n : graphNodes) group.RemoveNode(n.get());
    (void)p;
}

}  // namespace

namespace {

// A chaser holding run starts the run in the phase its neutral entry chose (0 or 5: 1, 1: 3, others 0), as the
// run state reads it on entry.
TEST_F(ChaserTest, HoldingRunStartsTheRunInThePhaseTheNeutralEntryChose) {
    Chaser* c = Place<Chaser>(2, kRoleChaser, 0, 0, 5);
    c->EnterChaseMode(0, true);
    constexpr uint16_t kRun = 1u << 5;
    struct Case {
        uint8_t entryMode;
        uint8_t phase;
    };
    constexpr Case kCases[] = {{0, 1}, {5, 1}, {1, 3}, {3, 0}, {2, 0}};
    for (const Case& k : kCases) {
        c->state = 0;
        c->requestedState = 0;
        c->neutralEntryMode = k.entryMode;
        c->phase = 9;  // left over from an earlier state
        c->inputRecord = FighterInputRecord{};
        c->inputRecord.held = kRun;
        c->UpdateChaseInput();
        EXPECT_EQ(c->GetRequestedState(), kStateRun) << int(k.entryMode);
        EXPECT_EQ(c->phase, k.phase) << int(k.entryMode);
    }
}

}  // namespace
