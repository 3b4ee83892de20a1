// The play-speed curve and its element under a camera set.
#include <gtest/gtest.h>

#include "engine/model/matrix_stack.h"
#include "src/hact/hact_play_speed.h"
#include "src/hact/hact_set_camera.h"
#include "tests/src/hact/hactc_fixture.h"

namespace {
namespace hactc_speed_test {

HActPlaySpeedCurve Curve(float start, float end, std::initializer_list<float> s, std::initializer_list<float> k) {
    HActPlaySpeedCurve c;
    c.start = start;
    c.end = end;
    int i = 0;
    for (float v : s) c.speeds[i++] = v;
    i = 0;
    for (float v : k) c.knots[i++] = v;
    return c;
}

hactc_fixture::Element SpeedRecord(float start, float end, std::initializer_list<float> s,
                                   std::initializer_list<float> k) {
    hactc_fixture::Element e;
    e.type = kHActElemPlaySpeed;
    e.start = start;
    e.end = end;
    uint32_t at = 288;
    for (float v : s) e.floats.push_back({at, v}), at += 4;
    at = 308;
    for (float v : k) e.floats.push_back({at, v}), at += 4;
    return e;
}

}  // namespace hactc_speed_test
}  // namespace

TEST(HActcPlaySpeed, EasesBetweenTheKnots) {
    const HActPlaySpeedCurve c = hactc_speed_test::Curve(10, 50, {1.0f, 0.2f, 0.4f, 1.0f, 2.0f}, {0.25f, 0.5f, 0.75f});
    struct Case {
        float frame, speed;
    };
    const Case cases[] = {
        {10, 1.0f},   // d = 0: S0
        {15, 0.6f},   // halfway through the first segment: the mean of S0 and S1
        {20, 0.2f},   // the first knot: S1
        {25, 0.3f},   // halfway S1 -> S2
        {30, 0.4f},   // S2
        {40, 1.0f},   // S3
        {45, 1.5f},   // halfway S3 -> S4
        {50, 2.0f},   // d = 1: S4
        {5, 0.6f},    // before the start: the first segment, eased as far back (t < 0)
    };
    for (const Case& k : cases) EXPECT_NEAR(HActPlaySpeedEase(c, k.frame), k.speed, 2e-3f) << k.frame;
}

TEST(HActcPlaySpeed, EmptySpanAndZeroFirstKnot) {
    // end = start: d = 0, the first segment's S0.
    EXPECT_FLOAT_EQ(HActPlaySpeedEase(hactc_speed_test::Curve(20, 20, {0.7f, 3, 3, 3, 3}, {0.5f, 0.6f, 0.7f}), 25), 0.7f);
    // k1 = 0: the first segment is never used; at d = 0 the speed is S1.
    EXPECT_FLOAT_EQ(HActPlaySpeedEase(hactc_speed_test::Curve(0, 10, {5, 0.3f, 1, 1, 1}, {0.0f, 0.5f, 0.7f}), 0), 0.3f);
    // A knot at 1: the last segment's length is 0, its first speed is used.
    EXPECT_FLOAT_EQ(HActPlaySpeedEase(hactc_speed_test::Curve(0, 10, {1, 1, 1, 0.8f, 9}, {0.2f, 0.5f, 1.0f}), 10), 0.8f);
}

TEST(HActcPlaySpeed, EachValueIsHandedOnTwiceThenTheHoldIsReleasedAtTheLastFrame) {
    const HActPlaySpeedCurve c = hactc_speed_test::Curve(0, 40, {1.0f, 0.2f, 0.2f, 0.2f, 0.2f}, {0.5f, 0.6f, 0.7f});
    float held = 0.0f;
    bool release = false;
    const float s0 = HActPlaySpeedEase(c, 0), s10 = HActPlaySpeedEase(c, 10), s20 = HActPlaySpeedEase(c, 20);
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(c, 0, &held, &release), s0 * 0.5f);
    EXPECT_FLOAT_EQ(held, s0);
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(c, 10, &held, &release), s0 * 0.5f);  // the held value once more
    EXPECT_EQ(held, 0.0f);
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(c, 20, &held, &release), s20 * 0.5f);
    EXPECT_NE(s10, s20);
    EXPECT_FALSE(release);
    HActPlaySpeedStep(c, 38.9f, &held, &release);
    EXPECT_FALSE(release);
    held = 0.7f;
    HActPlaySpeedStep(c, 39.0f, &held, &release);  // f >= end - 1
    EXPECT_TRUE(release);
    EXPECT_EQ(held, 0.0f);
}

TEST(HActcPlaySpeed, ZeroIsNeverHeldAndTheSpeedHasAFloor) {
    const HActPlaySpeedCurve c = hactc_speed_test::Curve(0, 40, {0, 0, 0, 0, 0}, {0.25f, 0.5f, 0.75f});
    float held = 0.0f;
    bool release = false;
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(c, 5, &held, &release), 1.1920929e-7f);
    EXPECT_EQ(held, 0.0f);
    const HActPlaySpeedCurve negative = hactc_speed_test::Curve(0, 40, {-2, -2, -2, -2, -2}, {0.25f, 0.5f, 0.75f});
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(negative, 5, &held, &release), 1.1920929e-7f);
}

TEST(HActcPlaySpeed, AnEmptySpanDropsTheHeldValueAndStartsFromTheFirstSpeed) {
    const HActPlaySpeedCurve c = hactc_speed_test::Curve(10, 10, {1, 2, 3, 4, 5}, {0.25f, 0.5f, 0.75f});
    float held = 0.7f;
    bool release = false;
    EXPECT_FLOAT_EQ(HActPlaySpeedStep(c, 5, &held, &release), 0.5f);
    EXPECT_FLOAT_EQ(held, 1.0f);
    EXPECT_FALSE(release);
}

TEST(HActcPlaySpeed, TheElementSetsThePlayDataSpeedAndRestoresItAtItsEnd) {
    const auto image = hactc_fixture::MakeNode(
        1, kHActNodeCamera, 0,
        {hactc_speed_test::SpeedRecord(0, 10, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, {0.25f, 0.5f, 0.75f})});
    hactc_fixture::ClockedPlayData clock(image);
    auto* set = new CHActCameraSet();
    clock.playData->sets[int(HActSetKind::kCamera)].push_back(set);
    set->Attach(clock.playData.get(), image.node());
    auto* element = dynamic_cast<CHActPlaySpeedSet*>(set->GetElement(0));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_phase, kHActPhaseSpeed);

    set->Update();  // frame 0: the start runs the curve
    EXPECT_FLOAT_EQ(clock.playData->speed, 0.5f);
    EXPECT_EQ(clock.playData->releaseHold, 0u);
    clock.StepTo(5);
    set->Update();
    EXPECT_FLOAT_EQ(element->lastFrame, 5.0f);
    clock.StepTo(9);
    set->Update();
    EXPECT_EQ(clock.playData->releaseHold, 1u);  // the last frame releases the whole-frame hold
    clock.playData->speed = 0.123f;
    clock.playData->speedSet = 0;  // a new frame of the clock step
    clock.StepTo(10);
    set->Update();  // the end
    EXPECT_FLOAT_EQ(clock.playData->speed, 0.5f);
}

// The clock step runs the selected camera's elements before it advances, so the element's speed is the one
// the timeline moves by in the same frame; the last frame's release takes the clock to the next whole frame.
TEST(HActcPlaySpeed, TheClockStepAdvancesByTheElementsSpeedAndLeavesTheHoldAtTheLastFrame) {
    const auto image = hactc_fixture::MakeNode(
        1, kHActNodeCamera, 0,
        {hactc_speed_test::SpeedRecord(0, 10, {0.4f, 0.4f, 0.4f, 0.4f, 0.4f}, {0.25f, 0.5f, 0.75f})});
    hactc_fixture::ClockedPlayData clock(image);
    auto* set = new CHActCameraSet();
    clock.playData->sets[int(HActSetKind::kCamera)].push_back(set);
    set->Attach(clock.playData.get(), image.node());
    clock.playData->chosenCameraIndex = 0;
    struct Case {
        float current;
        float next;  // at 60 frames per second the plain step would be current + 0.5
    };
    const Case cases[] = {
        {0.0f, 0.2f},
        {5.0f, 5.2f},
        {9.0f, 10.0f},  // f >= end - 1: the hold is released and the step ends on a whole frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        clock.StepTo(c.current);
        clock.playData->StepClock();
        EXPECT_FLOAT_EQ(clock.playData->speed, 0.2f);
        EXPECT_FLOAT_EQ(clock.next, c.next);
        EXPECT_EQ(clock.playData->releaseHold, 0u);
    }
}
