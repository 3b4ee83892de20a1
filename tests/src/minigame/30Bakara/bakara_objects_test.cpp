// Table objects: the spin and drift of a frame, the drawn matrix about a pivot, the tag, and the shoe's exit
// and card lean.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/stage/stage_action.h"
#include "src/action/action_manager.h"
#include "src/minigame/30Bakara/bakara_object.h"
#include "src/minigame/30Bakara/shoe.h"

namespace {

using namespace mng_bakara;

constexpr float kPi = 3.14159265358979f;

void ExpectQuat(const BkVec4& q, float x, float y, float z, float w, float tolerance = 1e-5f) {
    EXPECT_NEAR(q.x, x, tolerance);
    EXPECT_NEAR(q.y, y, tolerance);
    EXPECT_NEAR(q.z, z, tolerance);
    EXPECT_NEAR(q.w, w, tolerance);
}

// A local point through a row-vector world matrix.
BkVec4 Transform(const float* m, float x, float y, float z) {
    return BkVec4{x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
                  x * m[2] + y * m[6] + z * m[10] + m[14], 1.0f};
}

// Drawn objects make their geometry while an action manager runs with a stage.
class BakaraDrawnObjects : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        new CActionStage(7, 12, 4, kActionNoParent);
    }
    void TearDown() override {
        manager.DestroyAll();
        g_pActionManager = nullptr;
    }
    CActionManager manager;
};

TEST(BakaraObjects, SpinBelowTheThresholdLeavesTheRotationAsItIs) {
    // An unnormalised rotation shows whether the turn ran at all: a turn renormalises it first.
    const BkVec4 start{0.0f, 0.0f, 0.0f, 2.0f};
    struct Row {
        BkVec4 spin;
        bool turns;
    };
    const Row rows[] = {
        {{0.0f, 0.0f, 0.0f, 0.0f}, false},
        {{0.0f, 0.99e-4f, 0.0f, 0.0f}, false},
        {{0.7e-4f, 0.0f, 0.7e-4f, 5.0f}, false},  // squared length 0.98e-8; w is no part of the spin
        {{0.0f, 1.1e-4f, 0.0f, 0.0f}, true},
    };
    for (const Row& row : rows) {
        CObject o;
        o.SetRotation(start);
        o.SetAngularVelocity(row.spin);
        o.Integrate();
        if (row.turns) {
            EXPECT_NEAR(o.GetRotation().w, 1.0f, 1e-6f) << row.spin.y;
        }
        else ExpectQuat(o.GetRotation(), start.x, start.y, start.z, start.w, 0.0f);
    }
}

TEST(BakaraObjects, SpinTurnsOnTheLeftOfTheRotationAndVelocityMoves) {
    CObject o;
    o.SetPosition(BkVec4{1.0f, 2.0f, 3.0f, 0.0f});
    o.SetVelocity(BkVec4{0.5f, -1.0f, 0.25f, 0.0f});
    // Already a quarter turn about X; then a quarter turn about Y in world axes.
    o.SetRotation(BkVec4{std::sin(kPi / 4), 0.0f, 0.0f, std::cos(kPi / 4)});
    o.SetAngularVelocity(BkVec4{0.0f, kPi / 2, 0.0f, 0.0f});
    o.Integrate();
    EXPECT_FLOAT_EQ(o.GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(o.GetPosition().y, 1.0f);
    EXPECT_FLOAT_EQ(o.GetPosition().z, 3.25f);
    // Y-turn ⊗ X-turn: the local Y axis (first turned to +Z by X) ends on +X.
    const BkVec4 y = BkQuatRotate(o.GetRotation(), BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(y.x, 1.0f, 1e-5f);
    EXPECT_NEAR(y.y, 0.0f, 1e-5f);
    EXPECT_NEAR(y.z, 0.0f, 1e-5f);
}

TEST_F(BakaraDrawnObjects, DrawMatrixTurnsAboutPositionPlusPivot) {
    struct Row {
        BkVec4 pivot;
    };
    const Row rows[] = {{{0.0f, 0.0f, 0.0f, 0.0f}}, {{0.5f, 0.0f, 0.0f, 0.0f}}, {{0.1f, 0.2f, -0.3f, 0.0f}}};
    for (const Row& row : rows) {
        CGeometryObject o(6);
        o.SetPosition(BkVec4{1.0f, 2.0f, 3.0f, 0.0f});
        o.SetRotation(BkVec4{0.0f, std::sin(kPi / 4), 0.0f, std::cos(kPi / 4)});  // a quarter turn about Y
        o.SetPivot(row.pivot);
        o.UpdateDrawMatrix();
        ASSERT_NE(o.entity.geometry, nullptr);
        const float* m = o.drawMatrix;
        EXPECT_EQ(std::memcmp(m, o.entity.geometry->world, sizeof o.drawMatrix), 0);
        // The pivot point stays where it is; a point one unit past it along X is turned onto -Z.
        const BkVec4 still = Transform(m, row.pivot.x, row.pivot.y, row.pivot.z);
        EXPECT_NEAR(still.x, 1.0f + row.pivot.x, 1e-5f);
        EXPECT_NEAR(still.y, 2.0f + row.pivot.y, 1e-5f);
        EXPECT_NEAR(still.z, 3.0f + row.pivot.z, 1e-5f);
        const BkVec4 turned = Transform(m, row.pivot.x + 1.0f, row.pivot.y, row.pivot.z);
        EXPECT_NEAR(turned.x, 1.0f + row.pivot.x, 1e-5f);
        EXPECT_NEAR(turned.z, 3.0f + row.pivot.z - 1.0f, 1e-5f);
        EntityVec4 at;
        o.entity.geometry->GetPosition(&at);
        EXPECT_FLOAT_EQ(at.x, 1.0f);
        EXPECT_FLOAT_EQ(at.z, 3.0f);
    }
}

TEST_F(BakaraDrawnObjects, ResetMotionKeepsTheTagAndClearTagHidesTheMesh) {
    CGeometryObject o(4);
    o.SetTag(0x1234);
    o.SetPosition(BkVec4{1.0f, 1.0f, 1.0f, 0.0f});
    o.SetVelocity(BkVec4{1.0f, 0.0f, 0.0f, 0.0f});
    o.SetAngularVelocity(BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    o.SetRotation(BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    o.ResetMotion();
    EXPECT_EQ(o.GetTag(), 0x1234u);
    ExpectQuat(o.GetRotation(), 0, 0, 0, 1, 0.0f);
    EXPECT_EQ(o.GetPosition().x, 0.0f);
    EXPECT_EQ(o.GetVelocity().x, 0.0f);
    EXPECT_EQ(o.GetAngularVelocity().y, 0.0f);

    o.SetShown(1);
    o.SetShadow(1);
    EXPECT_TRUE(o.IsShown());
    EXPECT_EQ(o.entity.GetShadow(), 1);
    o.SetPivot(BkVec4{0.2f, 0.0f, 0.0f, 0.0f});
    o.ClearTag();
    EXPECT_EQ(o.GetTag(), 0u);
    EXPECT_FALSE(o.IsShown());
    EXPECT_EQ(o.entity.GetShadow(), 0);
    EXPECT_EQ(o.pivot.x, 0.0f);
}

TEST(BakaraObjects, ShoeCardsLeanAQuarterTurnAndAnEighthTilt) {
    CShoe shoe;
    ExpectQuat(shoe.CardLean(), 0.2706f, 0.6533f, 0.2706f, 0.6533f, 1e-4f);
    // The shoe's own turn comes first in the product.
    shoe.SetRotation(BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    const BkVec4 expected = BkQuatMul(BkVec4{0.0f, 1.0f, 0.0f, 0.0f}, shoe.cardLean);
    ExpectQuat(shoe.CardLean(), expected.x, expected.y, expected.z, expected.w);
}

TEST(BakaraObjects, ShoeStacksUndealtCardsBackFromItsExit) {
    CShoe shoe;
    shoe.SetPosition(BkVec4{0.5f, 0.0f, -0.3f, 0.0f});
    // Unturned, the exit is the offset itself.
    const BkVec4 exit = shoe.ExitPoint();
    EXPECT_FLOAT_EQ(exit.x, 0.5f);
    EXPECT_FLOAT_EQ(exit.y, 0.03f);
    EXPECT_FLOAT_EQ(exit.z, -0.3f + 0.104f);
    // Turned half about Y the exit points back.
    shoe.SetRotation(BkVec4{0.0f, 1.0f, 0.0f, 0.0f});
    const BkVec4 d = shoe.ExitDirection();
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1.0f, 1e-6f);
    EXPECT_LT(d.z, 0.0f);
    for (int32_t k : {0, 1, 10, 207}) {
        const BkVec4 p = shoe.StackPosition(k);
        const BkVec4 e = shoe.ExitPoint();
        EXPECT_NEAR(p.x - e.x, d.x * float(k) * -0.0005f, 1e-6f) << k;
        EXPECT_NEAR(p.y - e.y, d.y * float(k) * -0.0005f, 1e-6f) << k;
        EXPECT_NEAR(p.z - e.z, d.z * float(k) * -0.0005f, 1e-6f) << k;
    }
}

}  // namespace
