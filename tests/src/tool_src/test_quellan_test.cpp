#include "src/tool_src/test_quellan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/library_context.h"
#include "engine/gs/debug_font.h"
#include "engine/gs/debug_printf_at.h"
#include "engine/gs/debug_shapes.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/geometry_packets.h"
#include "engine/gs/packet.h"
#include "engine/gs/render_globals.h"
#include "engine/input/pad_state.h"
#include "src/action/action_manager.h"
#include "src/input_device_manager.h"
#include "src/scene/draw_node.h"
#include "src/sixaxis_listener.h"
#include "tests/engine/collision/collision_world_fixture.h"
#include "tests/support/debug_shape_reader.h"
#include "tests/support/recording_context.h"

namespace {

using Shape = zelk_test::recorded_shape;

std::vector<Shape> Shapes(const zelk_test::recording_context& rec) { return zelk_test::recorded_shapes(rec); }

// The engine's debug text of a frame: what was printed since the last take, handed over and drawn into a
// buffer of the test's own (on a graphics context of its own when none runs).
class SweepTimingTexts {
public:
    struct Text {
        float x, y;
        std::string text;
    };
    SweepTimingTexts() {
        if (vqd::g_gs_context == nullptr) {
            own_ = std::make_unique<vqd::gs_context>();
            vqd::g_gs_context = own_.get();
        }
        auto& q = vqd::g_gs_context->debug_text;
        saved_ = q;
        q.buffer = buffer_.data();
        q.capacity = uint32_t(buffer_.size());
        q.used = q.record_count = q.last_record = 0;
        q.enabled = 1;
        vqd::gs_enable_debug_text(1);
        Take();
    }
    ~SweepTimingTexts() {
        vqd::gs_enable_debug_text(0);
        vqd::g_gs_context->debug_text = saved_;
        if (own_ != nullptr) vqd::g_gs_context = nullptr;
    }
    SweepTimingTexts(const SweepTimingTexts&) = delete;
    SweepTimingTexts& operator=(const SweepTimingTexts&) = delete;
    std::vector<Text> Take() {
        vqd::gs_debug_text_hand_over();
        vqd::gs_debug_text_draw(nullptr);
        auto& q = vqd::g_gs_context->debug_text;
        std::vector<Text> out;
        for (uint32_t at = 0, n = 0; n < q.record_count; ++n) {
            vqd::gs_debug_text_record r;
            std::memcpy(&r, buffer_.data() + at, sizeof r);
            const char* text = reinterpret_cast<const char*>(buffer_.data() + at + vqd::kDebugTextRecordHeader);
            out.push_back({r.x, r.y, text});
            at += vqd::gs_debug_text_record_size(uint32_t(std::strlen(text)));
        }
        q.used = q.record_count = q.last_record = 0;
        return out;
    }

private:
    std::unique_ptr<vqd::gs_context> own_;
    decltype(vqd::gs_context::debug_text) saved_{};
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(16384);
};

class TestQuellan : public ctt::CollisionWorldTest {
protected:
    void SetUp() override {
        ctt::CollisionWorldTest::SetUp();
        scratch = static_cast<uint8_t*>(std::aligned_alloc(128, kScratchBytes));
        ASSERT_EQ(ct::init_world(scratch, kScratchBytes), 0);
        g_pActionManager = &manager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = pads;
        c->input_device_count = vqd::kPadStateCount;
        new CActInputDeviceManager();
        action = new CActionTestQuellan(900, 0, 2, kActionNoParent);
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        vqd::library_context* c = vqd::g_library_context;
        c->input_device_table = nullptr;
        c->input_device_count = 0;
        g_pActionManager = nullptr;
        ct::shutdown_world();
        std::free(scratch);
        ctt::CollisionWorldTest::TearDown();
    }
    // The scene after `n` updates from construction.
    void Updates(int n) {
        for (int i = 0; i < n; ++i) action->Update();
    }
    std::vector<Shape> Drawn() {
        zelk_test::recording_context rec;
        action->Draw();
        return Shapes(rec);
    }

    // The world's scratch records, which a gather without a buffer of its own fills.
    static constexpr uint32_t kScratchBytes = 16384 + 128 * 16;
    uint8_t* scratch = nullptr;
    CActionManager manager;
    vqd::PadState pads[vqd::kPadStateCount] = {};
    CActionTestQuellan* action = nullptr;
};

TEST_F(TestQuellan, TheSweepCirclesOnceEvery128UpdatesFromAStraightUpStart) {
    EXPECT_EQ(action->Listener()->m_row, int32_t(CActionTestQuellan::kListenerRow));
    Updates(1);
    const SweepTestScene& s = g_SweepTestScene;
    EXPECT_FLOAT_EQ(s.d.x, 0.0f);
    EXPECT_FLOAT_EQ(s.d.y, 2.0f);
    EXPECT_FLOAT_EQ(s.d.z, 10.0f);
    // The plane through the edge (along x) and the sweep: its unit normal.
    EXPECT_NEAR(s.n.x * s.n.x + s.n.y * s.n.y + s.n.z * s.n.z, 1.0f, 1e-5f);
    EXPECT_NEAR(s.n.x, 0.0f, 1e-6f);
    Updates(32);  // frame 32: a quarter turn
    EXPECT_NEAR(s.d.x, 2.0f, 1e-5f);
    EXPECT_NEAR(s.d.y, 0.0f, 1e-5f);
    Updates(128 - 33 + 1);  // frame 128: the first value again
    EXPECT_FLOAT_EQ(s.d.x, 0.0f);
    EXPECT_FLOAT_EQ(s.d.y, 2.0f);
}

TEST_F(TestQuellan, AMissDrawsTheFullSweepAndAPiercingEdgeHitsAtTimeZero) {
    Updates(1);  // the edge rises over the triangle
    ASSERT_EQ(g_SweepTestScene.hit, 0);
    std::vector<Shape> shapes = Drawn();
    // Edge, normal, two sweep lines, three triangle sides, the triangle normal; five corner spheres; the
    // world contact sphere.
    ASSERT_EQ(shapes.size(), 8u + 5u + 1u);
    const SweepTestScene& s = g_SweepTestScene;
    EXPECT_EQ(shapes[2].shape, uint32_t(vqd::kShapeSegment));
    EXPECT_FLOAT_EQ(shapes[2].p[8], s.p0.x + s.d.x);  // P0 to P0 + D: the end
    EXPECT_FLOAT_EQ(shapes[2].p[10], s.p0.z + s.d.z);
    EXPECT_NEAR(shapes[2].p[11], 10.198039f, 1e-4f);  // the length in w
    EXPECT_EQ(shapes.back().shape, uint32_t(vqd::kShapeSphere));
    EXPECT_EQ(shapes.back().p[0], 0.0f) << "no world polygon: the world sphere sits at the origin";
    EXPECT_FLOAT_EQ(shapes.back().p[3], 0.05f);

    // Move the edge through the triangle: the contact is at time 0 and the contact edge is the edge itself.
    g_SweepTestScene.p0 = {0.0f, 1.0f, -1.0f, 0.0f};
    g_SweepTestScene.p1 = {0.0f, 1.0f, 2.0f, 0.0f};
    Updates(1);
    ASSERT_EQ(g_SweepTestScene.hit, 1);
    EXPECT_EQ(g_SweepTestScene.time.x, 0.0f);
    shapes = Drawn();
    ASSERT_EQ(shapes.size(), 9u + 5u + 1u + 1u) << "the contact edge and the contact sphere join";
    EXPECT_FLOAT_EQ(shapes[2].p[2], g_SweepTestScene.p0.z);
    EXPECT_FLOAT_EQ(shapes[2].p[10], g_SweepTestScene.p1.z);
}

TEST_F(TestQuellan, TheDrawFindsTheFirstContactAmongTheWorldsPolygons) {
    // A floor at y 0 under the edge; half a turn in, the sweep dips from y 1 to y -1 and crosses it half way.
    ASSERT_NE(add_set(floor_block(-2.0f, -2.0f)), 0u);
    Updates(65);
    const SweepTestScene& s = g_SweepTestScene;
    ASSERT_NEAR(s.d.y, -2.0f, 1e-5f);
    const std::vector<Shape> shapes = Drawn();
    ASSERT_FALSE(shapes.empty());
    const Shape& world = shapes.back();
    EXPECT_NEAR(world.p[1], 0.0f, 1e-5f);
    EXPECT_NEAR(world.p[2], 0.5f, 1e-4f);
    EXPECT_GE(world.p[0], -1.0f);
    EXPECT_LE(world.p[0], 1.0f);
}

TEST_F(TestQuellan, DestroyingTheActionTakesItsListenerOutOfItsRow) {
    CSIXAXISSlot* slot = g_pInputDeviceManager->GetSlot(0);
    ASSERT_NE(slot, nullptr);
    const int32_t row = int32_t(CActionTestQuellan::kListenerRow);
    ASSERT_EQ(slot->RowCount(row), 1);
    EXPECT_EQ(slot->RowAt(row, 0), action->Listener());
    delete action;
    action = nullptr;
    EXPECT_EQ(slot->RowCount(row), 0) << "no row keeps a listener that is gone";
}

TEST_F(TestQuellan, TheManagersFirstFrameGivesTheActionADrawNodeOfScenePass10Alone) {
    zelk_test::recording_context rec;
    manager.RunFrame();
    uint32_t passes = 0;
    for (int32_t pass = 0; pass < kScenePassCount; ++pass) {
        const PassNodeList& list = manager.m_passLists[pass];
        for (uint32_t i = 0; i < list.count; ++i)
            if (list.nodes[i]->GetOwner() == action) passes |= 1u << pass;
    }
    EXPECT_EQ(passes, 0x400u);
    // The frame updated the sweep and drew it once, in that pass: the miss of frame 0.
    EXPECT_EQ(g_SweepTestScene.frame, 1u);
    ASSERT_EQ(g_SweepTestScene.hit, 0);
    EXPECT_EQ(Shapes(rec).size(), 8u + 5u + 1u);
    rec.clear();
    manager.RunFrame();
    EXPECT_EQ(Shapes(rec).size(), 8u + 5u + 1u) << "one draw a frame, by the one node";
}

TEST_F(TestQuellan, EachUpdatePrintsItsTimingLine) {
    SweepTimingTexts texts;
    vqd::library_context* c = vqd::g_library_context;
    const double usPerTick = c->time_us_per_tick;
    c->time_us_per_tick = 0.0;  // the timed work takes no time: the count is 0, padded to four places
    for (int update = 0; update < 2; ++update) {
        Updates(1);
        const std::vector<SweepTimingTexts::Text> printed = texts.Take();
        ASSERT_EQ(printed.size(), 1u) << update;
        EXPECT_FLOAT_EQ(printed[0].x, 100.0f);
        EXPECT_FLOAT_EQ(printed[0].y, 200.0f);
        EXPECT_EQ(printed[0].text, "time:   0") << update;
    }
    c->time_us_per_tick = usPerTick;
}

// The debug shapes take the draw colour: the action's colours must reach it, not only the material colour.
TEST_F(TestQuellan, TheCornersAndTheContactsAreDrawnInTheirOwnColours) {
    // The edge through the triangle: a hit at time 0, so the contact edge and the contact sphere are drawn.
    g_SweepTestScene.p0 = {0.0f, 1.0f, -1.0f, 0.0f};
    g_SweepTestScene.p1 = {0.0f, 1.0f, 2.0f, 0.0f};
    Updates(1);
    ASSERT_EQ(g_SweepTestScene.hit, 1);
    const std::vector<Shape> shapes = Drawn();
    struct Case {
        const char* what;
        uint32_t shape, rgb;  // the colour given in its low three bytes
    };
    std::vector<Case> cases(9, Case{"segment", uint32_t(vqd::kShapeSegment), 0xFFFFFFu});
    const Case spheres[] = {
        {"P0", vqd::kShapeSphere, 0x00FFFFu}, {"P1", vqd::kShapeSphere, 0x00FFFFu},
        {"A", vqd::kShapeSphere, 0x0000FFu},  {"B", vqd::kShapeSphere, 0x00FF00u},
        {"C", vqd::kShapeSphere, 0xFF0000u},  {"contact", vqd::kShapeSphere, 0x00FFFFu},
        {"world contact", vqd::kShapeSphere, 0x00FFFFu},
    };
    cases.insert(cases.end(), std::begin(spheres), std::end(spheres));
    ASSERT_EQ(shapes.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(shapes[i].shape, cases[i].shape) << i << " " << cases[i].what;
        EXPECT_EQ(shapes[i].colour & 0xFFFFFFu, cases[i].rgb) << i << " " << cases[i].what;
    }
}

}  // namespace
