/*
 * Drives the event players that turn cut-scene records into generators and caps on a character's
 * aura. Begin reads the record, takes a counted reference to the interface keyed by the
 * character's address and adds content to that interface's element for the tone; Update feeds it
 * the timeline's bones, and End drops the reference. The way the last holder leaves matters: End
 * lets the content fade in the manager, while destroying a player that has not ended deletes the
 * elements at once. The fixture seeds the random state and restores it, along with the global
 * action manager.
 */
#include "src/effect/effect_aura2_players.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/effect/effect_event_player.h"
#include "src/effect/effect_play_cmn.h"
#include "src/human_draw.h"
#include "src/stage/water_map.h"
#include "src/wanderer/random15.h"
#include "tests/src/effect/effect_heap_scope.h"
#include "tests/support/aura_data_writer.h"
#include "tests/support/graphics_fixture.h"

namespace {
namespace effect_aura2_players_test {

class AuraPlayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        savedRandom = g_Random15State;
        // A fixed seed makes the random draws, such as the spread of the cross half-width, repeat
        // from run to run.
        g_Random15State = 7;
        for (int i = 0; i < kAuraMaxBones; ++i) {
            std::memset(pose[i], 0, sizeof pose[i]);
            pose[i][0] = pose[i][5] = pose[i][10] = pose[i][15] = 1.0f;
            pose[i][13] = float(i) / 100.0f;
        }
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        while (WaterMapRender* m = WaterMapRender::First()) delete m;
        g_Random15State = savedRandom;
    }
    // The event parameters of a cut-scene character carrying the record as its element's kind data.
    EffectEventParams Params(const std::vector<uint8_t>& record) {
        // EffectCmnData keeps a raw pointer into the record, so the bytes are copied into a member
        // that outlives the call. Each call refills the same kind and data members, so parameters
        // returned earlier then describe the newest record too.
        kind = record;
        data.kind = kind.data();
        data.kindSize = uint32_t(kind.size());
        EffectEventParams p;
        p.humanDraw = &character;
        p.ownerPose = &pose[0][0];
        p.ownerNodeCount = kAuraMaxBones;
        p.element = &data;
        return p;
    }
    static uint32_t Gens(const EffectAura2* e, uint32_t* crosses) {
        uint32_t n = 0;
        *crosses = 0;
        for (const EffectAura2::Gen* g = e->gens.next_owner(); g != nullptr; g = g->elementLink.next_owner()) {
            ++n;
            // A cross generator is also a Gen on the same chain, so it counts in both totals; a
            // result of 2 with 1 cross means one plain generator and one cross.
            if (dynamic_cast<const EffectAura2::GenCross*>(g) != nullptr) ++*crosses;
        }
        return n;
    }

    zelk_test::ScopedGraphics graphics;
    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    uint32_t savedRandom = 0;
    CHumanDraw character;
    float pose[kAuraMaxBones][16];
    std::vector<uint8_t> kind;
    EffectCmnData data;
};

TEST_F(AuraPlayersTest, AVersionZeroFlameRecordAddsACrossGeneratorBesideThePlainOne) {
    struct Case {
        int32_t version;
        float halfWidth;
        uint32_t gens, crosses;
    };
    // Version 0 gets a cross even with a stored half-width of 0, whereas version -1 gets one only
    // when its half-width is not 0: 0.0 gives one generator and 0.2 gives two.
    const Case cases[] = {{0, 0.0f, 2, 1}, {-1, 0.0f, 1, 0}, {-1, 0.2f, 2, 1}};
    for (const Case& c : cases) {
        zelk_test::aura_flame_words w;
        w.version = c.version;
        w.crossHalfWidth = c.halfWidth;
        EffectAura2EventPlayer player;
        ASSERT_TRUE(player.Begin(Params(zelk_test::aura_flame_record(3, w)))) << c.version;
        ASSERT_NE(player.interface, nullptr);
        EffectAura2* e = player.interface->FindByTone(3);
        ASSERT_NE(e, nullptr);
        uint32_t crosses = 0;
        EXPECT_EQ(Gens(e, &crosses), c.gens) << c.version << " " << c.halfWidth;
        EXPECT_EQ(crosses, c.crosses) << c.version << " " << c.halfWidth;
        if (c.version == 0)
            for (const EffectAura2::Gen* g = e->gens.next_owner(); g != nullptr; g = g->elementLink.next_owner())
                if (dynamic_cast<const EffectAura2::GenCross*>(g) != nullptr) {
                    // The record stores 0, so the width comes from the default of 0.15 varied by
                    // up to a tenth either way, which is 0.135 to 0.165.
                    EXPECT_GE(g->param.crossHalfWidth, 0.15f * 0.9f);
                    EXPECT_LE(g->param.crossHalfWidth, 0.15f * 1.1f);
                }
        // Ending the sole holder drops the interface, so the next case builds a fresh element and
        // its count does not include these generators.
        player.End();
    }
}

// A character's event interface is an effect object: it lives on the effect heap whatever category its
// creator has current, and the creator's category is current again afterwards.
TEST(AuraInterfaceHeap, TheInterfaceIsMadeOnTheEffectHeap) {
    // The questions about the heap have to be asked while it exists, so the answers are kept in
    // flags that outlive the inner scope.
    bool made = false, onEffect = false, categoryBack = false;
    {
        effect_heap_test::GameHeapScope heap;
        ASSERT_TRUE(heap.ok);
        // Only the address matters here, as the key under which Acquire and Find look the
        // interface up.
        static const int character = 0;
        EffectAura2EventInterface* in = EffectAura2EventInterface::Acquire(&character);
        made = in != nullptr;
        onEffect = effect_heap_test::GameHeapScope::In(in, vqd::eHEAP_CATEGORY_EFFECT);
        categoryBack = vqd::heap_current_category() == vqd::eHEAP_CATEGORY_INSTANCE;
        EffectAura2EventInterface::Release(in);
        EXPECT_EQ(EffectAura2EventInterface::Find(&character), nullptr);
    }
    EXPECT_TRUE(made);
    EXPECT_TRUE(onEffect);
    EXPECT_TRUE(categoryBack);
}

TEST_F(AuraPlayersTest, PlayersOnOneCharacterShareItsInterfaceAndTheLastEndDetachesTheElements) {
    zelk_test::aura_cap_words w;
    EffectAura2CapEventPlayer first, second;
    ASSERT_TRUE(first.Begin(Params(zelk_test::aura_cap_record(5, w))));
    // The second Begin finds the interface the first one made and raises its count to 2. Both
    // records name tone 5, so the two caps land on one element.
    ASSERT_TRUE(second.Begin(Params(zelk_test::aura_cap_record(5, w))));
    EffectAura2EventInterface* in = EffectAura2EventInterface::Find(&character);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(first.interface, in);
    EXPECT_EQ(second.interface, in);
    EXPECT_EQ(in->references, 2);
    EffectAura2* e = in->FindByTone(5);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EffectAura2Interface::Next(e), nullptr) << "one element per tone";
    EXPECT_NE(dynamic_cast<EffectAura2Event*>(e), nullptr);
    EXPECT_EQ(e->draw, &character) << "the mask draws the character's silhouette while it plays";
    int caps = 0;
    for (EffectAura2::Cap* c = e->caps.next_owner(); c != nullptr; c = c->elementLink.next_owner()) ++caps;
    EXPECT_EQ(caps, 2);

    first.End();
    EXPECT_EQ(first.interface, nullptr);
    EXPECT_EQ(in->references, 1);
    // The sum is 1 whichever of the two caps comes first in the list, so the check does not depend
    // on insertion order.
    EXPECT_EQ(e->caps.next_owner()->alive + e->caps.next_owner()->elementLink.next_owner()->alive, 1);
    second.End();
    EXPECT_EQ(EffectAura2EventInterface::Find(&character), nullptr);
    // The element stays in the manager until its content has faded.
    ASSERT_NE(EffectAura2Mngr::GetInstance(), nullptr);
    EXPECT_EQ(EffectAura2Mngr::GetInstance()->elements.next_owner(), e);
    // The interface is gone while the element lives on, so the element must have left the
    // interface's list by now.
    EXPECT_FALSE(e->interfaceLink.is_linked());
    for (EffectAura2::Cap* c = e->caps.next_owner(); c != nullptr; c = c->elementLink.next_owner())
        EXPECT_EQ(c->alive, 0);
    // The cut-scene may free its character while the element fades: the element no longer draws it.
    EXPECT_EQ(e->draw, nullptr);
}

TEST_F(AuraPlayersTest, UpdateFeedsTheTimelinesBonesAndAFighterTargetHoldsNoInterface) {
    zelk_test::aura_cap_words w;
    EffectAura2CapEventPlayer player;
    ASSERT_TRUE(player.Begin(Params(zelk_test::aura_cap_record(0, w))));
    EffectAura2* e = player.interface->First();
    ASSERT_NE(e, nullptr);
    // Element 12 of a matrix is its x translation. The pose changes after Begin, so the 4.0 can
    // reach the element only through Update.
    pose[11][12] = 4.0f;
    EffectEventParams p = Params(zelk_test::aura_cap_record(0, w));
    // Begin saw 72 bones; reading back 20 shows that the count follows the parameters of each
    // update.
    p.ownerNodeCount = 20;
    player.Update(p);
    EXPECT_EQ(e->GetBoneCount(), 20);
    EXPECT_EQ(e->GetBoneMatrices()[11][12], 4.0f);
    player.End();
    EXPECT_FALSE(EffectAura2CapEventPlayer().Begin(EffectEventParams{})) << "neither a fighter nor a character";
}

TEST_F(AuraPlayersTest, BadRecordsBeginNothingAndHoldNothing) {
    zelk_test::aura_flame_words flame;
    zelk_test::aura_cap_words cap;
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool flame;
    };
    zelk_test::aura_flame_words farBones = flame;
    farBones.boneA = 0x10005;  // ids compare as 16 bits: bone 5
    // The tone table has rows 0 to 35, so 36 and -1 are the nearest indices outside it. The two
    // short records are refused for their length although their tone is valid.
    const Case cases[] = {
        {"short flame", zelk_test::aura_flame_record(0, flame, 79), true},
        {"short cap", zelk_test::aura_cap_record(0, cap, 71), false},
        {"tone 36", zelk_test::aura_flame_record(36, flame), true},
        {"tone -1", zelk_test::aura_cap_record(-1, cap), false},
    };
    for (const Case& c : cases) {
        EffectEventParams p = Params(c.record);
        // The temporary player is destroyed at the end of this statement, so the Find below sees
        // what is left after both the refusal and the destructor.
        const bool begun = c.flame ? EffectAura2EventPlayer().Begin(p) : EffectAura2CapEventPlayer().Begin(p);
        EXPECT_FALSE(begun) << c.name;
        EXPECT_EQ(EffectAura2EventInterface::Find(&character), nullptr) << c.name;
    }
    int32_t tone = 0;
    EffectAura2::GenParam param;
    const std::vector<uint8_t> mapped = zelk_test::aura_flame_record(0, farBones);
    ASSERT_TRUE(ReadAuraFlameRecord(mapped.data(), mapped.size(), &tone, &param));
    EXPECT_EQ(param.boneA, 5u);
    // Bone 71 is the last that maps to itself; 72 is past the skeleton and falls back to bone 0,
    // while asking for its name gives null.
    EXPECT_EQ(MapAuraRecordBone(72), 0u);
    EXPECT_EQ(MapAuraRecordBone(71), 71u);
    EXPECT_STREQ(AuraStandardBoneName(13), "FACE");
    EXPECT_EQ(AuraStandardBoneName(72), nullptr);
}

TEST_F(AuraPlayersTest, ADestroyedLastHolderDeletesItsElementsAtOnce) {
    zelk_test::aura_flame_words w;
    {
        // The player goes out of scope without End, so its destructor has to give the reference
        // back.
        EffectAura2EventPlayer player;
        ASSERT_TRUE(player.Begin(Params(zelk_test::aura_flame_record(2, w))));
        ASSERT_NE(EffectAura2Mngr::GetInstance(), nullptr);
        EXPECT_NE(EffectAura2Mngr::GetInstance()->elements.next_owner(), nullptr);
    }
    EXPECT_EQ(EffectAura2EventInterface::Find(&character), nullptr);
    ASSERT_NE(EffectAura2Mngr::GetInstance(), nullptr);
    EXPECT_EQ(EffectAura2Mngr::GetInstance()->elements.next_owner(), nullptr);
}

}  // namespace effect_aura2_players_test
}  // namespace
