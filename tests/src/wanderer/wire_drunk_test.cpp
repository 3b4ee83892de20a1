/*
 * Runs street chips on a test owner and checks what they turn into or start beneath themselves.
 * Two tests let a chip finish its business and expect a wandering chip at the owner's root. The
 * others step a prowl, an idle officer and a pigeon, then look at the child chips these hold. The
 * random seed, the police hooks and the owner's translator outlive a single chip, so the tests set
 * or release them explicitly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/bird_chips.h"
#include "src/wanderer/display_chips.h"
#include "src/wanderer/drunk_chips.h"
#include "src/wanderer/police_chips.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/sense_chips.h"
#include "src/wanderer/walk_path.h"
#include "src/wanderer/wander_chips.h"
#include "tests/src/wanderer/animal_chip_fixture.h"

namespace {

class WireDrunkTest : public StreetChipTest {
protected:
    template <class T>
    static T* ChildOfKind(AIChip* chip, uint16_t kind) {
        // The next sibling hangs off the tail of a child's queue, so the loop jumps there and
        // compares only the head of each queue. The cast is unchecked: the kind passed in has to
        // be the one that belongs to T.
        for (AIChip* c = chip->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow)
            if (c->m_kind == kind) return static_cast<T*>(c);
        return nullptr;
    }
    // Runs the chip until the owner's root is a wandering chip, across several seeds; true when at least one
    // walk drew an offset off the centre line (a chip without its set-up walks the centre line).
    bool WandersOnOffCentre(const std::function<AIChip*()>& make) {
        bool offCentre = false;
        // One seed may happen to draw an offset of exactly 0, so a single walk off the centre line
        // among the three is enough. The spread limit, however, is checked for each walk found.
        for (uint32_t seed : {1u, 1234u, 4321u}) {
            // Seeded before the chip is made, so draws during its creation and set-up repeat as
            // well.
            g_Random15State = seed;
            Run(make());
            for (int i = 0; i < 5 && (Root() == nullptr || Root()->m_kind != AIChip_Wandering::kKind); ++i) Step();
            auto* walk = dynamic_cast<AIChip_Wandering*>(Root());
            EXPECT_NE(walk, nullptr) << seed;
            if (walk == nullptr) continue;
            EXPECT_LE(std::fabs(walk->m_lateralOffset), kWanderLateralSpread);
            offCentre = offCentre || walk->m_lateralOffset != 0.0f;
        }
        return offCentre;
    }
    ReactTestHuman drunk;
};

TEST_F(WireDrunkTest, AFriendWhoseDrunkHidesWandersOnAtARandomOffset) {
    drunk.Place(1, 0, 0, 0);
    drunk.SetFlags(drunk.GetFlags() | kEntityFlagHidden);
    EXPECT_TRUE(WandersOnOffCentre([this]() -> AIChip* {
        auto* chip = Start<AIChip_BoozerSupport>(CreateAIChipBoozerSupport);
        chip->Begin(&drunk);
        return chip;
    }));
}

TEST_F(WireDrunkTest, AQuestionedPasserBySentAwayWandersOnAtARandomOffset) {
    EXPECT_TRUE(WandersOnOffCentre([this]() -> AIChip* {
        auto* chip = Start<AIChip_PoliceCheckup_Questioned>(CreateAIChipPoliceCheckupQuestioned);
        chip->Begin(0x0B0000FFu);
        chip->m_mode = 3;  // the officer let him go
        return chip;
    }));
}

TEST_F(WireDrunkTest, TheProwlWalksOnItsOwnNavigatorInItsPathGroup) {
    auto* prowl = Start<AIChip_Prowl>(CreateAIChipProwl);
    prowl->Begin(5);
    Run(prowl);
    Step();
    auto* walk = ChildOfKind<AIChip_WalkOnPath>(prowl, AIChip_WalkOnPath::kKind);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->m_navigator, prowl->m_navigator);
    // The walk only borrows the navigator: the pointer is the prowl's own and the owning flag
    // stays 0.
    EXPECT_EQ(walk->m_ownsNavigator, 0);
    EXPECT_EQ(walk->m_pathGroupId, 5u);
    EXPECT_FLOAT_EQ(walk->m_speedFactor, 1.0f);
    EnsureWandererTranslator(&owner)->Release();
}

TEST_F(WireDrunkTest, AnIdleOfficerShowsTheHeadSign) {
    // The hooks are shared state; a default set replaces whatever was installed before.
    GetPoliceChipHooks() = PoliceChipHooks{};
    auto* idle = Start<AIChip_PoliceIdle>(CreateAIChipPoliceIdle);
    Run(idle);
    Step();
    EXPECT_NE(ChildOfKind<AIChip_DispHeadSign>(idle, AIChip_DispHeadSign::kKind), nullptr);
    EnsureWandererTranslator(&owner)->Release();
}

TEST_F(WireDrunkTest, APigeonWatchesThePlayersRangeWithTheRangeChip) {
    struct Case {
        bool playerAtStart;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        body.player = c.playerAtStart ? &player : nullptr;
        player.Place(0, 0, 20, 0);
        auto* hato = Start<AIChip_Hato>(CreateAIChipHato);
        hato->Begin(0);
        Run(hato);
        Step();
        // With a player present the first step already starts the watch; without one the slot
        // stays empty until the step after he appears.
        EXPECT_EQ(hato->m_childA.chip != nullptr, c.playerAtStart);
        if (!c.playerAtStart) {
            body.player = &player;  // a player appears: the watch starts on him
            Step();
        }
        auto* range = dynamic_cast<AIChip_InRange*>(hato->m_childA.chip);
        ASSERT_NE(range, nullptr) << c.playerAtStart;
        EXPECT_EQ(range->m_target.get(), &player);
        EXPECT_FLOAT_EQ(range->m_rangeSquared, kHatoNoticeRange * kHatoNoticeRange);
        EXPECT_NE(hato->m_childB.chip, nullptr);  // still walking
        EnsureWandererTranslator(&owner)->Release();
    }
}

}  // namespace
