// What the human does as an entity: hiding, its controller, the voice its placement names and the cue its
// motion carries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/effect/entity_highlight.h"
#include "src/action/action_manager.h"
#include "src/effect/human_particle_aura.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/ptc_test_bodies.h"
#include "src/effect/human_particle_generators.h"
#include "src/stage/stage_action.h"
#include "tests/src/splash_skeleton.h"
#include "tests/src/entity/entity_fixture.h"
#include "src/entity/translator.h"
#include "src/human.h"
#include "src/human_hands.h"
#include "src/msg/placement_set.h"
#include "src/reactive_object/arms_slots.h"
#include "src/reactive_object/reactive_object.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/snd_sys_cue/voice.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace human_entity_ops_test {

// Hands out its own record, so a test can fill it directly with Take and have the code that asks a
// human for GetHands find the cup there.
class HandsHuman : public Human {
public:
    const HumanArmsSlots* GetHands() const override { return &hands; }
    HumanArmsSlots hands;
};

TEST(HumanEntityOps, HidingHidesTheEntityItsAuraItsHeldObjectsAndItsHighlight) {
    CActionManager actions;
    CActionManager* previous = g_pActionManager;
    g_pActionManager = &actions;
    auto* ptc = new CActionPtcMan(kActionIdPtcMan, 21, 0, -1);  // owned by the action manager
    zelk_test::add_ptc_bodies(*ptc, {int32_t(kParticleAuraDefaultStart)});
    {
        // This inner scope ends the human and the cup while the particle manager still exists.
        // DestroyAll, which deletes that manager, comes only afterwards.
        HandsHuman h;
        reactive_object cup;
        WeaponParamRecord param;
        ASSERT_TRUE(h.hands.Take(&cup, &param, 1, 1, 0, 0));
        HighlightRequest request;
        ASSERT_TRUE(SetEntityHighlight(&h, request));
        ASSERT_TRUE(AttachHumanParticleAura(&h));
        FindHumanParticleAura(&h)->StartDefault();  // a glowing particle, shown
        // A raw pointer into the aura's links, good only while the aura module lives. The module
        // is deleted after the last check that reads it.
        CPtcInstance* glow = FindHumanParticleAura(&h)->links[HumanAuraEffect::kStart][0].get();
        ASSERT_NE(glow, nullptr);
        // The argument of SetHidden is the shown state: 0 sets kEntityFlagHidden and 1 clears it.
        // The order 0, 1, 0 covers hiding, showing again and hiding once more, so a one-way switch
        // would fail.
        for (const int32_t shown : {0, 1, 0}) {
            h.SetHidden(shown);
            EXPECT_EQ((h.GetFlags() & kEntityFlagHidden) != 0, shown == 0) << shown;
            EXPECT_EQ((cup.state & kObjSwitchedOff) != 0, shown == 0) << shown;
            EXPECT_EQ(cup.IsVisible(), shown != 0) << shown;
            EXPECT_EQ(glow->m_visible, shown) << shown;
            EXPECT_EQ(FindEntityHighlight(&h)->m_mode, shown);
        }
        // Removing only unlinks the module and returns it, so the caller has to delete it.
        delete h.RemoveModuleByName(kHumanParticleAuraName);
        // The cup is declared after h and is therefore destroyed first, so the hands let go of it
        // before the scope ends.
        h.hands.Drop(4, 0);
    }
    actions.DestroyAll();
    g_pActionManager = previous;
}

TEST(HumanEntityOps, TheSetUpGivesTheHumanAWandererTranslatorUnlessItHasAController) {
    // The list is global. It is reset before and after the scope so that nothing from another test
    // is in it and no pointer to h stays behind.
    LiveHumanList = {nullptr, nullptr, 0};
    {
        Human h(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        EXPECT_EQ(h.GetTranslator(), nullptr);
        h.CreateRenderPasses();
        auto* t = dynamic_cast<WandererTranslator*>(h.GetTranslator());
        ASSERT_NE(t, nullptr);
        // The second set-up finds a translator in place and must leave it alone, which the
        // unchanged pointer shows.
        h.CreateRenderPasses();
        EXPECT_EQ(h.GetTranslator(), t) << "kept";
    }
    LiveHumanList = {nullptr, nullptr, 0};
}

TEST(HumanEntityOps, APlacedHumanTakesItsVoiceFromByte15OfItsPlacementBlock) {
    struct Case {
        uint8_t byte;
        uint8_t voice;
    };
    // 103 and 104 sit on either side of the limit: the first is kept as it is, the second falls
    // back to voice 0, as 200 does.
    const Case cases[] = {{42, 42}, {103, 103}, {104, 0}, {200, 0}, {0, 0}};
    for (const Case& c : cases) {
        // Header: id at 0, the block offset at 8 (counted from byte 8), the block at 16.
        std::vector<uint8_t> data(48, 0);
        const int32_t offset = 8;
        std::memcpy(data.data() + 8, &offset, 4);
        data[16 + kPlacementVoiceKindByte] = c.byte;
        PlacementRecord record;
        record.header = data.data();
        record.extent = data.size();
        LiveHumanList = {nullptr, nullptr, 0};
        // The constructor has no parameter for the placement and takes it from this global, so the
        // record must be set before h is built. The block pointer h reports lies inside data,
        // which is declared earlier and so outlives h.
        PendingPlacementRecord = &record;
        Human h(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
        EXPECT_EQ(GetModelHeaderBlock(&h), data.data() + 16);
        EXPECT_EQ(h.m_kindByte, c.voice) << int(c.byte);
        h.Unregister();
    }
    // An offset out of the record gives no block, and no voice.
    std::vector<uint8_t> data(24, 0);
    // Counted from byte 8 this points at byte 408, far past the 24 bytes of the record, so the
    // lookup must check the extent before it returns a pointer.
    const int32_t offset = 400;
    std::memcpy(data.data() + 8, &offset, 4);
    PlacementRecord record;
    record.header = data.data();
    record.extent = data.size();
    PendingPlacementRecord = &record;
    Human h(EntityVec4{0, 0, 0, 1}, 0, 1, "c_em_a", 0, -1);
    EXPECT_EQ(GetModelHeaderBlock(&h), nullptr);
    EXPECT_EQ(h.m_kindByte, 0);
    h.Unregister();
    LiveHumanList = {nullptr, nullptr, 0};
}

using HumanWaterSplash = EntityWorldTest;

TEST_F(HumanWaterSplash, OnAStageWithWaterAHumanGetsOneSplashModuleOfItsVariant) {
    auto* stage = new CActionStage(7, 12, 4, kActionNoParent);
    struct Case {
        int32_t stageId;
        bool water, crowd, attached;
    };
    const Case cases[] = {
        {3, true, false, true},  {3, false, false, false}, {3, true, true, true},
        {58, true, false, true}, {58, true, true, false},  // no crowd splash on stage 58
    };
    SplashSkeleton skeleton;
    for (const Case& c : cases) {
        // One stage serves all cases; its id and water flag are rewritten before each human asks
        // for a module.
        stage->m_stageId = c.stageId;
        stage->stageStateFlags = c.water ? CActionStage::kWaterOn : 0;
        Human h;
        skeleton.Give(h);
        // Takes the skeleton back on every way out of the loop body: the normal end, the continue
        // and a failed ASSERT, which returns from the test. Declared after h, it runs while h is
        // still alive.
        struct GiveBack {
            Human& h;
            ~GiveBack() { SplashSkeleton::Take(h); }
        } giveBack{h};
        EXPECT_FALSE(h.HasWaterSurfaceGenerator());
        // Both calls lead to the same kind of module; the crowd one marks it with m_crowd and is
        // the one that stage 58 turns down.
        if (c.crowd)
            h.EnsureWaterSurfaceModule();
        else
            h.AttachWaterSurfaceGenerator();
        EXPECT_EQ(h.HasWaterSurfaceGenerator(), c.attached) << c.stageId << c.water << c.crowd;
        if (!c.attached) continue;
        auto* module = dynamic_cast<HumanWaterfacePtcGen*>(h.FindModuleByName(kHumanWaterfacePtcGenName));
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(module->m_crowd, c.crowd);
        ASSERT_NE(module->generator, nullptr) << "the splash generator comes with the module";
        EXPECT_EQ(module->generator->owner, &h);
        ASSERT_NE(EffectWaterfacePtcMngr::GetInstance(), nullptr);
        EXPECT_EQ(EffectWaterfacePtcMngr::GetInstance()->generators.next_owner(), module->generator);
        h.AttachWaterSurfaceGenerator();  // one is enough
        // The first removal returns the module and the second finds nothing, which proves that the
        // repeated attach above added no second one.
        EXPECT_EQ(h.RemoveModuleByName(kHumanWaterfacePtcGenName), module);
        EXPECT_EQ(h.RemoveModuleByName(kHumanWaterfacePtcGenName), nullptr);
        uint8_t key[32];
        // The removal above left the module alive but unattached. It is put back so that
        // RemoveHumanWaterfacePtcGen has one to find and delete.
        AttachEntityModule(&h, key, kHumanWaterfacePtcGenName, module);
        RemoveHumanWaterfacePtcGen(&h);  // removed and deleted (ASan sees a leak otherwise)
        EXPECT_FALSE(h.HasWaterSurfaceGenerator());
    }
}

constexpr uint32_t kSheet = 501;
// The sheet number goes in the upper 16 bits and the cue number in the lower 16: Cue(2) is 501 *
// 65536 + 2 = 32833538. An n of 65536 or more would run into the sheet number.
constexpr uint32_t Cue(uint32_t n) { return kSheet << 16 | n; }

class HumanAfterMotion : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        WriteSheet("motion_cues", zelk_test::numbered_cues(4, 0, 0));
        InstallTable({{kSheet, "motion_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kSheet, nullptr, 0, 0), 1);
        // LoadSheet only starts the load, so the sound core is stepped until the sheet can be
        // played from.
        ASSERT_TRUE(StepUntilReady(kSheet));
    }
    void TearDown() override {
        // The query is a global hook and would otherwise stay set for later tests.
        g_HumanMotionCueQuery = nullptr;
        SoundCoreTest::TearDown();
    }
};

TEST_F(HumanAfterMotion, AfterItsMotionAHumanPlaysTheCueTheMotionCarriesAtItsRoot) {
    g_HumanMotionCueQuery = [](Motion::HumanMotion*, uint32_t* cue) {
        *cue = Cue(2);
        return true;
    };
    Human h;
    h.SetPosition(EntityVec4{2, 0, -1, 1});
    h.m_motion = reinterpret_cast<Motion::HumanMotion*>(&h);  // only handed to the query
    Human& asBase = h;
    asBase.UpdateAfterMotion();
    h.m_motion = nullptr;
    ASSERT_EQ(snd_sys_cue::ActiveVoices().count, 1);
    const snd_sys_cue::voice* v = snd_sys_cue::GetVoice(0);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->m_position[0], 2.0f);
    EXPECT_FLOAT_EQ(v->m_position[2], -1.0f);
    // Without a motion nothing plays.
    Human bare;
    // The query is still installed and would still name a cue, so only the missing motion keeps
    // the count at 1.
    bare.UpdateAfterMotion();
    EXPECT_EQ(snd_sys_cue::ActiveVoices().count, 1);
}

}  // namespace human_entity_ops_test
}  // namespace
