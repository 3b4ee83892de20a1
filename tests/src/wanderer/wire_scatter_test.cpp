/*
 * Scatters a walker and follows its chips until it wanders away, once for each of three random
 * seeds. A street body owned by the fixture answers the chips' questions, and each walk's offset
 * must stay within the lateral spread.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/scatter_body.h"
#include "src/wanderer/scatter_chips.h"
#include "src/wanderer/wander_chips.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

// A street with a talk running, so a scatter leader leaves right after its first motion.
class WireScatterStreetBody : public StreetChipBody {
public:
    bool InView(Human*) override { return false; }
    bool ConversationRunning() override { return true; }
    void SetBumpResistance(Human*, int32_t) override {}
};

class WireScatterTest : public ReactChipTest {
protected:
    void SetUp() override {
        ReactChipTest::SetUp();
        SetStreetChipBody(&street);
        // The body reports its motion as ended from the start, so no test has to play one out.
        body.commandState = 2;
        body.motionEnded = true;
    }
    void TearDown() override {
        // Uninstalled before the base tears down, as the pointer leads into this fixture.
        SetStreetChipBody(nullptr);
        ReactChipTest::TearDown();
    }
    WireScatterStreetBody street;
};

TEST_F(WireScatterTest, AScatteredWalkerWalksAwayAtARandomOffset) {
    bool offCentre = false;
    for (uint32_t seed : {1u, 1234u, 4321u}) {
        g_Random15State = seed;
        auto* chip = static_cast<AIChip_ScatterLeader*>(CreateAIChipScatterLeader());
        chip->Begin();
        Start(chip);
        // Gives the change to wandering at most four steps; an empty root counts as not there yet.
        // If the walk never comes, the cast below yields null and the assertion names the seed.
        for (int i = 0; i < 4 && (Root() == nullptr || Root()->m_kind != AIChip_Wandering::kKind); ++i) Step();
        auto* walk = dynamic_cast<AIChip_Wandering*>(Root());
        ASSERT_NE(walk, nullptr) << seed;
        EXPECT_LE(std::fabs(walk->m_lateralOffset), kWanderLateralSpread);
        offCentre = offCentre || walk->m_lateralOffset != 0.0f;
    }
    EXPECT_TRUE(offCentre);  // a walk without its set-up keeps to the centre line
}

}  // namespace
