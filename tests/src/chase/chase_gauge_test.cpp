/*
 * Checks the chase gauge through the quads it draws: a grey backing and a bar whose width is the
 * shown value's share of the maximum. The tests build a gauge, mark its picture as loaded, set
 * value and maximum, then draw into the fixture's batch and read the quads back. The shown value
 * is separate from the target: Tick moves it towards the target, and tests write it directly to
 * fix the bar's size.
 */
#include "src/chase/chase_gauge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "src/file/file_texture.h"
#include "tests/support/drawn_quads.h"

namespace {

class ChaseGaugeTest : public ::testing::Test {
protected:
    // A gauge whose bar picture has arrived.
    static void Loaded(CChaseGauge& g) {
        // A failed assert leaves only this helper; the calling test carries on.
        ASSERT_NE(g.m_texture, nullptr);
        g.m_texture->loaded = true;
        g.m_texture->texture = 7;
    }
    std::vector<zelk_test::DrawnQuad> Drawn(CChaseGauge& g) {
        // The batch outlives a single draw, so quads from an earlier call would be counted again
        // without this.
        batch.clear();
        g.Draw();
        return zelk_test::batched_quads();
    }
    zelk_test::ScopedBatchList batch;
};

TEST_F(ChaseGaugeTest, TheFlagChoosesTheBarPictureAndTheGaugeStartsEmpty) {
    CChaseGauge first(1), second(0);
    EXPECT_STREQ(first.m_texture->path, kChaseGaugeTexture0);
    EXPECT_STREQ(second.m_texture->path, kChaseGaugeTexture1);
    EXPECT_FLOAT_EQ(first.m_maximum, 0.0f);
    EXPECT_FLOAT_EQ(first.m_alpha, 1.0f);
}

TEST_F(ChaseGaugeTest, TheBackingAndTheBarFollowTheShownValue) {
    CChaseGauge g(1);
    Loaded(g);
    g.m_x = 100.0f;
    g.m_y = 50.0f;
    g.m_priority = 0x7000;
    g.SetValue(500.0f, 1000.0f);
    g.m_shown = 0.0f;
    g.Tick();
    EXPECT_FLOAT_EQ(g.m_shown, 50.0f);  // a tenth of the gap, not the target
    const auto quads = Drawn(g);
    ASSERT_EQ(quads.size(), 2u);
    // Backing and bar are told apart by priority, so their order in the batch does not matter.
    const auto backing = std::find_if(quads.begin(), quads.end(), [](const auto& q) { return q.priority == 0x7000; });
    const auto bar = std::find_if(quads.begin(), quads.end(), [](const auto& q) { return q.priority == 0x7000 - 2; });
    ASSERT_NE(backing, quads.end());
    ASSERT_NE(bar, quads.end());
    EXPECT_NEAR(backing->width(), 400.0f, 0.01f);
    EXPECT_NEAR(backing->height(), 12.0f, 0.01f);
    EXPECT_NEAR(backing->left(), 100.0f, 0.01f);
    EXPECT_EQ(backing->colour[0] & 0xFFFFFFu, 0x464646u);
    EXPECT_EQ(backing->texture, -1);
    // 20 units wide; the target of 500 would give 200.
    EXPECT_NEAR(bar->width(), 400.0f * 50.0f / 1000.0f, 0.01f);
    EXPECT_NEAR(bar->left(), 100.0f, 0.01f);
    EXPECT_EQ(bar->texture, 7);
}

TEST_F(ChaseGaugeTest, NothingIsDrawnBeforeTheTextureNorBelowAMaximumOfOneHalf) {
    struct Case {
        bool loaded;
        float maximum;
        size_t quads;
    };
    // 0.49 and 0.5 pin the limit: one half itself still draws.
    const Case cases[] = {{false, 1000.0f, 0}, {true, 0.49f, 0}, {true, 0.0f, 0}, {true, -3.0f, 0}, {true, 0.5f, 2}};
    for (const Case& c : cases) {
        CChaseGauge g(0);
        if (c.loaded) Loaded(g);
        g.SetValue(1.0f, c.maximum);
        g.m_shown = 1.0f;
        EXPECT_EQ(Drawn(g).size(), c.quads) << c.loaded << " " << c.maximum;
    }
    // Snap hides the gauge until a maximum is set again.
    CChaseGauge g(1);
    Loaded(g);
    g.SetValue(10.0f, 100.0f);
    g.Snap();
    EXPECT_TRUE(Drawn(g).empty());
    g.SetValue(10.0f, 100.0f);
    EXPECT_EQ(Drawn(g).size(), 2u);
}

TEST_F(ChaseGaugeTest, TheBarStaysWithinTheBacking) {
    // Unclamped, these would give widths of -200 and 1000 against a backing of 400.
    for (const float shown : {-50.0f, 250.0f}) {
        CChaseGauge g(1);
        Loaded(g);
        g.SetValue(shown, 100.0f);
        g.m_shown = shown;
        float widest = 0.0f;
        for (const auto& q : Drawn(g)) widest = std::max(widest, q.width());
        EXPECT_LE(widest, 400.01f) << shown;
        for (const auto& q : Drawn(g)) EXPECT_GE(q.width(), 0.0f) << shown;
    }
}

}  // namespace
