/*
 * Builds small camera motion files in memory, turns them into clips and checks the sampled camera
 * against values worked out by hand. One builder per key layout feeds every_layout(), and the
 * tests pick a path by its place in that list. Bytes go from cmt_build to cgs_motion_clip_create,
 * which converts them in place and returns a counted clip; cgs_camera_motion_evaluate then samples
 * one path at a time, and the clip is released at the end. Named clips are also entered in the
 * graphics context, so the tests run inside a graphics fixture.
 */
#include "engine/model/camera_clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/engine/model/motion_test_util.h"
#include "tests/support/cmt_writer.h"
#include "tests/support/gmd_writer.h"

namespace {

using namespace vqd;
using zelk_test::cmt_build;
using zelk_test::cmt_path;
using zelk_test::cmt_spec;

// Sine and cosine of 45 degrees. A quaternion holds half angles, so (0, 0, kClipHalf, kClipHalf)
// is a quarter turn about Z.
constexpr float kClipHalf = 0.70710678f;


cmt_path look_at_path() {
    cmt_path p;
    // Bit 16 goes with the extras: the two paths that set it fill p.extras, and a path without it
    // samples as zero extras.
    p.flags = zelk_test::kCmtFlagLookAt | (1u << 16);
    const float eye0[3] = {0, 0, 0}, target0[3] = {0, 0, 10};
    const float eye1[3] = {10, 0, 0}, target1[3] = {10, 10, 0};
    p.keys = {zelk_test::cmt_look_at_key(eye0, 0.5f, target0, 0.0f), zelk_test::cmt_look_at_key(eye1, 1.0f, target1, 0.0f)};
    p.extras = {{1.0f, 2.0f}, {3.0f, 6.0f}};
    return p;
}

cmt_path orbit_path() {
    cmt_path p;
    p.flags = zelk_test::kCmtFlagOrbit;
    const float pos0[3] = {1, 2, 3}, pos1[3] = {3, 2, 1};
    // These keys carry three quaternion components and the fourth follows from unit length: (0, 0,
    // 0) gives w = 1, and (0, kClipHalf, 0) gives w = sqrt(1 - 0.5) = kClipHalf, a quarter turn
    // about Y.
    const float identity[3] = {0, 0, 0}, quarter_y[3] = {0, kClipHalf, 0};
    p.keys = {zelk_test::cmt_orbit_key(pos0, 0.8f, 2.0f, identity), zelk_test::cmt_orbit_key(pos1, 0.8f, 4.0f, quarter_y)};
    return p;
}

cmt_path packed_path() {
    cmt_path p;
    p.flags = zelk_test::kCmtFlagPackedOrbit | (1u << 16);
    const float pos[3] = {5, 5, 5};
    // A plain blend halfway between these two would be (0, 0, 0, 0), which is no rotation, so the
    // evaluator has to change the sign of one key first.
    const int16_t q0[4] = {0, 0, 0, 16384}, q1[4] = {0, 0, 0, -16384};  // the same rotation, other hemisphere
    p.keys = {zelk_test::cmt_packed_orbit_key(pos, 0.7f, 1.0f, q0), zelk_test::cmt_packed_orbit_key(pos, 0.7f, 3.0f, q1)};
    p.extras = {{0.0f, 0.0f}, {10.0f, 20.0f}};
    return p;
}

cmt_path rotation_path() {
    cmt_path p;
    const float pos[3] = {0, 1, 0};
    const float q0[4] = {0, 0, 0, 1}, q1[4] = {0, 0, kClipHalf, kClipHalf};
    p.keys = {zelk_test::cmt_rotation_key(pos, 0.6f, q0), zelk_test::cmt_rotation_key(pos, 0.6f, q1)};
    return p;
}

cmt_spec every_layout() {
    cmt_spec s;
    // The order is fixed by the tests, which index the clip's paths: 0 look-at, 1 orbit, 2 packed
    // orbit, 3 position and rotation.
    s.paths = {look_at_path(), orbit_path(), packed_path(), rotation_path()};
    return s;
}

void expect3(const float* got, float x, float y, float z, const char* what) {
    EXPECT_NEAR(got[0], x, 1e-4f) << what;
    EXPECT_NEAR(got[1], y, 1e-4f) << what;
    EXPECT_NEAR(got[2], z, 1e-4f) << what;
}

class CameraClip : public gs_test::Graphics {};

TEST_F(CameraClip, BothByteOrdersEvaluateTheSame) {
    std::vector<uint8_t> little = cmt_build(every_layout(), false);
    std::vector<uint8_t> big = cmt_build(every_layout(), true);
    cgs_motion_clip* a = cgs_motion_clip_create(little.data(), little.size(), nullptr);
    cgs_motion_clip* b = cgs_motion_clip_create(big.data(), big.size(), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->state, kClipBuilt);
    // Byte 5 marks the byte order and starts as 1 in big-endian data. Reading 0 here shows that
    // creating the clip rewrote the caller's own buffer.
    EXPECT_EQ(big[5], 0);
    ASSERT_EQ(a->path_count, 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        // The times run from before the first key to after the last, so both clamps are compared
        // as well as the blend between keys.
        for (float t : {-1.0f, 0.0f, 0.25f, 0.5f, 1.0f, 3.0f}) {
            cgs_camera_sample x, y;
            cgs_camera_motion_evaluate(&a->paths[i], &x, t);
            cgs_camera_motion_evaluate(&b->paths[i], &y, t);
            // The samples are compared bit for bit, with no tolerance. Both start uninitialised,
            // so this also relies on evaluation writing all the bytes of the struct.
            EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << i << " at " << t;
        }
    }
    // Release returns the number of references left, so 0 means this was the last one.
    EXPECT_EQ(cgs_motion_clip_release(a), 0);
    EXPECT_EQ(cgs_motion_clip_release(b), 0);
}

TEST_F(CameraClip, LookAtPaths) {
    std::vector<uint8_t> file = cmt_build(every_layout());
    cgs_motion_clip* c = cgs_motion_clip_create(file.data(), file.size(), nullptr);
    ASSERT_NE(c, nullptr);
    cgs_camera_sample s;
    cgs_camera_motion_evaluate(&c->paths[0], &s, -2.0f);  // before the start: key 0
    expect3(s.eye, 0, 0, 0, "eye");
    expect3(s.target, 0, 0, 10, "target");
    expect3(s.up, 0, 1, 0, "up");
    EXPECT_FLOAT_EQ(s.field_of_view, 0.5f);
    EXPECT_EQ(s.extra[0], 1.0f);
    // Halfway, each value is the mean of its two keys: eye x (0 + 10) / 2 = 5, field of view (0.5
    // + 1.0) / 2 = 0.75, extras (1 + 3) / 2 = 2 and (2 + 6) / 2 = 4.
    cgs_camera_motion_evaluate(&c->paths[0], &s, 0.5f);
    expect3(s.eye, 5, 0, 0, "eye halfway");
    expect3(s.target, 5, 5, 5, "target halfway");
    EXPECT_FLOAT_EQ(s.field_of_view, 0.75f);
    EXPECT_FLOAT_EQ(s.extra[0], 2.0f);
    EXPECT_FLOAT_EQ(s.extra[1], 4.0f);
    // Looking up along (0, 5, 5) with roll 0: up is perpendicular, in the vertical plane, pointing up.
    expect3(s.up, 0, kClipHalf, -kClipHalf, "up halfway");
    cgs_camera_motion_evaluate(&c->paths[0], &s, 7.0f);  // past the end: the last key exactly
    expect3(s.eye, 10, 0, 0, "eye at the end");
    EXPECT_EQ(s.extra[1], 6.0f);
    cgs_motion_clip_release(c);
}

TEST_F(CameraClip, EyeOnTheTargetLooksAlongZAndRollTurnsTheUpVector) {
    cmt_spec spec;
    cmt_path p;
    p.flags = zelk_test::kCmtFlagLookAt;
    const float at[3] = {1, 2, 3}, ahead[3] = {1, 2, 13};
    // Key 0 has its target on the eye, so its view direction has no length. Key 1 looks 10 units
    // along +Z with a roll of pi / 2.
    p.keys = {zelk_test::cmt_look_at_key(at, 1.0f, at, 0.0f), zelk_test::cmt_look_at_key(at, 1.0f, ahead, 1.5707963f)};
    spec.paths = {p};
    std::vector<uint8_t> file = cmt_build(spec);
    cgs_motion_clip* c = cgs_motion_clip_create(file.data(), file.size(), nullptr);
    ASSERT_NE(c, nullptr);
    cgs_camera_sample s;
    cgs_camera_motion_evaluate(&c->paths[0], &s, 0.0f);
    // Normalising a zero-length direction would divide by zero and put NaN in the up vector.
    for (float v : s.up) EXPECT_FALSE(std::isnan(v));
    expect3(s.up, 0, 1, 0, "up for |d| = 0");
    cgs_camera_motion_evaluate(&c->paths[0], &s, 1.0f);
    // Looking along +Z, a roll of a quarter turn: up turns about Z by -90 degrees, to +X.
    expect3(s.up, 1, 0, 0, "rolled up");
    cgs_motion_clip_release(c);
}

TEST_F(CameraClip, RotationLayouts) {
    std::vector<uint8_t> file = cmt_build(every_layout());
    cgs_motion_clip* c = cgs_motion_clip_create(file.data(), file.size(), nullptr);
    ASSERT_NE(c, nullptr);
    cgs_camera_sample s;
    // Orbit: halfway between the identity and a quarter turn about Y, distance 3.
    cgs_camera_motion_evaluate(&c->paths[1], &s, 0.5f);
    expect3(s.eye, 2, 2, 2, "orbit eye");
    const float f = 0.38268343f, w = 0.92387953f;  // an eighth turn about Y
    // This is +Z turned by the quaternion (0, f, 0, w), about (0.7071, 0, 0.7071). With distance
    // (2 + 4) / 2 = 3 the target is near (4.12, 2, 4.12).
    const float forward[3] = {2 * w * f, 0, 1 - 2 * f * f};
    expect3(s.target, 2 + 3 * forward[0], 2, 2 + 3 * forward[2], "orbit target");
    expect3(s.up, 0, 1, 0, "orbit up");
    // Packed orbit: q and -q blend along the short arc (no flip through zero).
    cgs_camera_motion_evaluate(&c->paths[2], &s, 0.5f);
    // The blended distance is (1 + 3) / 2 = 2 and the rotation stays the identity, so the target
    // is 2 units along +Z from (5, 5, 5).
    expect3(s.target, 5, 5, 7, "packed target");
    EXPECT_FLOAT_EQ(s.extra[1], 10.0f);
    // Position-rotation: distance 1; at the last key a quarter turn about Z.
    cgs_camera_motion_evaluate(&c->paths[3], &s, 1.0f);
    expect3(s.eye, 0, 1, 0, "eye");
    // A turn about Z leaves the view direction +Z as it was, so the target is one unit ahead of
    // the eye, and only up moves, from +Y to -X.
    expect3(s.target, 0, 1, 1, "target");
    expect3(s.up, -1, 0, 0, "up");
    EXPECT_EQ(s.extra[0], 0.0f);
    cgs_motion_clip_release(c);
}

TEST_F(CameraClip, OldVersionsUseThePositionRotationLayoutWhateverTheirFlags) {
    for (bool big_endian : {false, true}) {
        cmt_spec spec;
        spec.version = 0x10000;
        cmt_path p = rotation_path();
        // In a newer version these flags would choose the look-at layout and extras. Here they
        // must read back as 0, and the keys must still be taken as position and quaternion.
        p.flags = zelk_test::kCmtFlagLookAt | (1u << 16);
        spec.paths = {p};
        std::vector<uint8_t> file = cmt_build(spec, big_endian);
        cgs_motion_clip* c = cgs_motion_clip_create(file.data(), file.size(), nullptr);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->paths[0].flags(), 0u) << big_endian;
        cgs_camera_sample s;
        cgs_camera_motion_evaluate(&c->paths[0], &s, 1.0f);
        expect3(s.up, -1, 0, 0, "up");
        cgs_motion_clip_release(c);
    }
}

TEST_F(CameraClip, NamedClipsAreSharedAndPrivateOnesAreNot) {
    std::vector<uint8_t> a = cmt_build(every_layout());
    std::vector<uint8_t> b = cmt_build(every_layout(), true);
    const gs_name_key name = motion_test::name_key("golf_root");
    cgs_motion_clip* first = cgs_motion_clip_create(a.data(), a.size(), &name);
    // The name alone decides the match: the second call passes other bytes in the other byte order
    // and still gets the first clip, with one more reference.
    cgs_motion_clip* second = cgs_motion_clip_create(b.data(), b.size(), &name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first);
    EXPECT_EQ(b[5], 1);  // the shared clip was returned; this data was not used
    EXPECT_EQ(first->reference_count, 2);
    cgs_motion_clip* own = cgs_motion_clip_create(b.data(), b.size(), nullptr);
    EXPECT_NE(own, first);
    EXPECT_EQ(cgs_motion_clip_release(first), 1);
    EXPECT_EQ(cgs_motion_clip_release(first), 0);
    // The private clip is still alive at this point, so an empty root shows both that the last
    // release unlinked the named clip and that a clip without a name is not entered there.
    EXPECT_EQ(g_gs_context->motion_clip_root, 0u);
    EXPECT_EQ(cgs_motion_clip_release(own), 0);
}

TEST_F(CameraClip, MalformedFilesAreRefused) {
    struct refusal {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    // The path table starts at byte 32, and each edit touches one field of it or of the header.
    // Setting the third byte of a little-endian count adds 65536, so b[32 + 6] = 1 turns 2 keys
    // into 65538.
    const refusal cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"a path with no keys", [](std::vector<uint8_t>& b) { std::memset(&b[32 + 4], 0, 4); }},
        {"a negative key count", [](std::vector<uint8_t>& b) { std::memset(&b[32 + 4], 0xFF, 4); }},
        {"keys past the end", [](std::vector<uint8_t>& b) { b[32 + 6] = 1; }},
        {"keys over the path table", [](std::vector<uint8_t>& b) { std::memset(&b[32 + 8], 0, 4); }},
        {"more paths than the data holds", [](std::vector<uint8_t>& b) { b[18] = 1; }},
        {"extras past the end", [](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }},
    };
    for (const refusal& c : cases) {
        std::vector<uint8_t> file = cmt_build(every_layout());
        c.damage(file);
        // A name is given so that the check below can tell whether a refused file left an entry
        // behind in the context.
        const gs_name_key name = motion_test::name_key("broken");
        EXPECT_EQ(cgs_motion_clip_create(file.data(), file.size(), &name), nullptr) << c.what;
        EXPECT_EQ(g_gs_context->motion_clip_root, 0u) << c.what;
    }
    std::vector<uint8_t> file = cmt_build(every_layout());
    // One byte less than the 32 bytes that come before the path table.
    EXPECT_EQ(cgs_motion_clip_create(file.data(), 31, nullptr), nullptr);
}

}  // namespace
