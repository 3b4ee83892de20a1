/*
 * Checks how water maps are shared, chained, advanced and released. GetWaterMap returns an
 * existing map when the identifying parameters match and makes one otherwise, and a new map brings
 * the action into being if it is not there. The fixture installs its own action manager and starts
 * the random state at 1, then puts both globals back. Each map handed out carries a reference that
 * the test must release, and the action leaves with its last map.
 */
#include "src/stage/water_map.h"

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/action/static_values.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace stagefx_water_map {

class StageFxWaterMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedRandom = g_Random15State;
        g_Random15State = 1;
    }
    void TearDown() override {
        while (WaterMapRender* m = WaterMapRender::First()) delete m;  // a failed test may leave maps behind
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        g_Random15State = savedRandom;
    }
    // Looked up by id on each call, so it gives null once the action is destroyed, where a kept
    // pointer would dangle.
    static CActEffectProcedualMap* Action() {
        return dynamic_cast<CActEffectProcedualMap*>(GetActionById(kProcedualMapActionId));
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the graphics outlast
    // the maps and their textures.
    zelk_test::ScopedGraphics graphics;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    uint32_t savedRandom = 0;
};

TEST_F(StageFxWaterMapTest, MapsAreSharedBySeedKindCapacityAndLevels) {
    WaterMapParams base;
    InitWaterMapParams(&base);
    EXPECT_EQ(base.speed, 1.0f);
    EXPECT_EQ(base.noiseB, 1.0f);
    EXPECT_EQ(base.levels, 1);
    // A fixed seed, because a seed of 0 is replaced by one drawn from the generator.
    base.seed = 7;
    WaterMapRender* first = GetWaterMap(base);
    ASSERT_NE(first, nullptr);
    struct Case {
        const char* name;
        void (*change)(WaterMapParams*);
        bool shared;
    };
    const Case cases[] = {
        {"speed", [](WaterMapParams* p) { p->speed = 3.0f; }, true},
        {"noise", [](WaterMapParams* p) { p->noiseA = 0.5f, p->noiseB = 9.0f; }, true},
        {"seed", [](WaterMapParams* p) { p->seed = 8; }, false},
        {"kind", [](WaterMapParams* p) { p->kind = 1; }, false},
        {"levels", [](WaterMapParams* p) { p->levels = 2; }, false},
        {"capacity", [](WaterMapParams* p) { p->rippleCapacity = 4; }, false},
    };
    // A shared case raises the first map's count to 2, and any other case makes a second map and
    // leaves it at 1. The release at the end of each pass brings the count back to 1, so the cases
    // do not affect each other.
    for (const Case& c : cases) {
        WaterMapParams p = base;
        c.change(&p);
        WaterMapRender* m = GetWaterMap(p);
        ASSERT_NE(m, nullptr) << c.name;
        EXPECT_EQ(m == first, c.shared) << c.name;
        EXPECT_EQ(first->RefCount(), c.shared ? 2 : 1) << c.name;
        m->Release();
    }
    EXPECT_EQ(first->RefCount(), 1);
    ASSERT_NE(Action(), nullptr);
    // Four of the cases made a map of their own, and releasing those counted the action back down
    // to one user.
    EXPECT_EQ(Action()->UserCount(), 1);
    first->Release();
    EXPECT_EQ(WaterMapRender::First(), nullptr);
    EXPECT_EQ(Action(), nullptr);  // the last map takes the action with it
}

// New maps chain in front of the program's water-map anchor, and the exit clean-up lets go of them there.
TEST_F(StageFxWaterMapTest, MapsChainBehindTheAnchorThatTheExitUnlinks) {
    WaterMapParams p;
    InitWaterMapParams(&p);
    p.seed = 3;
    WaterMapRender* older = GetWaterMap(p);
    // The seed has to differ, or the second call would return the first map and there would be no
    // chain.
    p.seed = 4;
    WaterMapRender* newer = GetWaterMap(p);
    ASSERT_NE(older, nullptr);
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(WaterMapRender::First(), newer);
    EXPECT_EQ(newer->Next(), older);
    UnlinkWaterMapRenderChain();
    EXPECT_EQ(WaterMapRender::First(), nullptr);
    EXPECT_EQ(newer->Next(), older) << "the members stay joined to each other";
    // Both maps still hold their references after the unlinking, so they are released as usual,
    // and that must not put either back behind the anchor.
    newer->Release();
    older->Release();
    EXPECT_EQ(WaterMapRender::First(), nullptr);
}

TEST_F(StageFxWaterMapTest, ANewMapHasItsTexturesAndNoMapIdUntilRendered) {
    WaterMapRender* m = CreateWaterMapRenderDefault();
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m->MapTexture(), -1);
    EXPECT_NE(m->NoiseTexture(), -1);
    EXPECT_EQ(m->GetMapId(), -1);
    EXPECT_EQ(m->Params().seed, 0);          // a drawn seed is not written back
    // One draw from state 1: 1 x 85 + 127 = 212, which the 15-bit mask leaves as it is.
    EXPECT_EQ(m->Seed(), (1 * 85 + 127) & 0x7FFF);
    EXPECT_EQ(m->Clock(), 0.0f);
    EXPECT_EQ(m->Owner(), Action());
    EXPECT_EQ(dynamic_cast<WaterRippleMapRender*>(m), nullptr);
    m->Release();
}

TEST_F(StageFxWaterMapTest, RippleMapsOwnARingOfTheirCapacity) {
    WaterMapParams p;
    InitWaterMapParams(&p);
    // A ring capacity is what makes GetWaterMap return the ripple kind; the default map fails the
    // same cast.
    p.rippleCapacity = 6;
    WaterMapRender* m = GetWaterMap(p);
    auto* ripple = dynamic_cast<WaterRippleMapRender*>(m);
    ASSERT_NE(ripple, nullptr);
    EXPECT_EQ(ripple->Ring().Capacity(), 6u);
    EXPECT_EQ(ripple->Ring().Cursor(), 0u);
    // A rate of 1 pre-fills nothing, since 60 / 1 already spans the whole life of 60, so the one
    // live ripple below comes from the update.
    ripple->SetRippleRate(1.0f);
    ripple->Update(1.0f);
    EXPECT_EQ(ripple->Ring().LiveCount(), 1u);
    EXPECT_FLOAT_EQ(ripple->Clock(), 1.0f);
    m->Release();
}

TEST_F(StageFxWaterMapTest, TheActionAdvancesEveryLiveMapByTheFrameTime) {
    WaterMapParams p;
    InitWaterMapParams(&p);
    p.speed = 2.0f;
    WaterMapRender* animated = GetWaterMap(p);
    // The kind must change as well, because speed is not part of what tells maps apart.
    p.kind = 1;
    p.speed = 0.5f;
    WaterMapRender* still = GetWaterMap(p);  // not rendered yet: still advanced
    ASSERT_NE(animated, nullptr);
    ASSERT_NE(still, nullptr);
    ASSERT_EQ(Action()->UserCount(), 2);
    const float dt = manager->GetScaledDeltaTime(0);
    struct Case {
        uint32_t steps;
        float factor;
    };
    float expectA = 0.0f, expectS = 0.0f;
    // The steps act as a multiplier on the frame time, and the clocks add up over the passes.
    // After 1 + 2 + 3 steps the map of speed 2 stands at 12 frame times and the one of speed 0.5
    // at 3.
    for (const Case c : {Case{1, 1.0f}, Case{2, 2.0f}, Case{3, 3.0f}}) {
        manager->m_gameSpeed = c.steps;
        Action()->Update();
        expectA += dt * c.factor * 2.0f;
        expectS += dt * c.factor * 0.5f;
        EXPECT_FLOAT_EQ(animated->Clock(), expectA) << c.steps;
        EXPECT_FLOAT_EQ(still->Clock(), expectS) << c.steps;
    }
    manager->m_gameSpeed = 1;
    still->Release();
    EXPECT_EQ(Action()->UserCount(), 1);
    animated->Release();
}

TEST_F(StageFxWaterMapTest, MapsOutliveTheActionAndDropOnlyTheirOwner) {
    WaterMapRender* m = CreateWaterMapRenderDefault();
    ASSERT_NE(m, nullptr);
    // The action goes while the map is still referenced. The map's owner must become null here, or
    // the later release would reach into a destroyed action.
    Action()->DestroyNow();
    EXPECT_EQ(Action(), nullptr);
    EXPECT_EQ(m->Owner(), nullptr);
    EXPECT_EQ(WaterMapRender::First(), m);
    m->Release();  // no action to count down
    EXPECT_EQ(WaterMapRender::First(), nullptr);
    // A new map brings the action back.
    WaterMapRender* again = CreateWaterMapRenderDefault();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(Action(), nullptr);
    again->Release();
}

}  // namespace stagefx_water_map
}  // namespace
