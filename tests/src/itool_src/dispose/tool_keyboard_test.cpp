/*
 * Checks the tool's key states and the drag rectangle's outline against a headless keyboard and a
 * recorder of draw calls. Key states are sampled: a test changes a key, calls Update and then
 * reads the pressed, held and released tables, which come from comparing this sample with the one
 * before. The rectangle takes two corners in window pixels through Begin and Update, and Draw
 * turns them into lines in drawing units once active is set.
 */
#include "src/itool_src/dispose/tool_keyboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/gs/render_context.h"
#include "engine/gs/matrix_stack_heap.h"
#include "platform/window/control.h"
#include "tests/support/recording_context.h"

namespace {

// The keyboard is shared by the whole process, so it is reset on both sides of a test; a key left
// down would appear as a fresh press in the next one.
class ToolKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { plat::window::control().reset(); }
    void TearDown() override { plat::window::control().reset(); }
};

constexpr uint32_t kKeyA = 0x41;

TEST_F(ToolKeyboardTest, EdgesLastOneUpdateAndHeldFollowsTheKey) {
    ToolKeyboard keys;
    struct Step {
        int action;  // 1 down, -1 up, 0 nothing before the update
        uint8_t pressed, held, released;
    };
    const Step steps[] = {
        {1, 1, 1, 0},   // goes down
        {0, 0, 1, 0},   // held
        {0, 0, 1, 0},   // still held on the third update
        {-1, 0, 0, 1},  // goes up
        {0, 0, 0, 0},   // released lasts one update
    };
    int i = 0;
    for (const Step& s : steps) {
        // The key changes before the update because Update sees only the state at the moment it
        // runs.
        if (s.action > 0) plat::window::control().key_down(kKeyA);
        if (s.action < 0) plat::window::control().key_up(kKeyA);
        keys.Update();
        EXPECT_EQ(keys.pressed[kKeyA], s.pressed) << "update " << i;
        EXPECT_EQ(keys.held[kKeyA], s.held) << "update " << i;
        EXPECT_EQ(keys.released[kKeyA], s.released) << "update " << i;
        EXPECT_EQ(keys.held[kKeyA + 1], 0) << "other keys stay up";
        ++i;
    }
}

TEST_F(ToolKeyboardTest, AKeyTappedBetweenUpdatesIsNotSeenAndItsToggleBitCountsAsUp) {
    ToolKeyboard keys;
    keys.Update();
    plat::window::control().tap_key(kKeyA);
    uint8_t state[256] = {};
    ASSERT_TRUE(plat::window::get_keyboard_state(state));
    // In a key's byte 0x80 means down and 0x01 is the toggle. A test for a nonzero byte would take
    // this released key for a held one, so only the high bit may count.
    ASSERT_EQ(state[kKeyA], 0x01) << "only the toggle bit is left";
    keys.Update();
    EXPECT_EQ(keys.pressed[kKeyA], 0);
    EXPECT_EQ(keys.held[kKeyA], 0);
    EXPECT_EQ(keys.released[kKeyA], 0);
    plat::window::control().key_down(kKeyA);  // the second press clears the toggle
    ASSERT_TRUE(plat::window::get_keyboard_state(state));
    // The tap turned the toggle on and this press turns it off again, leaving the down bit alone.
    EXPECT_EQ(state[kKeyA], 0x80);
    keys.Update();
    EXPECT_EQ(keys.pressed[kKeyA], 1);
}

// The outline's vertices as drawn.
std::vector<DragRect::Vertex> Drawn(const zelk_test::recording_context& rc) {
    std::vector<DragRect::Vertex> out;
    for (const zelk_test::recorded_draw& d : rc.draws()) {
        EXPECT_EQ(d.kind, 2u) << "a line list";
        EXPECT_EQ(d.stride, sizeof(DragRect::Vertex));
        const size_t n = d.vertices.size() / sizeof(DragRect::Vertex);
        for (size_t i = 0; i < n; ++i) {
            DragRect::Vertex v;
            // Copied out because the recorder holds plain bytes, which need not be aligned for a
            // Vertex.
            std::memcpy(&v, d.vertices.data() + i * sizeof v, sizeof v);
            out.push_back(v);
        }
    }
    return out;
}

TEST(DragRect, TheOutlineCoversItsEdgePixelsInDrawingUnits) {
    struct Case {
        uint16_t bx, by, ux, uy;
        float x0, y0, x1, y1;
    };
    const Case cases[] = {
        // Corners in any order: the smaller is the left (top) edge; width 61, height 151.
        {100, 50, 40, 200, 32.0f, 53.0f, 32.0f + 61 / 1.25f, 53.0f + 151 / 0.9375f},
        // Coinciding corners: one pixel wide and high.
        {10, 10, 10, 10, 8.0f, 10.0f, 8.0f + 1 / 1.25f, 10.0f + 1 / 0.9375f},
        // The far corner of the 1280 x 720 window.
        {0, 0, 1279, 719, 0.0f, 0.0f, 1024.0f, 768.0f},
    };
    // The 1280 x 720 window maps to 1024 x 768 units, so x is divided by 1.25 and y by 0.9375.
    // Both corner pixels belong to the rectangle: 40 to 100 is 61 wide. The left top corner is cut
    // to whole units, 50 / 0.9375 = 53.3 giving 53, but the size keeps its fraction, 61 / 1.25 =
    // 48.8.
    for (const Case& c : cases) {
        zelk_test::recording_context rc;
        DragRect rect;
        rect.Begin(c.bx, c.by);
        rect.Update(c.ux, c.uy);
        // Begin's corner stays as given even when the other corner lies to its left; the sorting
        // happens without changing it.
        EXPECT_EQ(rect.startX, c.bx);
        // Begin and Update do not switch the rectangle on, so the test does it by hand.
        rect.active = 1;
        rect.Draw();
        const std::vector<DragRect::Vertex> v = Drawn(rc);
        ASSERT_EQ(v.size(), 8u) << c.bx;
        // Left, bottom, right and top edge.
        const float want[8][2] = {{c.x0, c.y0}, {c.x0, c.y1}, {c.x0, c.y1}, {c.x1, c.y1},
                                  {c.x1, c.y1}, {c.x1, c.y0}, {c.x1, c.y0}, {c.x0, c.y0}};
        for (int i = 0; i < 8; ++i) {
            EXPECT_FLOAT_EQ(v[size_t(i)].x, want[i][0]) << c.bx << " vertex " << i;
            EXPECT_FLOAT_EQ(v[size_t(i)].y, want[i][1]) << c.bx << " vertex " << i;
            EXPECT_EQ(v[size_t(i)].z, 0.0f);
            EXPECT_EQ(v[size_t(i)].colour, 0xFFFFFFFFu);
        }
        EXPECT_EQ(rc.context()->blend_key & 0xF, 3u);
    }
}

TEST(DragRect, AnInactiveRectangleDrawsNothingAndTheMatrixStackIsLeftAsFound) {
    ASSERT_EQ(vqd::gs_create_matrix_stacks(vqd::kMatrixStackDefaultCapacity), 0);
    vqd::cmm_matrix_stack* stack = vqd::gs_current_matrix_stack();
    ASSERT_NE(stack, nullptr);
    stack->top[12] = 5.0f;  // a translation the outline must not keep
    const uint32_t depth = stack->depth;
    zelk_test::recording_context rc;
    DragRect rect;
    rect.Begin(1, 2);
    rect.Draw();
    EXPECT_TRUE(rc.draws().empty());
    rect.active = 1;
    rect.Draw();
    // All four edges go out in a single draw call.
    EXPECT_EQ(rc.draws().size(), 1u);
    // Draw may use the stack for its own matrix but has to leave both the depth and the top entry
    // as they were, or whatever is drawn next would be shifted.
    EXPECT_EQ(stack->depth, depth);
    EXPECT_EQ(stack->top[12], 5.0f);
    vqd::gs_destroy_matrix_stacks();
}

}  // namespace
