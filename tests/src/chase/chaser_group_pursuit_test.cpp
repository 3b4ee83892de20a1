#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "src/chase/chase_navigator.h"
#include "src/chase/chase_path_graph.h"
#include "src/chase/chase_project_manager.h"
#include "src/chase/chaser_control.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/src/fighter/chase_fixture.h"
#include "tests/support/chase_section_writer.h"

namespace {

// The group pursuers (chase kind 20) driven through their chaser's own frame: think, move step and move
// input as the chaser runs them each frame.
class GroupPursuitTest : public chase_test::ChaseWorldTest {
protected:
    // Builds a one-way path from the given points (ids 1.., in order) on the project's graph.
    PathGroup* BuildSection(const std::vector<zelk_test::ChaseVec>& points) {
        zelk_test::ChaseSectionWriter w;
        w.PathDefinition(9, 0, 0);
        for (size_t i = 0; i < points.size(); ++i) w.PathPoint(uint32_t(i) + 1, points[i]);
        image = w.Build(false);
        EXPECT_TRUE(PrepareChaseSectionImage(image.data(), image.size()));
        section = std::make_unique<CFileChaseProjectPath>("t_path.bin");
        section->header = image.data();
        section->Build(&pool);
        return section->GetGroup();
    }
    static CChasePathNode* Node(uint32_t n) {
        return dynamic_cast<CChasePathNode*>(g_pEntityManager->FindById(0x08000000u | n));
    }
    void TearDown() override {
        fm.reset();  // the controls go before the graph
        if (section != nullptr) {
            section->Release(&pool);
            section->header = nullptr;
        }
        chase_test::ChaseWorldTest::TearDown();
    }
    // A fresh fighter manager and no graph, for the next case.
    void Restart() {
        fm.reset();
        section->Release(&pool);
        section->header = nullptr;
        section.reset();
        CActionManager* saved = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fm = std::make_unique<CActionFighterManager>(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = saved;
    }
    // One frame of the chaser's own input step; returns the input it made.
    static FighterInputRecord Frame(Chaser* c) {
        c->PushInputHistory();
        return c->inputRecord;
    }

    std::vector<uint8_t> image;
    ChaseEntityNumberPool pool;
    std::unique_ptr<CFileChaseProjectPath> section;
};

// A lead pursuer (lead slot 0 or 1, a rank other than the first) within reach of the opponent along the
// path stands still on the steering point (the absolute request alone, no stick), whether that point lies
// level with it or a node's height above it: only the ground distance counts. Off the point it keeps
// pursuing with behaviour bit 31 set; the nearest pursuer of all (rank 0) just pursues.
TEST_F(GroupPursuitTest, ALeadPursuerHoldsOnTheSteeringPointWhateverItsHeight) {
    ctt::empty_collision_world();
    struct Case {
        const char* what;
        int32_t lead, order;
        float gap, nodeHeight, offZ;
        bool holds, held;
    };
    const Case cases[] = {
        {"lead 0, point level", 0, 1, 1.0f, 0.0f, 0.0f, true, false},
        {"lead 0, point a node's height above", 0, 2, 1.0f, 1.0f, 0.0f, true, false},
        {"lead 1, point level", 1, 1, 3.0f, 0.0f, 0.0f, true, false},
        {"lead 1, point a node's height above", 1, 1, 3.0f, 1.0f, 0.0f, true, false},
        {"lead 1, point above and 0.2 ahead", 1, 1, 3.0f, 1.0f, -0.2f, false, true},
        {"lead 1, the nearest of all", 1, 0, 3.0f, 1.0f, 0.0f, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const float h = k.nodeHeight;
        PathGroup* group = BuildSection({{0, h, 0, 1}, {0, h, 10, 1}});
        ASSERT_NE(group, nullptr);
        Player* p = Place<Player>(0, kRolePlayer, 0, 14);
        Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 0, 20);
        p->EnterChaseMode(group->GetId(), false);
        c->EnterChaseMode(group->GetId(), false);
        auto* control = dynamic_cast<CChaserControlEnemy*>(c->GetChaseControl());
        ASSERT_NE(control, nullptr);
        control->SetEnabled(1);
        control->SetLeadSlot(k.lead);
        control->order = k.order;
        c->SetChaseTarget(0);  // routes from the nearest node, the first, toward the second
        ASSERT_EQ(control->GetCurrentPathNode(), Node(1));
        ASSERT_EQ(control->GetNextPathNode(), Node(2));
        c->SetPosition(EntityVec4{0, 0, 10.0f + k.offZ, 0});  // arrived below the second node
        c->pathDistance = k.gap;
        const FighterInputRecord in = Frame(c);
        const ct::vec4 steer = control->navigator->steeringPoint;
        EXPECT_FLOAT_EQ(steer.y, h);
        EXPECT_FLOAT_EQ(steer.z, 10.0f);
        const bool stands = in.pressed == 0 && in.held == kChaseReqAbsolute && in.stickMagnitude == 0.0f;
        EXPECT_EQ(stands, k.holds);
        EXPECT_EQ((control->behaviour >> 31) != 0, k.held);
        Restart();
    }
}

// The third lead pursuer (lead slot 2) cuts its opponent off on the opponent's route to the chase's goal. With
// the opponent at the first of five nodes in a line (10 apart along +z) and 3 to the side, the goal the
// last node, it picks the second edge ahead of the opponent (nodes 2-3) and aims at the point of the line
// through that edge's midpoint, across the edge, nearest the opponent: (3, 0, 15). It runs there (phase 0)
// until it is level with the midpoint, then stands (the absolute request alone, turning a third of the way
// toward the opponent) once within 0.5 of the point; from 0.5 to 0.75 a 6-frame hold timer keeps it running
// with behaviour bit 31; 0.75 or more away it runs on (phase 2) until it is within 0.5 again. Within 1 of
// the opponent it waits 30 frames for a close opponent to strike (special move 0x600).
TEST_F(GroupPursuitTest, TheThirdLeadPursuerCutsTheOpponentOffAhead) {
    ctt::empty_collision_world();
    enum Out { kRun, kRunHeld, kStand, kStrike };
    struct Step {
        float x, z;
        Out out;
        int32_t repeat = 1;
        float gap = 10.0f;
        bool intercepting = true;  // the intercept's run rate (0.785) after the step
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"level with the midpoint, then within 0.5", {{0, 5, kRun}, {3, 13.5f, kRun}, {3, 15.3f, kRun}, {3, 15.3f, kStand}}},
        {"past 0.75 it needs 0.5 again",
         {{0, 15, kRun}, {3, 16, kRun}, {3, 15.6f, kRun}, {3, 15.3f, kRun}, {3, 15.3f, kStand}}},
        {"from 0.5 to 0.75 the hold timer runs 6 frames",
         {{0, 15, kRun}, {3, 15.6f, kRunHeld}, {3, 15.3f, kRunHeld, 5}, {3, 15.3f, kStand}}},
        {"beside the opponent it strikes a free opponent", {{3, 0.5f, kRun, 1, 1.2f}, {3, 0.5f, kStrike, 1, 1.2f, false}}},
        {"beside the opponent it waits 30 frames",
         {{3, 0.5f, kRun, 1, 5.0f}, {3, 0.5f, kRun, 29, 5.0f}, {3, 0.5f, kRun, 1, 5.0f, false}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PathGroup* group = BuildSection({{0, 0, 0, 1}, {0, 0, 10, 1}, {0, 0, 20, 1}, {0, 0, 30, 1}, {0, 0, 40, 1}});
        ASSERT_NE(group, nullptr);
        Player* p = Place<Player>(0, kRolePlayer, 3, 0);
        Chaser* c = Place<Chaser>(1, kRoleChaser, 0, 5, 20);
        p->EnterChaseMode(group->GetId(), false);
        c->EnterChaseMode(group->GetId(), false);
        p->UpdatePathNode(true);
        ASSERT_EQ(p->GetPathNodeId(), Node(1)->GetId());
        chase->goalNodeId = Node(5)->GetId();
        auto* control = dynamic_cast<CChaserControlEnemy*>(c->GetChaseControl());
        ASSERT_NE(control, nullptr);
        control->SetEnabled(1);
        control->SetLeadSlot(2);
        c->SetChaseTarget(0);
        c->pathDistance = 10.0f;
        p->state = 0;  // free: standing, not blocked
        const float enemyRate = control->CChaserControlEnemy::GetRunSpeedRate();
        ASSERT_NE(enemyRate, 0.785f);
        // Choosing the edge, then starting the approach: it pursues the opponent meanwhile.
        Frame(c);
        EXPECT_FLOAT_EQ(control->GetRunSpeedRate(), 0.785f);
        Frame(c);
        Frame(c);
        const ct::vec4 aim = control->GetOpponentPosition();
        EXPECT_FLOAT_EQ(aim.x, 3.0f);
        EXPECT_FLOAT_EQ(aim.z, 15.0f);
        int32_t frame = 0;
        for (const Step& s : k.steps) {
            for (int32_t i = 0; i < s.repeat; ++i, ++frame) {
                SCOPED_TRACE(frame);
                c->SetPosition(EntityVec4{s.x, 0, s.z, 0});
                c->pathDistance = s.gap;
                const int16_t before = int16_t(c->m_angle);
                const FighterInputRecord in = Frame(c);
                const bool stands = in.pressed == 0 && in.held == kChaseReqAbsolute && in.stickMagnitude == 0.0f;
                EXPECT_EQ(stands, s.out == kStand);
                EXPECT_EQ((control->behaviour >> 31) != 0, s.out == kRunHeld);
                EXPECT_EQ((in.pressed & kChaseActSpecial) != 0 && (in.held & 0x600) == 0x600, s.out == kStrike);
                if (s.out == kStand) {
                    // The opponent lies straight behind (heading 0x8000): a third of the way round.
                    const int32_t diff = int16_t(uint16_t(0x8000 - int32_t(before)));
                    EXPECT_EQ(uint16_t(c->m_angle), uint16_t(before + diff / 3));
                    EXPECT_NE(uint16_t(c->m_angle), uint16_t(before));
                }
                EXPECT_EQ(control->GetRunSpeedRate() == 0.785f, s.intercepting);
            }
        }
        Restart();
    }
}

}  // namespace
