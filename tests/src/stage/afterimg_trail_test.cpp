/*
 * Checks a trail from recording to drawing. HandTrail steps a trail without the action, for the
 * tests of the pose ring, the state changes and the end; AfterImageTrailDraw starts trails through
 * a character draw and reads the copies from the draw log. The copy grid and the screen rectangles
 * are mostly tested as plain calculations. Time runs the same way throughout: an update records
 * its pose at the current m_now and then moves m_now on by 1, so after n updates of a recording
 * trail the newest pose has time n - 1.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/gs/gs_immediate.h"
#include "src/mesh_human.h"
#include "tests/src/stage/afterimg_fixture.h"
#include "tests/support/graphics_fixture.h"

namespace {

using AfterImageTrail = AfterImageTest;

// A direct trail made and stepped by hand, the palette's frame value following the update number.
struct HandTrail {
    // The descriptor points at ch.draw inside this object, so a HandTrail must stay where it was
    // built. tune may change the descriptor before Init sees it; being a plain function pointer,
    // it accepts only lambdas without captures. The result of Init goes to ok because a
    // constructor cannot use ASSERT.
    explicit HandTrail(uint32_t bones, AfterImageDesc (*tune)(AfterImageDesc) = nullptr) : ch(bones) {
        AfterImageDesc d = ch.Desc();
        if (tune != nullptr) d = tune(d);
        ok = trail.Init(d);
    }
    // The frame value has to be set before the update, which records the palette and then advances
    // m_now. That way the x translation of each pose equals its sample time.
    bool Step() {
        ch.SetFrame(trail.m_now);
        return trail.Update();
    }
    // Declared before the trail, so it is destroyed after it and the trail's source outlives the
    // trail.
    AfterImageCharacter ch;
    AfterImageOptionDirect trail;
    bool ok = false;
};

TEST_F(AfterImageTrail, SixtyRecordingFramesRecordSixtyOnePosesThenEndThirtyUpdatesLater) {
    HandTrail h(4);
    ASSERT_TRUE(h.ok);
    int updates = 0;
    // Starts below 0 so that the first pose, at time 0, counts as new.
    float lastRecorded = -1.0f;
    int recorded = 0;
    // The limit of 500 ends the loop if the trail does not.
    while (updates < 500) {
        const bool alive = h.Step();
        ++updates;
        const AfterImageOption::Sample* newest = h.trail.Newest();
        // Once recording has stopped, the newest sample keeps its time, so only a changed time
        // counts as another pose. The pointer is null when the ring is empty, as it is after the
        // last update.
        if (newest != nullptr && newest->time != lastRecorded) {
            ++recorded;
            lastRecorded = newest->time;
            EXPECT_EQ(newest->pose[0][3], newest->time);  // the pose of that update
        }
        if (updates == 61) {
            EXPECT_EQ(h.trail.GetState(), AfterImageOption::kStopped);
        }
        if (!alive) break;
    }
    // The poses have times 0 to 60. The last is recorded in update 61, and 30 more updates bring
    // the end at 91.
    EXPECT_EQ(recorded, 61);
    EXPECT_EQ(lastRecorded, 60.0f);
    EXPECT_EQ(updates, 91);  // 30 ring slots, one leaving per update
    EXPECT_EQ(h.trail.GetState(), AfterImageOption::kEnded);
    EXPECT_EQ(h.trail.UsedCount(), 0u);
}

TEST_F(AfterImageTrail, RingHoldsThirtyPosesAndOverwritesTheOldest) {
    HandTrail h(2);
    // Times 0 to 44 are recorded into 30 slots, so 0 to 14 are overwritten and 15 is the oldest
    // left.
    for (int i = 0; i < 45; ++i) h.Step();
    EXPECT_EQ(h.trail.UsedCount(), AfterImageOption::kSamples);
    EXPECT_EQ(h.trail.Newest()->time, 44.0f);
    EXPECT_EQ(h.trail.Oldest()->time, 15.0f);
    EXPECT_EQ(h.trail.Oldest()->pose[0][3], 15.0f);
}

TEST_F(AfterImageTrail, ReferenceBoneIsTenOnlyWhenTheModelHasBoneTen) {
    struct Case {
        uint32_t bones;
        uint32_t reference;
    };
    // Bone numbers start at 0, so 11 bones are the fewest that include bone 10; a model with 10
    // falls back to bone 0.
    for (const Case c : {Case{1, 0}, Case{9, 0}, Case{10, 0}, Case{11, 10}, Case{40, 10}}) {
        HandTrail h(c.bones);
        ASSERT_TRUE(h.ok) << c.bones;
        EXPECT_EQ(h.trail.m_referenceBone, c.reference) << c.bones;
        // The bind vector of that bone (x = bone number), moved by its recorded matrix.
        EXPECT_EQ(h.trail.m_referencePoint[0], static_cast<float>(c.reference)) << c.bones;
        // Calls Update directly, since Step would replace the 7 with m_now. With reference bone 10
        // the bind vector (10, 0.5, 0.25) is moved by (7, 10, 0) to (17, 10.5, 0.25).
        h.ch.SetFrame(7.0f);
        h.trail.Update();
        const float* ref = h.trail.Newest()->reference;
        const float boneY = static_cast<float>(c.reference);
        EXPECT_FLOAT_EQ(ref[0], static_cast<float>(c.reference) + 7.0f) << c.bones;
        EXPECT_FLOAT_EQ(ref[1], 0.5f + boneY) << c.bones;
        EXPECT_FLOAT_EQ(ref[2], 0.25f) << c.bones;
    }
}

TEST_F(AfterImageTrail, DescriptorIsTakenWithTheIntervalFloorAndScaledColourAlphas) {
    HandTrail h(2, [](AfterImageDesc d) {
        // An interval of 0 is raised to 0.01, which keeps the distance between copies above zero.
        // The alphas are stored times 1.6, so 0.5 becomes 0.8 and 0.25 becomes 0.4.
        d.interval = 0.0f;
        d.colourA[3] = 0.5f;
        d.colourB[3] = 0.25f;
        d.recordingFrames = -1;
        return d;
    });
    ASSERT_TRUE(h.ok);
    EXPECT_FLOAT_EQ(h.trail.m_interval, 0.01f);
    EXPECT_FLOAT_EQ(h.trail.m_colourA[3], 0.8f);
    EXPECT_FLOAT_EQ(h.trail.m_colourB[3], 0.4f);
    EXPECT_EQ(h.trail.m_remaining, -1);
    // The trail leaves kNew only with its first update, not with Init.
    EXPECT_EQ(h.trail.GetState(), AfterImageOption::kNew);
    // Recording until stopped: still recording after many updates; Stop records once more.
    for (int i = 0; i < 100; ++i) h.Step();
    EXPECT_EQ(h.trail.GetState(), AfterImageOption::kRecording);
    // The 100 steps recorded times 0 to 99. Stop takes effect in the next update, which still
    // records a pose, hence the newest time of 100.
    h.trail.Stop();
    h.Step();
    EXPECT_EQ(h.trail.GetState(), AfterImageOption::kStopped);
    EXPECT_EQ(h.trail.Newest()->time, 100.0f);
}

TEST_F(AfterImageTrail, FirstRootIsBoneZeroAtTheFirstUpdateTurnedIntoFourByFour) {
    HandTrail h(2);
    h.ch.SetFrame(3.0f);
    h.trail.Update();
    h.ch.SetFrame(9.0f);
    h.trail.Update();
    // The first root keeps the 3 of the first update, while the current root follows the character
    // to 9.
    EXPECT_EQ(h.trail.m_firstRoot[12], 3.0f);  // translation in the last row
    EXPECT_EQ(h.trail.m_currentRoot[12], 9.0f);
    EXPECT_EQ(h.trail.m_currentRoot[13], 0.0f);  // bone 0's y
    EXPECT_EQ(h.trail.m_currentRoot[15], 1.0f);
    EXPECT_EQ(h.trail.m_currentRoot[3], 0.0f);
    const float skew[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    float out[16];
    AfterImageRootMatrix(skew, out);
    // The three rows of four become columns, and a fourth column of 0, 0, 0, 1 is added. The
    // translation 4, 8, 12 thus moves from the ends of the rows into the last row.
    const float want[16] = {1, 5, 9, 0, 2, 6, 10, 0, 3, 7, 11, 0, 4, 8, 12, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(AfterImageCopyGrid, DefaultsGiveEightOrNineCopiesFadingOverTheOlderHalf) {
    struct Case {
        float now;
        uint32_t copies;
        float first;
    };
    // interval 3.5, length 30, phase 0.2
    for (const Case c : {Case{30.0f, 8, 27.0f}, Case{100.0f, 8, 97.0f}, Case{31.0f, 9, 30.7f}}) {
        // Copy times are now x phase + k x interval, from the latest one not after now down to the
        // tail. At now 30 that is 6 + 6 x 3.5 = 27, then 23.5 and so on to 2.5, which makes 8; the
        // next, -1, lies below the tail at 0. At now 31 the first is 30.7 and the last 2.7, which
        // makes 9.
        AfterImageCopyGrid g{c.now, 30.0f, 3.5f, 0.2f, 0.0f, 0.5f};
        float t[64];
        const uint32_t n = g.Times(t, 64);
        EXPECT_EQ(n, c.copies) << c.now;
        EXPECT_NEAR(t[0], c.first, 1e-4f) << c.now;
        for (uint32_t i = 1; i < n; ++i) EXPECT_NEAR(t[i - 1] - t[i], 3.5f, 1e-4f);
        EXPECT_GT(t[n - 1], g.Tail());
    }
    AfterImageCopyGrid g{100.0f, 30.0f, 3.5f, 0.2f, 0.0f, 0.5f};
    struct Ramp {
        float t, r;
    };
    // The tail is at 70 and the fade takes half the length, 15 frames. Opacity is therefore full
    // down to time 85 and falls evenly from there: 77.5 is halfway and gives 0.5.
    for (const Ramp r : {Ramp{99.9f, 1.0f}, Ramp{85.0f, 1.0f}, Ramp{77.5f, 0.5f}, Ramp{70.0f, 0.0f}}) {
        EXPECT_NEAR(g.Ramp(r.t), r.r, 1e-5f) << r.t;
    }
    // A fade-in share makes the copies next to the character start at 0.
    AfterImageCopyGrid in{100.0f, 30.0f, 3.5f, 0.2f, 0.2f, 0.5f};
    // A share of 0.2 of the length 30 is 6 frames, so the ramp climbs from 0 at time 100 through
    // 0.5 at 97 to 1 at 94.
    EXPECT_NEAR(in.Ramp(100.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(in.Ramp(97.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(in.Ramp(94.0f), 1.0f, 1e-5f);
}

TEST(AfterImageCopyGrid, CopiesFallBackPointEightFramesPerUpdateUntilANewOneComesInFront) {
    float prev[64];
    AfterImageCopyGrid g0{200.0f, 30.0f, 3.5f, 0.2f, 0.0f, 0.5f};
    // At now 200 the first copy is 40 + 45 x 3.5 = 197.5, and at 201 it is 40.2 + 157.5 = 197.7.
    // It moves by 0.2 while the character moves by 1, so the gap grows from 2.5 to 3.3.
    g0.Times(prev, 64);
    float cur[64];
    AfterImageCopyGrid g1{201.0f, 30.0f, 3.5f, 0.2f, 0.0f, 0.5f};
    g1.Times(cur, 64);
    // The first copy time 200 x 0.2 + k x 3.5 grows by 0.2 per update (or a whole step more).
    const float d = cur[0] - prev[0];
    // 3.7 is 0.2 plus a whole interval of 3.5, the jump seen when a new copy comes in front. The
    // distance check below applies only when the same copy is still first.
    EXPECT_TRUE(std::fabs(d - 0.2f) < 1e-3f || std::fabs(d - 3.7f) < 1e-3f) << d;
    // Its distance behind the character grows by 0.8.
    if (std::fabs(d - 0.2f) < 1e-3f) {
        EXPECT_NEAR((201.0f - cur[0]) - (200.0f - prev[0]), 0.8f, 1e-3f);
    }
}

TEST(AfterImageCopyGrid, IntervalBelowTheTimePrecisionEndsInsteadOfLooping) {
    // At a million frames a float step is 1/16 frame: adding or taking 0.01 changes nothing.
    AfterImageCopyGrid big{1.0e6f, 30.0f, 0.01f, 0.2f, 0.0f, 0.5f};
    const float first = big.FirstTime();
    // The product and the sum are rounded at this size, so the first time is only expected to lie
    // within about one float step of now.
    EXPECT_GE(first, 1.0e6f - 0.07f);
    EXPECT_LE(first, 1.0e6f);
    float t[8];
    EXPECT_LE(big.Times(t, 8), 8u);
    // When subtracting the interval no longer lowers the time, Next answers minus infinity. That
    // is below any tail, so a loop over the copies ends there.
    EXPECT_EQ(big.Next(first), -std::numeric_limits<float>::infinity());
    // A trail that long still counts its copies (and so does not hang).
    AfterImageCharacter ch(1);
    AfterImageDesc d = ch.Desc();
    d.interval = 0.01f;
    d.recordingFrames = -1;
    AfterImageOptionDirect trail;
    ASSERT_TRUE(trail.Init(d));
    trail.Update();
    trail.Update();
    // Set by hand instead of running a million updates. The two recorded poses have times 0 and 1,
    // so no copy near the new time has a pose to show and the count is 0.
    trail.m_now = 1.0e6f;
    EXPECT_EQ(trail.CountMatrices(), 0u);
}

// A trail that records frames 0..n-1 through the action, then one pass drawn.
class AfterImageTrailDraw : public AfterImageTest {
protected:
    // Uses EXPECT because ASSERT returns without a value and works only in void functions. The
    // handle belongs to the caller; the returned pointer is good only while the trail lives.
    AfterImageOption* Start(AfterImageCharacter& ch, AfterImageDesc d, AfterImageHandle& h) {
        EXPECT_TRUE(ch.draw.AddAfterImage(&h, d));
        return static_cast<AfterImageOption*>(h.Get());
    }
};

TEST_F(AfterImageTrailDraw, CopyOnARecordedTimeDrawsThatPoseAndOthersBlendInTheScratchBlock) {
    AfterImageCharacter ch(3);
    AfterImageHandle h;
    AfterImageDesc d = ch.Desc();
    d.recordingFrames = -1;
    d.phase = 0.0f;  // copy times on whole frames: now - 3.5 ... with now 40: 36.5, 33, ...
    AfterImageOption* trail = Start(ch, d, h);
    for (int f = 0; f < 40; ++f) {
        ch.SetFrame(static_cast<float>(f));
        // The log is cleared before each frame, so only the copies of the fortieth remain for the
        // checks.
        AfterImageDrawLog().clear();
        Frame();
    }
    ASSERT_EQ(trail->m_now, 40.0f);
    // Blended matrices are written into the fixture's ring, so a palette address within these
    // bounds tells a blended copy from a recorded pose.
    const float* ringStart = reinterpret_cast<const float*>(ring->data());
    const float* ringEnd = ringStart + ring->size() / sizeof(float);
    int blended = 0, exact = 0;
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) {
        const float* p = &c.palette[0][0];
        const bool inRing = p >= ringStart && p < ringEnd;
        // Pose f carries the frame value f, so the value drawn is also the copy's time. With phase
        // 0 the times are multiples of 3.5 and are either whole, such as 35, or halfway between
        // two poses, such as 31.5.
        const float frac = c.frameValue - std::floor(c.frameValue);
        if (frac == 0.0f) {
            EXPECT_FALSE(inRing) << c.frameValue;  // a recorded pose, unblended
            ++exact;
        } else {
            EXPECT_TRUE(inRing) << c.frameValue;
            EXPECT_FLOAT_EQ(frac, 0.5f);
            // Every row of every bone is blended: bone 2's y translation stays 2.
            EXPECT_FLOAT_EQ(c.palette[2][7], 2.0f);
            ++blended;
        }
    }
    // Both kinds must occur, or the checks in one branch of the loop would have proved nothing.
    EXPECT_GT(exact, 0);
    EXPECT_GT(blended, 0);
    // The block was sized by CountMatrices over the same copies.
    EXPECT_EQ(static_cast<int>(trail->CountMatrices() / 3), exact + blended);
    EXPECT_EQ(ch.draw.m_palette, ch.OwnPalette());
}

// In the game the ring comes from the common human data set up at game start: the blended copies are built
// in it, and none is left once the common data has gone at teardown.
TEST_F(AfterImageTrailDraw, TheGamesStartUpGivesTheBlendedCopiesTheirRing) {
    // Only the global pointer is dropped; the fixture still owns its ring and frees it later.
    circular_buffer::matrices() = nullptr;  // no ring but the game's
    HumanCommonInit();
    const circular_buffer* game = circular_buffer::matrices();
    ASSERT_NE(game, nullptr);
    AfterImageCharacter ch(2);
    AfterImageHandle h;
    AfterImageDesc d = ch.Desc();
    d.recordingFrames = -1;
    d.phase = 0.0f;
    Start(ch, d, h);
    for (int f = 0; f < 20; ++f) {
        ch.SetFrame(static_cast<float>(f));
        AfterImageDrawLog().clear();
        Frame();
    }
    const float* ringStart = reinterpret_cast<const float*>(game->data());
    const float* ringEnd = ringStart + game->size() / sizeof(float);
    int blended = 0;
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) {
        // Whole times need no blending and so have no matrices in the ring.
        if (c.frameValue == std::floor(c.frameValue)) continue;  // a recorded pose
        const float* p = &c.palette[0][0];
        EXPECT_TRUE(p >= ringStart && p < ringEnd) << c.frameValue;
        ++blended;
    }
    EXPECT_GT(blended, 0);
    HumanCommonShutdown();
    EXPECT_EQ(circular_buffer::matrices(), nullptr);
}

TEST_F(AfterImageTrailDraw, WithoutScratchBlockBlendedCopiesUseThePoseTheSourcePointsAt) {
    circular_buffer::matrices() = nullptr;
    AfterImageCharacter ch(2);
    AfterImageHandle h;
    AfterImageDesc d = ch.Desc();
    d.phase = 0.0f;
    Start(ch, d, h);
    for (int f = 0; f < 20; ++f) {
        ch.SetFrame(static_cast<float>(f));
        AfterImageDrawLog().clear();
        Frame();
    }
    ASSERT_FALSE(AfterImageDrawLog().empty());
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) {
        if (c.palette == ch.OwnPalette()) continue;  // a blended copy: left on the character's own pose
        // What remains are the copies on whole times, which still draw their recorded poses
        // without a ring.
        EXPECT_EQ(c.frameValue, std::floor(c.frameValue));
    }
    EXPECT_EQ(GetAfterImageScratch()->base, nullptr);
}

TEST_F(AfterImageTrailDraw, YoungTrailDrawsItsFirstPoseOnceMoreAtTimeZero) {
    AfterImageCharacter ch(2);
    AfterImageHandle h;
    AfterImageOption* trail = Start(ch, ch.Desc(), h);
    for (int f = 0; f < 5; ++f) {
        // Adding 10 keeps a pose's frame value apart from its time: the pose of time 0 carries 10.
        ch.SetFrame(static_cast<float>(f) + 10.0f);
        AfterImageDrawLog().clear();
        Frame();
    }
    // now 5, tail -25: the extra copy of the time-0 pose comes last with opacity r(0).
    ASSERT_FALSE(AfterImageDrawLog().empty());
    const AfterImageDrawCall& last = AfterImageDrawLog().back();
    EXPECT_EQ(last.frameValue, 10.0f);
    EXPECT_EQ(last.palette, trail->Oldest()->pose);
    EXPECT_FLOAT_EQ(last.opacity, trail->Grid().Ramp(0.0f));
}

TEST_F(AfterImageTrailDraw, AColourTrailDrawsItsCopiesIntoTarget42AndPutsTheCurrentTargetBack) {
    // Declared before the character, so the character and its trail are destroyed while the
    // graphics still exist.
    zelk_test::ScopedGraphics graphics;
    RenderTargetCreate();
    ASSERT_TRUE(CRenderTarget::Exists());
    AfterImageCharacter col(2);
    AfterImageHandle hc;
    AfterImageDesc d = col.Desc(1);
    d.blurPasses = 2;
    d.blurRadius = 4.0f;
    d.colourB[3] = 1.0f;
    Start(col, d, hc);
    // Selects a target other than 42, so the check at the end can tell that the trail put it back.
    // The target selected before is kept and restored after the checks.
    const int32_t before = CRenderTarget::Select(2);
    for (int f = 0; f < 10; ++f) {
        AfterImageDrawLog().clear();
        // Both logs are reset before each frame, so the four textures expected below are those of
        // a single frame.
        vqd::gs_reset_texture_log();
        Frame();
    }
    ASSERT_FALSE(AfterImageDrawLog().empty());
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) {
        EXPECT_EQ(c.draw, &col.draw);
        EXPECT_EQ(c.target, 42);
    }
    // Blur 42 -> 11 -> 13, then both composites read 13 (target 12's, then the scene's).
    const uint32_t t42 = uint32_t(CRenderTarget::GetTextureId(42)), t11 = uint32_t(CRenderTarget::GetTextureId(11)),
                   t13 = uint32_t(CRenderTarget::GetTextureId(13));
    ASSERT_EQ(vqd::gs_immediate_detail::texture_log_count, 4u);
    const uint32_t* log = vqd::gs_immediate_detail::texture_log;
    // The order matters: each blur pass reads what the one before it wrote, and the composites may
    // only read the finished blur.
    EXPECT_EQ(std::vector<uint32_t>(log, log + 4), (std::vector<uint32_t>{t42, t11, t13, t13}));
    EXPECT_EQ(CRenderTarget::GetCurrent(), 2);
    CRenderTarget::Select(before);
    hc.Detach();
    RenderTargetDestroy();
}

TEST_F(AfterImageTrailDraw, OpacityScalesEveryCopyAndColourTrailsDrawNothingDirectly) {
    AfterImageCharacter ch(2), col(2);
    AfterImageHandle h, hc;
    AfterImageDesc d = ch.Desc();
    d.opacity = 0.5f;
    AfterImageOption* trail = Start(ch, d, h);
    Start(col, col.Desc(1), hc);
    for (int f = 0; f < 30; ++f) {
        AfterImageDrawLog().clear();
        Frame();
    }
    ASSERT_FALSE(AfterImageDrawLog().empty());
    // Draw does not advance the time, so the grid read here is the one the last frame was drawn
    // with.
    const AfterImageCopyGrid g = trail->Grid();
    float times[64];
    const uint32_t n = g.Times(times, 64);
    size_t k = 0;
    // k moves on only for copies that are drawn, which keeps it in step with the log. Skipped are
    // copies later than the newest pose and copies without opacity. At now 30 the copy at time 6
    // has ramp 6 / 15 = 0.4 and is drawn with 0.2.
    for (uint32_t i = 0; i < n && k < AfterImageDrawLog().size(); ++i) {
        if (times[i] > trail->Newest()->time || !(g.Ramp(times[i]) > 0.0f)) continue;
        EXPECT_FLOAT_EQ(AfterImageDrawLog()[k].opacity, g.Ramp(times[i]) * 0.5f) << i;
        EXPECT_EQ(AfterImageDrawLog()[k].draw, &ch.draw);
        ++k;
    }
    EXPECT_GT(k, 0u);
    for (const AfterImageDrawCall& c : AfterImageDrawLog()) EXPECT_NE(c.draw, &col.draw);
}

}  // namespace

namespace {

TEST(AfterImageScreenRect, SpheresGiveTheirScreenBoundsOrTheWholeScreen) {
    struct Case {
        const char* what;
        std::vector<std::array<float, 4>> centres;
        bool drawn;
        float rect[4];
    };
    // Projection scales 1: a / -z maps to 0.5 + 0.5 x slope. A unit sphere 10 ahead spans
    // tan(asin(0.1)) = 0.1005038 each way.
    const float s = 0.10050378f;
    // Each rectangle is left, top, right, bottom as shares of the screen, with y pointing down:
    // the sphere 1000 up pulls the top to 0. A sphere around the eye, like the one at distance
    // 0.71, or one behind it has no usable outline and gives the whole screen. The sphere at x 10
    // reaches past the right edge and is cut at 1.
    const Case cases[] = {
        {"straight ahead", {{0, 0, -10, 1}}, true, {0.5f - 0.5f * s, 0.5f - 0.5f * s, 0.5f + 0.5f * s, 0.5f + 0.5f * s}},
        {"eye inside", {{0, 0, -10, 1}, {0.5f, 0, -0.5f, 1}}, true, {0, 0, 1, 1}},
        {"behind the eye", {{0, 0, 5, 1}}, true, {0, 0, 1, 1}},
        {"two spheres widen x", {{0, 0, -10, 1}, {10, 0, -10, 1}}, true, {0.5f - 0.5f * s, 0.5f - 0.5f * s, 1.0f, 0.5f + 0.5f * s}},
        {"beside the eye plane: x unbounded", {{0.5f, 3, -0.8f, 1}}, true, {0, 0, 1, 1}},
        {"off to the side: zero width after clamping", {{5, 0, -0.5f, 1}}, true, {1, 0, 1, 1}},  // y too: the centre is within 1 of the eye in y-z
        {"far off screen", {{0, 0, -10, 1}, {0, 1000, -10, 1}}, true, {0.5f - 0.5f * s, 0, 0.5f + 0.5f * s, 0.5f + 0.5f * s}},
    };
    for (const Case& c : cases) {
        // Starts outside the range 0 to 1, so a value that was not written fails the comparison.
        float out[4] = {-1, -1, -1, -1};
        const bool drawn =
            AfterImageScreenRect(reinterpret_cast<const float(*)[4]>(c.centres.data()), uint32_t(c.centres.size()), 1.0f, 1.0f, out);
        EXPECT_EQ(drawn, c.drawn) << c.what;
        // This case checks the x limits only. The centre is about 0.94 from the eye in the x-z
        // plane, less than the radius, so no x slope bounds the sphere.
        if (std::string(c.what) == "beside the eye plane: x unbounded") {
            EXPECT_EQ(out[0], 0.0f);
            EXPECT_EQ(out[2], 1.0f);
            continue;
        }
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.rect[i], 1e-5f) << c.what << " " << i;
    }
    // Entirely off to the side: an empty rectangle after the projection, clamped later, is still a
    // rectangle; a non-empty one never inverts.
    float out[4];
    // The slope is about 10, far beyond the right edge; the test asks only that left does not pass
    // right.
    const float far[1][4] = {{100, 0, -10, 1}};
    ASSERT_TRUE(AfterImageScreenRect(far, 1, 1.0f, 1.0f, out));
    EXPECT_LE(out[0], out[2]);
}

TEST(AfterImageScreenRect, PixelRectanglesTruncateAndRefuseEmptyOnes) {
    struct Case {
        float rect[4];
        float w, h;
        bool drawn;
        int32_t px[4];
    };
    // Fractions of a pixel are cut off: 0.751 x 100 gives 75. The third rectangle runs from 50 to
    // 50.1, both 50 after the cut, so it has no width and is refused. A target of size 0 is
    // refused for the same reason.
    const Case cases[] = {
        {{0, 0, 1, 1}, 1280, 720, true, {0, 0, 1280, 720}},
        {{0.25f, 0.5f, 0.75f, 0.751f}, 100, 100, true, {25, 50, 75, 75}},
        {{0.5f, 0.5f, 0.501f, 0.6f}, 100, 100, false, {50, 50, 50, 60}},
        {{0.1f, 0.1f, 0.2f, 0.2f}, 0, 0, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t px[4];
        EXPECT_EQ(AfterImagePixelRect(c.rect, c.w, c.h, px), c.drawn);
        // The pixels are compared for refused rectangles as well, so they must be written before
        // the refusal.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(px[i], c.px[i]) << i;
    }
}

TEST(AfterImageScreenRect, ViewCentresTakeTheSamplesWithinTheLength) {
    AfterImageCharacter ch(2);
    AfterImageDesc d = ch.Desc();
    d.length = 5.0f;
    d.recordingFrames = -1;
    AfterImageOptionDirect trail;
    ASSERT_TRUE(trail.Init(d));
    for (int f = 0; f < 12; ++f) {
        ch.SetFrame(static_cast<float>(f));
        trail.Update();
    }
    // A view that moves everything 10 back.
    const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1};
    // Has room for a full ring, the most samples a trail can hold.
    float out[AfterImageOption::kSamples][4];
    const uint32_t n = trail.ViewCentres(view, out);
    // now 12, length 5: samples 11 down to 7.
    ASSERT_EQ(n, 5u);
    // The centres come newest first, so entry i belongs to time 11 - i. With two bones the
    // reference is bone 0, whose bind vector has x 0 and z 0.25; the view then moves z by -10.
    for (uint32_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(out[i][0], 11.0f - static_cast<float>(i)) << i;  // bind x 0 + frame translation
        EXPECT_FLOAT_EQ(out[i][2], 0.25f - 10.0f) << i;
    }
}

}  // namespace
