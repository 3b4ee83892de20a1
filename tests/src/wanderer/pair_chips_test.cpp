/*
 * Tests the chips that let two humans move as a pair: a leader that walks and gestures, a follower
 * that tracks it, and a chip that joins their hands. A test creates a chip with its owner set,
 * gives it its partner through a Begin call, then either checks it directly or starts it on the
 * walker and advances it with Step. Child chips come from hooks that record each call, so CallsOf
 * shows what was created and with which arguments, and setting endWith makes a recorded child
 * finish. Poses, looks and follow links are read back from the recording body. Chips that were
 * never started on a walker are deleted by the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "src/wanderer/couple_chips.h"
#include "src/wanderer/path_graph.h"
#include "src/wanderer/pair_chips.h"
#include "src/wanderer/stalker_chip.h"
#include "src/wanderer/story_chips.h"
#include "src/wanderer/team_action.h"
#include "src/wanderer/pair_walk_chips.h"
#include "tests/src/wanderer/pair_fixture.h"

namespace {

class PairChipsTest : public PairWorldTest {
protected:
    // Number of the list that holds the human's second manager link, to be compared with
    // eWandererCalm and eWandererWatching.
    int32_t LinkBList(Human* h) { return h->m_managerLinks.links[1].list_number(); }
};

TEST_F(PairChipsTest, TheLeaderJoinsTheWatchingListForItsWalkAndGoesBackWhereItCameFrom) {
    // Both starting lists are tried, so a leader that went back to one fixed list on exit would
    // fail one of the passes.
    for (const int32_t from : {int32_t(eWandererCalm), int32_t(eWandererWatching)}) {
        Wanderer* lead = Walker(0, 0);
        Wanderer* partner = Walker(1, 0);
        wanderers->MoveWanderer(lead, from);
        auto* master = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
        master->Begin(0.5f, nullptr, 10, 20, partner);
        EXPECT_EQ(LinkBList(lead), eWandererWatching) << from;
        EXPECT_NE(lead->m_statusWord & kWalkerPaired, 0u);
        // The chip was never started on the walker, so the test calls Exit itself before deleting
        // it.
        master->Exit();
        EXPECT_EQ(LinkBList(lead), from);
        delete master;

        // The random-gesture walk does not mark the walker paired.
        lead->m_statusWord |= kWalkerPaired;
        auto* random = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
        random->BeginRandomGesture(0.5f, nullptr, 20, partner);
        // The bit was set by hand just before, so a zero here shows that setting up the
        // random-gesture walk clears it rather than leaving it as it was.
        EXPECT_EQ(lead->m_statusWord & kWalkerPaired, 0u);
        EXPECT_EQ(random->m_randomGesture, 1);
        random->Exit();
        delete random;
    }
}

// The stranger is a plain Human that was never added to the manager, so its link is null. Both
// Begin and Exit must leave it that way, and the two counts show that no other entry was added or
// removed.
TEST_F(PairChipsTest, AHumanTheManagerDoesNotKeepStaysOutOfItsLists) {
    Human stranger;
    Wanderer* partner = Walker(1, 0);
    const uint64_t watching = wanderers->ListCount(eWandererWatching);
    const uint64_t calm = wanderers->ListCount(eWandererCalm);
    AIChipRunner::SetCurrentOwner(&stranger);
    auto* master = static_cast<AIChip_WanderingMaster*>(CreateAIChipWanderingMaster());
    master->Begin(0.0f, nullptr, 1, 2, partner);
    EXPECT_EQ(stranger.m_managerLinks.links[1].next, nullptr);
    master->Exit();
    EXPECT_EQ(stranger.m_managerLinks.links[1].next, nullptr);
    EXPECT_EQ(wanderers->ListCount(eWandererWatching), watching);
    EXPECT_EQ(wanderers->ListCount(eWandererCalm), calm);
    delete master;
    // The stranger is a local of this test, so the runner must not keep pointing at it once the
    // test ends.
    AIChipRunner::SetCurrentOwner(nullptr);
}

TEST_F(PairChipsTest, TheLeaderWalksLooksAndRepeatsItsGesturesUntilThePartnerHides) {
    Wanderer* lead = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    auto* master = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
    master->Begin(0.5f, nullptr, 10, 20, partner);
    lead->StartAIChip(master);

    // The first step creates the look and the walk; the gesture follows only in the second step.
    Step(lead);
    ASSERT_EQ(CallsOf("lookAt").size(), 1u);
    EXPECT_EQ(CallsOf("lookAt")[0].target, partner);
    // The first walk: the pair's offset, fixed speed and no look-around of its own.
    ASSERT_EQ(CallsOf("wandering").size(), 1u);
    // The offset 0.5 is recorded in thousandths, as 500. The last argument is 1 for this first
    // walk and 0 for the restarted one further down.
    EXPECT_EQ(CallsOf("wandering")[0].args, (std::vector<int32_t>{500, 0, 0, 1, 1}));

    Step(lead);
    // The paired gesture: (partner, 0, motion A, motion B, 0).
    ASSERT_EQ(CallsOf("partsMotWithMotion").size(), 1u);
    EXPECT_EQ(CallsOf("partsMotWithMotion")[0].args, (std::vector<int32_t>{0, 10, 20, 0}));
    EXPECT_EQ(CallsOf("partsMotWithMotion")[0].target, partner);

    // A gesture that ends is replaced, and a walk that ends starts again with look-around allowed.
    CallsOf("partsMotWithMotion")[0].chip->endWith = kAIChipDone;
    // One child ends as done and the other as failed, which shows that a failed walk is started
    // again too and does not end the pair.
    CallsOf("wandering")[0].chip->endWith = kAIChipFailed;
    for (int i = 0; i < 3; ++i) Step(lead);
    EXPECT_EQ(CallsOf("partsMotWithMotion").size(), 2u);
    ASSERT_EQ(CallsOf("wandering").size(), 2u);
    EXPECT_EQ(CallsOf("wandering")[1].args, (std::vector<int32_t>{500, 0, 0, 1, 0}));
    // Restarting the walk and the gesture must not create a second look, so the count is still
    // one.
    EXPECT_EQ(CallsOf("lookAt").size(), 1u);

    // The partner hides: the leader walks on alone with a random offset.
    partner->SetHidden(0);
    Step(lead);
    ASSERT_EQ(CallsOf("wanderingRandom").size(), 1u);
    Step(lead);
    // The random walk is now the root itself, so it has taken the leader chip's place instead of
    // running as its child.
    EXPECT_EQ(GetRootAIChip(lead), CallsOf("wanderingRandom")[0].chip);
    EXPECT_EQ(LinkBList(lead), eWandererWatching);
}

// The leader walks again from its start edge whenever its walk ends, possibly long after the spawn: an edge
// deleted meanwhile is not handed on, and the walk starts from the nearest edge instead.
std::vector<PathEdge*>& PairWalkStarts() {
    // The recording lambda captures nothing and stores its start edges here. The list is static
    // and would keep its entries between tests, so it is cleared before use.
    static std::vector<PathEdge*> starts;
    return starts;
}

TEST_F(PairChipsTest, ALeaderRestartsItsWalkWithoutAStartEdgeThatWasDeleted) {
    PairWalkStarts().clear();
    // Replaces the wandering hook to catch the start edge, which the usual record does not show.
    // It still records under the same name, so CallsOf("wandering") and the list of starts share
    // their indexes.
    GetPairChipHooks().wandering = [](float, PathEdge* start, int32_t, int32_t, int32_t, int32_t) {
        PairWalkStarts().push_back(start);
        return PairRecordChild("wandering", 3, {}, nullptr);
    };
    PathNode a(EntityVec4{0, 0, 0, 0}, 1.0f), b(EntityVec4{0, 0, 10, 0}, 1.0f);
    // The edge is on the heap so that it can be deleted in the middle of the walk. Its two nodes
    // are locals and outlive it.
    auto* edge = new PathEdge(&a, &b, 0.5f, 0.5f);
    Wanderer* lead = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    auto* master = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
    master->Begin(0.5f, edge, 10, 20, partner);
    lead->StartAIChip(master);
    Step(lead);
    ASSERT_EQ(PairWalkStarts().size(), 1u);
    EXPECT_EQ(PairWalkStarts()[0], edge);

    CallsOf("wandering")[0].chip->endWith = kAIChipDone;
    for (int i = 0; i < 3; ++i) Step(lead);
    ASSERT_EQ(PairWalkStarts().size(), 2u);
    EXPECT_EQ(PairWalkStarts()[1], edge);  // still there: the same edge

    // Deleted while the second walk is still running. The third start must be null; a plain
    // pointer kept by the leader would still hold the old address and hand it on.
    delete edge;
    CallsOf("wandering")[1].chip->endWith = kAIChipDone;
    for (int i = 0; i < 3; ++i) Step(lead);
    ASSERT_EQ(PairWalkStarts().size(), 3u);
    EXPECT_EQ(PairWalkStarts()[2], nullptr);
}

// A deleted partner is treated differently from a hidden one: hiding sends the leader off on a
// random walk, while after a deletion the leader chip stays at the root and no random walk is
// created.
TEST_F(PairChipsTest, ALeaderWhosePartnerIsDeletedWalksOnAsAPair) {
    Wanderer* lead = Walker(0, 0);
    Wanderer* partner = Walker(1, 0);
    auto* master = Start<AIChip_WanderingMaster>(lead, CreateAIChipWanderingMaster);
    master->BeginRandomGesture(0.0f, nullptr, 20, partner);
    lead->StartAIChip(master);
    Step(lead);
    Step(lead);
    // The random gesture is the pair-walk chip, set up with the partner and motion B.
    auto* gesture = dynamic_cast<AIChip_PairWalkRandomMot*>(master->m_gesture.chip);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->m_partner.get(), partner);
    EXPECT_EQ(gesture->m_secondWord, 20);
    // The leader plays the gesture with mode 0; the follower of a random walk gets mode 1.
    EXPECT_EQ(gesture->m_mode, 0);

    wanderers->DeleteEntity(partner);
    // The reference turns null as soon as the partner is deleted, before the leader takes another
    // step.
    EXPECT_EQ(master->m_partner.get(), nullptr);
    for (int i = 0; i < 3; ++i) Step(lead);
    EXPECT_EQ(GetRootAIChip(lead), master);
    EXPECT_TRUE(CallsOf("wanderingRandom").empty());
}

TEST_F(PairChipsTest, TheFollowerTracksItsMasterAndWandersOnWhenItGoes) {
    struct Case {
        const char* name;
        bool hide;  // else the master is deleted
    };
    for (const Case& c : {Case{"hidden", true}, Case{"deleted", false}}) {
        // The recorded calls outlive one pass of the loop, so they are cleared to let the second
        // case count from zero. The parts stops are not reset and are compared with a value taken
        // beforehand.
        PairChildCalls().clear();
        body.follows.clear();
        body.stops.clear();
        Wanderer* lead = Walker(0, 0);
        Wanderer* follower = Walker(0.8f, 0);
        auto* slave = Start<AIChip_PairSlave>(follower, CreateAIChipPairSlave);
        // The offset matches where the follower was placed, 0.8 along x from the leader.
        slave->BeginPartsGesture(lead, 10, EntityVec4{0.8f, 0, 0, 0}, 20);
        ASSERT_EQ(body.follows.size(), 1u) << c.name;
        EXPECT_EQ(body.follows[0].first, follower);
        EXPECT_EQ(body.follows[0].second, lead);
        EXPECT_EQ(body.followOffset.x, 0.8f);
        EXPECT_NE(follower->m_statusWord & kWalkerPaired, 0u);
        follower->StartAIChip(slave);

        Step(follower);
        ASSERT_EQ(CallsOf("lookAt").size(), 1u);
        EXPECT_EQ(CallsOf("lookAt")[0].target, lead);
        ASSERT_EQ(CallsOf("partsMotWithMotion").size(), 1u);
        // The same gesture as the leader's, with motions 10 and 20, but the first argument is 1
        // for the follower where the leader passes 0.
        EXPECT_EQ(CallsOf("partsMotWithMotion")[0].args, (std::vector<int32_t>{1, 10, 20, 0}));
        Step(follower);
        EXPECT_EQ(GetRootAIChip(follower), slave);

        const int32_t stopsBefore = react.partsStops;
        if (c.hide)
            lead->SetHidden(0);
        else
            wanderers->DeleteEntity(lead);
        // One step is enough here: the follower notices that its master is gone, creates the
        // random walk and cleans up after itself at once.
        Step(follower);
        EXPECT_EQ(CallsOf("wanderingRandom").size(), 1u) << c.name;
        // Its exit unlinks the follow chain, stops the parts motion and clears the pair mark.
        ASSERT_EQ(body.stops.size(), 1u) << c.name;
        EXPECT_EQ(body.stops[0], follower);
        EXPECT_EQ(react.partsStops, stopsBefore + 1);
        EXPECT_EQ(follower->m_statusWord & kWalkerPaired, 0u);
    }
}

TEST_F(PairChipsTest, AFollowerOfARandomWalkPlaysThePairWalkGestureAsTheSecondOfThePair) {
    Wanderer* lead = Walker(0, 0);
    Wanderer* follower = Walker(0.8f, 0);
    auto* slave = Start<AIChip_PairSlave>(follower, CreateAIChipPairSlave);
    slave->BeginRandomGesture(lead, EntityVec4{0.8f, 0, 0, 0}, 33);
    follower->StartAIChip(slave);
    Step(follower);
    auto* gesture = dynamic_cast<AIChip_PairWalkRandomMot*>(slave->m_gesture.chip);
    ASSERT_NE(gesture, nullptr);
    EXPECT_EQ(gesture->m_mode, 1);
    EXPECT_EQ(gesture->m_secondWord, 33);
}

// ---- hand holding

class TiedHandsTest : public PairChipsTest {
protected:
    // Two walkers facing +z, the second `gap` to the side the first's side vector points to.
    void SideBySide(float gap) {
        // New walkers are made on each call, so a turn or a flag given to b in one table case does
        // not reach the next.
        a = Walker(0, 0);
        b = Walker(0, 0);
        const EntityVec4 side = a->GetHeadingDir2();
        b->SetPositionRaw(EntityVec4{side.x * gap, 0, side.z * gap, 0});
    }
    // The first human becomes the chip's owner. The chip is only set up, so the caller must delete
    // it or start it on a walker.
    AIChip_TiedHands* Hands(Human* first, Human* second, int32_t withPlayer) {
        auto* chip = Start<AIChip_TiedHands>(first, CreateAIChipTiedHands);
        chip->Begin(first, second, withPlayer);
        return chip;
    }
    // Solver 0 is used for the first human's hand and solver 1 for the second's.
    const std::array<float, 4>& Rotation(Human* h, int32_t solver) { return body.rotations[{h, solver}]; }
    Wanderer* a = nullptr;
    Wanderer* b = nullptr;
};

TEST_F(TiedHandsTest, SetUpByTheKindsOfTheTwoHumans) {
    struct Case {
        int32_t kindA, kindB, withPlayer;
        float height, reachSquared, reach, weight;
        uint32_t flags;
    };
    // Kind 5 on either side raises the height and the reach. Kinds 5 and 16 together also set the
    // child-and-adult flag in either order, while two of kind 16 get the plain values. The hand
    // weight follows withPlayer alone. The squared reach is not the square of m_reach: 0.36 is 0.6
    // squared, beside a reach of 0.7.
    const Case cases[] = {
        {0, 0, 0, 0.7f, 0.36f, 0.7f, 0.0f, 0},
        {5, 0, 0, 0.9f, 0.4225f, 0.8f, 0.0f, 0},
        {0, 5, 1, 0.9f, 0.4225f, 0.8f, 1.0f, 0},
        {16, 5, 0, 0.9f, 0.4225f, 0.8f, 0.0f, kTiedHandsChildAndAdult},
        {5, 16, 1, 0.9f, 0.4225f, 0.8f, 1.0f, kTiedHandsChildAndAdult},
        {16, 16, 0, 0.7f, 0.36f, 0.7f, 0.0f, 0},
    };
    SideBySide(0.7f);
    for (const Case& c : cases) {
        body.infoKinds[a] = c.kindA;
        body.infoKinds[b] = c.kindB;
        AIChip_TiedHands* chip = Hands(a, b, c.withPlayer);
        EXPECT_EQ(chip->m_handHeight, c.height) << c.kindA << "/" << c.kindB;
        EXPECT_EQ(chip->m_reachSquared, c.reachSquared);
        EXPECT_EQ(chip->m_reach, c.reach);
        EXPECT_EQ(chip->m_handWeight, c.weight);
        EXPECT_EQ(chip->m_handFlags, c.flags);
        EXPECT_EQ(chip->m_springs[1][3], 0.03125f);
        EXPECT_EQ(chip->m_springs[1][5], 0.9375f);
        delete chip;
    }
}

TEST_F(TiedHandsTest, HandsJoinOnlyWhileTheTwoWalkAlignedWithinReach) {
    struct Case {
        const char* name;
        float gap;
        int32_t turn;
        uint32_t walkerFlag;
        int32_t sharedMode;
        int32_t withPlayer;
        bool joined;
    };
    // A full turn is 0x10000, so 0x1000 is a sixteenth: 0x0FFF still joins, and 0x1000 does not in
    // either direction. The last case breaks every condition at once and still joins, because
    // withPlayer skips them all.
    const Case cases[] = {
        {"side by side", 0.7f, 0, 0, 0, 0, true},
        {"at the reach limit", 1.3f, 0, 0, 0, 0, true},
        {"stepped away", 1.4f, 0, 0, 0, 0, false},
        {"turned just under a sixteenth", 0.7f, 0x0FFF, 0, 0, 0, true},
        {"turned a sixteenth", 0.7f, 0x1000, 0, 0, 0, false},
        {"turned the other way", 0.7f, -0x1000, 0, 0, 0, false},
        {"held by another chip", 0.7f, 0, kWalkerHeldByChip, 0, 0, false},
        {"shared mode 1", 0.7f, 0, 0, 1, 0, false},
        {"with the player, far and turned", 5.0f, 0x4000, kWalkerHeldByChip, 1, 1, true},
    };
    for (const Case& c : cases) {
        SideBySide(c.gap);
        b->SetAngle(c.turn);
        b->m_statusWord |= c.walkerFlag;
        // Written for every case, since the recorder is shared by the whole table and would
        // otherwise keep the mode of the case before.
        react.sharedMode = c.sharedMode;
        AIChip_TiedHands* chip = Hands(a, b, c.withPlayer);
        EXPECT_EQ(chip->MayJoin(a, b), c.joined) << c.name;
        // A human that is gone never holds a hand.
        EXPECT_FALSE(chip->MayJoin(a, nullptr)) << c.name;
        delete chip;
    }
}

TEST_F(TiedHandsTest, JoinedHandsMeetBetweenTheTwoAndPartingTurnsTheHandsBack) {
    SideBySide(0.7f);
    AIChip_TiedHands* chip = Hands(a, b, 0);
    a->StartAIChip(chip);
    // Without a child-and-adult pair the hands wait 30 steps first.
    for (int i = 0; i < 31; ++i) Step(a);
    EXPECT_EQ(chip->m_handFlags & kTiedHandsJoined, 0u);
    // The 32nd step is the one that joins the hands: after 31 steps the flag is still clear.
    Step(a);
    ASSERT_NE(chip->m_handFlags & kTiedHandsJoined, 0u);
    EXPECT_EQ(chip->State(), 279u);
    // The targets start at the hand bones (1.0 up here) and move halfway to the point 0.7 above the middle.
    const EntityVec4 side = a->GetHeadingDir2();
    // The middle of a 0.7 gap is 0.35 along the side vector, and half the way there is 0.175. The
    // height goes from 1.0 halfway to 0.7, which is 0.85.
    const EntityVec4 t = body.armTargets[{a, 0}];
    EXPECT_NEAR(t.x, side.x * 0.35f * 0.5f, 1e-5f);
    EXPECT_NEAR(t.y, (1.0f + 0.7f) * 0.5f, 1e-5f);
    EXPECT_NEAR((body.armWeights[{a, 0}]), 0.5f, 1e-6f);
    EXPECT_NEAR((body.armTargets[{b, 1}].y), 0.85f, 1e-5f);
    // Hand rotations about x: -6144 for the first, 6144 for the second.
    const float half = 6144.0f * 3.14159265f / 65536.0f;
    EXPECT_NEAR(Rotation(a, 0)[0], -std::sin(half), 1e-5f);
    EXPECT_NEAR(Rotation(a, 0)[3], std::cos(half), 1e-5f);
    EXPECT_NEAR(Rotation(b, 1)[0], std::sin(half), 1e-5f);
    Step(a);
    // Each step covers half of what is left to full weight: 0.5 after the first joined step, then
    // 0.75.
    EXPECT_NEAR((body.armWeights[{a, 0}]), 0.75f, 1e-6f);

    // An eighth of a turn is past the sixteenth allowed, so the hands part in the next step and
    // both rotations go back to the identity.
    b->SetAngle(0x2000);
    Step(a);
    EXPECT_EQ(chip->m_handFlags & kTiedHandsJoined, 0u);
    EXPECT_EQ(Rotation(a, 0), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Rotation(b, 1), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(GetRootAIChip(a), chip);  // it never ends by itself
}

TEST_F(TiedHandsTest, AChildLedByThePlayerSwingsTheHandAndThePlayerLooksAtIt) {
    // The child (kind 16) is the owner; the player (kind 5) holds its hand.
    Wanderer* child = Walker(100.7f, 100);
    player.SetAngle(0);
    // Both headings are set before the side vector is read, because the child's place 0.7 to the
    // side is worked out from the player's heading.
    child->SetAngle(0);
    const EntityVec4 side = player.GetHeadingDir2();
    child->SetPositionRaw(EntityVec4{100 + side.x * 0.7f, 0, 100 + side.z * 0.7f, 0});
    body.infoKinds[&player] = 5;
    body.infoKinds[child] = 16;
    body.handBoneHeight = 1.27f;
    auto* chip = Start<AIChip_TiedHands>(child, CreateAIChipTiedHands);
    // The chip runs on the child, yet the player is passed as the first human, so the player uses
    // solver 0 and the child solver 1.
    chip->Begin(&player, child, 0);
    child->StartAIChip(chip);
    Step(child);  // no first delay for a child and an adult
    ASSERT_NE(chip->m_handFlags & kTiedHandsJoined, 0u);
    EXPECT_NE(chip->m_handFlags & kTiedHandsGesture, 0u);
    ASSERT_FALSE(react.partsRequests.empty());
    EXPECT_EQ(react.partsRequests.back().first, kTiedHandsGestureMotion);
    // For this pair the hand height comes from the bone height given above, 1.27 less 0.57, which
    // is 0.70.
    EXPECT_NEAR(chip->m_handHeight, 1.27f - 0.57f, 1e-5f);
    // The player looks at the child from the second joined step on, for 30 steps, then only while walking.
    for (int i = 0; i < 30; ++i) Step(child);
    EXPECT_EQ(body.looks.size(), 30u);
    Step(child);
    EXPECT_EQ(body.looks.size(), 30u);
    react.locomotion[1] = true;
    Step(child);
    EXPECT_EQ(body.looks.size(), 31u);
    EXPECT_NEAR(body.looks.back().second.y, 1.3f, 1e-5f);

    // Stepping apart stops the swing; the exit leaves both hands neutral.
    const int32_t stops = react.partsStops;
    // This puts the child about three units from the player, out of reach, so a single step clears
    // both flags and stops the parts motion once.
    child->SetPositionRaw(EntityVec4{103, 0, 100, 0});
    Step(child);
    EXPECT_EQ(chip->m_handFlags & (kTiedHandsJoined | kTiedHandsGesture), 0u);
    EXPECT_EQ(react.partsStops, stops + 1);
    chip->Exit();
    EXPECT_EQ(Rotation(&player, 0), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Rotation(child, 1), (std::array<float, 4>{0, 0, 0, 1}));
}

// No value can be compared here: a reference left behind in either human would show only as a
// crash or a memory error when that human is deleted.
TEST_F(TiedHandsTest, DeletingTheChipLetsGoOfBothHumans) {
    SideBySide(0.7f);
    AIChip_TiedHands* chip = Hands(a, b, 0);
    delete chip;
    // Deleting the humans afterwards touches no reference of the freed chip.
    wanderers->DeleteEntity(b);
    wanderers->DeleteEntity(a);
    SUCCEED();
}

TEST_F(TiedHandsTest, TheScenarioChipsHandsAreTiedHandsOfTheRightOrder) {
    SideBySide(0.7f);
    struct Case {
        const char* name;
        // Both hooks take the player and then the walker, but they tie the hands in opposite
        // order, so the table names the expected first and second human for each.
        AIChip* (*make)(Entity* player, Human* walker);
        Human* first;
        Human* second;
        int32_t withPlayer;
    };
    const Case cases[] = {
        {"stalker: the walker leads", GetStalkerChipHooks().createTiedHands, a, &player, 0},
        {"story companion: the player leads", GetStoryCharacterHooks().createTiedHands, &player, a, 1},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.make, nullptr) << c.name;
        // The walker owns the chip in both cases, even where the player is the first human.
        AIChipRunner::SetCurrentOwner(a);
        auto* chip = dynamic_cast<AIChip_TiedHands*>(c.make(&player, a));
        ASSERT_NE(chip, nullptr) << c.name;
        EXPECT_EQ(chip->m_firstHuman.get(), c.first) << c.name;
        EXPECT_EQ(chip->m_secondHuman.get(), c.second) << c.name;
        EXPECT_EQ(chip->m_withPlayer, c.withPlayer) << c.name;
        delete chip;
    }
}

TEST_F(TiedHandsTest, ACoupleMemberHoldsItsLeadersHand) {
    TeamCouple* couple = teams->CreateTeam<TeamCouple>(2, true);
    const int32_t id = int32_t(couple->m_id);
    Wanderer* lw = Walker(0, 0);
    Wanderer* mw = Walker(1.0f, -1.0f);
    auto* leader = Start<AIChip_CoupleLeader>(lw, CreateAIChipCoupleLeader);
    // The leader is only set up and never started, so it takes no steps. Both chips receive the
    // same team id and find each other through that.
    leader->Begin(id, 0.0f, nullptr, 0x1000);
    auto* member = Start<AIChip_CoupleMember>(mw, CreateAIChipCoupleMember);
    member->Begin(id, 0x1000);
    mw->StartAIChip(member);
    Step(mw);
    AIChip_TiedHands* hands = nullptr;
    // The children form several queues: the tail of each queue links through m_follow to the head
    // of the next. Only the heads are compared, so hands waiting behind another chip in a queue
    // would not be found.
    for (AIChip* c = GetRootAIChip(mw) != nullptr ? GetRootAIChip(mw)->m_children : nullptr; c != nullptr; c = AIChipQueueTail(c)->m_follow)
        if (c->m_kind == kAIChipKindTiedHands) hands = static_cast<AIChip_TiedHands*>(c);
    if (hands == nullptr)  // the turn pushed over the member holds the children below it
        for (AIChip* r = GetRootAIChip(mw); r != nullptr && hands == nullptr; r = r->m_next)
            for (AIChip* c = r->m_children; c != nullptr; c = AIChipQueueTail(c)->m_follow)
                if (c->m_kind == kAIChipKindTiedHands) hands = static_cast<AIChip_TiedHands*>(c);
    ASSERT_NE(hands, nullptr);
    EXPECT_EQ(hands->m_firstHuman.get(), mw);
    EXPECT_EQ(hands->m_secondHuman.get(), lw);
    EXPECT_EQ(hands->m_withPlayer, 0);
    // Releasing the translator lets go of the member, which was started on its walker. The leader
    // was never started, so it is exited and deleted by hand.
    mw->GetTranslator()->Release();
    leader->Exit();
    delete leader;
}

}  // namespace
