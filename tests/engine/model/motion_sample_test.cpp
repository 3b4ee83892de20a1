/*
 * Checks how a time becomes a key index and a fraction, and how those turn stored keys into
 * channel values. The table test calls cgs_key_position on bare key-time arrays; the other tests
 * build motions and read the record that cgs_anim_track_sample fills. Tracks selected by the mask
 * write to their places in track order, so a later one overrides an earlier one. Channel 6 values
 * go to floats placed directly behind the record, up to a limit the caller passes.
 */
#include "engine/model/motion_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/model/motion_object.h"
#include "tests/engine/model/motion_test_util.h"

namespace {

using namespace vqd;
using zelk_test::gmt_track;

struct position_case {
    std::vector<uint16_t> frames;
    float time;
    uint32_t index;
    float factor;
};

TEST(MotionKeySearch, PositionTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The factor is the distance from the chosen key divided by the gap to the next one: 15.5 over
    // {0, 10, 20} gives (15.5 - 10) / 10 = 0.55 after key 1, and 8.5 over {5, 9} gives 3.5 / 4 =
    // 0.875. Times outside the keys give the nearest end key with factor 0, and NaN gives key 0.
    // From the last key on the factor must be 0, as there is no next key to blend with.
    const position_case cases[] = {
        {{0, 10, 20}, -5.0f, 0, 0.0f},   // before the start: time 0
        {{0, 10, 20}, 0.0f, 0, 0.0f},
        {{0, 10, 20}, 5.0f, 0, 0.5f},
        {{0, 10, 20}, 10.0f, 1, 0.0f},
        {{0, 10, 20}, 15.5f, 1, 0.55f},
        {{0, 10, 20}, 19.99f, 1, 0.999f},
        {{0, 10, 20}, 20.0f, 2, 0.0f},   // the last key exactly, never past it
        {{0, 10, 20}, 25.0f, 2, 0.0f},
        {{0, 10, 20}, 1e30f, 2, 0.0f},
        {{0, 10, 20}, nan, 0, 0.0f},
        {{7}, 100.0f, 0, 0.0f},          // one key: always key 0
        {{7}, 0.0f, 0, 0.0f},
        {{5, 9}, 3.0f, 0, 0.0f},         // before the first key
        {{5, 9}, 8.5f, 0, 0.875f},
        {{5, 9}, 9.0f, 1, 0.0f},
        {{0, 10, 11}, 10.5f, 1, 0.5f},   // the whole frame picks the interval, the fraction the factor
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 6.25f, 6, 0.25f},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 0.75f, 0, 0.75f},
    };
    for (const position_case& c : cases) {
        // The count goes in front of the frames, so {0, 10, 20} is passed as {3, 0, 10, 20}.
        std::vector<uint16_t> array = {uint16_t(c.frames.size())};
        array.insert(array.end(), c.frames.begin(), c.frames.end());
        const cgs_key_sample s = cgs_key_position(array.data(), c.time);
        EXPECT_EQ(s.index, c.index) << c.time << " over " << c.frames.size();
        EXPECT_NEAR(s.fraction, c.factor, 1e-4f) << c.time << " over " << c.frames.size();
    }
}

class MotionSample : public gs_test::Graphics {};

TEST_F(MotionSample, InterpolatesBetweenKeysAndClampsAtTheEnds) {
    cgs_motion* m = motion_test::create(motion_test::two_node_spec());
    ASSERT_NE(m, nullptr);
    cgs_channel_record r;
    // Frame 2.5 is a quarter of the way from key 0 to key 10. A quarter of the quarter turn is
    // pi/8 radians, and a quaternion holds half the angle, hence pi/16 below. The tolerance is
    // tight enough to require spherical interpolation: a normalised linear blend would give about
    // 0.187 for z, not 0.195.
    cgs_anim_track_sample(m, 0, 2.5f, kChannelMaskAll, &r);
    EXPECT_EQ(r.channels, 3u);
    EXPECT_FLOAT_EQ(r.translation[0], 2.5f);
    EXPECT_FLOAT_EQ(r.translation[1], 5.0f);
    EXPECT_FLOAT_EQ(r.translation[2], 7.5f);
    EXPECT_EQ(r.translation[3], 0.0f);
    // An eighth of a turn about Z.
    EXPECT_NEAR(r.rotation[2], std::sin(3.14159265f / 16), 1e-5f);
    EXPECT_NEAR(r.rotation[3], std::cos(3.14159265f / 16), 1e-5f);
    for (float t : {-3.0f, 0.0f}) {
        cgs_anim_track_sample(m, 0, t, kChannelMaskAll, &r);
        EXPECT_EQ(r.translation[2], 0.0f) << t;
        EXPECT_EQ(r.rotation[3], 1.0f) << t;
    }
    // Frame 59 is inside the motion's length of 60 but past its last key at 10, so that key is
    // held.
    for (float t : {10.0f, 59.0f}) {
        cgs_anim_track_sample(m, 0, t, kChannelMaskAll, &r);
        EXPECT_EQ(r.translation[2], 30.0f) << t;
    }
    // The second node's array has three keys: frame 5 is its middle key, exactly.
    cgs_anim_track_sample(m, 1, 5.0f, kChannelMaskAll, &r);
    EXPECT_EQ(r.channels, 1u);
    EXPECT_EQ(r.rotation[0], 0.5f);
    cgs_motion_release(m);
}

TEST_F(MotionSample, BothByteOrdersSampleTheSame) {
    zelk_test::gmt_motion motion;
    motion.length = 30;
    motion.key_times = {{0, 10, 30}, {0, 30}};
    motion.nodes = {{"n",
                     {gmt_track{0, 0, 3, 0, zelk_test::gmt_words({0x80080201u, 0x7FE00801u, 0x80200803u})},
                      gmt_track{0, 0, 30, 1,
                                zelk_test::gmt_join({zelk_test::gmt_range_header({-16384, -16384, -16384, 0}, {32768, 32768, 32768, 32768}),
                                                     zelk_test::gmt_words({0x80280B03u, 0x60100807u})})},
                      gmt_track{1, 0, 14, 0, zelk_test::gmt_shorts({0x3C00, 0x4000, 0x4200, 0x4400, 0x4500, 0x4600, 0x3800, 0x3400, 0x3000})},
                      gmt_track{1, 4, 12, 1, zelk_test::gmt_shorts({0x4900, 0x4A00})},
                      gmt_track{4, 2, 28, 0, zelk_test::gmt_shorts({1, 2, 3, 3, 5, 6})},
                      gmt_track{5, 6, 29, 1, zelk_test::gmt_bytes({0, 255})},
                      gmt_track{6, 3, 4, 0, zelk_test::gmt_floats({1.5f, 2.5f, 3.5f})}}},
                    {"m",
                     {gmt_track{0, 2, 17, 1, zelk_test::gmt_floats({0.3f, 0.95f, -0.4f, 0.9f})},
                      gmt_track{0, 3, 21, 0, zelk_test::gmt_shorts({1000, 16000, -2000, 15000, 3000, 14000})},
                      gmt_track{0, 0, 2, 1, zelk_test::gmt_shorts({100, 200, 300, 16000, -300, -200, -100, 16000})},
                      gmt_track{1, 0, 6, 1, zelk_test::gmt_floats({1, 2, 3, 4, 5, 6})},
                      gmt_track{2, 0, 14, 1, zelk_test::gmt_shorts({0x3C00, 0x4000, 0x4200, 0x4400, 0x4500, 0x4600})},
                      gmt_track{2, 4, 4, 0, zelk_test::gmt_floats({2.5f, 0.5f, 1.5f})}}}};
    zelk_test::gmt_spec spec;
    spec.motions = {motion};
    cgs_motion* little = motion_test::create(spec, 0, false);
    cgs_motion* big = motion_test::create(spec, 0, true);
    ASSERT_NE(little, nullptr);
    ASSERT_NE(big, nullptr);
    for (uint32_t node = 0; node < 2; ++node) {
        for (float t : {0.0f, 4.0f, 10.0f, 17.25f, 30.0f}) {
            // The floats must follow the record directly, because channel 6 is written there. Both
            // structs start from zero, so members that no track writes still compare equal.
            struct {
                cgs_channel_record r;
                float tail[4];
            } a{}, b{};
            cgs_anim_track_sample(little, node, t, kChannelMaskAll, &a.r, 4);
            cgs_anim_track_sample(big, node, t, kChannelMaskAll, &b.r, 4);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << node << " at " << t;
            // Two records left empty would compare equal as well.
            EXPECT_NE(a.r.channels, 0u);
        }
    }
    cgs_motion_release(little);
    cgs_motion_release(big);
}

TEST_F(MotionSample, EachChannelWritesItsOwnPlace) {
    zelk_test::gmt_motion motion;
    // Both keys of a track are equal, so at frame 2, halfway, the interpolated channels give back
    // the stored value. The pattern's weight is where the factor shows: 2 / 4 = 0.5.
    motion.key_times = {{0, 4}};
    motion.nodes = {{"n",
                     {gmt_track{1, 1, 4, 0, zelk_test::gmt_floats({1, 1})},
                      gmt_track{1, 2, 4, 0, zelk_test::gmt_floats({2, 2})},
                      gmt_track{1, 4, 12, 0, zelk_test::gmt_shorts({int16_t(float_to_half(3)), int16_t(float_to_half(3))})},
                      gmt_track{4, 2, 28, 0, zelk_test::gmt_shorts({7, 8, 7, 8})},
                      gmt_track{5, 3, 29, 0, zelk_test::gmt_bytes({51, 51})},
                      gmt_track{6, 9, 4, 0, zelk_test::gmt_floats({6, 6})},
                      gmt_track{6, 70, 4, 0, zelk_test::gmt_floats({9, 9})},
                      gmt_track{0, 1, 16, 0, zelk_test::gmt_floats({0.6f, 0.6f, 0.6f, 0.6f})}}}};
    zelk_test::gmt_spec spec;
    spec.motions = {motion};
    cgs_motion* m = motion_test::create(spec);
    ASSERT_NE(m, nullptr);
    struct {
        cgs_channel_record r;
        float tail[71];
    } out;
    cgs_anim_track_sample(m, 0, 2.0f, kChannelMaskAll, &out.r, 71);
    EXPECT_EQ(out.r.channels, (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5) | (1u << 6));
    EXPECT_EQ(out.r.translation[0], 1.0f);
    EXPECT_EQ(out.r.translation[1], 2.0f);
    EXPECT_EQ(out.r.translation[2], 3.0f);
    EXPECT_EQ(out.r.pattern[2].p, 7);
    EXPECT_EQ(out.r.pattern[2].q, 8);
    EXPECT_FLOAT_EQ(out.r.pattern[2].weight, 0.5f);
    EXPECT_FLOAT_EQ(out.r.scalar[3], 0.2f);
    EXPECT_EQ(out.tail[9], 6.0f);
    EXPECT_EQ(out.tail[70], 9.0f);
    // The mask has 64 bits for more sub-channels than that, so a set bit 6 can stand for
    // sub-channel 6 or 70.
    EXPECT_EQ(out.r.channel6_present, (uint64_t(1) << 9) | (uint64_t(1) << 6));  // 70 mod 64
    // A single-axis key with factor 0 is the stored key, not normalised; between keys it is.
    EXPECT_NEAR(out.r.rotation[0], 0.70710678f, 1e-6f);
    EXPECT_EQ(out.r.rotation[1], 0.0f);
    // At frame 2 the key (0.6, 0.6) was scaled to unit length, 0.6 / sqrt(0.72) = 0.7071. Frame 0
    // has factor 0, so the raw 0.6 must come through.
    cgs_anim_track_sample(m, 0, 0.0f, kChannelMaskAll, &out.r, 71);
    EXPECT_EQ(out.r.rotation[0], 0.6f);
    EXPECT_EQ(out.r.rotation[3], 0.6f);

    // Without room for sub-channel 70 only sub-channel 9 is written.
    out.tail[70] = -1.0f;
    // A limit of 10 allows sub-channels 0 to 9. Sub-channel 70 is neither written, so the -1
    // survives, nor marked as present.
    cgs_anim_track_sample(m, 0, 2.0f, kChannelMaskAll, &out.r, 10);
    EXPECT_EQ(out.r.channel6_present, uint64_t(1) << 9);
    EXPECT_EQ(out.tail[70], -1.0f);
    // The default limit leaves no room for channel 6, so its bit in channels stays clear too.
    cgs_anim_track_sample(m, 0, 2.0f, kChannelMaskAll, &out.r);
    EXPECT_EQ(out.r.channel6_present, 0u);
    EXPECT_EQ(out.r.channels & (1u << 6), 0u);
    cgs_motion_release(m);
}

TEST_F(MotionSample, MaskSelectsChannelsAndLaterTracksWin) {
    zelk_test::gmt_spec spec = motion_test::two_node_spec();
    // The added track ends at 8 where root's own translation ends at x = 10, so the sampled value
    // tells which of them wrote last.
    spec.motions[0].nodes[0].tracks.push_back(motion_test::translation({7, 7, 7, 8, 8, 8}));
    cgs_motion* m = motion_test::create(spec);
    ASSERT_NE(m, nullptr);
    cgs_channel_record r;
    // Mask 0x1 lets only rotation through; neither translation track may leave a value.
    cgs_anim_track_sample(m, 0, 10.0f, 0x1, &r);
    EXPECT_EQ(r.channels, 1u);
    EXPECT_EQ(r.translation[0], 0.0f);
    cgs_anim_track_sample(m, 0, 10.0f, kChannelMaskPose, &r);
    EXPECT_EQ(r.translation[0], 8.0f);
    // A node beyond the motion leaves the record cleared.
    r.channels = 5;
    cgs_anim_track_sample(m, 9, 1.0f, kChannelMaskAll, &r);
    EXPECT_EQ(r.channels, 0u);
    // One result is written per key-time array, so the buffer needs key_time_count entries, two
    // here. Frame 7.5 lies 7.5 / 10 = 0.75 after key 0 of {0, 10}, and (7.5 - 5) / 5 = 0.5 after
    // key 1 of {0, 5, 10}.
    cgs_key_sample keys[2];
    cgs_motion_find_keys(m, 7.5f, keys);
    EXPECT_EQ(keys[0].index, 0u);
    EXPECT_FLOAT_EQ(keys[0].fraction, 0.75f);
    EXPECT_EQ(keys[1].index, 1u);
    EXPECT_FLOAT_EQ(keys[1].fraction, 0.5f);
    cgs_motion_release(m);
}

}  // namespace
