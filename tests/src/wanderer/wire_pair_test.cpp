/*
 * Steps the two chips of a walking couple and checks the children and follow-up chips they really
 * start. The set-up empties the child hooks, so what a test finds in the chip tree can be cast to
 * a concrete chip type and its fields read. One test reads what a leader's chip hands to its look,
 * walk and gesture; the other hides a leader and inspects the walk its follower changes over to.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/pair_body.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wander_variants.h"
#include "tests/src/wanderer/pair_fixture.h"

namespace {

// The pair chips with no child hooks installed: their children are the wandering chips' own kinds.
class WirePairTest : public PairWorldTest {
protected:
    void SetUp() override {
        PairWorldTest::SetUp();
        // Reset after the base set-up, so that no hooks it may have installed are left when a test
        // starts.
        GetPairChipHooks() = PairChipHooks{};
    }
    template <class T>
    static T* ChildOfKind(AIChip* chip, uint16_t kind) {
        // The next child hangs off the tail of the current child's queue, so only the head of each
        // queue is compared. The cast is unchecked: T has to be the type that belongs to the kind.
        for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow)
            if (c->m_kind == kind) return static_cast<T*>(c);
        return nullptr;
    }
};

TEST_F(WirePairTest, TheLeaderLooksAtItsPartnerWandersAtThePairOffsetAndGestures) {
    Wanderer* lead = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    auto* master = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
    master->Begin(0.5f, nullptr, 10, 20, partner);
    lead->StartAIChip(master);
    Step(lead);
    auto* look = ChildOfKind<AIChip_WalkerLookAt>(master, kAIChipKindWalkerLookAt);
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_useGivenTarget, 1);
    EXPECT_EQ(look->m_givenTarget.get(), partner);
    auto* walk = dynamic_cast<AIChip_Wandering*>(master->m_walk.chip);
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(walk->m_lateralOffset, 0.5f);
    EXPECT_EQ(walk->m_fixedSpeed, 1);
    EXPECT_EQ(walk->m_noLookAround, 1);
    // The look and the walk are read after one step, the gesture only after this second one.
    Step(lead);
    auto* gesture = dynamic_cast<AIChip_WanderingPartsMot*>(master->m_gesture.chip);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->m_partner.get(), partner);
    EXPECT_EQ(gesture->m_motionD, 10);
    EXPECT_EQ(gesture->m_motionB, 20);
}

TEST_F(WirePairTest, AFollowerWhoseLeaderHidesWandersOnAtARandomOffset) {
    // A single draw may come out as zero, so one offset off the centre line among the three seeds
    // is enough.
    bool offCentre = false;
    for (uint32_t seed : {1u, 1234u, 4321u}) {
        g_Random15State = seed;
        Wanderer* lead = Walker(0, 0);
        Wanderer* follower = Walker(0.8f, 0);
        auto* slave = Start<AIChip_PairSlave>(follower, CreateAIChipPairSlave);
        slave->BeginPartsGesture(lead, 10, EntityVec4{0.8f, 0, 0, 0}, 20);
        follower->StartAIChip(slave);
        Step(follower);
        lead->SetHidden(0);
        Step(follower);
        Step(follower);
        // The walk is now the follower's root chip, not a child of the pair chip.
        auto* walk = dynamic_cast<AIChip_Wandering*>(GetRootAIChip(follower));
        ASSERT_NE(walk, nullptr) << seed;
        EXPECT_LE(std::fabs(walk->m_lateralOffset), kWanderLateralSpread);
        EXPECT_EQ(walk->m_staggering, 0);
        offCentre = offCentre || walk->m_lateralOffset != 0.0f;
    }
    EXPECT_TRUE(offCentre);  // the set-up drew an offset (a chip without set-up walks the centre line)
}

}  // namespace
