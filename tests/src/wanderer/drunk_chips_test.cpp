#include "src/wanderer/drunk_chips.h"

#include <cmath>

#include "src/wanderer/react_chips.h"
#include "src/wanderer/walk_entity_trace.h"
#include "tests/src/wanderer/animal_chip_fixture.h"

namespace {

// ---- the drunk's action among the manager's walkers

class DrunkActionTest : public StreetWorldTest {
protected:
    AIChip_BoozerAction* StartDrunk(Wanderer* drunk, int32_t passive) {
        AIChipRunner::SetCurrentOwner(drunk);
        auto* action = static_cast<AIChip_BoozerAction*>(CreateAIChipBoozerAction());
        action->Begin(passive, nullptr);
        drunk->StartAIChip(action);
        return action;
    }
};

TEST_F(DrunkActionTest, ThrowingUpMakesOnlyTheOthersWithinReachDodgeToTheirSides) {
    Wanderer* drunk = Walker(0, 0);
    Wanderer* west = Walker(-1, 0);   // side vector +x: the drunk stands along it
    Wanderer* east = Walker(1, 0);    // the drunk stands against it
    Wanderer* far = Walker(0, 4.5f);  // out of reach
    AIChip_BoozerAction* action = StartDrunk(drunk, 0);
    action->m_urge = kBoozerUrgeLimit;  // any draw tips it over

    StepStreetHuman(drunk);
    EXPECT_NE(drunk->m_statusWord & kWalkerThrowingUp, 0u);
    EXPECT_EQ(body.Count(kBoozerThrowUpMotion), 1);
    // The drunk made the dodges for the others and is its own chips' owner again.
    EXPECT_EQ(AIChipRunner::CurrentOwner(), drunk);
    EXPECT_EQ(GetRootAIChip(drunk), action);
    EXPECT_EQ(GetRootAIChip(far)->m_kind, AIChip_Wandering::kKind);

    struct Case {
        Wanderer* who;
        int32_t motion;
    };
    const Case cases[] = {{west, kReactRightDodge}, {east, kReactLeftDodge}};
    for (const Case& c : cases) {
        auto* dodge = dynamic_cast<AIChip_Dodge*>(GetRootAIChip(c.who));
        ASSERT_NE(dodge, nullptr);
        EXPECT_EQ(dodge->m_owner, c.who);
        EXPECT_EQ(dodge->m_cause.get(), drunk);
        EXPECT_EQ(dodge->m_dodgeMotion, c.motion);
        // The walk waits behind the dodge.
        ASSERT_NE(dodge->m_next, nullptr);
        EXPECT_EQ(dodge->m_next->m_kind, AIChip_Wandering::kKind);
    }

    // While the motion plays nothing changes; once it may be left the urge starts again.
    body.commandState = 0;
    StepStreetHuman(drunk);
    EXPECT_NE(drunk->m_statusWord & kWalkerThrowingUp, 0u);
    body.commandState = 1;
    body.motionEnded = true;
    StepStreetHuman(drunk);
    EXPECT_EQ(drunk->m_statusWord & kWalkerThrowingUp, 0u);
    EXPECT_EQ(action->m_urge, 0);
}

TEST_F(DrunkActionTest, APassiveDrunkNeverThrowsUpNorMakesAnybodyDodge) {
    Wanderer* drunk = Walker(0, 0);
    Wanderer* near = Walker(1, 0);
    AIChip_BoozerAction* action = StartDrunk(drunk, 1);
    action->m_urge = 100000;
    for (int i = 0; i < 50; ++i) StepStreetHuman(drunk);
    EXPECT_EQ(drunk->m_statusWord & kWalkerThrowingUp, 0u);
    EXPECT_TRUE(body.Motions().empty());
    EXPECT_EQ(GetRootAIChip(near)->m_kind, AIChip_Wandering::kKind);
    EXPECT_LT(action->m_urge, kBoozerUrgeLimit);
}

TEST_F(DrunkActionTest, TheUrgeGrowsByTheDrawsTenthRemainders) {
    Wanderer* drunk = Walker(0, 0);
    AIChip_BoozerAction* action = StartDrunk(drunk, 0);
    g_Random15State = 1234;
    uint32_t x = 1234;
    int32_t want = 0;
    for (int i = 0; i < 20; ++i) {
        x = (x * 85u + 127u) & 0x7FFFu;
        want += int32_t(x % 10);
        StepStreetHuman(drunk);
    }
    EXPECT_EQ(action->m_urge, want);
}

// ---- the friend

class DrunkFriendTest : public StreetChipTest {
protected:
    void SetUp() override {
        StreetChipTest::SetUp();
        body.actionSet[kBoozerWalkEntry] = 777;
        drunk.Place(1, 0, 0, 0);  // on the friend's side axis
        friendChip = Start<AIChip_BoozerSupport>(CreateAIChipBoozerSupport);
        friendChip->Begin(&drunk);
        Run(friendChip);
        Step();  // first step: the passive action and the trace
    }
    void TearDown() override {
        if (auto* t = dynamic_cast<WandererTranslator*>(drunk.GetTranslator())) t->Release();
        StreetChipTest::TearDown();
    }
    // Puts the drunk at distance 1 where |cos| to the friend's side axis is c.
    void DrunkAt(float c) { drunk.Place(c, 0, std::sqrt(1.0f - c * c), 0); }
    ReactTestHuman drunk;
    AIChip_BoozerSupport* friendChip = nullptr;
};

TEST_F(DrunkFriendTest, HoldsTheDrunkWithItsOwnStanceAndLetsItGoAtTheEnd) {
    EXPECT_EQ(friendChip->m_savedWalkMotion, 777);
    EXPECT_EQ(body.overrides[kBoozerStandEntry], kBoozerStandByMotion);
    EXPECT_EQ(body.overrides[kBoozerWalkEntry], kBoozerHoldWalkMotion);
    ASSERT_NE(friendChip->m_trace.chip, nullptr);
    EXPECT_EQ(friendChip->m_trace.chip->m_kind, kAIChipKindTrace);
    // Its own drunk action is a passive child.
    bool passiveChild = false;
    for (AIChip* c = friendChip->m_children; c != nullptr; c = c->m_follow)
        if (auto* a = dynamic_cast<AIChip_BoozerAction*>(c)) passiveChild = a->m_passive == 1;
    EXPECT_TRUE(passiveChild);

    // Hidden drunk: the friend walks on as a passer-by and its stance overrides go.
    drunk.SetFlags(drunk.GetFlags() | kEntityFlagHidden);
    Step();
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(Root()->m_kind, AIChip_Wandering::kKind);
    EXPECT_TRUE(body.overrides.empty());
    EXPECT_EQ(body.reapplies, 1);
}

TEST_F(DrunkFriendTest, HoldsAboveCos09AndWalksApartBelow07) {
    struct Case {
        float c;
        int32_t apart;
        uint32_t state;  // after one watching step
    };
    const Case cases[] = {
        {0.95f, 1, 102}, {0.91f, 1, 102}, {0.89f, 1, 188}, {0.69f, 1, 188},
        {0.95f, 0, 188}, {0.71f, 0, 188}, {0.69f, 0, 144}, {0.10f, 0, 144},
    };
    for (const Case& k : cases) {
        friendChip->SetState(188);
        friendChip->m_apart = k.apart;
        drunk.m_statusWord = 0;
        DrunkAt(k.c);
        Step();
        EXPECT_EQ(friendChip->State(), k.state) << k.c << " apart " << k.apart;
        EXPECT_EQ((drunk.m_statusWord & kWalkerStopRequest) != 0, k.state != 188) << k.c;
        if (k.state != 188) {
            EXPECT_EQ(friendChip->m_trace.chip, nullptr);
        }
        // Back to a standing trace for the next row.
        if (friendChip->m_trace.chip == nullptr) AIChip::Abandon(&friendChip->m_trace);
    }
}

TEST_F(DrunkFriendTest, WalksApartAndTakesHoldAgainThroughItsStanceChanges) {
    DrunkAt(0.5f);
    Step();
    ASSERT_EQ(friendChip->State(), 144u);
    // Held by another chip: it waits.
    owner.m_statusWord = kWalkerHeldByChip;
    Step(3);
    EXPECT_EQ(friendChip->State(), 144u);
    owner.m_statusWord = 0;
    Step();
    ASSERT_FALSE(body.queued.empty());
    EXPECT_TRUE(body.queued.back().idle);
    EXPECT_EQ(body.queued.back().motion, 0);
    Step(31);  // 30 steps of delay, then the walk goes back to the friend's own
    EXPECT_EQ(body.overrides[kBoozerWalkEntry], 777);
    Step(3);  // 2 steps of delay, then the trace again
    EXPECT_EQ(friendChip->State(), 188u);
    EXPECT_EQ(friendChip->m_apart, 1);
    EXPECT_NE(drunk.m_statusWord & kWalkerStopRequest, 0u);
    EXPECT_NE(friendChip->m_trace.chip, nullptr);

    // The drunk comes to its side: take hold with the stand-by idle and the holding walk.
    DrunkAt(1.0f);
    Step();
    ASSERT_EQ(friendChip->State(), 102u);
    Step();
    EXPECT_TRUE(body.queued.back().idle);
    EXPECT_EQ(body.queued.back().motion, kBoozerStandByMotion);
    Step(31 + 3);
    EXPECT_EQ(friendChip->State(), 188u);
    EXPECT_EQ(friendChip->m_apart, 0);
    EXPECT_EQ(body.overrides[kBoozerWalkEntry], kBoozerHoldWalkMotion);
    EXPECT_EQ(drunk.m_statusWord & kWalkerStopRequest, 0u);
}

TEST_F(DrunkFriendTest, AFriendWithoutAWalkOfItsOwnKeepsTheHoldingWalkApart) {
    body.actionSet.clear();
    EnsureWandererTranslator(&owner)->Release();  // the first friend's exit drops its overrides
    friendChip = Start<AIChip_BoozerSupport>(CreateAIChipBoozerSupport);
    friendChip->Begin(&drunk);
    EXPECT_EQ(friendChip->m_savedWalkMotion, 0);
    Run(friendChip);
    Step();
    DrunkAt(0.5f);
    Step(1 + 1 + 31 + 3);
    EXPECT_EQ(friendChip->m_apart, 1);
    EXPECT_EQ(body.overrides[kBoozerWalkEntry], kBoozerHoldWalkMotion);
}

TEST_F(DrunkFriendTest, StandsByWhileTheDrunkThrowsUpAndFollowsAgainAfterwards) {
    drunk.m_statusWord = kWalkerThrowingUp;
    Step();
    EXPECT_EQ(friendChip->m_drunkActing, 1);
    EXPECT_EQ(friendChip->m_trace.chip, nullptr);
    EXPECT_EQ(body.Count(kBoozerStandByMotion), 1);
    Step(5);  // no second stand-by while it keeps throwing up
    EXPECT_EQ(body.Count(kBoozerStandByMotion), 1);
    drunk.m_statusWord = 0;
    Step();
    EXPECT_EQ(friendChip->m_drunkActing, 0);
    EXPECT_NE(friendChip->m_trace.chip, nullptr);
}

}  // namespace
