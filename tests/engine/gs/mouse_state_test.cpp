/*
 * Drives the mouse tracker through simulated window input and checks the record it fills. The
 * fixture places the cursor at (100, 50) and starts tracking; a test then moves the cursor or
 * changes a button and calls mouse_update, which turns the difference since the previous update
 * into movement and button edges.
 */
#include "engine/gs/mouse_state.h"

#include <gtest/gtest.h>

#include "platform/window/control.h"
#include "platform/window/input.h"

namespace {

class MouseState : public ::testing::Test {
protected:
    void SetUp() override {
        plat::window::control().reset();
        // The cursor must be placed before mouse_start, which takes its position as the baseline;
        // otherwise the first update would report a jump.
        plat::window::control().move_mouse(100, 50);
        ASSERT_EQ(vqd::mouse_start(0x80000007u), 0);
    }
    void TearDown() override {
        vqd::mouse_stop();
        plat::window::control().reset();
    }
};

TEST_F(MouseState, StartsAtTheCursorWithOneRecord) {
    EXPECT_EQ(vqd::mouse_record_count(), 1u);
    EXPECT_EQ(vqd::mouse_options(), 7u);  // bit 31 cleared
    const vqd::mouse_state_record* r = vqd::mouse_record(0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cursor_x, 100);
    EXPECT_EQ(r->cursor_y, 50);
    EXPECT_EQ(vqd::mouse_record(1), nullptr);  // beyond the count
    vqd::mouse_update();
    EXPECT_EQ(r->move_x, 0);  // the cursor has not moved since the start
    EXPECT_EQ(r->move_y, 0);
}

TEST_F(MouseState, MovementIsTheDifferenceSinceTheLastUpdate) {
    plat::window::control().move_mouse(90, 70);
    vqd::mouse_update();
    const vqd::mouse_state_record* r = vqd::mouse_record(0);
    EXPECT_EQ(r->move_x, -10);
    EXPECT_EQ(r->move_y, 20);
    vqd::mouse_update();
    EXPECT_EQ(r->move_x, 0);
}

// Button n is bit n of the masks: button 0 gives 1, button 2 gives 4, both held give 5. The record
// pointer is fetched once and reread, so updates must write in place.
TEST_F(MouseState, ButtonEdgesLastOneUpdate) {
    const vqd::mouse_state_record* r = vqd::mouse_record(0);
    plat::window::control().mouse_button(0, true);
    vqd::mouse_update();
    EXPECT_EQ(r->buttons, 1u);
    EXPECT_EQ(r->pressed, 1u);
    EXPECT_EQ(r->released, 0u);
    plat::window::control().mouse_button(2, true);
    vqd::mouse_update();
    EXPECT_EQ(r->buttons, 5u);
    EXPECT_EQ(r->pressed, 4u);  // the left button is no longer new
    plat::window::control().mouse_button(0, false);
    plat::window::control().mouse_button(2, false);
    vqd::mouse_update();
    EXPECT_EQ(r->buttons, 0u);
    EXPECT_EQ(r->pressed, 0u);
    EXPECT_EQ(r->released, 5u);
    vqd::mouse_update();
    EXPECT_EQ(r->released, 0u);
}

TEST_F(MouseState, StoppingEmptiesTheRecords) {
    vqd::mouse_stop();
    EXPECT_EQ(vqd::mouse_record_count(), 0u);
    EXPECT_EQ(vqd::mouse_record(0), nullptr);
    vqd::mouse_update();  // nothing to update
}

}  // namespace
