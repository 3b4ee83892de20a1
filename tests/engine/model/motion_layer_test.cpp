/*
 * Steps single motion layers by hand and checks the resulting time and event bits for looping,
 * clamped and zero-length motions. The motions are plain stack values, entered without node maps
 * in the table that the controller reads. A layer is first pointed at an entry, which also resets
 * its time and picks the loop bit, and is then advanced; the advance returns the same state that
 * it stores.
 */
#include "engine/model/motion_layer.h"

#include <gtest/gtest.h>

#include "engine/model/motion_object.h"

namespace {

using namespace vqd;

cgs_motion motion_of_length(uint32_t loops, int32_t length) {
    cgs_motion m{};
    m.reference_count = 1;
    m.flags = loops;
    m.length = length;
    m.rate = 1.0f;
    return m;
}

// Pointers run between the members, from controller to entries to the motions, so a copy would
// still point into the original; build one in place instead.
struct fixture {
    cgs_motion looping = motion_of_length(1, 30);
    cgs_motion clamped = motion_of_length(0, 30);
    cgs_motion empty_loop = motion_of_length(1, 0);
    cgs_motion_entry entries[3] = {{&looping, nullptr}, {&clamped, nullptr}, {&empty_loop, nullptr}};
    cgs_motion_controller controller{entries, 3};
};

struct step_case {
    int motion;       // 0 looping, 1 clamped, 2 looping of length 0
    float time;
    float delta;
    float want_time;
    uint32_t want_state;
};

TEST(MotionLayer, AdvanceTable) {
    // Speed and rate are both 1, so the time moves by delta. Looping 28 + 1 = 29 sets WrapNext
    // because another step reaches the length 30, while 27 + 1 = 28 doesn't. 0 + 70 loses 30 once
    // and stays at 40, with no look-ahead reported after a wrap.
    const step_case cases[] = {
        {0, 29.5f, 1.0f, 0.5f, 0x1 | kMotionLayerWrapped},
        {0, 0.0f, 70.0f, 40.0f, 0x1 | kMotionLayerWrapped},  // wraps once per step only
        {0, 28.0f, 1.0f, 29.0f, 0x1 | kMotionLayerWrapNext},  // look-ahead from the new time
        {0, 27.0f, 1.0f, 28.0f, 0x1},
        {0, 0.5f, -1.0f, 29.5f, 0x1 | kMotionLayerWrapped},
        {0, 1.5f, -1.0f, 0.5f, 0x1 | kMotionLayerWrapNext},
        {1, 30.0f, 1.0f, 30.0f, kMotionLayerAtEnd | kMotionLayerEndNext},
        {1, 30.0f, 0.0f, 30.0f, kMotionLayerAtEnd | kMotionLayerEndNext},
        {1, 28.0f, 1.0f, 29.0f, kMotionLayerEndNext},
        {1, 10.0f, 1.0f, 11.0f, 0},
        {1, 0.5f, -1.0f, 0.0f, kMotionLayerAtEnd | kMotionLayerEndNext},
        {1, 1.5f, -1.0f, 0.5f, kMotionLayerEndNext},
        // Length 0: the correction adds nothing, so the time never wraps; it always wraps next.
        {2, 0.0f, 1.0f, 1.0f, 0x1 | kMotionLayerWrapNext},
        {2, 0.0f, -1.0f, -1.0f, 0x1 | kMotionLayerWrapNext},
    };
    for (const step_case& c : cases) {
        fixture f;
        cgs_motion_layer layer{};
        cgs_motion_layer_set(&f.controller, &layer, c.motion);
        layer.time = c.time;
        layer.speed = 1.0f;
        layer.state |= 0xF000;  // old events are cleared by the step
        const uint32_t state = cgs_motion_layer_advance(&f.controller, &layer, c.delta);
        EXPECT_EQ(state, c.want_state) << c.motion << " " << c.time << " " << c.delta;
        EXPECT_EQ(layer.state, c.want_state);
        EXPECT_FLOAT_EQ(layer.time, c.want_time) << c.motion << " " << c.time << " " << c.delta;
    }
}

TEST(MotionLayer, ClampedLayerKeepsItsEndEventsOnEveryForwardStep) {
    fixture f;
    cgs_motion_layer layer{};
    cgs_motion_layer_set(&f.controller, &layer, 1);
    layer.speed = 1.0f;
    // The end is reached on the 30th step and the other five push against it, so the steps below
    // must report both events although the time no longer moves.
    for (int i = 0; i < 35; ++i) cgs_motion_layer_advance(&f.controller, &layer, 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cgs_motion_layer_advance(&f.controller, &layer, 1.0f), kMotionLayerAtEnd | kMotionLayerEndNext);
}

TEST(MotionLayer, StepScalesByRateAndSpeed) {
    fixture f;
    f.clamped.rate = 0.5f;
    cgs_motion_layer layer{};
    cgs_motion_layer_set(&f.controller, &layer, 1);
    layer.speed = 2.0f;
    cgs_motion_layer_advance(&f.controller, &layer, 3.0f);
    // 3 x rate 0.5 x speed 2 = 3.
    EXPECT_FLOAT_EQ(layer.time, 3.0f);
}

TEST(MotionLayer, SetAndSetFlags) {
    fixture f;
    // The leftover time shows that setting a motion rewinds the layer. The result is 1 for
    // looping, 0 for clamped and -1 for no motion.
    cgs_motion_layer layer{0xABCD, 0, 5.0f, 1.0f};
    EXPECT_EQ(cgs_motion_layer_set(&f.controller, &layer, 0), 1);
    EXPECT_EQ(layer.time, 0.0f);
    EXPECT_EQ(cgs_motion_layer_set(&f.controller, &layer, 1), 0);
    layer.time = 3;
    EXPECT_EQ(cgs_motion_layer_set(&f.controller, &layer, -1), -1);
    EXPECT_EQ(layer.state, 0u);
    EXPECT_EQ(layer.time, 0.0f);
    EXPECT_EQ(layer.motion, -1);

    // In the last argument bit 1 says that the flags decide and bit 0 then says whether to loop,
    // so 2 stops looping motion 0 and 3 makes clamped motion 1 loop.
    EXPECT_EQ(cgs_motion_layer_set_flags(&f.controller, &layer, 0, 2), 0);  // bit 1 alone: not looping
    EXPECT_EQ(cgs_motion_layer_set_flags(&f.controller, &layer, 1, 3), 1);  // flags override the motion
    EXPECT_EQ(cgs_motion_layer_set_flags(&f.controller, &layer, 0, 0), 1);  // no flags: the motion decides
    EXPECT_EQ(layer.motion, 0);
}

TEST(MotionLayer, LayerWithoutMotionGetsStateZero) {
    fixture f;
    // Starts with old bits set and motion -1, so the zero must have been written by the step.
    cgs_motion_layer layer{0x8001, -1, 4.0f, 1.0f};
    EXPECT_EQ(cgs_motion_layer_advance(&f.controller, &layer, 1.0f), 0u);
    EXPECT_EQ(layer.state, 0u);
}


}  // namespace
