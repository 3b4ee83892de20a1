#include "src/chase/chaser_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "src/chase/chase_navigator.h"
#include "src/hact/hact_manager.h"
#include "src/human.h"
#include "src/wanderer/random15.h"
#include "src/chase/chaser_manager.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/action/act_arms_dispose.h"
#include "src/reactive_object/kind_key.h"
#include "src/reactive_object/reactive_object.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/src/reactive_object/robj_test_model.h"
#include "tests/support/chase_section_writer.h"
#include "src/chase/chase_string.h"
#include "src/msg/ccc.h"
#include "src/motion/human_motion.h"
#include "src/motion/look_solver.h"
#include "src/msg/msg_popup.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/support/chase_string_writer.h"
#include "tests/support/robj_kinds_scope.h"

namespace {

class ChaserControlTest : public chase_test::ChaseWorldTest {
protected:
    // A chaser whose chaser type row reads the given rates (pairs of distance x 100 and rate percent).
    Chaser* Runner(int32_t slot, uint8_t threshold, uint8_t healthy, uint8_t hurt,
                   std::vector<std::pair<uint16_t, uint16_t>> pairs) {
        Chaser* c = Place<Chaser>(slot, kRoleChaser, 0, 0);
        zelk_test::ChaserTypeRowSpec row;
        row.healthThreshold = threshold;
        row.rateHealthy = healthy;
        row.rateHurt = hurt;
        for (auto& p : row.speeds) p[0] = 0, p[1] = kChaserTypeEmptyRate;
        for (size_t i = 0; i < pairs.size(); ++i) row.speeds[i][0] = pairs[i].first, row.speeds[i][1] = pairs[i].second;
        const auto image = zelk_test::ChaserTypeWriter().BigEndian().Row(row).Build();
        ChaserTypeTable t;
        EXPECT_TRUE(t.Parse(image.data(), image.size()));
        c->chaseParams = *t.GetRecord(0);
        return c;
    }
};

// The run rate: the base rate a from byte 19 above the health threshold (byte 18) and byte 20 at or below
// it; the first valid pair whose distance reaches the gap scales it, the last valid pair past every one,
// and no valid pair leaves a / 100. A worn-out chaser runs at 0.8.
TEST_F(ChaserControlTest, TheRunRateFollowsHealthAndTheGapTable) {
    using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
    struct Case {
        const char* what;
        Pairs pairs;
        int32_t hp;
        float gap;
        bool wornOut;
        float want;
    };
    const Case cases[] = {
        {"all rates empty", {}, 100, 4.0f, false, 0.9f},
        {"health at the threshold", {}, 50, 4.0f, false, 0.6f},
        {"health above it", {}, 51, 4.0f, false, 0.9f},
        {"gap equal to the first distance", {{300, 50}, {800, 100}}, 100, 3.0f, false, 0.45f},
        {"gap between", {{300, 50}, {800, 100}}, 100, 5.0f, false, 0.9f},
        {"gap past every pair", {{300, 50}, {800, 80}}, 100, 20.0f, false, 0.72f},
        {"an empty pair inside the valid ones", {{300, 50}, {0, 0xFFFF}, {800, 80}}, 100, 5.0f, false, 0.72f},
        {"negative gap", {{300, 50}, {800, 80}}, 100, -2.0f, false, 0.45f},
        {"worn out", {{300, 50}}, 100, 1.0f, true, 0.8f},
    };
    int32_t slot = 1;
    for (const Case& c : cases) {
        Chaser* f = Runner(slot++, 50, 90, 60, c.pairs);
        f->status->maxHp = 100;
        f->status->hp = uint16_t(c.hp);
        f->pathDistance = c.gap;
        CChaserControlEnemy control(f, nullptr, kChaseRunAway, nullptr);
        if (c.wornOut) control.SetGiveUp(10);
        EXPECT_NEAR(control.GetRunSpeedRate(), c.want, 1e-5f) << c.what;
    }
}

// A chaser blocked 32 frames in a row is reset (state 3) even when fresh; a worn-out one after 26.
TEST_F(ChaserControlTest, BlockedFramesPutTheChaserIntoTheResetState) {
    struct Case {
        bool wornOut;
        int32_t quiet, resetAt;
    };
    const Case cases[] = {{false, 31, 32}, {true, 25, 26}};
    int32_t slot = 1;
    for (const Case& c : cases) {
        Chaser* f = Runner(slot++, 0, 100, 100, {});
        CChaserControlEnemy control(f, nullptr, kChaseRunAway, nullptr);
        if (c.wornOut) control.SetGiveUp(1000);
        f->requestedState = -1;
        for (int32_t i = 1; i <= c.resetAt; ++i) {
            f->facingWallHistory = 1;  // running into the wall it faces
            FighterInputRecord in;
            control.GetMoveInput(&in);
            EXPECT_EQ(f->requestedState == 3, i == c.resetAt) << c.wornOut << " frame " << i;
            if (i < c.resetAt) f->requestedState = -1;
        }
        EXPECT_EQ(control.blockedEpisodes, 1);
        f->facingWallHistory = 0;
        f->pathDistance = 4.0f;
        FighterInputRecord in;
        control.GetMoveInput(&in);
        EXPECT_EQ(control.blockedFrames, 0);
        EXPECT_EQ(control.blockedEpisodes, 0);  // a gap above 3 forgets the episodes
    }
}

TEST_F(ChaserControlTest, SuppressedInputAndThePlayerControlAnswerZero) {
    Chaser* f = Runner(1, 0, 100, 100, {});
    CChaserControlEnemy enemy(f, nullptr, kChaseRunAway, nullptr);
    enemy.SetInputSuppressed(1);
    FighterInputRecord in;
    in.stickMagnitude = 5.0f;
    enemy.GetMoveInput(&in);
    EXPECT_EQ(in.stickMagnitude, 0.0f);
    EXPECT_EQ(in.pressed | in.held | in.stickAngle | in.stickHeading, 0);
    Player* p = Place<Player>(0, kRolePlayer, 0, 0);
    CChaserControlPlayer player(p, nullptr);
    in.stickMagnitude = 1.0f;
    player.GetMoveInput(&in);
    EXPECT_EQ(in.stickMagnitude, 0.0f);
    EXPECT_EQ(player.IsGivingUp(), 1);
    EXPECT_EQ(player.GetLeadSlot(), 3);
    EXPECT_FLOAT_EQ(player.GetSpeedScale(), 0.35f);
    EXPECT_EQ(player.movementType, kChaseRunAway);
    // A player given a chase slot (status bit 28) goes after the opponent.
    p->chaseFlags |= 1u << 28;
    CChaserControlPlayer pursuer(p, nullptr);
    EXPECT_EQ(pursuer.movementType, kChaseGoAfter);
}

// The factory: the player gets its protagonist's class whatever kind it stores; kinds above 39 make none.
TEST_F(ChaserControlTest, TheFactoryMakesAControlByChaseKind) {
    struct Case {
        uint8_t kind;
        bool made;
        int32_t movementType;
        float scale;
    };
    const Case cases[] = {{4, true, kChaseRunAway, 0.35f},       {5, true, kChaseGoAfter, 0.35f},
                          {7, true, kChaseRunAwayOneWay, 0.35f}, {13, true, kChaseRunToEscapePoints, 0.35f},
                          {15, true, kChaseRunAwayOneWay, 0.259f}, {27, true, kChaseRunAway, 0.175f},
                          {39, true, kChaseRunAwayOneWay, 0.35f}, {40, false, 0, 0.0f},
                          {200, false, 0, 0.0f}};
    int32_t slot = 1;
    for (const Case& c : cases) {
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0, c.kind);
        std::unique_ptr<IChaserControl> made(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_EQ(made != nullptr, c.made) << int(c.kind);
        if (!made) continue;
        auto* base = dynamic_cast<CChaserControlBase*>(made.get());
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->movementType, c.movementType) << int(c.kind);
        EXPECT_NEAR(made->GetSpeedScale(), c.scale, 1e-6f) << int(c.kind);
        EXPECT_NE(dynamic_cast<CChaserControlEnemy*>(made.get()), nullptr);
    }
    Player* p = Place<Player>(0, kRolePlayer, 0, 0, 33);
    std::unique_ptr<IChaserControl> player(CreateChaserControl(p, nullptr, nullptr));
    EXPECT_NE(dynamic_cast<CChaserControlPlayer*>(player.get()), nullptr);
}

TEST(ChaseStickResponse, TheCurveAndItsInverseMeetAtTheBreaks) {
    const float speeds[] = {0.0f, 0.1f, 0.25f, 0.4f, 0.5f, 0.6f, 0.75f, 0.9f, 1.0f};
    for (float s : speeds) EXPECT_NEAR(ChaseStickToSpeed(ChaseSpeedToStick(s)), s, 1e-5f) << s;
    EXPECT_NEAR(ChaseSpeedToStick(0.5f), 0.9f, 1e-6f);
    EXPECT_NEAR(ChaseSpeedToStick(0.75f), 0.95f, 1e-6f);
    EXPECT_NEAR(ChaseSpeedToStick(1.0f), 1.0f, 1e-5f);
}

// In the empty world a fighter sees the far end at once: the nearer waypoints go and the fighter's own
// position is kept behind the last one as the return point.
TEST_F(ChaserControlTest, AFighterThatSeesTheFarEndDropsTheNearerWaypoints) {
    Chaser* f = Place<Chaser>(1, kRoleChaser, 0, 0);
    ChaseWaypointList w;
    w.SetLine(f, ct::vec4{0, 0, 0, 0}, ct::vec4{0, 0, 8, 0}, 5);
    EXPECT_EQ(w.count, 1u);
    EXPECT_FLOAT_EQ(w.entries[0].position.z, 8.0f);
    EXPECT_EQ(w.entries[1].valid, 1u);
    EXPECT_FLOAT_EQ(w.entries[1].position.z, 0.0f);
    for (uint32_t i = 2; i < kChaseWaypointRoom; ++i) EXPECT_EQ(w.entries[i].valid, 0u) << i;
    EXPECT_FLOAT_EQ(w.GetLast().z, 8.0f);
    ChaseWaypointList none;
    EXPECT_FLOAT_EQ(none.GetLast().z, 0.0f);
}

// The obstacle test is inclusive: an obstacle exactly 0.7 from the segment to the target is avoided. A
// fighter with a chase slot and no opponent steers for the goal and avoids every other live fighter.
TEST_F(ChaserControlTest, AnObstacleExactlyAtTheReachIsAvoided) {
    struct Case {
        float obstacleX;
        bool avoided;
    };
    const Case cases[] = {{0.7f, true}, {0.71f, false}, {0.0f, true}};
    int32_t slot = 0;
    for (const Case& c : cases) {
        Chaser* obstacle = Place<Chaser>(slot++, kRoleChaser, c.obstacleX, 5);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0);
        f->chaseFlags |= 1u << 28;
        CChaseFighterNavigator nav(nullptr);
        CChasePathNode goal(EntityVec4{0, 0, 10, 0}, 1.0f);
        nav.Update(f, &goal);
        const bool moved = nav.steeringPoint.x != 0.0f || nav.steeringPoint.z != 10.0f;
        EXPECT_EQ(moved, c.avoided) << c.obstacleX;
        if (c.avoided) { EXPECT_NEAR(std::fabs(nav.steeringPoint.x - c.obstacleX), 0.9625f, 1e-4f); }
        // Both sides are clear and equally long for an obstacle on the line: B (the minus side) wins ties.
        if (c.obstacleX == 0.0f) { EXPECT_LT(nav.steeringPoint.x, 0.0f); }
        obstacle->SetPosition(EntityVec4{500.0f * float(slot), 0, 0, 0});  // out of the next case's way
        f->SetPosition(EntityVec4{500.0f * float(slot) + 100.0f, 0, 0, 0});
    }
}

// Scene kind 9 ranks chasers that are not reacting by their slot; only the three first run.
TEST_F(ChaserControlTest, ACrowdedSceneEnablesOnlyTheThreeFirst) {
    fm->battleEventIndex = 9;
    Place<Player>(0, kRolePlayer, 0, 0);
    std::vector<Chaser*> chasers;
    for (int32_t s = 1; s <= 5; ++s) {
        Chaser* c = Place<Chaser>(s, kRoleChaser, float(s), 0);
        c->chaseFlags |= 1u << 31;  // taking part in the chase
        c->SetChaseTarget(0);
        auto* control = new CChaserControlEnemy(c, nullptr, kChaseRunAway, nullptr);
        control->controlBits = 0;  // not reacting
        c->control = control;
        chasers.push_back(c);
    }
    CChaserManager manager;
    manager.Update();
    for (int32_t i = 0; i < 5; ++i) {
        auto* control = static_cast<CChaserControlEnemy*>(chasers[size_t(i)]->control);
        EXPECT_EQ(control->order, i);
        EXPECT_EQ(control->IsEnabled(), i < 3 ? 1 : 0) << i;
    }
    EXPECT_EQ(manager.updates, 1u);
}

// The long-chase manager gives each empty lead slot to exactly one enabled chaser.
TEST_F(ChaserControlTest, EachEmptyLeadSlotGoesToOneEnabledChaser) {
    Place<Player>(0, kRolePlayer, 0, 0);
    std::vector<CChaserControlEnemy*> controls;
    for (int32_t s = 1; s <= 5; ++s) {
        Chaser* c = Place<Chaser>(s, kRoleChaser, float(s), 0);
        c->chaseFlags |= 1u << 31;
        c->SetChaseTarget(0);
        auto* control = new CChaserControlEnemy(c, nullptr, kChaseRunAway, nullptr);
        control->SetEnabled(s != 2 ? 1 : 0);
        c->control = control;
        controls.push_back(control);
    }
    CChaserManagerLong03 manager;
    manager.Update();
    EXPECT_EQ(manager.leads[0], 1);
    EXPECT_EQ(manager.leads[1], 3);
    EXPECT_EQ(manager.leads[2], 4);
    const int32_t told[5] = {0, 3, 1, 2, 3};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(controls[size_t(i)]->GetLeadSlot(), told[i]) << i;
    EXPECT_EQ(manager.GetLeadIndex(4), 2);
    EXPECT_EQ(manager.GetLeadIndex(5), 3);
}

// A chaser put on the project's graph gets its control from the factory, floods its one-way path for the
// farthest node, routes from the nearest node along the path and measures its gap to the player on it.
TEST_F(ChaserControlTest, AChaserOnTheProjectGraphRunsAlongItsOneWayPath) {
    zelk_test::ChaseSectionWriter w;
    w.PathDefinition(9, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1}).PathPoint(3, {0, 0, 20, 1});
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    ASSERT_NE(section.GetGroup(), nullptr);
    const uint32_t groupId = section.GetGroup()->GetId();
    auto node = [](uint32_t n) { return dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(0x08000000u | n)); };
    ASSERT_NE(node(1), nullptr);

    Player* p = Place<Player>(0, kRolePlayer, 0, -5);
    Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 1, 7);
    p->EnterChaseMode(groupId, false);
    c->EnterChaseMode(groupId, false);
    auto* control = dynamic_cast<CChaserControlEnemy*>(c->GetChaseControl());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->graph, section.GetGroup());
    auto* own = dynamic_cast<CChaserControlPlayer*>(p->GetChaseControl());  // the player owns one too
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->graph, section.GetGroup());
    EXPECT_EQ(control->movementType, kChaseRunAwayOneWay);
    c->SetChaseTarget(0);  // the chaser's set-up updates its control
    EXPECT_EQ(control->GetGoal(), node(3));
    EXPECT_EQ(control->GetCurrentPathNode(), node(1));
    EXPECT_EQ(control->GetNextPathNode(), node(2));
    EXPECT_EQ(control->GetStartNode(), node(1));
    EXPECT_EQ(ChaseControlEdgeId(control), 0x09000001u);

    c->UpdatePathNode(true);
    p->UpdatePathNode(true);
    EXPECT_EQ(c->GetPathNodeId(), 0x08000001u);
    c->UpdateChaseRoute();
    EXPECT_FLOAT_EQ(c->GetPathDistance(), 6.0f);  // the player is behind: positive
    p->SetChaseTarget(1);
    p->UpdateChaseRoute();
    EXPECT_FLOAT_EQ(p->GetPathDistance(), -6.0f);  // the chaser is ahead along the path
    fm.reset();  // the controls go before the graph
    section.Release(&pool);
    section.header = nullptr;
}

// In scene kind 14 the chasers are ranked by path distance plus route cost to their target: the three
// nearest run, the others wait. A goal once chosen stays until a retarget hook changes it.
TEST_F(ChaserControlTest, InALongChaseOnlyTheThreeNearestRun) {
    fm->battleEventIndex = 14;
    zelk_test::ChaseSectionWriter w;
    w.PathDefinition(9, 0, 0);
    for (uint32_t i = 0; i < 8; ++i) w.PathPoint(i + 1, {0, 0, 10.0f * float(i), 1});
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    ASSERT_NE(section.GetGroup(), nullptr);
    const uint32_t groupId = section.GetGroup()->GetId();

    Player* p = Place<Player>(0, kRolePlayer, 0, 0);
    p->EnterChaseMode(groupId, false);
    p->UpdatePathNode(true);
    const float at[5] = {40, 22, 31, 50, 12};
    std::vector<Chaser*> chasers;
    for (int32_t i = 0; i < 5; ++i) {
        Chaser* c = Place<Chaser>(i + 1, kRoleChaser, 0, at[i], 5);
        c->EnterChaseMode(groupId, true);
        c->UpdatePathNode(true);
        c->SetChaseTarget(0);
        ASSERT_NE(c->GetChaseControl(), nullptr);
        chasers.push_back(c);
    }
    CChaserManagerLong03 manager;
    manager.Update();
    const int32_t wantOrder[5] = {3, 1, 2, 4, 0};
    for (int32_t i = 0; i < 5; ++i) {
        auto* control = static_cast<CChaserControlEnemy*>(chasers[size_t(i)]->GetChaseControl());
        EXPECT_EQ(control->order, wantOrder[i]) << i;
        EXPECT_EQ(control->IsEnabled(), wantOrder[i] < 3 ? 1 : 0) << i;
    }
    // The lead slots go to enabled chasers only, one each, in slot order.
    EXPECT_EQ(manager.leads[0], 2);
    EXPECT_EQ(manager.leads[1], 3);
    EXPECT_EQ(manager.leads[2], 5);

    auto* first = static_cast<CChaserControlBase*>(chasers[0]->GetChaseControl());
    CChasePathNode* chosen = first->GetGoal();
    ASSERT_NE(chosen, nullptr);
    first->goal = static_cast<CChasePathNode*>(first->GetNextPathNode());
    CChasePathNode* kept = first->goal;
    first->Update(0);
    EXPECT_EQ(first->GetGoal(), kept);
    fm.reset();
    section.Release(&pool);
    section.header = nullptr;
}

TEST_F(ChaserControlTest, AKnockedDownSlotOutsideTheFightersIsRefused) {
    CChaserManager manager;
    for (int32_t slot : {-1, 32, 255}) {
        manager.SetKnockedDownSlot(slot);
        EXPECT_EQ(manager.knockedDownSlot, -1) << slot;
    }
    manager.SetKnockedDownSlot(31);
    EXPECT_EQ(manager.knockedDownSlot, 31);
}

// A knocked-down chaser lies still for 180 frames once no heat action is active, while the others turn to
// their opponents; the start countdown then runs only outside heat actions.
TEST_F(ChaserControlTest, AKnockDownWaitsForTheHeatActionToEnd) {
    Place<Player>(0, kRolePlayer, 0, 0);
    std::vector<Chaser*> chasers;
    for (int32_t s = 1; s <= 2; ++s) {
        Chaser* c = Place<Chaser>(s, kRoleChaser, 0, 5.0f * float(s));
        c->SetChaseTarget(0);
        c->SetAngle(0);
        c->control = new CChaserControlEnemy(c, nullptr, kChaseRunAway, nullptr);
        chasers.push_back(c);
    }
    auto* hact = new CActionHActManager(112, 0, 0, kActionNoParent);
    hact->m_state = eHActPlay;
    CChaserManager manager;
    manager.SetKnockedDownSlot(1);
    manager.Update();
    EXPECT_EQ(manager.knockedDownSlot, 1);  // held over the heat action
    EXPECT_EQ(chasers[0]->lastChaseRequest.kind, 0);
    hact->m_state = eHActNotStarted;
    manager.Update();
    EXPECT_EQ(manager.knockedDownSlot, -1);
    EXPECT_EQ(chasers[0]->lastChaseRequest.kind, 2);
    EXPECT_EQ(chasers[0]->lastChaseRequest.id, 20);
    EXPECT_EQ(chasers[0]->lastChaseRequest.arg, 180u);
    EXPECT_EQ(chasers[1]->lastChaseRequest.kind, 0);
    EXPECT_EQ(uint16_t(chasers[1]->GetAngle()), 0x8000u);  // turned back toward the player at the origin
    EXPECT_EQ(manager.startCountdown, 179);                // set to 180, then one frame counted
    hact->m_state = eHActPlay;
    manager.Update();
    EXPECT_EQ(manager.startCountdown, 179);
    hact->m_state = eHActNotStarted;
}

// Escape-point runners pick the farthest or second farthest unused escape point (bit 0 of the generator
// chooses), take the nearer one when only it is left, start over when all are used, and mark the point
// they reach.
TEST_F(ChaserControlTest, EscapePointRunnersChooseAmongTheUnusedPoints) {
    zelk_test::ChaseSectionWriter w;
    w.PathDefinition(9, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1});
    w.FreePathPoint(20, {0, 0, 30, 1}, 0x100, 7).FreePathPoint(21, {0, 0, 15, 1}, 0x100, 8).FreePathPoint(22, {0, 0, 50, 1}, 0, 9);
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    ASSERT_NE(section.GetGroup(), nullptr);
    auto node = [](uint32_t n) { return dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(0x08000000u | n)); };
    ASSERT_NE(node(20), nullptr);
    ASSERT_NE(node(21), nullptr);
    Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 0, 13);
    std::unique_ptr<IChaserControl> made(CreateChaserControl(c, section.GetGroup(), nullptr));
    auto* control = dynamic_cast<CChaserControlBase*>(made.get());
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->movementType, kChaseRunToEscapePoints);
    struct Case {
        uint32_t seed;
        bool farUsed, nearUsed;
        uint32_t want;
    };
    const Case cases[] = {{1, false, false, 20}, {2, false, false, 21}, {1, true, false, 21}, {2, true, true, 21}, {3, true, true, 20}};
    for (const Case& k : cases) {
        node(20)->escapeUsed = k.farUsed;
        node(21)->escapeUsed = k.nearUsed;
        g_Random15State = k.seed;
        control->goal = nullptr;
        control->CallGoalHook();
        EXPECT_EQ(control->GetGoal(), node(k.want)) << k.seed << k.farUsed << k.nearUsed;
    }
    control->goal = node(20);
    node(20)->escapeUsed = false;
    control->CallArrivalHook();
    EXPECT_TRUE(node(20)->escapeUsed);
    made.reset();
    fm.reset();
    section.Release(&pool);
    section.header = nullptr;
}

// The posed skeleton of an escape-point runner: every bone at the origin; the head bone (13) 1.6 up, turned
// by the case's heading (0: along the body's +z, 0x4000: toward +x, 0x8000: looking back).
int32_t g_headHeading = 0;
const float (*TurnedHead(Motion::HumanMotion*, uint32_t* count))[16] {
    static float bones[14][16];
    for (int n = 0; n < 14; ++n) {
        float* b = bones[n];
        std::fill(b, b + 16, 0.0f);
        b[0] = b[5] = b[10] = b[15] = 1.0f;
    }
    const float a = float(g_headHeading) * (6.283185307f / 65536.0f);
    float* h = bones[13];
    h[0] = std::cos(a), h[2] = -std::sin(a);  // x axis
    h[8] = std::sin(a), h[10] = std::cos(a);  // z axis: the facing
    h[13] = 1.6f;
    *count = 14;
    return bones;
}
void StandsAtOrigin(Motion::HumanMotion*, float out[16]) {
    std::fill(out, out + 16, 0.0f);
    out[0] = out[5] = out[10] = out[15] = 1.0f;
}

// A runner heading for escape points picks a new one at once when it sees its pursuer more than 3 units away
// at least 0.5 ahead of its head along the head's facing: a runner facing +z that looks toward +x or looks
// back finds the pursuer where its head points, not where its body does.
TEST_F(ChaserControlTest, AnEscapePointRunnerJudgesThePursuerAheadByItsHead) {
    zelk_test::ChaseSectionWriter w;
    w.PathDefinition(9, 0, 0).PathPoint(1, {0, 0, 0, 1}).PathPoint(2, {0, 0, 10, 1});
    w.FreePathPoint(20, {0, 0, 30, 1}, 0x100, 7).FreePathPoint(21, {0, 0, 15, 1}, 0x100, 8);
    std::vector<uint8_t> image = w.Build(false);
    ASSERT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
    CFileChaseProjectPath section("t_path.bin");
    section.header = image.data();
    ChaseEntityNumberPool pool;
    section.Build(&pool);
    ASSERT_NE(section.GetGroup(), nullptr);
    const HumanMotionServices saved = g_HumanMotionServices;
    g_HumanMotionServices.boneMatrices = &TurnedHead;
    g_HumanMotionServices.worldMatrix = &StandsAtOrigin;
    struct Case {
        const char* what;
        int32_t head;
        float x, z;  // the pursuer
        bool retargets;
    };
    const Case cases[] = {
        {"looking sideways at a pursuer beside it", 0x4000, 4.0f, 0.0f, true},
        {"looking ahead, the pursuer beside it", 0, 4.0f, 0.0f, false},
        {"looking back at a pursuer behind it", 0x8000, 0.0f, -4.0f, true},
        {"looking back, the pursuer in front of its body", 0x8000, 0.0f, 4.0f, false},
    };
    Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 0, 13);
    Chaser* pursuer = Place<Chaser>(2, kRoleChaser, 4, 0);
    c->chaseTarget = uint16_t(pursuer->GetSlotIndex());
    c->m_angle = 0;
    Motion::HumanMotion motion(nullptr, -1);
    c->m_motion = &motion;
    std::unique_ptr<IChaserControl> made(CreateChaserControl(c, section.GetGroup(), nullptr));
    auto* control = dynamic_cast<CChaserControlBase*>(made.get());
    ASSERT_NE(control, nullptr);
    for (const Case& k : cases) {
        g_headHeading = k.head;
        pursuer->SetPosition(EntityVec4{k.x, 0, k.z, 0});
        control->goal = nullptr;
        control->UpdateMove();
        EXPECT_EQ(control->GetGoal() != nullptr, k.retargets) << k.what;
    }
    made.reset();
    c->m_motion = nullptr;
    g_HumanMotionServices = saved;
    fm.reset();
    section.Release(&pool);
    section.header = nullptr;
}

// The group pursuers (kinds 17 and 20) start disabled and not awake until the chaser manager picks them;
// kinds 9, 14 and 20 answer 1 as their extra value.
// The story characters' controls choose their own motion sets over the enemy's 125 when they are made: the
// set the chaser runs with and the one it returns to when it idles. Kind 19 asks for its set only for a held
// weapon of kind 15, so an empty-handed runner keeps 125 while its idle set becomes 126.
TEST_F(ChaserControlTest, TheFactoryGivesTheCharactersTheirMotionSets) {
    struct Case {
        uint8_t kind;
        int32_t moveset, idle;
    };
    const Case cases[] = {{5, 125, 125}, {9, 130, 130}, {10, 128, 128}, {11, 131, 131},
                          {13, 125, 125}, {17, 129, 129}, {19, 125, 126}};
    int32_t slot = 1;
    for (const Case& c : cases) {
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0, c.kind);
        std::unique_ptr<IChaserControl> made(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(made, nullptr) << int(c.kind);
        EXPECT_EQ(f->moveset, c.moveset) << int(c.kind);
        EXPECT_EQ(f->GetIdleMoveset(0), c.idle) << int(c.kind);
    }
}

TEST_F(ChaserControlTest, GroupPursuersStartHeldBack) {
    struct Case {
        uint8_t kind;
        int32_t enabled, reacting, extra;
    };
    const Case cases[] = {{20, 0, 0, 1}, {17, 0, 0, 1}, {14, 1, 1, 1}, {9, 1, 1, 1}, {11, 1, 0, 0}, {5, 1, 1, 0}};
    int32_t slot = 1;
    for (const Case& c : cases) {
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0, c.kind);
        std::unique_ptr<IChaserControl> made(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->IsEnabled(), c.enabled) << int(c.kind);
        EXPECT_EQ(made->IsReacting(), c.reacting) << int(c.kind);
        EXPECT_EQ(made->GetExtraValue(), c.extra) << int(c.kind);
        made->SetLeadSlot(2);
        EXPECT_EQ(made->GetLeadSlot(), 2);
    }
}

// The nearby-human query lists passers-by within the radius (boundary included), never a fighter, and
// starts its list afresh at every call, so a human is listed once however often the list is reused.
TEST_F(ChaserControlTest, NearbyHumansAreListedOnceAndTheListIsReused) {
    std::vector<std::unique_ptr<Human>> humans;
    auto put = [&](float x, float z) {
        humans.push_back(std::make_unique<Human>());
        humans.back()->SetPositionRaw({x, 0.0f, z, 1.0f});
        Human::UpdateSpatialKey(humans.back().get());
        return humans.back().get();
    };
    Human* edge = put(3.0f, 0.0f);
    put(3.01f, 0.0f);
    Human* near = put(-1.0f, 1.0f);
    Chaser* f = Place<Chaser>(1, kRoleChaser, 0.5f, 0.0f);
    Human::UpdateSpatialKey(f);
    ChaseHumanList list;
    for (int32_t pass = 0; pass < 2; ++pass) {
        CollectNearbyHumans(&list, ct::vec4{0, 0, 0, 0}, 3.0f, 0);
        ASSERT_EQ(list.items.size(), 2u) << pass;
        EXPECT_NE(std::find(list.items.begin(), list.items.end(), edge), list.items.end());
        EXPECT_NE(std::find(list.items.begin(), list.items.end(), near), list.items.end());
    }
    for (auto& h : humans) g_pEntityManager->SpatialRemove(h.get());
    g_pEntityManager->SpatialRemove(f);
}

// On the edge ahead: a jump feature (link attribute bit 0, taken by kind 1 in this direction) asks for a
// jump, a climb feature (bit 1) for the climb move, and an edge another control claims makes the chaser stop.
TEST_F(ChaserControlTest, TheEdgeAheadAsksForItsMoveOrAStopWhenClaimed) {
    struct Case {
        uint32_t attributes;
        uint16_t forward;
        bool claimed;
        uint16_t pressed, held;
    };
    const Case cases[] = {{1, 1, false, kChaseActJump, 0x800}, {2, 1, false, kChaseActJump, 0x100},
                          {1, 2, false, 0, 0},                 {1, 1, true, 0, 0}};
    int32_t slot = 1;
    for (const Case& c : cases) {
        CChasePathNode a(EntityVec4{0, 0, 0, 0}, 1.0f), b(EntityVec4{0, 0, 10, 0}, 1.0f);
        PathLinkRecord link{};
        link.attributes = c.attributes;
        CChasePathEdge edge(&link, &a, &b);
        edge.SetIdFromValue(0x09000100u + uint32_t(slot));
        edge.forwardMask = c.forward;
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 1);
        f->state = 0;
        auto* control = new CChaserControlEnemy(f, nullptr, kChaseRunAway, nullptr);
        f->control = control;
        control->navigator->path.SetEdge(f, &a, &b, &edge);
        if (c.claimed) {
            Chaser* other = Place<Chaser>(slot++, kRoleChaser, 50, 50);
            auto* holder = new CChaserControlEnemy(other, nullptr, kChaseRunAway, nullptr);
            holder->SetMode(edge.GetId());
            other->control = holder;
        }
        FighterInputRecord in;
        control->GetMoveInput(&in);
        EXPECT_EQ(in.pressed, c.pressed) << c.attributes << " " << c.forward << " " << c.claimed;
        EXPECT_EQ(in.held, c.held);
        if (c.claimed) { EXPECT_EQ(in.stickMagnitude, 0.0f); }
        control->navigator->path.SetEdge(f, nullptr, nullptr, nullptr);
    }
    EXPECT_FALSE(IsPathEdgeBusy(0));  // a mode value of 0 claims nothing
}

// The obstacle scan sees the scanning control's own state.
class VaultProbe : public CChaserControlEnemy {
public:
    using CChaserControlEnemy::CChaserControlEnemy;
    using CChaserControlEnemy::VaultScan;
    void SetBehaviour(uint32_t bits) { behaviour = bits; }
};

reactive_object* MakeVaultObject(const uint8_t*, const EntityVec4& position, const float*, int32_t, int32_t, int32_t,
                                 int32_t) {
    auto* o = new reactive_object();
    o->SetPosition(position);
    return o;
}

// A chaser at the origin running along +z over a floor, with a low vaultable box 1.25 ahead across its way.
// The scan vaults it when the opponent is on the chaser's side of it and the gap is wide, flags an obstacle
// when the opponent is beyond it, near or the object low, gives a zero input when worn out, and skips a box
// when it may never vault.
TEST_F(ChaserControlTest, TheObstacleScanVaultsOrFlagsABoxInTheWay) {
    ctt::empty_collision_world();
    std::vector<uint8_t> floor = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
        {{-4, 0, -4}, {-4, 0, 8}, {4, 0, -4}, {4, 0, 8}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    ASSERT_NE(ct::register_set(floor.data(), uint32_t(floor.size())), 0u);
    g_ReactiveObjectFactory = &MakeVaultObject;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    robj_test::TestModel model(std::vector<std::string>{"root"});
    model.model.bounds[0][3] = 1.1f;
    model.model.bounds[1][0] = 1.0f, model.model.bounds[1][1] = 0.4f, model.model.bounds[1][2] = 0.2f;
    uint8_t key[16];
    MakeUpperNameKey16("OBJ", key);
    const float q[4] = {0, 0, 0, 1};
    reactive_object* box = arms->SpawnObjectAt(key, EntityVec4{0, 0, 1.25f, 0}, q, 0, 1, 1, nullptr);
    ASSERT_NE(box, nullptr);
    box->CreateRenderFromModel(&model.model);
    box->CreatePalettesFromModel(&model.model);

    struct Case {
        const char* what;
        float opponentZ, gap;
        uint32_t boxFlags, behaviour;
        int32_t forceLow;
        bool found;
        int32_t result;
        uint16_t pressed, held;
        bool introHold = false;
    };
    const Case cases[] = {
        {"opponent behind, wide gap", -5, 8, 0x400, 0, 0, true, 1, kChaseActJump, 0x200},
        {"opponent beyond the box", 10, 8, 0x400, 0, 0, true, 1, kChaseActObstacle, 0},
        {"opponent near", -5, 2, 0x400, 0, 0, true, 1, kChaseActObstacle, 0},
        {"opponent near, ahead", -5, -2, 0x400, 0, 0, true, 1, kChaseActObstacle, 0},
        {"a low object", -5, 8, 0x600, 0, 0, true, 1, kChaseActObstacle, 0},
        {"never vault", -5, 8, 0x400, 1u << 25, 0, false, 0, 0, 0},
        {"never vault, opponent beyond", 10, 8, 0x400, 1u << 25, 0, false, 0, 0, 0},
        {"worn out", -5, 8, 0x400, 0, 30, true, 0, 0, 0},
        {"not vaultable", -5, 8, 0, 0, 0, false, 0, 0, 0},
        {"low but held for the intro", -5, 8, 0x400, 0, 30, true, 1, kChaseActJump, 0x200, true},
    };
    int32_t slot = 0;
    for (const Case& c : cases) {
        box->variant_bits = (box->variant_bits & ~0x600u) | c.boxFlags;
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0);
        Chaser* opponent = Place<Chaser>(slot++, kRoleChaser, 0, c.opponentZ);
        f->state = 0;
        f->m_angle = 0;
        f->pathDistance = c.gap;
        FighterStatusRecord status{};
        status.chaseStamina = status.chaseStaminaMax = 5000;
        f->status = &status;
        auto* control = new VaultProbe(f, nullptr, kChaseRunAway, nullptr);
        f->control = control;
        control->navigator->steeringPoint = ct::vec4{0, 0, 10, 0};
        control->SetBehaviour(c.behaviour);
        control->ForceVitalityLow(c.forceLow);
        f->SetChaseIntro(c.introHold ? 1 : 0);
        FighterInputRecord in{};
        in.stickMagnitude = 0.5f;
        int32_t result = -1;
        EXPECT_EQ(control->VaultScan(&in, opponent, &result), c.found) << c.what;
        if (c.found) { EXPECT_EQ(result, c.result) << c.what; }
        EXPECT_EQ(in.pressed, c.pressed) << c.what;
        EXPECT_EQ(in.held, c.held) << c.what;
        EXPECT_EQ(uint32_t(control->GetStateValue()), c.pressed == kChaseActJump ? box->GetId() : 0u) << c.what;
        if (c.forceLow != 0 && !c.introHold) { EXPECT_EQ(in.stickMagnitude, 0.0f) << c.what; }
        f->SetPosition(EntityVec4{500.0f * float(slot), 0, 0, 0});  // out of the next case's way
        opponent->SetPosition(EntityVec4{500.0f * float(slot) + 100.0f, 0, 0, 0});
        f->status = nullptr;
    }
    g_ReactiveObjectFactory = nullptr;
    ctt::empty_collision_world();
}

// The chaser's move input reads whether a box may be vaulted from the box's own flags, as its kind in the
// parameter file gave them: a kind flagged vaultable is vaulted, a low one only flagged as an obstacle, and
// a kind without the flag is run past as if nothing stood there.
TEST_F(ChaserControlTest, AChaserVaultsABoxWhoseKindIsVaultable) {
    ctt::empty_collision_world();
    std::vector<uint8_t> floor = zelk_test::write_kctd(zelk_test::kctd_single_leaf(
        {{-4, 0, -4}, {-4, 0, 8}, {4, 0, -4}, {4, 0, 8}}, {{0, 1, 2}, {2, 1, 3}}, {}));
    ASSERT_NE(ct::register_set(floor.data(), uint32_t(floor.size())), 0u);
    struct Case {
        const char* kind;
        uint32_t flagsA;
        uint8_t chance;  // 100: the object takes every flag of its kind
        uint16_t pressed, held;
    };
    const Case cases[] = {
        {"VAULTBOX", 0x400, 0, kChaseActJump, 0x200},
        {"LOWBOX", 0x600, 100, kChaseActObstacle, 0},
        {"PLAINBOX", 0x200, 100, 0, 0},
    };
    zelk_test::RopSpec spec;
    for (const Case& c : cases) {
        ArmsParameter row = zelk_test::rop_row(c.kind);
        row.flags_a = c.flagsA;
        row.chance_percent = c.chance;
        spec.rows.push_back(row);
    }
    zelk_test::ReactiveKindsScope kinds(spec);
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    robj_test::TestModel model(std::vector<std::string>{"root"});
    model.model.bounds[0][3] = 1.1f;
    model.model.bounds[1][0] = 1.0f, model.model.bounds[1][1] = 0.4f, model.model.bounds[1][2] = 0.2f;
    // The boxes go before the model they draw with and the kinds they were made from.
    struct DestroyFirst {
        CActArmsDispose* arms;
        ~DestroyFirst() { arms->DestroyNow(); }
    } destroyFirst{arms};
    const float q[4] = {0, 0, 0, 1};
    int32_t slot = 0;
    for (const Case& c : cases) {
        uint8_t key[16];
        MakeUpperNameKey16(c.kind, key);
        reactive_object* box = arms->SpawnObjectAt(key, EntityVec4{0, 0, 1.25f, 0}, q, 0, 1, 1, nullptr);
        ASSERT_NE(box, nullptr) << c.kind;
        box->CreateRenderFromModel(&model.model);
        box->CreatePalettesFromModel(&model.model);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, 0, 0);
        Chaser* opponent = Place<Chaser>(slot++, kRoleChaser, 0, -5);
        f->state = 0;
        f->m_angle = 0;
        f->pathDistance = 8.0f;
        f->SetChaseTarget(opponent->GetSlotIndex());
        FighterStatusRecord status{};
        status.chaseStamina = status.chaseStaminaMax = 5000;  // fresh: not too spent to vault
        f->status = &status;
        auto* control = new CChaserControlEnemy(f, nullptr, kChaseRunAway, nullptr);
        f->control = control;
        control->navigator->steeringPoint = ct::vec4{0, 0, 10, 0};
        FighterInputRecord in{};
        control->GetMoveInput(&in);
        EXPECT_EQ(in.pressed & (kChaseActJump | kChaseActObstacle), c.pressed) << c.kind;
        EXPECT_EQ(in.held & 0x200, c.held) << c.kind;
        EXPECT_EQ(uint32_t(control->GetStateValue()), c.pressed == kChaseActJump ? box->GetId() : 0u) << c.kind;
        box->SetPosition(EntityVec4{-300.0f * float(slot), 0, 0, 0});  // out of the next case's way
        f->SetPosition(EntityVec4{500.0f * float(slot), 0, 0, 0});
        opponent->SetPosition(EntityVec4{500.0f * float(slot) + 100.0f, 0, 0, 0});
        f->status = nullptr;
    }
    ctt::empty_collision_world();
}

}  // namespace

namespace {

// A line the chaser is told to say fires when its delay runs out: its caption shows over the chaser for four
// seconds, also when the line has no voice; while a talk holds the screen no caption opens.
TEST_F(ChaserControlTest, AScheduledLineShowsItsCaptionOverTheChaser) {
    zelk_test::ScopedDbTextTables tables({}, {{160, "tester_line", "Tester shouts"}});
    ASSERT_TRUE(tables.Ready());
    CCCC* talk = cccc;  // the world's conversation action, its area up
    ASSERT_EQ(GetCCCC(), talk);
    talk->state = kCCCCStateReady;
    std::vector<uint8_t> image = zelk_test::ChaseStringWriter().Line(-1, "tester_line").Build(true);
    auto* lines = new CFileChaseString(kChaseStringPath);
    ASSERT_TRUE(PrepareChaseStringImage(image.data(), image.size(), &lines->entries));
    delete chase->stringFile;
    chase->stringFile = lines;
    chase->stateByte |= kChaseStatePlaced;
    Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 0, 6);
    std::unique_ptr<IChaserControl> control(CreateChaserControl(c, nullptr, nullptr));
    ASSERT_NE(control, nullptr);

    struct Case {
        const char* what;
        bool busy;
        bool shown;
    };
    const Case cases[] = {{"a talk holds the screen", true, false}, {"the screen is free", false, true}};
    for (const Case& k : cases) {
        talk->pauseRequestA = k.busy ? 1 : 0;
        control->ScheduleAction(0, 1);
        control->Think();
        CMsgPopup* popup = talk->popupSlots[0].popup;
        ASSERT_EQ(popup != nullptr, k.shown) << k.what;
        if (popup == nullptr) continue;
        EXPECT_STREQ(popup->request.text, "Tester shouts") << k.what;
        EXPECT_EQ(popup->request.speakerId, int32_t(c->GetId())) << k.what;
        EXPECT_FLOAT_EQ(popup->request.duration, 4.0f) << k.what;
        EXPECT_FLOAT_EQ(popup->request.appearTime, 0.6f) << k.what;
    }
    talk->pauseRequestA = 0;
    talk->CloseAllPopups();
    control.reset();
    delete chase->stringFile;  // before the tables' file manager goes
    chase->stringFile = nullptr;
}

}  // namespace

namespace {

// Kind 9 at rest strikes back at a pursuer close in front of it whose last special action was of kind 2,
// then waits 120 frames before it strikes again; a pursuer behind it, too far along the path, or whose last
// special was another one is left alone.
TEST_F(ChaserControlTest, TheEscapePointFighterStrikesBackAtAClosePursuer) {
    ctt::empty_collision_world();
    struct Case {
        const char* what;
        float opponentZ, gap;
        uint32_t lastSpecial;
        bool strikes;
    };
    const Case cases[] = {
        {"close in front", 1.0f, 1.0f, 2, true},
        {"behind", -1.0f, 1.0f, 2, false},
        {"too far along the path", 1.0f, 2.0f, 2, false},
        {"another special last", 1.0f, 1.0f, 0, false},
    };
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, x, 0, 9);
        Chaser* pursuer = Place<Chaser>(slot++, kRoleChaser, x, k.opponentZ);
        FighterStatusRecord status{};
        status.chaseStamina = status.chaseStaminaMax = 5000;  // fresh: it stays at rest
        f->status = &status;
        f->state = 0;
        f->m_angle = 0;
        f->pathDistance = k.gap;
        f->chaseTarget = uint16_t(pursuer->GetSlotIndex());
        pursuer->state = 0;
        pursuer->specialKind = k.lastSpecial;
        std::unique_ptr<IChaserControl> control(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(control, nullptr) << k.what;
        auto strikes = [&] {
            FighterInputRecord in{};
            control->GetMoveInput(&in);
            return (in.pressed & kChaseActSpecial) != 0 && (in.held & 0x500) == 0x500;
        };
        EXPECT_EQ(strikes(), k.strikes) << k.what;
        if (k.strikes) {
            int32_t quiet = 0;
            while (quiet < 200 && !strikes()) ++quiet;
            EXPECT_EQ(quiet, 119) << k.what;  // the next strike on the 120th frame after
        }
        control.reset();
        f->status = nullptr;
    }
}

// Kind 9 runs after catching its breath (state 3); while it runs it reaches for a weapon lying within 3
// units that it does not hold itself (special move 0x900).
TEST_F(ChaserControlTest, TheEscapePointFighterReachesForAWeaponWhileItRuns) {
    ctt::empty_collision_world();
    g_ReactiveObjectFactory = &MakeVaultObject;
    auto* arms = new CActArmsDispose(kArmsDisposeActionId, 11, 2, kActionNoParent);
    uint8_t key[16];
    MakeUpperNameKey16("WEAPON", key);
    const float q[4] = {0, 0, 0, 1};
    reactive_object* weapon = arms->SpawnObjectAt(key, EntityVec4{0, 0, 0, 0}, q, 0, 1, 1, nullptr);
    ASSERT_NE(weapon, nullptr);
    struct Case {
        const char* what;
        float weaponX;
        bool heldByItself;
        bool reaches;
    };
    const Case cases[] = {
        {"a weapon 2.5 away", 2.5f, false, true},
        {"a weapon 4 away", 4.0f, false, false},
        {"its own weapon", 1.0f, true, false},
    };
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        Chaser* f = Place<Chaser>(slot, kRoleChaser, x, 0, 9);
        Chaser* pursuer = Place<Chaser>(slot + 1, kRoleChaser, x, 40);
        weapon->SetPosition(EntityVec4{x + k.weaponX, 0, 0, 0});
        weapon->state = (weapon->state & ~(kObjHeld | kObjWeapon)) | kObjWeapon | (k.heldByItself ? kObjHeld : 0u);
        weapon->SetHolderSlot(k.heldByItself ? uint32_t(slot) : 0x80u);
        slot += 2;
        FighterStatusRecord status{};
        status.chaseStaminaMax = 5000;
        status.chaseStamina = 1000;  // spent: it flees, catches its breath, then runs
        f->status = &status;
        f->state = 0;
        f->pathDistance = 40.0f;
        f->chaseTarget = uint16_t(pursuer->GetSlotIndex());
        std::unique_ptr<IChaserControl> control(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(control, nullptr) << k.what;
        int32_t reachedAt = -1;
        for (int32_t frame = 0; frame < 700 && reachedAt < 0; ++frame) {
            FighterInputRecord in{};
            control->GetMoveInput(&in);
            if ((in.pressed & kChaseActSpecial) != 0 && (in.held & 0x900) == 0x900) reachedAt = frame;
        }
        EXPECT_EQ(reachedAt >= 0, k.reaches) << k.what;
        if (k.reaches) { EXPECT_GT(reachedAt, 480) << k.what; }  // only once the flee and the pause are over
        control.reset();
        f->status = nullptr;
    }
    g_ReactiveObjectFactory = nullptr;
}

}  // namespace

namespace {

// A jumping chaser (fighter state 21) keeps its heading while its motion holds part 26; otherwise it turns
// toward the steering point.
TEST_F(ChaserControlTest, AJumpingChaserTurnsOnlyWhileItsMotionAllowsIt) {
    ctt::empty_collision_world();
    struct Case {
        const char* what;
        int32_t state;
        bool holdPart;
        bool turns;
    };
    const Case cases[] = {
        {"jumping, part 26 on", 21, true, false},
        {"jumping, part 26 off", 21, false, true},
        {"running, part 26 on", 0, true, true},
    };
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, x, 0, 6);
        Chaser* pursuer = Place<Chaser>(slot++, kRoleChaser, x, -30);
        f->chaseTarget = uint16_t(pursuer->GetSlotIndex());
        f->pathDistance = 30.0f;
        f->m_angle = 0;
        f->bodyMotion.part[26] = k.holdPart ? 1 : 0;
        auto* control = new VaultProbe(f, nullptr, kChaseRunAway, nullptr);
        f->control = control;
        control->SetBehaviour(1u << 30);  // no obstacle scan
        control->navigator->steeringPoint = ct::vec4{x + 10.0f, 0, 0, 0};  // a quarter turn to the side
        f->state = k.state;
        FighterInputRecord in{};
        control->GetMoveInput(&in);
        EXPECT_EQ(in.stickAngle != 0, k.turns) << k.what;
        f->bodyMotion.part[26] = 0;
    }
}

}  // namespace

namespace {

// Kind 14 leaps at its pursuer once it is near: it jumps, and while its leap (special action 5) runs it
// turns to face the pursuer; any other special action sends it back to waiting without a turn.
TEST_F(ChaserControlTest, TheLeapingChaserFacesItsPursuerOnlyDuringItsLeap) {
    ctt::empty_collision_world();
    chase->stateByte |= kChaseStatePlaced;
    struct Case {
        const char* what;
        uint32_t special;
        bool faces;
    };
    const Case cases[] = {{"its leap", 5, true}, {"another special action", 2, false}};
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, x, 0, 14);
        Chaser* pursuer = Place<Chaser>(slot++, kRoleChaser, x + 5.0f, 0);  // a quarter turn to the side
        f->chaseTarget = uint16_t(pursuer->GetSlotIndex());
        f->pathDistance = 5.0f;
        f->m_angle = 0;
        f->state = 0;
        std::unique_ptr<IChaserControl> control(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(control, nullptr) << k.what;
        auto* base = dynamic_cast<CChaserControlBase*>(control.get());
        ASSERT_NE(base, nullptr);
        // It waits, then jumps at the near pursuer.
        bool jumped = false;
        for (int32_t frame = 0; frame < 400 && !jumped; ++frame) {
            FighterInputRecord in{};
            base->ComputeMove(&in);
            jumped = (in.pressed & kChaseActJump) != 0;
        }
        ASSERT_TRUE(jumped) << k.what;
        f->state = 23;
        f->specialKind = k.special;
        FighterInputRecord in{};
        base->ComputeMove(&in);  // the special action runs
        f->m_angle = 0;
        base->ComputeMove(&in);
        EXPECT_EQ(f->m_angle != 0, k.faces) << k.what;
        control.reset();
    }
}

}  // namespace

namespace {

// A head look solver that keeps the last point it was aimed at.
class HeadProbe : public Motion::ILookSolver {
public:
    void SetTarget(const float* point) override {
        for (int i = 0; i < 4; ++i) target[i] = point[i];
        ++aims;
    }
    float target[4] = {};
    int32_t aims = 0;
};

// A runner looks back at its pursuer now and then while it can see it; with the line of sight blocked, and
// for a pursuer on its runner's heels, the head keeps ahead.
TEST_F(ChaserControlTest, ARunnerLooksBackAtAPursuerItCanSee) {
    ctt::empty_collision_world();
    struct Case {
        const char* what;
        bool sightBlocked;
        bool pursuer;
        float gap;
        bool looks;
    };
    const Case cases[] = {
        {"a runner that sees", false, false, 8.0f, true},
        {"a runner whose sight is blocked", true, false, 8.0f, false},
        {"a pursuer on the heels", false, true, 2.0f, false},
        {"a pursuer farther back", false, true, 4.0f, true},
    };
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        Chaser* f = Place<Chaser>(slot++, kRoleChaser, x, 0, 6);
        Chaser* other = Place<Chaser>(slot++, kRoleChaser, x, -6);
        f->chaseTarget = uint16_t(other->GetSlotIndex());
        f->pathDistance = k.gap;
        f->state = 0;
        if (k.pursuer) f->chaseFlags |= 1u << 28;
        Motion::HumanMotion motion(nullptr, -1);
        HeadProbe head;
        motion.lookSolvers[1] = &head;
        f->m_motion = &motion;
        SetFighterLineQuery(k.sightBlocked ? [](const float*, const float*, uint32_t) { return true; }
                                           : [](const float*, const float*, uint32_t) { return false; });
        auto* control = new VaultProbe(f, nullptr, kChaseRunAway, nullptr);
        f->control = control;
        control->SetBehaviour(1u << 30);  // no obstacle scan
        for (int32_t frame = 0; frame < 400; ++frame) {
            FighterInputRecord in{};
            control->GetMoveInput(&in);
        }
        EXPECT_EQ(head.aims > 0, k.looks) << k.what;
        if (head.aims > 0) { EXPECT_FLOAT_EQ(head.target[2], -6.0f) << k.what; }
        motion.lookSolvers[1] = nullptr;
        f->m_motion = nullptr;
        f->chaseFlags &= ~(1u << 28);
    }
    SetFighterLineQuery([](const float*, const float*, uint32_t) { return false; });
}

}  // namespace

namespace {

// A chaser whose fighter allows it to leave the path.
class LeavingChaser final : public Chaser {
public:
    using Chaser::Chaser;
    int32_t TestLeavePath() override { return 1; }
};

// Where the fighter allows it, the escaping chasers (escape freely, escape one way and the characters built on
// them) and the free roof policeman leave the path (action bit 0x02); the plain one-way runners and the
// pursuers stay on it.
TEST_F(ChaserControlTest, EscapingChasersLeaveThePathWhereTheFighterAllowsIt) {
    ctt::empty_collision_world();
    struct Case {
        uint8_t kind;
        bool leaves;
    };
    const Case cases[] = {{6, true}, {7, true}, {19, true}, {27, true}, {37, true}, {11, true},
                          {16, false}, {15, false}, {5, false}, {13, false}};
    int32_t slot = 0;
    for (const Case& k : cases) {
        const float x = 100.0f * float(slot);
        LeavingChaser* f = Place<LeavingChaser>(slot++, kRoleChaser, x, 0, k.kind);
        Chaser* other = Place<Chaser>(slot++, kRoleChaser, x, -6);
        f->chaseTarget = uint16_t(other->GetSlotIndex());
        f->pathDistance = 6.0f;
        f->state = 0;
        std::unique_ptr<IChaserControl> control(CreateChaserControl(f, nullptr, nullptr));
        ASSERT_NE(control, nullptr) << int(k.kind);
        FighterInputRecord in{};
        control->GetMoveInput(&in);
        EXPECT_EQ((in.pressed & kChaseActLeavePath) != 0, k.leaves) << "kind " << int(k.kind);
        control.reset();
    }
}

}  // namespace
