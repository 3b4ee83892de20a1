/*
 * Checks how a HUD gauge eases its shown value towards a target and fades, first on a bare
 * CGaugeBase and then through CActionGaugeManager. The manager tests put a fighter in the player
 * slot, run frames so that the layout loads, and then read gauge values, the manager's state and
 * the drawn quads. The player slot, ProtagonistStandIn and HeatModeLevel are shared beyond one
 * test, so the fixture puts them back after each.
 */
#include "src/hud/gauge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "src/fighter/enemy.h"
#include "src/mission/mission_flags.h"
#include "tests/src/hud/hud_fixture.h"
#include "tests/support/fighter_slots.h"

namespace {

TEST(HudGauge, ATickClosesItsShareOfTheGapAtLeastOneAndNeverPassesTheTarget) {
    struct Case {
        float shown, target, want;
    };
    // The step is an eighth of the gap, raised to 1 and then cut to the gap. From 100 to 20 the
    // gap is 80 and the step 10; from 99.5 to 100 the step of 1 is cut to 0.5.
    const Case cases[] = {
        {0.0f, 100.0f, 12.5f},    // an eighth of the gap
        {100.0f, 20.0f, 90.0f},   // downwards too
        {95.0f, 100.0f, 96.0f},   // 0.625 becomes a step of 1
        {99.5f, 100.0f, 100.0f},  // the step of 1 stops at the target
        {100.0f, 99.7f, 99.7f},
        {0.5f, 0.0f, 0.0f},
        {40.0f, 40.0f, 40.0f},    // no gap, no step
    };
    for (const Case& c : cases) {
        CGaugeBase g;
        g.m_shown = c.shown;
        g.m_target = c.target;
        g.Tick();
        EXPECT_FLOAT_EQ(g.m_shown, c.want) << c.shown << " -> " << c.target;
    }
}

TEST(HudGauge, SnapTakesTheSourcesValueAndTheFadeRunsTenFrames) {
    CGaugeBase g;
    g.m_target = 30.0f;
    g.m_maximum = 50.0f;
    g.Snap();
    EXPECT_FLOAT_EQ(g.m_shown, 30.0f);
    g.SetShown(true);
    // Twelve updates are two more than the fade needs, which shows that m_fade stops at its
    // maximum.
    for (int i = 0; i < 12; ++i) g.UpdateFade();
    EXPECT_EQ(g.m_fade, kGaugeFadeMax);
    EXPECT_FLOAT_EQ(g.m_alpha, 1.0f);
    g.SetShown(false);
    g.UpdateFade();
    EXPECT_EQ(g.m_fade, kGaugeFadeMax - 1);
}

TEST(HudGauge, TheHeatModeLevelFollowsTheProtagonistBeingPlayed) {
    EXPECT_FLOAT_EQ(HeatModeLevelFor(0), kHeatModeLevelDefault);
    EXPECT_FLOAT_EQ(HeatModeLevelFor(1), kHeatModeLevelDefault);
    EXPECT_FLOAT_EQ(HeatModeLevelFor(2), kHeatModeLevelProtagonist2);
}

class HudGaugeManager : public HudTest {
protected:
    // The slots are emptied while the fighter still exists, because player is freed only when the
    // fixture itself is destroyed.
    void TearDown() override {
        slots.Reset();
        ProtagonistStandIn = 0;
        HeatModeLevel = kHeatModeLevelDefault;
        HudTest::TearDown();
    }
    // Makes an Enemy serve as the player. The fixture keeps ownership and the slot gets the bare
    // pointer. Tests read GetMaxHealth rather than assume that it equals hp.
    Enemy* Player(uint16_t hp) {
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        r.baseValueA = hp;
        player = std::make_unique<Enemy>(r);
        player->OnSetup();
        slots.SetPlayer(player.get());
        return player.get();
    }
    zelk_test::TestFighterSlots slots;
    std::unique_ptr<Enemy> player;
};

TEST_F(HudGaugeManager, TheHealthGaugeEasesAfterThePlayersHealthAndDrawsItsLength) {
    auto* m = Create<CActionGaugeManager>(kGaugeManagerActionId);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetPriority(), 18);
    EXPECT_EQ(m->GetHeapCategory(), 10);
    EXPECT_EQ(GetGaugeManager(), m);
    Enemy* p = Player(100);
    const float max = static_cast<float>(p->GetMaxHealth());
    Frame(m);
    EXPECT_FALSE(AreGaugesReady());  // its layout loads
    Frame(m);
    EXPECT_EQ(m->GetState(), 2);  // a player: the fight runs
    EXPECT_TRUE(AreGaugesReady());
    CGaugeBase* health = m->GetGauge(kGaugeHealth);
    // The first value is taken at once; a gauge that eased up from 0 would still be far below max
    // here.
    EXPECT_FLOAT_EQ(health->m_shown, max);
    p->status->hp = static_cast<uint16_t>(max - 40.0f);
    float last = health->m_shown;
    int frames = 0;
    // The exact float comparison can end the loop because the last step is the whole remaining
    // gap. The bound of 200 stops a gauge that never arrives.
    while (health->m_shown != max - 40.0f && frames < 200) {
        Frame(m);
        ++frames;
        const float step = last - health->m_shown;
        const float gap = last - (max - 40.0f);
        // A gap of 40 first moves by 5, then 35 moves by 4.375; once the gap is under 8 the step
        // stays at 1 until the rest is smaller.
        EXPECT_NEAR(step, std::min(gap, std::max(1.0f, gap * kGaugeDefaultSpeed)), 1e-3f);
        EXPECT_GE(health->m_shown, max - 40.0f);  // never past the value
        last = health->m_shown;
    }
    EXPECT_FLOAT_EQ(health->m_shown, max - 40.0f);
    EXPECT_GT(frames, 5);  // eased, not snapped
    // The bar is drawn at the length of the shown share, faded in.
    const auto quads = Drawn(m);
    // Looks for a quad by its width alone: with a maximum of 100 and 60 shown, it must be 0.6 of
    // kGaugeFullLength, to within half a unit.
    bool found = false;
    for (const zelk_test::DrawnQuad& q : quads)
        if (std::fabs(q.width() - kGaugeFullLength * (max - 40.0f) / max) < 0.5f) found = true;
    EXPECT_TRUE(found);
}

TEST_F(HudGaugeManager, HiddenGaugesDrawNothingAndTheManagerGoesIdleWithoutAPlayer) {
    auto* m = Create<CActionGaugeManager>(kGaugeManagerActionId);
    Player(100);
    // Twelve frames leave room for the layout to load and for the gauges to fade in, so the empty
    // draw later is due to hiding.
    Frame(m, 12);
    EXPECT_FALSE(Drawn(m).empty());
    ShowGaugeManager(0, 0);
    Frame(m, 12);  // faded out
    EXPECT_TRUE(Drawn(m).empty());
    slots.Reset();
    Frame(m);
    EXPECT_EQ(m->GetState(), 0);
    EXPECT_FALSE(m->IsPending());  // the layout is ready: the idle look played at once
    EXPECT_EQ(m->GetLayout()->GetObj(0)->m_animId, 2);
}

TEST_F(HudGaugeManager, ThePreviewKeepsTheChosenAndTheCursorsAmountApart) {
    auto* m = Create<CActionGaugeManager>(kGaugeManagerActionId);
    // The last argument picks which of the two amounts is set, so the second call must not
    // overwrite the 500.
    m->SetGaugePreview(kGaugeHeat, 500.0f, 1);
    m->SetGaugePreview(kGaugeHeat, 200.0f, 0);
    m->SetGaugePreview(0, 99.0f, 1);  // only gauges 1 and 2 preview
    EXPECT_FLOAT_EQ(m->GetPreview(kGaugeHeat, 1), 500.0f);
    EXPECT_FLOAT_EQ(m->GetPreview(kGaugeHeat, 0), 200.0f);
    EXPECT_FLOAT_EQ(m->GetPreview(0, 1), 0.0f);
}

TEST_F(HudGaugeManager, TheManagerKeepsTheHeatModeLevelOfTheProtagonist) {
    auto* m = Create<CActionGaugeManager>(kGaugeManagerActionId);
    ProtagonistStandIn = 2;
    Frame(m);
    EXPECT_FLOAT_EQ(HeatModeLevel, kHeatModeLevelProtagonist2);
    // Going back to 0 shows that the level is worked out again in later frames, not just when the
    // manager is made.
    ProtagonistStandIn = 0;
    Frame(m);
    EXPECT_FLOAT_EQ(HeatModeLevel, kHeatModeLevelDefault);
}

}  // namespace
