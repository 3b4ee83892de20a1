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
// pursuing with behaviour bit 31 set.
TEST_F(GroupPursuitTest, ALeadPursuerHoldsOnTheSteeringPointWhateverItsHeight) {
    ctt::empty_collision_world();
    struct Case {
        const char* what;
        int32_t lead;
        float gap, nodeHeight, offZ;
        bool holds;
    };
    const Case cases[] = {
        {"lead 0, point level", 0, 1.0f, 0.0f, 0.0f, true},
        {"lead 0, point a node's height above", 0, 1.0f, 1.0f, 0.0f, true},
        {"lead 1, point level", 1, 3.0f, 0.0f, 0.0f, true},
        {"lead 1, point a node's height above", 1, 3.0f, 1.0f, 0.0f, true},
        {"lead 1, point above and 0.2 ahead", 1, 3.0f, 1.0f, -0.2f, false},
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
        control->order = 1;
        c->SetChaseTarget(0);  // routes from the nearest node, the first, toward the second
        ASSERT_EQ(control->GetCurrentPathNode(), Node(1));
        ASSERT_EQ(control->GetNextPathNode(), Node(2));
        c->SetPosition(EntityVec4{0, 0, 10.0f + k.offZ, 0});  // arrived below the second node
        c->pathDistance = k.gap;
        const FighterInputRecord in = Frame(c);
        const ct::vec4 steer = control->navigator->steeringPoint;
        EXPECT_FLOAT_EQ(steer.y, h);
        EXPECT_FLOAT_EQ(steer.z, 10.0f);
        if (k.holds) {
            EXPECT_EQ(in.held, kChaseReqAbsolute);
            EXPECT_EQ(in.pressed, 0);
            EXPECT_EQ(in.stickMagnitude, 0.0f);
            EXPECT_EQ(control->behaviour & (1u << 31), 0u);
        } else {
            EXPECT_NE(control->behaviour & (1u << 31), 0u);
        }
        Restart();
    }
}

}  // namespace
