// The camera, path and hotel-door sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/model/matrix_stack.h"
#include "engine/model/motion_thread.h"
#include "src/hact/hact_set_camera.h"
#include "tests/src/hact/hactc_fixture.h"

namespace {
namespace hactc_camera_test {

// Sets the two values the camera set combines over its records; start and the remaining fields
// keep the fixture's defaults.
hactc_fixture::Element CameraRecord(float end, float speed) {
    hactc_fixture::Element e;
    e.type = kHActElemCameraMotion;
    e.end = end;
    e.speed = speed;
    return e;
}

// Pairs a node field offset with its value: translation from 292, turns in degrees from 308, scale
// from 324. Each triple is three consecutive floats, and the words at 304 and 320 between the
// triples are left unset.
std::vector<std::pair<uint32_t, float>> PathFields(float tx, float ty, float tz, float rx, float ry, float rz,
                                                   float sx, float sy, float sz) {
    return {{292, tx}, {296, ty}, {300, tz}, {308, rx}, {312, ry}, {316, rz}, {324, sx}, {328, sy}, {332, sz}};
}

// Row-vector layout: elements 0 to 11 hold the three axis rows, and 12 to 14 the translation that
// the tests below read.
void Identity(float m[16]) {
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

}  // namespace hactc_camera_test
}  // namespace

TEST(HActcCameraSet, EndFrameIsTheLargestAndSpeedTheFirstNonZero) {
    struct Case {
        float end1, speed1, end2, speed2, wantEnd, wantSpeed;
    };
    // The end frame and the speed are chosen independently. In the first case the end comes from
    // the second record (120) while the speed stays 1.5, although 2.0 is larger; with no non-zero
    // speed the result is 0.
    const Case cases[] = {
        {90, 1.5f, 120, 2.0f, 120, 1.5f},
        {120, 0.0f, 90, 2.0f, 120, 2.0f},  // the first speed is 0: the second's
        {30, 0.0f, 20, 0.0f, 30, 0.0f},
    };
    for (const Case& c : cases) {
        const auto image = hactc_fixture::MakeNode(
            1, kHActNodeCamera, 0,
            {hactc_camera_test::CameraRecord(c.end1, c.speed1), hactc_camera_test::CameraRecord(c.end2, c.speed2)});
        hactc_fixture::ClockedPlayData clock(image);
        CHActCameraSet set;
        // The set receives raw pointers into the clock and the image; both are declared before it
        // and so outlive it.
        set.Attach(clock.playData.get(), image.node());
        EXPECT_FLOAT_EQ(set.GetCameraEndFrame(), c.wantEnd);
        EXPECT_FLOAT_EQ(set.GetEndFrame(), c.wantEnd);
        EXPECT_FLOAT_EQ(set.GetCameraSpeed(), c.wantSpeed);
        // Fatal on a mismatch, because the next check dereferences the same cast.
        ASSERT_NE(dynamic_cast<CHActCameraMotionSet*>(set.GetElement(0)), nullptr);
        // A camera motion without a loadable file stays inert: no path, and its update does nothing.
        EXPECT_EQ(dynamic_cast<CHActCameraMotionSet*>(set.GetElement(0))->GetClipEntry(), nullptr);
        set.Update();
    }
}

TEST(HActcPathSet, DegreesBecomeSixteenBitAngles) {
    struct Case {
        float degrees;
        int32_t angle;
    };
    // A full turn is 65536 units and the fraction is cut towards zero: 0.01 degrees is 1.82 units
    // and gives 1, while -0.001 is -0.18 and gives 0, not -1. 180 degrees stays 32768 and does not
    // wrap to a negative 16-bit value.
    const Case cases[] = {{90, 16384}, {45, 8192}, {180, 32768}, {-90, -16384}, {0.01f, 1}, {-0.001f, 0}};
    for (const Case& c : cases) EXPECT_EQ(HActDegreesToAngle16(c.degrees), c.angle) << c.degrees;
}

TEST(HActcPathSet, TransformTranslatesThenTurnsThenScales) {
    const auto image = hactc_fixture::MakeNode(2, kHActNodePath, 0, {},
                                               hactc_camera_test::PathFields(1, 2, 3, 0, 90, 0, 1, 1, 1));
    float m[16];
    hactc_camera_test::Identity(m);
    m[12] = 10.0f;  // the parent is already moved along x
    ApplyHActPathTransform(m, image.node());
    EXPECT_FLOAT_EQ(m[12], 11.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    // A quarter turn about y: the x axis becomes (cos, 0, -sin) of 16384.
    EXPECT_NEAR(m[0], vqd::angle16_cos(16384), 1e-6f);
    EXPECT_NEAR(m[2], -vqd::angle16_sin(16384), 1e-6f);
    EXPECT_NEAR(m[8], 1.0f, 1e-6f);

    // The translation is in the parent's (turned) space, and scale 0 collapses an axis.
    const auto second = hactc_fixture::MakeNode(3, kHActNodePath, 0, {},
                                                hactc_camera_test::PathFields(1, 0, 0, 0, 0, 0, 2, 0, 1));
    // Works on the matrix the first call left. Its x axis now points along -z, so moving by 1
    // along x takes z from 3 to 2 and leaves x at 11.
    ApplyHActPathTransform(m, second.node());
    EXPECT_NEAR(m[12], 11.0f, 1e-5f);
    EXPECT_NEAR(m[14], 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(m[4], 0.0f);
    EXPECT_FLOAT_EQ(m[5], 0.0f);
    EXPECT_FLOAT_EQ(m[6], 0.0f);
    // The x scale of 2 doubles the length of row 0, so its squared length is 4.
    EXPECT_NEAR(m[2] * m[2] + m[0] * m[0], 4.0f, 1e-5f);
}

TEST(HActcPathSet, TurnsAboutXThenYThenZ) {
    // x 90, then z 90.
    const auto image = hactc_fixture::MakeNode(2, kHActNodePath, 0, {},
                                               hactc_camera_test::PathFields(0, 0, 0, 90, 0, 90, 1, 1, 1));
    float m[16];
    hactc_camera_test::Identity(m);
    ApplyHActPathTransform(m, image.node());
    // Rz x Rx (row-vector matrices): x -> (0, 0, 1), y -> (-1, 0, 0), z -> (0, -1, 0).
    const float want[12] = {0, 0, 1, 0, -1, 0, 0, 0, 0, -1, 0, 0};
    // The order shows in the first row: x goes to y by the z turn, then to z by the x turn. The
    // opposite order would give (0, 1, 0).
    for (int i = 0; i < 12; ++i) EXPECT_NEAR(m[i], want[i], 1e-6f) << i;
}

TEST(HActcPathSet, SetupAndUpdateApplyTheNodeTransformOnTheThreadStack) {
    const auto image = hactc_fixture::MakeNode(2, kHActNodePath, 0, {},
                                               hactc_camera_test::PathFields(0, 5, 0, 0, 0, 0, 1, 1, 1));
    hactc_fixture::ClockedPlayData clock(image);
    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    // The test works on its own stack level and pops it at the end. The checks in between are
    // non-fatal, so a mismatch cannot skip the pop.
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    CHActPathSet set;
    set.Attach(clock.playData.get(), image.node());
    // Attaching alone has already applied the transform, before any update.
    EXPECT_FLOAT_EQ(stack->top[13], 5.0f);
    // The transform multiplies onto the top matrix, so without this reset the update would move y
    // from 5 to 10.
    stack->load_identity();
    set.Update();
    EXPECT_FLOAT_EQ(stack->top[13], 5.0f);
    stack->pop();
}

TEST(HActcHotelDoorSet, OnlyShowAndHideRangesMakeDoorElementsThatPublishTheTransform) {
    hactc_fixture::Element show;
    show.type = kHActElemShow;
    show.start = 0;
    show.end = 10;
    hactc_fixture::Element camera;
    camera.type = kHActElemCameraMotion;
    hactc_fixture::Element effect;
    effect.type = kHActElemEffect;
    const auto image = hactc_fixture::MakeNode(4, kHActNodeActor, kHActSubHotelDoor, {camera, show, effect});
    hactc_fixture::ClockedPlayData clock(image);
    CHActHotelDoorSet set;
    set.Attach(clock.playData.get(), image.node());
    // Elements keep the index of their record: the camera at 0 and the effect at 2 leave empty
    // entries, and the show range stays at 1.
    EXPECT_EQ(set.GetElement(0), nullptr);
    EXPECT_EQ(set.GetElement(2), nullptr);
    ASSERT_NE(dynamic_cast<CHActHotelDoorSet::MotionElement*>(set.GetElement(1)), nullptr);
    EXPECT_EQ(set.GetElement(1)->m_phase, kHActPhasePlain);

    vqd::cmm_matrix_stack* stack = vqd::cgs_thread_matrix_stack();
    ASSERT_TRUE(stack->push());
    stack->load_identity();
    stack->top[12] = 7.0f;
    // The published transform is a global, so it is cleared to keep an earlier value from passing
    // the check for 7.
    g_hactHotelDoorTransform[12] = 0.0f;
    set.Update();  // frame 0: the start (no per-frame work yet)
    clock.StepTo(3);
    set.Update();  // in range: the transform is published
    EXPECT_FLOAT_EQ(g_hactHotelDoorTransform[12], 7.0f);
    // A different value on the stack makes a late publish visible: at frame 12, past the end at
    // 10, the global must still hold 7, not 9.
    stack->top[12] = 9.0f;
    clock.StepTo(12);
    set.Update();  // past the end: the last value stays
    EXPECT_FLOAT_EQ(g_hactHotelDoorTransform[12], 7.0f);
    stack->pop();
}
