// The letterbox mask: closing and opening speeds, the end of the object once open, the edges the HUD
// reads, a single mask however often it is shown, and the two bars it draws.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gs/render_context.h"
#include "src/minigame/26Shooting/mg_shooting_mask.h"
#include "tests/support/recording_context.h"

using namespace MGShooting;

namespace {

TEST(ShootingMask, ShowThenHideTwoFramesLaterEndsOnTheSecondOpeningFrame) {
    MGShootingObjList list;
    ASSERT_EQ(MGShootingMask::Show(), 1);
    MGShootingMask* mask = MGShootingMask::Instance();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->m_passMask, 4u);
    list.Update(1.0f);
    list.Update(1.0f);
    EXPECT_NEAR(mask->m_coverage, 0.11111111f, 1e-7f);
    MGShootingMask::Hide();
    list.Update(1.0f);
    ASSERT_EQ(MGShootingMask::Instance(), mask);
    EXPECT_NEAR(mask->m_coverage, 0.11111111f - 0.083333336f, 1e-7f);
    list.Update(1.0f);
    EXPECT_EQ(MGShootingMask::Instance(), nullptr);
    EXPECT_TRUE(list.IsEmpty());
    // Hide without a mask does nothing; the next Show makes a new one from no bars.
    MGShootingMask::Hide();
    ASSERT_EQ(MGShootingMask::Show(), 1);
    EXPECT_EQ(MGShootingMask::Instance()->m_coverage, 0.0f);
}

TEST(ShootingMask, EdgesWithoutAMaskAndWithTheBarsClosed) {
    MGShootingObjList list;
    EXPECT_EQ(MGShootingMask::GetTopEdge(), 0.0f);
    EXPECT_EQ(MGShootingMask::GetBottomEdge(), 1.0f);
    MGShootingMask::Show();
    MGShootingMask::Show();  // one mask only
    ASSERT_NE(list.First(), nullptr);
    EXPECT_EQ(list.First()->m_link.nextOwner, nullptr);
    for (int32_t i = 0; i < 17; ++i) list.Update(1.0f);
    EXPECT_LT(MGShootingMask::Instance()->m_coverage, 1.0f);
    list.Update(1.0f);
    EXPECT_EQ(MGShootingMask::Instance()->m_coverage, 1.0f);
    EXPECT_FLOAT_EQ(MGShootingMask::GetTopEdge(), 0.2f);
    EXPECT_FLOAT_EQ(MGShootingMask::GetBottomEdge(), 0.8f);
    // Show while opening turns back to closing from where it is.
    MGShootingMask::Hide();
    list.Update(1.0f);
    MGShootingMask::Show();
    list.Update(1.0f);
    EXPECT_NEAR(MGShootingMask::Instance()->m_coverage, 1.0f - 0.083333336f + 0.055555556f, 1e-6f);
}

struct MaskVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

TEST(ShootingMask, DrawsTwoBarsOfTheTargetWidth) {
    MGShootingObjList list;
    MGShootingMask::Show();
    MGShootingMask* mask = MGShootingMask::Instance();
    zelk_test::recording_context recording;
    recording.context()->transform.target_size = vqd::float4{{1280.0f, 720.0f, 1.0f / 1280.0f, 1.0f / 720.0f}};
    mask->Draw(2);
    EXPECT_TRUE(recording.draws().empty()) << "no bars at coverage 0";
    mask->m_coverage = 0.5f;
    mask->Draw(2);
    const auto draws = recording.draws();
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].count, 8u);
    ASSERT_EQ(draws[0].stride, sizeof(MaskVertex));
    MaskVertex v[8];
    std::memcpy(v, draws[0].vertices.data(), sizeof v);
    const float want[8][2] = {{0, 0}, {1280, 0}, {1280, 72}, {0, 72}, {0, 648}, {1280, 648}, {1280, 720}, {0, 720}};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, want[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, want[i][1]) << i;
        EXPECT_EQ(v[i].colour, 0xFF0000FFu) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].u, 0.0f);
    }
}

}  // namespace
