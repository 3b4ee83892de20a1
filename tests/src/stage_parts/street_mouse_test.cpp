// Mice: at most 32, start values per index, the tail's swing, ground following against the stage's
// collision handle, a wall undoing every step, and the three nodes posed for the opaque draw.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/collision/collision_world.h"
#include "engine/collision/primitive_pool.h"
#include "src/action/action_manager.h"
#include "src/stage/stage_action.h"
#include "src/stage_parts/stage_parts_mouse.h"
#include "src/wanderer/random15.h"
#include "tests/src/stage_parts/gima_fixture.h"

namespace {

using gima_test::GimaNodeMesh;

// Each test gets its own action manager, stage and one-mouse-mesh world. The global manager
// pointer is swapped for the lifetime of this object, so members that reach it must be built after
// the swap in the constructor and torn down before it is restored.
struct StreetMouseWorld {
    // Initialised before the constructor body overwrites the global, so it still holds the outer
    // manager.
    CActionManager* savedActions = g_pActionManager;
    CActionManager actions;
    parts_test::PartsWorld world;
    CActionStage* stage = nullptr;
    GimaNodeMesh* mesh = nullptr;
    CStagePartsMouse* part = nullptr;

    explicit StreetMouseWorld(std::vector<uint16_t> materials = {0x01, 0x22}) {
        g_pActionManager = &actions;
        stage = new CActionStage(7, 2, 2, kActionNoParent);
        ct::reset_world(0);
        auto m = std::make_unique<GimaNodeMesh>(std::move(materials));
        // The body goes in first because the other two nodes need its index as their parent. Mesh
        // order is therefore body 0, head 1, tail 2, while the name table runs head, body, tail.
        const uint16_t body = m->AddNode(kMouseNodeNames[1], -1, int32_t(m->AddObject(0)));
        m->AddNode(kMouseNodeNames[0], body, int32_t(m->AddObject(0)));
        m->AddNode(kMouseNodeNames[2], body, int32_t(m->AddObject(1)));
        // Taken before the move, since the unique_ptr is empty afterwards and the draw test reads
        // the poses from this mesh.
        mesh = m.get();
        world.AddMesh(4, std::move(m));
    }
    ~StreetMouseWorld() {
        // Parts go before the actions, and both go while the global still points at the local
        // manager.
        world.DestroyAll();
        actions.DestroyAll();
        g_pActionManager = savedActions;
        ct::reset_world(0);
    }
    // Puts one mouse at each point, 1 apart along x at z = 0. Returns null when the layout yields
    // no mouse part.
    CStagePartsMouseGeometry* Place(uint32_t points, float y = 0.0f) {
        std::vector<zelk_test::PrglayPoint> pts;
        for (uint32_t i = 0; i < points; ++i) pts.push_back(gima_test::PointAt(float(i), y, 0));
        part = gima_test::FirstPartOf<CStagePartsMouse>(gima_test::PlaceOne(world, "Mouse", 4, pts));
        return part != nullptr ? part->GetGeometry() : nullptr;
    }
};

TEST(StreetMouse, AtMostThirtyTwoMiceWithTheirStartValues) {
    StreetMouseWorld w;
    // The seed must be set before placing, because the headings are drawn while the mice are
    // created.
    g_Random15State = 11;
    CStagePartsMouseGeometry* g = w.Place(40);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_count, kMouseMax);
    uint32_t x = 11;
    for (uint32_t i = 0; i < 3; ++i) {
        // Repeats the generator's step: from 11 the headings are 1062, 24861 and 16160, one draw
        // per mouse in index order.
        x = (x * 85 + 127) & 0x7FFF;
        EXPECT_EQ(g->m_mice[i].heading, int32_t(x));
        EXPECT_EQ(g->m_mice[i].wag, int32_t(i) * 2048);
        // Head, body and tail resolve to mesh nodes 1, 0 and 2, which shows that nodes are found
        // by name and not by position.
        EXPECT_EQ(g->m_mice[i].nodes[0], 1);
        EXPECT_EQ(g->m_mice[i].nodes[1], 0);
        EXPECT_EQ(g->m_mice[i].nodes[2], 2);
    }
}

TEST(StreetMouse, TailSwingsBetweenTheLimits) {
    StreetMouseWorld w;
    CStagePartsMouseGeometry* g = w.Place(6);
    ASSERT_NE(g, nullptr);
    MouseRecord& m = g->m_mice[0];
    std::vector<int32_t> seen;
    // Steps of 2048 take four updates to reach 8192, then eight to cross to -8192.
    for (int i = 0; i < 12; ++i) {
        g->UpdateMouse(m);
        seen.push_back(m.wag);
    }
    const std::vector<int32_t> want = {2048, 4096, 6144, 8192, 6144, 4096, 2048, 0, -2048, -4096, -6144, -8192};
    EXPECT_EQ(seen, want);
    // Mouse 5 starts outside the range and is brought inside by its first update.
    MouseRecord& five = g->m_mice[5];
    // 5 * 2048 = 10240, beyond the 8192 limit.
    EXPECT_EQ(five.wag, 10240);
    g->UpdateMouse(five);
    EXPECT_EQ(five.wag, 8192);
    EXPECT_EQ(five.wagStep, -2048);
}

TEST(StreetMouse, FollowsTheStageGroundAndKeepsItsHeightWithout) {
    StreetMouseWorld w;
    // Centre and half extents: the top face lies at y = -0.5 + 0.5 = 0, so the expected height is
    // the lift alone.
    const uint32_t floor = ct::add_aabox(ct::aabox{{0, -0.5f, 0, 1}, {50, 0.5f, 50, 0}}, 0, 0xFFFFFFFF);
    ASSERT_NE(floor, 0xFFFFFFFFu);
    CStagePartsMouseGeometry* g = w.Place(1, 3.0f);
    ASSERT_NE(g, nullptr);
    MouseRecord& m = g->m_mice[0];
    m.heading = 0;
    g->Update();  // no stage collision handle yet: height kept
    EXPECT_FLOAT_EQ(m.position[1], 3.0f);
    w.stage->m_collisionHandle = int32_t(floor);
    g->Update();
    EXPECT_NEAR(m.position[1], kMouseGroundLift, 1e-5f);
    // Both updates moved the mouse along +z, including the one without ground.
    EXPECT_NEAR(m.position[2], 2 * kMouseSpeed, 1e-6f);
}

TEST(StreetMouse, AWallUndoesEveryStep) {
    StreetMouseWorld w;
    // The box spans z 0.005 to 0.205 and y 0 to 2, so a mouse at height 0.5 faces it.
    ASSERT_NE(ct::add_aabox(ct::aabox{{0, 1, 0.105f, 1}, {5, 1, 0.1f, 0}}, 0, 0xFFFFFFFF), 0xFFFFFFFFu);
    CStagePartsMouseGeometry* g = w.Place(1, 0.5f);
    ASSERT_NE(g, nullptr);
    MouseRecord& m = g->m_mice[0];
    m.heading = 0;  // straight at the wall, 0.005 ahead
    for (int i = 0; i < 5; ++i) g->Update();
    EXPECT_FLOAT_EQ(m.position[2], 0.0f);
    // Being blocked does not turn the mouse, so it stays put until its heading changes.
    EXPECT_EQ(m.heading, 0);
    m.heading = 0x8000;  // turned away it runs again
    g->Update();
    EXPECT_NEAR(m.position[2], -kMouseSpeed, 1e-6f);
}

TEST(StreetMouse, OpaqueDrawPosesHeadBodyAndTail) {
    StreetMouseWorld w;
    CStagePartsMouseGeometry* g = w.Place(1);
    ASSERT_NE(g, nullptr);
    MouseRecord& m = g->m_mice[0];
    m.heading = 0x1000;
    m.wag = 0x800;
    parts_test::PartsDrawRecorder rec;
    g->DrawOpaque();
    ASSERT_EQ(w.mesh->lastPoses_.size(), 3u);
    // The tail's angle is heading plus wag, 0x1000 + 0x800; the head adds a fixed offset to the
    // heading.
    const int32_t want[3] = {0x1000 + kMouseHeadOffset, 0x1000, 0x1800};
    for (int n = 0; n < 3; ++n) {
        const StagePartNodePose& p = w.mesh->lastPoses_[size_t(n)];
        EXPECT_EQ(p.node, uint32_t(m.nodes[n]));
        // A full turn is 65536 and the quaternion's y holds the sine of half the angle, hence pi
        // and not 2 pi. For the body, 0x1000 is 22.5 degrees, giving sin(11.25) = 0.195.
        EXPECT_NEAR(p.rotation[1], std::sin(want[n] * 3.14159265f / 65536.0f), 1e-4f) << n;
    }
    EXPECT_NE(rec.Text().find("nodeitems:0"), std::string::npos);
}

// The sorted and glare render nodes draw each group with its own blend and colour-write modes: 0x22 blend 0,
// 0x44 blend 1 / write 3, 0x08 blend 1 / write 2; 0x1000 blend 1.
TEST(StreetMouse, SortedAndGlareNodesDrawEachGroupWithItsModes) {
    // Material numbers in the expected text are indices into this list. Index 0 (0x11) belongs to
    // neither pass and must not appear.
    StreetMouseWorld w({0x11, 0x22, 0x44, 0x08, 0x1000});
    ASSERT_NE(w.Place(1), nullptr);
    CStagePartsMouse* part = w.part;
    struct Case {
        uint32_t passMask;
        const char* want;
    };
    // The pass mask is separate from the material flags: the 0x1000 material is drawn by the
    // 0x2000 pass.
    const Case cases[] = {
        {0x1000, "blend:0 colorwrite:0 material:1 items:1 blend:1 colorwrite:3 material:2 items:2 "
                 "blend:1 colorwrite:2 material:3 items:3"},
        {0x2000, "blend:1 colorwrite:0 material:4 items:4"},
    };
    for (const Case& c : cases) {
        int32_t nodes = 0;
        for (auto* n = part->Renderers().first(); n != nullptr; n = n->next) {
            if (n->element->GetPassMask() != c.passMask) continue;
            ++nodes;
            parts_test::PartsDrawRecorder rec;
            n->element->DrawBody();
            std::string text = rec.Text();
            // Keep the group draws only; lights and matrices are not what this checks.
            std::string kept;
            // rfind with position 0 matches only at the start of the event, so it acts as a prefix
            // test.
            for (const std::string& e : rec.Events())
                if (e.rfind("blend:", 0) == 0 || e.rfind("colorwrite:", 0) == 0 || e.rfind("material:", 0) == 0 ||
                    e.rfind("items:", 0) == 0)
                    kept += (kept.empty() ? "" : " ") + e;
            EXPECT_EQ(kept, c.want) << c.passMask << " " << text;
        }
        // Without this count a missing render node would skip the checks above and still pass.
        EXPECT_EQ(nodes, 1) << c.passMask;
    }
}

}  // namespace
