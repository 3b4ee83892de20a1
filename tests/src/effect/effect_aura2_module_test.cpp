/*
 * Checks the aura a fighter wears through a module attached to the human: starting a style makes
 * an element for the style's tone and fills it with caps and generators, starting another lets the
 * first one's content go, and stopping empties the module's lists. Caps and generators hang on two
 * chains at once, the module's through playerLink and the element's through elementLink, so
 * detached pieces can still be counted on the element. The fixture replaces the global action
 * manager and motion services and restores both afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/action/action_manager.h"
#include "src/effect/effect_aura2.h"
#include "src/effect/human_aura_effect.h"
#include "src/human.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace effect_aura2_module_test {

float g_bones[kAuraMaxBones][16];

const float (*Bones(Motion::HumanMotion*, uint32_t* count))[16] {
    *count = kAuraMaxBones;
    return g_bones;
}

class AuraModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedServices = g_HumanMotionServices;
        g_HumanMotionServices.boneMatrices = &Bones;
        for (int i = 0; i < kAuraMaxBones; ++i) {
            std::memset(g_bones[i], 0, sizeof g_bones[i]);
            g_bones[i][0] = g_bones[i][5] = g_bones[i][10] = g_bones[i][15] = 1.0f;
            g_bones[i][13] = float(i) / 100.0f;
        }
        // Bones ignores its motion argument, so the address of an int will do here; nothing may
        // read it as a HumanMotion.
        human.m_motion = reinterpret_cast<Motion::HumanMotion*>(&motionStandIn);
    }
    void TearDown() override {
        // RemoveModuleByName hands the module over to the caller, who deletes it. This comes
        // before the motion is cleared and the manager destroyed, while what the module relies on
        // still exists.
        if (EntityModule* m = human.RemoveModuleByName(kHumanAura2ModuleName)) delete m;
        human.m_motion = nullptr;
        g_HumanMotionServices = savedServices;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
    }
    template <class T>
    static int Count(const AuraLink<T>& list, int32_t alive) {
        int n = 0;
        for (const T* t = list.next_owner(); t != nullptr; t = t->playerLink.next_owner()) n += t->alive == alive ? 1 : 0;
        return n;
    }

    zelk_test::ScopedGraphics graphics;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    HumanMotionServices savedServices;
    int motionStandIn = 0;
    Human human;
};

TEST(AuraStyles, StyleValuesMapToTheirFirstIndexAndUnknownOnesToNone) {
    struct Case {
        int32_t value, index;
    };
    // Values 1 and 0 share index 0, while 1000 and -3 are not styles and fall to index 24.
    for (const Case& c : {Case{1, 0}, Case{0, 0}, Case{2, 1}, Case{26, 22}, Case{18, 10}, Case{1000, 24}, Case{-3, 24}})
        EXPECT_EQ(GetAura2StyleIndex(c.value), c.index) << c.value;
}

TEST_F(AuraModuleTest, StartingAStyleGivesTheToneItsCapsAndGeneratorsAndStoppingDetachesThem) {
    // Asking for no style counts as success although it leaves the human without a module.
    EXPECT_TRUE(StartFighterAura2(&human, kAura2NoStyle, 1));
    EXPECT_EQ(FindHumanAura2(&human), nullptr) << "no style: nothing made";
    ASSERT_TRUE(StartHumanAura2(&human, 0));
    HumanAura2Effect* m = FindHumanAura2(&human);
    ASSERT_NE(m, nullptr);
    EffectAura2* tone0 = m->auras.FindByTone(0);
    ASSERT_NE(tone0, nullptr);
    EXPECT_NE(dynamic_cast<EffectAura2Human*>(tone0), nullptr);
    EXPECT_EQ(Count(m->caps, 1), 5);
    EXPECT_EQ(Count(m->gens, 1), 4);
    for (const EffectAura2::Gen* g = m->gens.next_owner(); g != nullptr; g = g->playerLink.next_owner())
        EXPECT_EQ(g->gameplay, 1);

    // Style 1 is tone 25: a second element; the first tone's content is let go.
    ASSERT_TRUE(StartHumanAura2(&human, 1));
    ASSERT_NE(m->auras.FindByTone(25), nullptr);
    EXPECT_EQ(Count(m->caps, 1), 5);
    int detached = 0;
    // The five caps have left the module's chain but stay on the tone 0 element with alive at 0.
    for (const EffectAura2::Cap* c = tone0->caps.next_owner(); c != nullptr; c = c->elementLink.next_owner())
        detached += c->alive == 0 ? 1 : 0;
    EXPECT_EQ(detached, 5);

    RestartHumanAura2Generators(&human);
    EXPECT_EQ(m->auras.FindByTone(25)->spawnHold, 4);
    StopHumanAura2(&human);
    EXPECT_EQ(m->caps.next_owner(), nullptr);
    EXPECT_EQ(m->gens.next_owner(), nullptr);

    // The module goes with its elements at once.
    delete human.RemoveModuleByName(kHumanAura2ModuleName);
    ASSERT_NE(EffectAura2Mngr::GetInstance(), nullptr);
    // Deleting the module skips the fade: the manager is still there, but its element list is
    // already empty.
    EXPECT_EQ(EffectAura2Mngr::GetInstance()->elements.next_owner(), nullptr);
    EXPECT_FALSE(StartHumanAura2(&human, 23)) << "outside the style table";
}

}  // namespace effect_aura2_module_test
}  // namespace
