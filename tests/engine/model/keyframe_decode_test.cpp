/*
 * Checks cgs_decode_key on small hand-made tracks, with tests grouped by key format. A test lays
 * out its keys in a track_image, which builds the track record in memory, then asks for a sample
 * by key index and fraction. Rotation formats go through decode_quat and expect_quat; the others
 * decode straight into local output, in places preset so that stray writes show. The image owns
 * the bytes its track pointer refers to, so it has to outlive the decode.
 */
#include "engine/model/keyframe_decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/model/quaternion.h"

namespace {

using vqd::cgs_decode_key;
using vqd::cgs_key_sample;
using vqd::cgs_motion_track;
using vqd::quat4;

// A track record followed by a 16-byte range header and the key bytes, the key offset pointing at the keys.
class track_image {
public:
    // The buffer starts zeroed, so a minimum or range left out reads as zeros. When given, each
    // must point at four 16-bit values, because 8 bytes are copied whatever the format.
    explicit track_image(const void* keys, size_t size, const int16_t* minimum = nullptr,
                         const uint16_t* range = nullptr)
        : bytes_(8 + 16 + size) {
        const int32_t offset = 4 + 16;  // from the offset field (byte 4) to byte 24
        std::memcpy(bytes_.data() + 4, &offset, 4);
        if (minimum != nullptr) std::memcpy(bytes_.data() + 8, minimum, 8);
        if (range != nullptr) std::memcpy(bytes_.data() + 16, range, 8);
        std::memcpy(bytes_.data() + 24, keys, size);
    }
    const cgs_motion_track* track() const { return reinterpret_cast<const cgs_motion_track*>(bytes_.data()); }

private:
    std::vector<uint8_t> bytes_;
};

quat4 decode_quat(uint32_t format, const track_image& image, uint32_t k, float t) {
    quat4 q{};
    cgs_decode_key(format, image.track(), &q, cgs_key_sample{k, t});
    return q;
}

// Compares component by component, so q and -q count as different here although they are the same
// rotation.
void expect_quat(const quat4& q, float x, float y, float z, float w, float tolerance = 1e-5f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

TEST(KeyframeDecode, ColourBlendRoundsAndClamps) {
    const uint8_t keys[8] = {0, 0, 0, 255, 255, 255, 255, 0};
    track_image image(keys, sizeof keys);
    uint8_t out[4];
    cgs_decode_key(0, image.track(), out, {0, 0.5f});
    // Halfway between 0 and 255 is 127.5, which must round up to 128 rather than be cut to 127.
    // The fourth byte runs from 255 down to 0 and meets the same midpoint from the other side.
    EXPECT_EQ(out[0], 128);
    EXPECT_EQ(out[3], 128);
    cgs_decode_key(0, image.track(), out, {0, 0.0f});
    EXPECT_EQ(out[3], 255);
    cgs_decode_key(0, image.track(), out, {0, 1.0f});
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[3], 0);
}

TEST(KeyframeDecode, RebuiltWIsIdentityOrClampedToZero) {
    // The second key has 0.81 + 0.81 = 1.62 as its squared length, so 1 - 1.62 is negative and w
    // has no real root; it must come out as 0, not NaN.
    const float keys[6] = {0, 0, 0, 0.9f, 0.9f, 0.0f};
    track_image image(keys, sizeof keys);
    for (uint32_t format : {1u, 9u}) {
        expect_quat(decode_quat(format, image, 0, 0.0f), 0, 0, 0, 1);
        const quat4 big = decode_quat(format, image, 1, 0.0f);
        EXPECT_EQ(big.w, 0.0f);
        EXPECT_FLOAT_EQ(big.x, 0.9f);  // not normalised without blending
    }
}

TEST(KeyframeDecode, SlerpHalfwayBetweenAxisRotations) {
    // Identity and a quarter turn about z: halfway is an eighth turn.
    const float s = std::sin(float(M_PI) / 8), c = std::cos(float(M_PI) / 8);
    // Each key is a pair, the z component and then w: (0, 1) followed by (0.7071, 0.7071).
    const float z_keys[4] = {0.0f, 1.0f, std::sqrt(0.5f), std::sqrt(0.5f)};
    track_image zimage(z_keys, sizeof z_keys);
    expect_quat(decode_quat(18, zimage, 0, 0.5f), 0, 0, s, c);
    expect_quat(decode_quat(24, zimage, 0, 0.5f), 0, 0, s, c);
}

TEST(KeyframeDecode, OppositeSignRotationsBlendToTheSameRotation) {
    // q and -q are one rotation: blending along the shorter arc stays on it (up to sign).
    const float h = std::sqrt(0.5f);
    // The casts cut 11585.2 to 11585 and -11585.2 to -11585, so the second key is the exact
    // negation of the first.
    const int16_t shorts[8] = {int16_t(h * 16384), 0, 0, int16_t(h * 16384),
                               int16_t(-h * 16384), 0, 0, int16_t(-h * 16384)};
    track_image image(shorts, sizeof shorts);
    const quat4 q = decode_quat(2, image, 0, 0.3f);
    EXPECT_NEAR(std::fabs(q.x), h, 1e-3f);
    EXPECT_NEAR(std::fabs(q.w), h, 1e-3f);
    // The product has the same sign for q and -q, so either passes, while x and w of opposite
    // signs, which is the inverse rotation, fails.
    EXPECT_GT(q.x * q.w, 0.0f);
}

TEST(KeyframeDecode, NlerpTakesTheShorterArcAndNormalises) {
    // Two packed words: x field 512 (0) twice, w rebuilt; second with y field moved.
    auto pack = [](uint32_t f0, uint32_t f1, uint32_t f2, uint32_t missing) {
        // The index of the missing component takes the low two bits, and the ten-bit fields follow
        // from bit 2 upwards, first field lowest.
        return missing | (f0 << 2) | (f1 << 12) | (f2 << 22);
    };
    const uint32_t keys[2] = {pack(512, 512, 512, 3), pack(512 + 300, 512, 512, 3)};
    track_image image(keys, sizeof keys);
    const quat4 a = decode_quat(3, image, 0, 0.0f);
    expect_quat(a, 0, 0, 0, 1);
    const quat4 m = decode_quat(11, image, 0, 0.5f);
    EXPECT_NEAR(m.x * m.x + m.y * m.y + m.z * m.z + m.w * m.w, 1.0f, 1e-5f);
    EXPECT_GT(m.x, 0.0f);
    EXPECT_LT(m.x, vqd::quat_unpack32(keys[1]).x);
}

TEST(KeyframeDecode, Short4IsScaledAndNormalised) {
    // Equal z and w normalise to 0.7071 each whatever the scale, so this pins the normalising and
    // the component order rather than the scale factor.
    const int16_t keys[4] = {0, 0, 16384, 16384};
    track_image image(keys, sizeof keys);
    const float h = std::sqrt(0.5f);
    expect_quat(decode_quat(10, image, 0, 0.0f), 0, 0, h, h);
}

struct linear_case {
    uint32_t format;
    int components;
};

TEST(KeyframeDecode, LinearFloatHalfAndByteFormats) {
    const linear_case cases[] = {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {12, 1}, {13, 2}, {14, 3}, {15, 4}};
    for (const linear_case& c : cases) {
        const bool half = c.format >= 12;
        std::vector<uint8_t> keys;
        for (int key = 0; key < 2; ++key)
            for (int i = 0; i < c.components; ++i) {
                // Key 0 holds i and key 1 holds 10 + i, so a quarter of the way gives i + 2.5.
                // These small integers are exact in half precision too.
                const float v = float(key * 10 + i);
                if (half) {
                    const uint16_t hv = vqd::float_to_half(v);
                    keys.insert(keys.end(), reinterpret_cast<const uint8_t*>(&hv),
                                reinterpret_cast<const uint8_t*>(&hv) + 2);
                } else {
                    keys.insert(keys.end(), reinterpret_cast<const uint8_t*>(&v),
                                reinterpret_cast<const uint8_t*>(&v) + 4);
                }
            }
        track_image image(keys.data(), keys.size());
        float out[4] = {-1, -1, -1, -1};
        cgs_decode_key(c.format, image.track(), out, {0, 0.25f});
        for (int i = 0; i < c.components; ++i) EXPECT_FLOAT_EQ(out[i], float(i) + 2.5f) << c.format << " " << i;
        for (int i = c.components; i < 4; ++i) EXPECT_EQ(out[i], -1.0f) << "wrote past the value " << c.format;
    }
    const uint8_t bytes[2] = {0, 255};
    track_image image(bytes, sizeof bytes);
    float out = 0;
    cgs_decode_key(29, image.track(), &out, {0, 0.5f});
    // The midpoint 127.5 comes out as 0.5, so bytes are mapped from 0..255 to 0..1.
    EXPECT_FLOAT_EQ(out, 0.5f);
}

// Kind 8 keys are 16 bytes wide; the value is the first float of key k whatever the fraction.
TEST(KeyframeDecode, KindEightGivesTheFirstFloatOfItsKey) {
    const float keys[12] = {3, 9, 9, 9, 7, 8, 8, 8, 11, 6, 6, 6};
    track_image image(keys, sizeof keys);
    struct Case {
        uint32_t index;
        float fraction, expected;
    };
    // Blending would show in the third case: 7 and 11 at 0.9 would give 10.6 instead of 7.
    for (const Case c : {Case{0, 0.0f, 3.0f}, Case{0, 0.5f, 3.0f}, Case{1, 0.9f, 7.0f}, Case{2, 0.0f, 11.0f}}) {
        float out[2] = {-1, -1};
        cgs_decode_key(8, image.track(), out, {c.index, c.fraction});
        EXPECT_EQ(out[0], c.expected) << c.index << " " << c.fraction;
        EXPECT_EQ(out[1], -1.0f) << "wrote past the value";
    }
}

TEST(KeyframeDecode, PairWeightIsZeroForEqualValues) {
    // Each key is two values wide: index 0 reads (5, 5) and index 1 reads the last two, (5, 9).
    const uint16_t keys[4] = {5, 5, 5, 9};
    track_image image(keys, sizeof keys);
    vqd::cgs_key_pair_weight r{};
    cgs_decode_key(28, image.track(), &r, {0, 0.7f});
    EXPECT_EQ(r.p, 5);
    EXPECT_EQ(r.q, 5);
    EXPECT_EQ(r.weight, 0.0f);
    cgs_decode_key(28, image.track(), &r, {1, 0.7f});
    EXPECT_EQ(r.q, 9);
    EXPECT_FLOAT_EQ(r.weight, 0.7f);
}

TEST(KeyframeDecode, AxisShortPairIsNormalised) {
    // The ratio 3 to 4 is exact in the integers, and dividing by the length 5 gives 0.6 and 0.8.
    // The three formats below differ only in which axis receives the first value.
    const int16_t keys[2] = {3 * 1638, 4 * 1638};  // (0.3, 0.4) scaled: normalised to (0.6, 0.8)
    track_image image(keys, sizeof keys);
    expect_quat(decode_quat(19, image, 0, 0.0f), 0.6f, 0, 0, 0.8f);
    expect_quat(decode_quat(26, image, 0, 0.0f), 0, 0.6f, 0, 0.8f);
    expect_quat(decode_quat(21, image, 0, 0.0f), 0, 0, 0.6f, 0.8f);
}

TEST(KeyframeDecode, CompressedQuaternionRebuildsTheMissingComponent) {
    // Every component has minimum -0.5 and range 1: field f gives f / 1024 - 0.5.
    const int16_t minimum[4] = {-16384, -16384, -16384, -16384};
    // Both tables are in units of 1/32768, so -16384 is -0.5 and 32768 is 1.
    const uint16_t range[4] = {32768, 32768, 32768, 32768};
    // Missing w (3): x field 512 (0), y 512 (0), z 768 (0.25).
    const uint32_t word = 3u | (((512u << 20) | (512u << 10) | 768u) << 2);
    // Missing x (0): y, z, w from the three fields, y 256 (-0.25), z 512 (0), w 1000.
    const uint32_t word2 = 0u | (((256u << 20) | (512u << 10) | 1000u) << 2);
    // Here the first field sits in the highest bits and the last just above the index, the reverse
    // of the order used by the packed words in the nlerp test.
    const uint32_t keys[2] = {word, word2};
    track_image image(keys, sizeof keys, minimum, range);
    for (uint32_t format : {30u, 31u}) {
        const quat4 q = decode_quat(format, image, 0, 0.0f);
        expect_quat(q, 0, 0, 0.25f, std::sqrt(1.0f - 0.0625f));
        EXPECT_GE(q.w, 0.0f);
        const quat4 r = decode_quat(format, image, 1, 0.0f);
        // Gives 0.4766, so the rebuilt x is the root of 1 - 0.0625 - 0.2271, about 0.843.
        const float w = 1000.0f / 1024.0f - 0.5f;
        expect_quat(r, std::sqrt(1.0f - 0.0625f - w * w), -0.25f, 0, w);
    }
}

TEST(KeyframeDecode, UnknownFormatWritesNothing) {
    const float keys[1] = {1};
    track_image image(keys, sizeof keys);
    float out = 42;
    cgs_decode_key(32, image.track(), &out, {0, 0});
    EXPECT_EQ(out, 42.0f);
}

}  // namespace
