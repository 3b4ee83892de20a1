/*
 * Checks the last steps of contact generation, in which a work record is filled, appended to an
 * output buffer and then given its weight, direction flags and combined material. The material
 * words of side A serve twice: they hold an address going in and the combined bounce and friction
 * coming out, so the address has to be set again before another combine. Some tests call the
 * single steps on a bare contact, others run the sequence through a PairBench with a buffer of
 * chosen capacity.
 */
#include "engine/physics/contact_finish.h"

#include <gtest/gtest.h>

#include "tests/engine/physics/pair_fixture.h"

namespace {

using namespace vqd;
using pair_test::PairBench;
using pair_test::v3;

// The tests set both bits or neither, so they don't settle what one bit alone does.
constexpr uint32_t kSlowBits = kBodySlow | kBodySlowTurning;

struct MaterialCase {
    float friction_a, friction_b;
    bool slow_a, slow_b;
    float bounce, friction;
};

TEST(ContactFinish, CombinesTwoRigidMaterials) {
    // Bounce is 1 plus the mean of the first lanes: 1 + (0.2 + 0.6) / 2 = 1.4. Friction is the
    // root of the product of the second lanes, sqrt(0.5 x 0.8) = 0.632, times 1.5 when both bodies
    // are slow. A negative product gives 0 instead of the NaN its root would be.
    const MaterialCase cases[] = {
        {0.5f, 0.8f, false, false, 1.4f, 0.6324555f},
        {0.5f, 0.8f, true, false, 1.4f, 0.6324555f},  // only one slow: no factor
        {0.5f, 0.8f, true, true, 1.4f, 0.9486833f},
        {0.0f, 0.8f, true, true, 1.4f, 0.0f},
        {-0.5f, 0.8f, false, false, 1.4f, 0.0f},
    };
    for (const MaterialCase& c : cases) {
        cphys_rigid_sphere a, b;
        const vec4 ma{0.2f, c.friction_a, 1, 0}, mb{0.6f, c.friction_b, 1, 0};
        a.flags = c.slow_a ? kSlowBits : 0;
        b.flags = c.slow_b ? kSlowBits : 0;
        cphys_contact w{};
        w.shape_a = &a, w.shape_b = &b;
        w.material_a.address = &ma, w.material_b = &mb;
        w.contact_flags = 0x2;
        combine_material(w);
        EXPECT_NEAR(w.material_a.combined.bounce, c.bounce, 1e-6f);
        EXPECT_NEAR(w.material_a.combined.friction, c.friction, 1e-5f) << c.friction_a << " " << c.slow_a << c.slow_b;
        EXPECT_FALSE(std::isnan(w.material_a.combined.friction));
        EXPECT_EQ(w.contact_flags, 0x2u);  // untouched
    }
}

TEST(ContactFinish, StaticSideOffersItsSlowBodyFrictionWithoutAMaterialAddress) {
    cphys_rigid_box body;
    cphys_static_quad quad;
    // Lane 1 is the friction offered to an ordinary body, lane 2 the one offered to a slow body:
    // sqrt(0.5 x 0.4) = 0.447 against sqrt(0.5 x 0.9) = 0.671. The quad's material is read from
    // the shape, as its address is null.
    quad.material = vec4{0.4f, 0.4f, 0.9f, 0};
    const vec4 mb{0.2f, 0.5f, 1, 0};
    for (int order = 0; order < 2; ++order)
        for (const bool slow : {false, true}) {
            body.flags = slow ? kSlowBits : 0;
            cphys_contact w{};
            if (order == 0) {
                w.shape_a = &body, w.shape_b = &quad, w.material_a.address = &mb, w.material_b = nullptr;
            } else {  // the rigid body on the B side: its material through material_b
                w.shape_a = &quad, w.shape_b = &body, w.material_a.address = nullptr, w.material_b = &mb;
            }
            combine_material(w);
            // The result lands in material_a in both orders, even when side A is the quad and came
            // in with a null address.
            EXPECT_NEAR(w.material_a.combined.bounce, 1.3f, 1e-6f);
            EXPECT_NEAR(w.material_a.combined.friction, slow ? 0.6708204f : 0.4472136f, 1e-5f) << order << slow;
        }
}

TEST(ContactFinish, DirectionFlagsFollowGravity) {
    PairBench pb;
    cphys_rigid_sphere a, b;
    struct Case {
        vec4 b_at;
        uint32_t want;
    };
    const float deg81 = 81.5f * 3.14159265f / 180.0f;
    // The flag tells where the second shape lies seen from the first. At 81.5 degrees from
    // straight down the vertical part is cos = 0.148, under the 0.15 limit; at 1 radian it is
    // 0.54. The last pair is 0.0000141 apart, less than 2^-16 = 0.0000153, so its direction
    // doesn't count although it slopes down by 45 degrees.
    const Case cases[] = {
        {v3(0, -1, 0), kContactBelow},
        {v3(0, 1, 0), kContactAbove},
        {v3(1, 0, 0), 0},
        {v3(std::sin(deg81), -std::cos(deg81), 0), 0},        // within 0.15 of horizontal
        {v3(std::sin(1.0f), -std::cos(1.0f), 0), kContactBelow},
        {v3(0.00001f, -0.00001f, 0), 0},                       // coincident within 2^-16
    };
    for (const Case& c : cases) {
        a.position = v3(0, 0, 0);
        b.position = c.b_at;
        cphys_contact w{};
        w.scene = &pb.scene;
        set_direction_flags(w, &a, &b);
        EXPECT_EQ(w.contact_flags, c.want) << c.b_at.x << "," << c.b_at.y;
    }
}

TEST(ContactFinish, KinematicPrimitiveUsesItsGeometryCentreAndItsOwnMaterial) {
    PairBench pb;
    cphys_rigid_sphere body;
    cphys_kinematic_box kin;
    body.position = v3(0, 2, 0);
    body.flags = kSlowBits;
    kin.geometry.centre = vec4{0, -1, 0, 1.5f};  // below the body
    kin.material = vec4{0.4f, 0.4f, 0.9f, 0};
    const vec4 mb{0.2f, 0.5f, 1, 0};
    cphys_contact w{};
    w.scene = &pb.scene;
    w.shape_a = &kin, w.shape_b = &body;
    w.material_a.address = &kin.material, w.material_b = &mb;
    set_direction_flags(w, &kin, &body);
    EXPECT_EQ(w.contact_flags, kContactAbove);
    combine_material(w);
    // One slow body is enough here, whereas two rigid bodies must both be slow to raise the
    // friction.
    EXPECT_NEAR(w.material_a.combined.friction, 0.6708204f, 1e-5f);  // slow body: the kinematic's lane 2
}

TEST(ContactFinish, ManifoldGetsEqualWeightsSharedDirectionAndOneMaterial) {
    PairBench pb(8);
    cphys_rigid_sphere a, b;
    a.position = v3(0, 1, 0);
    b.position = v3(0, 0, 0);  // below A
    const vec4 ma{0.2f, 0.5f, 1, 0}, mb{0.6f, 0.8f, 1, 0};
    // Set once before the fills, which leave the material words alone; finish_manifold combines
    // them and gives the result to all three contacts.
    pb.work.material_a.address = &ma;
    pb.work.material_b = &mb;
    // Taken before the first append, as it marks where this pair's contacts begin in the buffer.
    const uint64_t first = pb.out.count;
    fill_contact(pb.work, v3(0, 1, 0), v3(0, 0.5f, 0), &a, v3(0, 0.5f, 0), &b);
    ASSERT_NE(append_contact(pb.out, pb.work), nullptr);
    fill_contact(pb.work, v3(0, -1, 0), v3(0, 0.5f, 0), &b, v3(0, 0.5f, 0), &a);  // stored exchanged
    ASSERT_NE(append_contact(pb.out, pb.work), nullptr);
    fill_contact(pb.work, v3(0, 1, 0), v3(1, 0.5f, 0), &a, v3(1, 0.5f, 0), &b);
    ASSERT_NE(append_contact(pb.out, pb.work), nullptr);
    EXPECT_EQ(finish_manifold(pb.work, pb.out, first, &a, &b), 3);
    ASSERT_EQ(pb.out.count, 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(pb.at(i).weight(), 1.0f / 3.0f);
        EXPECT_NEAR(pb.at(i).material_a.combined.bounce, 1.4f, 1e-6f);
        EXPECT_NEAR(pb.at(i).material_a.combined.friction, 0.6324555f, 1e-5f);
    }
    EXPECT_EQ(pb.at(0).contact_flags, kContactBelow);
    // This contact was stored with b as its first shape, and a lies above b, so the shared
    // direction is turned round for it.
    EXPECT_EQ(pb.at(1).contact_flags, kContactAbove);
    EXPECT_EQ(pb.at(2).contact_flags, kContactBelow);
}

TEST(ContactFinish, LoneContactKeepsWeightOneAndFullBufferRefuses) {
    PairBench pb(1);
    cphys_rigid_sphere a, b;
    const uint64_t first = pb.out.count;
    fill_contact(pb.work, v3(0, 1, 0), v3(0, 0, 0), &a, v3(0, 0, 0), &b);
    ASSERT_NE(append_contact(pb.out, pb.work), nullptr);
    // The buffer holds one contact; a refused append returns null and leaves the count as it was.
    EXPECT_EQ(append_contact(pb.out, pb.work), nullptr);
    EXPECT_EQ(pb.out.count, 1u);
    pb.work.material_a.address = &a.material;
    pb.work.material_b = &b.material;
    // Finishing works on contacts already stored and needs no free place, so the full buffer
    // doesn't matter.
    EXPECT_EQ(finish_manifold(pb.work, pb.out, first, &a, &b), 1);
    EXPECT_FLOAT_EQ(pb.at(0).weight(), 1.0f);
    // A single-contact finish into the full buffer reports nothing appended (the material words are an
    // address again, as each routine call receives them).
    pb.work.material_a.address = &a.material;
    EXPECT_EQ(finish_single_contact(pb.work, pb.out), 0);
}

TEST(ContactFinish, FillClearsDirectionBitsLeftByAnEarlierPair) {
    PairBench pb;
    cphys_rigid_sphere a, b;
    // The work record is reused from pair to pair, so direction bits left standing would mix with
    // those of the next pair. Bit 0x2 is not a direction and has to survive the fill.
    pb.work.contact_flags = kContactBelow | kContactAbove | 0x2;
    fill_contact(pb.work, v3(0, 1, 0), v3(0, 0, 0), &a, v3(0, 0, 0), &b);
    EXPECT_EQ(pb.work.contact_flags, 0x2u);
    EXPECT_FLOAT_EQ(pb.work.weight(), 1.0f);
}

}  // namespace
