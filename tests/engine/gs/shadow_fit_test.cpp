// Shadow bound list, projection fitting and view-volume tests.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/gs/render_context.h"
#include "engine/gs/shadow_fit.h"
#include "engine/base/allocator.h"
#include "engine/gs/gs_context.h"
#include "tests/engine/gs/render_fixture.h"
#include "engine/gs/view_volume.h"

namespace {

using vqd::gs_view_volume;

// Takes a pointer to rows of four floats, so it serves both local arrays and the matrices inside
// the context. The 64 bytes are the sixteen floats.
void identity(float (*m)[4]) {
    std::memset(m, 0, 64);
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0f;
}

// Projects p through m (row vector) with the perspective divide.
void project(const float (*m)[4], const float* p, float* out) {
    float c[4];
    // The point is a row vector with w taken as 1, so row 3 of the matrix is added whole as the
    // translation.
    for (int j = 0; j < 4; ++j) c[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + m[3][j];
    // The divide needs a non-zero w. An orthographic matrix gives w = 1 and leaves the values
    // unchanged.
    for (int j = 0; j < 3; ++j) out[j] = c[j] / c[3];
}

// Fixture with a render context of its own, whose world and view matrices start as identity, a
// bound list of 64 slots and one fitter. The list and the current context are global state, so
// TearDown has to put both back.
class ShadowFit : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = vqd::gs_current_render_context();
        context_ = std::make_unique<vqd::render_context>();
        identity(context_->transform.world.m);
        identity(context_->transform.view.m);
        vqd::gs_set_current_render_context(context_.get());
        ASSERT_TRUE(vqd::gs_shadow_bounds_init(64));
        fitter_ = vqd::gs_shadow_fitter_create();
        ASSERT_NE(fitter_, nullptr);
    }
    void TearDown() override {
        vqd::gs_shadow_fitter_destroy(fitter_);
        vqd::gs_shadow_bounds_free();
        // The fixture's own context is destroyed after TearDown, so the global pointer must stop
        // referring to it here.
        vqd::gs_set_current_render_context(previous_);
    }
    // An assertion in a helper ends the helper alone, not the test; a refused box is reported, but
    // the calling test continues.
    void add_box(float cx, float cy, float cz, float hx, float hy, float hz, uint32_t mask) {
        const float c[4] = {cx, cy, cz, 0}, h[4] = {hx, hy, hz, 0};
        ASSERT_TRUE(vqd::gs_shadow_add_box(c, h, mask));
    }
    // Projected x, y, z ranges of a box's eight corners through the fitter's view-projection.
    void projected_range(const float* c, const float* h, float* lo, float* hi) {
        // The range starts inside out, so the first corner sets both ends.
        for (int k = 0; k < 3; ++k) lo[k] = FLT_MAX, hi[k] = -FLT_MAX;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the signs: i = 5 (binary 101) is the corner at +x,
            // -y, +z.
            const float p[3] = {c[0] + ((i & 1) ? h[0] : -h[0]), c[1] + ((i & 2) ? h[1] : -h[1]),
                                c[2] + ((i & 4) ? h[2] : -h[2])};
            float out[3];
            project(fitter_->light_view_projection, p, out);
            for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], out[k]), hi[k] = std::fmax(hi[k], out[k]);
        }
    }
    vqd::render_context* previous_ = nullptr;
    std::unique_ptr<vqd::render_context> context_;
    vqd::gs_shadow_fitter* fitter_ = nullptr;
};

TEST_F(ShadowFit, OrientedBoxesTakeTwoSlotsAndClearResetsBothCounts) {
    const float c[4] = {1, 2, 3, 0}, h[4] = {1, 1, 1, 0}, q[4] = {0, 0, 0, 1};
    // The mask carries bit 31 on purpose. The list uses that bit to mark an oriented box, so a
    // caller's value must not come through on an axis-aligned one.
    ASSERT_TRUE(vqd::gs_shadow_add_box(c, h, 0x80000001u));
    ASSERT_TRUE(vqd::gs_shadow_add_oriented_box(c, h, q, 2));
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 3u);
    uint32_t word;
    // A slot is eight floats, and the last one holds the mask as raw bits. Copying the bytes reads
    // them as an integer without a float conversion.
    std::memcpy(&word, vqd::gs_shadow_bounds_slot(0) + 7, 4);
    EXPECT_EQ(word, 1u);  // bit 31 cleared for an axis-aligned box
    std::memcpy(&word, vqd::gs_shadow_bounds_slot(1) + 7, 4);
    EXPECT_EQ(word, 0x80000002u);
    EXPECT_EQ(vqd::gs_shadow_bounds_slot(2)[3], 1.0f);  // rotation w in the second slot
    identity(context_->transform.view.m);
    const float dir[3] = {0, 0, 1};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    // Mask 3 selects both boxes, whose masks are 1 and 2: sharing one bit is enough.
    EXPECT_EQ(vqd::gs_shadow_fit(fitter_, 3), 1);
    // The transformed bounds use slots as the registered ones do: one for the plain box and two
    // for the oriented one.
    EXPECT_EQ(vqd::gs_shadow_bounds_transformed(), 3u);
    vqd::gs_shadow_bounds_clear();
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 0u);
    EXPECT_EQ(vqd::gs_shadow_bounds_transformed(), 0u);
}

TEST_F(ShadowFit, AFullListRefusesWithoutTouchingRegisteredSlots) {
    // Replaces the fixture's list with one of three slots, which a plain box and an oriented one
    // fill exactly.
    ASSERT_TRUE(vqd::gs_shadow_bounds_init(3));
    const float c[4] = {1, 2, 3, 4}, h[4] = {5, 6, 7, 0}, q[4] = {0, 0, 0, 1};
    ASSERT_TRUE(vqd::gs_shadow_add_box(c, h, 1));
    ASSERT_TRUE(vqd::gs_shadow_add_oriented_box(c, h, q, 1));
    // Three slots of eight floats: the whole list, so a write to any slot shows in the comparison.
    float before[24];
    std::memcpy(before, vqd::gs_shadow_bounds_slot(0), sizeof before);
    EXPECT_FALSE(vqd::gs_shadow_add_box(c, h, 1));
    EXPECT_FALSE(vqd::gs_shadow_add_oriented_box(c, h, q, 1));
    EXPECT_EQ(vqd::gs_shadow_bounds_registered(), 3u);
    EXPECT_EQ(std::memcmp(before, vqd::gs_shadow_bounds_slot(0), sizeof before), 0);
    // No room is left for the transformed bounds: the fit takes none and fails, and nothing is overwritten.
    EXPECT_EQ(vqd::gs_shadow_fit(fitter_, 1), 0);
    EXPECT_EQ(std::memcmp(before, vqd::gs_shadow_bounds_slot(0), sizeof before), 0);
    // TearDown frees the list again, so freeing has to tolerate a list that is already gone.
    vqd::gs_shadow_bounds_free();
    EXPECT_FALSE(vqd::gs_shadow_add_box(c, h, 1));
}

TEST_F(ShadowFit, AMaskThatSelectsNothingFailsAndKeepsTheMatrices) {
    add_box(0, 0, -10, 1, 1, 1, 2);
    const float dir[3] = {0, -1, -1};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    // Fills the matrix with a byte pattern that no fit would produce, so a failed fit that still
    // wrote to it is noticed.
    std::memset(fitter_->light_view_projection, 0x3F, 64);
    float kept[16];
    std::memcpy(kept, fitter_->light_view_projection, 64);
    EXPECT_EQ(vqd::gs_shadow_fit(fitter_, 1), 0);
    EXPECT_EQ(std::memcmp(kept, fitter_->light_view_projection, 64), 0);
    // near >= far fails the collection too
    vqd::gs_shadow_set_near_far(fitter_, 5, 5);
    // Mask 2 does match the box, so this failure comes from the empty depth range and not from the
    // selection.
    EXPECT_EQ(vqd::gs_shadow_fit(fitter_, 2), 0);
}

TEST_F(ShadowFit, LightDirectionIsNormalised) {
    const float dir[3] = {3, 0, 4};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    // The vector (3, 0, 4) has length 5, which gives 0.6 and 0.8.
    EXPECT_NEAR(fitter_->light_direction[0], 0.6f, 1e-7f);
    EXPECT_NEAR(fitter_->light_direction[2], 0.8f, 1e-7f);
    // The test sets neither distance, so these are the values a fitter has without a call to set
    // them.
    EXPECT_EQ(fitter_->near_distance[3], 1.0f);
    EXPECT_EQ(fitter_->far_distance[0], 1000.0f);
}

TEST_F(ShadowFit, LightAlongTheViewAxisFitsTheCastersOrthographically) {
    // The half extents differ on each axis, so a mix-up of axes or a shared scale would miss the
    // expected range. Here x needs a scale of 1, y of 1/2 and depth of 1/6.
    add_box(0, 0, -10, 1, 2, 3, 1);
    const float dir[3] = {0, 0, 1};  // |c| = 1
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    ASSERT_EQ(vqd::gs_shadow_fit(fitter_, 1), 1);
    const float c[3] = {0, 0, -10}, h[3] = {1, 2, 3};
    float lo[3], hi[3];
    projected_range(c, h, lo, hi);
    EXPECT_NEAR(lo[0], -1.0f, 1e-5f);
    EXPECT_NEAR(hi[0], 1.0f, 1e-5f);
    EXPECT_NEAR(lo[1], -1.0f, 1e-5f);
    EXPECT_NEAR(hi[1], 1.0f, 1e-5f);
    EXPECT_NEAR(lo[2], 0.0f, 1e-5f);  // depth 0 at the corner nearest the light
    EXPECT_NEAR(hi[2], 1.0f, 1e-5f);
    // The nearest face to the light is at z = -13 (the light shines towards +z).
    float p[3] = {0, 0, -13}, out[3];
    // Depth runs from z = -13, which gives 0, to z = -7, which gives 1.
    project(fitter_->light_view_projection, p, out);
    EXPECT_NEAR(out[2], 0.0f, 1e-5f);
}

TEST_F(ShadowFit, OrientedBoxesFitLikeTheAxisBoxTheyMatch) {
    // Half extents (1, 2, 3) turned 90 degrees about y cover the same space as (3, 2, 1) unturned.
    const float s = std::sqrt(0.5f);
    // The rotation holds the sine and cosine of half the angle; for 90 degrees both are the square
    // root of 0.5.
    const float c[4] = {2, 1, -20, 0}, h[4] = {1, 2, 3, 0}, q[4] = {0, s, 0, s};
    // A camera moved and a world matrix in place: the collection works in the camera's view space.
    context_->transform.view.m[3][0] = -1.0f;
    // A translation sits in row 3 of the matrix, so this moves the world by 4 along z.
    context_->transform.world.m[3][2] = 4.0f;
    const float dir[3] = {0, 0, 1};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    ASSERT_TRUE(vqd::gs_shadow_add_oriented_box(c, h, q, 1));
    ASSERT_EQ(vqd::gs_shadow_fit(fitter_, 1), 1);
    float oriented[16];
    // The next fit writes into the same fitter, so the first result has to be copied out before
    // the list is cleared.
    std::memcpy(oriented, fitter_->light_view_projection, 64);
    vqd::gs_shadow_bounds_clear();
    add_box(2, 1, -20, 3, 2, 1, 1);
    ASSERT_EQ(vqd::gs_shadow_fit(fitter_, 1), 1);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(oriented[i], (&fitter_->light_view_projection[0][0])[i], 1e-4f) << i;
    // The box in world space (world translation z + 4) lands at the edges of the shadow image.
    const float wc[3] = {2, 1, -20}, wh[3] = {3, 2, 1};
    float lo[3], hi[3];
    // The fitted matrix takes world-space points, so the world translation is applied by hand and
    // the centre's z becomes -16. The camera's shift is not applied here, as the matrix already
    // contains it.
    float moved[3] = {wc[0], wc[1], wc[2] + 4.0f};
    projected_range(moved, wh, lo, hi);
    EXPECT_NEAR(lo[0], -1.0f, 1e-4f);
    EXPECT_NEAR(hi[1], 1.0f, 1e-4f);
}

TEST_F(ShadowFit, ObliqueLightWarpsAndFitsTheCastersIntoTheImage) {
    add_box(0, 0, -8, 2, 1, 2, 1);
    add_box(3, 0, -30, 2, 3, 2, 1);
    // Far to the side, so including it by mistake would change both the counts and the fitted
    // range.
    add_box(-50, 0, -30, 1, 1, 1, 2);  // another mask: not fitted
    const float dir[3] = {0.3f, -1.0f, 0.2f};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    vqd::gs_shadow_set_near_far(fitter_, 0.1f, 1000.0f);
    ASSERT_EQ(vqd::gs_shadow_fit(fitter_, 1), 1);
    EXPECT_EQ(fitter_->receivers.count, 2u);
    EXPECT_EQ(fitter_->casters.count, 2u);
    float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX}, hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
    const float boxes[2][6] = {{0, 0, -8, 2, 1, 2}, {3, 0, -30, 2, 3, 2}};
    // Joins the ranges of the two boxes, because the fit is for the group: neither box has to
    // reach the edges by itself.
    for (const auto& b : boxes) {
        float l[3], h[3];
        projected_range(b, b + 3, l, h);
        for (int k = 0; k < 3; ++k) lo[k] = std::fmin(lo[k], l[k]), hi[k] = std::fmax(hi[k], h[k]);
    }
    // Only x and y are checked here; the test makes no statement about depth.
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(lo[k], -1.0f - 1e-3f) << k;
        EXPECT_LE(hi[k], 1.0f + 1e-3f) << k;
    }
    // The casters fill the image on at least one axis (the fit scales their box onto [-1, 1]).
    EXPECT_TRUE(std::fabs(hi[0] - lo[0] - 2.0f) < 1e-2f || std::fabs(hi[1] - lo[1] - 2.0f) < 1e-2f);
    float id[4][4];
    identity(id);
    // In this case the fitter leaves the light view as identity and puts the whole transform into
    // the projection, so a caller that multiplies the two still gets the combined matrix.
    EXPECT_EQ(std::memcmp(id, fitter_->light_view, 64), 0);
    EXPECT_EQ(std::memcmp(fitter_->light_projection, fitter_->light_view_projection, 64), 0);
}

TEST_F(ShadowFit, FittersGrowTheirListsPastTheFirstRoom) {
    // Registered and transformed bounds share the list, so 300 boxes need 600 slots, far more than
    // the fixture's 64.
    ASSERT_TRUE(vqd::gs_shadow_bounds_init(1024));
    // Spreads the boxes over 15 rows of 20, at z from -10 to -24.
    for (int i = 0; i < 300; ++i) add_box(static_cast<float>(i % 20), 0, -10.0f - static_cast<float>(i / 20), 0.5f, 0.5f, 0.5f, 1);
    const float dir[3] = {0, 0, 1};
    vqd::gs_shadow_set_light_direction(fitter_, dir);
    ASSERT_EQ(vqd::gs_shadow_fit(fitter_, 1), 1);
    EXPECT_EQ(fitter_->casters.count, 300u);
    EXPECT_EQ(fitter_->casters.capacity, 512u);  // 256, then (256 + 263) rounded down to 8
}

// With the graphics context up, the fitter and its lists live in the context's allocator, and all of it goes
// back there.
TEST_F(ShadowFit, TheFitterAndItsListsComeFromTheGraphicsContextsAllocator) {
    // The fixture's SetUp and TearDown are brought in as public so the test can call them by hand,
    // and the empty TestBody makes the type one that can be created. The backend can thus start
    // and stop in the middle of this test.
    struct Graphics : render_test::RenderBackend {
        using RenderBackend::SetUp;
        using RenderBackend::TearDown;
        void TestBody() override {}
    } graphics;
    graphics.SetUp();
    // Puts this test's context back after the backend's start, so the fit reads the matrices
    // prepared here.
    vqd::gs_set_current_render_context(context_.get());
    // Passes each request on to the real allocator and counts it: made is the total, live is what
    // has not been returned yet.
    struct Counting : vqd::isl_allocator {
        vqd::isl_allocator* inner = nullptr;
        int live = 0, made = 0;
        void* allocate(size_t size, uint32_t alignment) override {
            ++live, ++made;
            return inner->allocate(size, alignment);
        }
        void free(void* block) override {
            // Freeing null returns no block, so it must not lower the count.
            if (block != nullptr) --live;
            inner->free(block);
        }
    } counting;
    counting.inner = vqd::g_gs_context->current_allocator;
    // The inner allocator is set before this line, because from here on requests of the graphics
    // context arrive at the counter and are passed on.
    vqd::g_gs_context->current_allocator = &counting;
    vqd::gs_shadow_fitter* f = vqd::gs_shadow_fitter_create();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(vqd::gs_shadow_bounds_init(1024));
    for (int i = 0; i < 300; ++i) add_box(static_cast<float>(i % 20), 0, -10.0f - static_cast<float>(i / 20), 0.5f, 0.5f, 0.5f, 1);
    const float dir[3] = {0, 0, 1};
    vqd::gs_shadow_set_light_direction(f, dir);
    EXPECT_EQ(vqd::gs_shadow_fit(f, 1), 1);
    // The 300 boxes outgrow the first room of 256 entries, so the receiver and caster lists are
    // each allocated twice: 1 + 2 * 2 = 5.
    EXPECT_GE(counting.made, 5) << "the fitter, then each list twice";
    vqd::gs_shadow_fitter_destroy(f);
    // The bound list is still in place at this point, so its storage must not come from this
    // allocator for the count to reach zero.
    EXPECT_EQ(counting.live, 0);
    // The counter is a local object, so the real allocator has to be back before the backend shuts
    // down and frees through it.
    vqd::g_gs_context->current_allocator = counting.inner;
    graphics.TearDown();
    vqd::gs_set_current_render_context(context_.get());
}

TEST(ViewVolume, IdentityVolumeClassifiesBoxes) {
    float m[4][4];
    identity(m);
    gs_view_volume v;
    vqd::gs_view_volume_from_matrix(&v, &m[0][0]);
    struct Row {
        // Centre in the first four floats and half extents in the last four. The result is 0 for
        // outside, 1 for wholly inside and 2 for crossing.
        float box[8];
        int32_t expected;
    };
    const Row rows[] = {
        {{0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0}, 1},
        {{1, 1, 1, 0, 0.5f, 0.5f, 0.5f, 0}, 2},
        {{2.5f, 2.5f, 2.5f, 0, 0.5f, 0.5f, 0.5f, 0}, 0},
        {{0, 0, 0, 0, 3, 3, 3, 0}, 2},  // encloses the volume
    };
    // The second row spans 0.5 to 1.5 on each axis and so crosses the faces at 1; the third begins
    // at 2 and lies outside.
    for (const Row& r : rows) EXPECT_EQ(vqd::gs_view_volume_test_box(&v, r.box), r.expected) << r.box[0];
    // Plane w - x has normal (-1, 0, 0): sign mask bit 0.
    EXPECT_EQ(v.sign_masks[0], 1u);
    // Plane 1 is the opposite side, with normal (1, 0, 0). It has no negative component, so no bit
    // is set.
    EXPECT_EQ(v.sign_masks[1], 0u);
    EXPECT_FLOAT_EQ(v.planes[0][3], 1.0f);
    // Corner 0 is where the planes x = 1, y = 1, z = 1 meet; corner 7 at -1, -1, -1.
    EXPECT_FLOAT_EQ(v.corners[0][0], 1.0f);
    EXPECT_FLOAT_EQ(v.corners[7][2], -1.0f);
    EXPECT_FLOAT_EQ(v.soa_a[0][1], 1.0f);  // x lane of plane 1
    EXPECT_FLOAT_EQ(v.soa_b[2][1], 1.0f);  // z lane of plane 5
}

TEST(ViewVolume, SpheresCountAsInsideOnThePlane) {
    float m[4][4];
    identity(m);
    // The limit 2x <= 1 puts the face at x = 0.5. The raw plane then has a normal of length 2, so
    // it must be normalised before its distances can be compared with a radius.
    m[0][0] = 2.0f;  // x in [-0.5, 0.5]
    gs_view_volume v;
    vqd::gs_view_volume_from_matrix(&v, &m[0][0]);
    const float on_plane[4] = {0.5f, 0, 0, 0};
    // The centre is 0.25 away from the face: a radius of 0.2 does not reach it, and 0.25 just
    // touches. The values used are exact in binary except 0.2, so the touching case does not
    // depend on rounding.
    const float outside[4] = {0.75f, 0, 0, 0.2f};
    const float touching[4] = {0.75f, 0, 0, 0.25f};
    EXPECT_EQ(vqd::gs_view_volume_test_sphere(&v, on_plane), 1);
    EXPECT_EQ(vqd::gs_view_volume_test_sphere(&v, outside), 0);
    EXPECT_EQ(vqd::gs_view_volume_test_sphere(&v, touching), 1);
}

TEST(ViewVolume, SweptSpheresMeetTheVolumeOnlyAlongTheirPath) {
    float m[4][4];
    identity(m);
    gs_view_volume v;
    vqd::gs_view_volume_from_matrix(&v, &m[0][0]);
    // The fourth value is the radius. Moving towards the volume, the sphere touches x = 1 after
    // 3.5 units; moving along y it stays 4 units away from that face.
    const float start[4] = {5, 0, 0, 0.5f};
    const float towards[3] = {-1, 0, 0}, away[3] = {1, 0, 0}, past[3] = {0, 1, 0};
    EXPECT_EQ(vqd::gs_view_volume_test_swept_sphere(&v, start, towards), 1);
    EXPECT_EQ(vqd::gs_view_volume_test_swept_sphere(&v, start, away), 0);
    EXPECT_EQ(vqd::gs_view_volume_test_swept_sphere(&v, start, past), 0);
    // The centre is outside x = 1 by 0.2, less than the radius of 0.5. Since the path never
    // crosses that plane, the radius has to count for parallel planes too.
    const float grazing[4] = {1.2f, 5, 0, 0.5f};  // parallel to the x planes, within reach of x = 1
    const float down[3] = {0, -1, 0};
    EXPECT_EQ(vqd::gs_view_volume_test_swept_sphere(&v, grazing, down), 1);
}

TEST(ViewVolume, GeometryHelpers) {
    const float points[3][4] = {{0, 0, 0, 9}, {2, 4, -2, 9}, {1, 1, 1, 9}};
    float c[4], h[4];
    // The 4 is the step between points in floats, so the 9s are skipped. The box runs from (0, 0,
    // -2) to (2, 4, 1), which gives centre (1, 2, -0.5) and half extents (1, 2, 1.5).
    vqd::gs_points_box(&points[0][0], 3, 4, c, h);
    EXPECT_FLOAT_EQ(c[1], 2.0f);
    EXPECT_FLOAT_EQ(h[2], 1.5f);
    // The centre's fourth value is the length of the half extents, the radius of a sphere around
    // the box: the square root of 7.25, about 2.69.
    EXPECT_FLOAT_EQ(c[3], std::sqrt(1.0f + 4.0f + 2.25f));
    const float bc[3] = {0, 0, 0}, bh[3] = {1, 2, 3}, dir[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
    float exit_point[3];
    // The ray starts at the box's centre and leaves through the top face at y = 2. A zero
    // direction has no exit and is refused.
    ASSERT_TRUE(vqd::gs_ray_box_exit(bc, bh, bc, dir, exit_point));
    EXPECT_FLOAT_EQ(exit_point[1], 2.0f);
    EXPECT_FALSE(vqd::gs_ray_box_exit(bc, bh, bc, zero, exit_point));
    // A plane is a normal and a distance with n.p + d = 0, so the first three are x = 1, y = 2 and
    // z = 3. The fourth is parallel to the first.
    const float pa[4] = {1, 0, 0, -1}, pb[4] = {0, 1, 0, -2}, pc[4] = {0, 0, 1, -3}, pd[4] = {2, 0, 0, 5};
    float x[3];
    ASSERT_TRUE(vqd::gs_plane_intersection3(pa, pb, pc, x));
    EXPECT_FLOAT_EQ(x[0], 1.0f);
    EXPECT_FLOAT_EQ(x[2], 3.0f);
    EXPECT_FALSE(vqd::gs_plane_intersection3(pa, pd, pc, x));  // parallel planes: zero, no infinity
    EXPECT_EQ(x[0], 0.0f);
    float t0, t1;
    const float n[3] = {1, 0, 0}, o[3] = {0, 0, 0}, d[3] = {-2, 0, 0};
    // The ray's x is -2t, so it meets x = 3 at t = -1.5 and x = -1 at t = 0.5. The direction is
    // negative, so the far bound is met first and the two values have to be put in order.
    ASSERT_TRUE(vqd::gs_ray_slab_interval(n, -1, 3, o, d, &t0, &t1));
    EXPECT_FLOAT_EQ(t0, -1.5f);
    EXPECT_FLOAT_EQ(t1, 0.5f);
    const float along_y[3] = {0, 1, 0};
    // This ray keeps x = 0 and never enters the slab from 1 to 3. Being parallel, it would also
    // divide by zero, so the case needs its own answer.
    EXPECT_FALSE(vqd::gs_ray_slab_interval(n, 1, 3, o, along_y, &t0, &t1));
}

}  // namespace
