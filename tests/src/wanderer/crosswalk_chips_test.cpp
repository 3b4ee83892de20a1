/*
 * Drives the chips that take a walker over a crosswalk, one step at a time, and checks what they
 * queue. The fixture lays a crosswalk edge along +z with a second edge beyond it, and its body
 * records commands instead of playing them. A test sets the light through walk.signal, steps the
 * root chip, then reports the next edge through LeaveCrosswalk. Entries turns the queued motions
 * back into action-set numbers, so the expected lists read as the order of the crossing.
 */
#include <gtest/gtest.h>

#include <set>

#include "src/wanderer/action_wanderer_manager.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/crosswalk_chips.h"
#include "src/wanderer/wander_chips.h"
#include "src/wanderer/wanderer.h"
#include "tests/src/wanderer/walk_path_fixture.h"

namespace {

// Entries takes a queued motion at or above this base for an action-set entry and subtracts the
// base, so 10341 reads as 341.
constexpr int32_t kCrossMotionBase = 10000;

// Every action-set entry plays motion 10000 + entry unless the test took it out of the set.
class CrossBody : public ReactRecordingBody {
public:
    int32_t ActionSetMotion(Human*, int32_t entry) override {
        // -1 tells the chip that the walker's action set lacks the entry.
        return missing.count(entry) != 0 ? -1 : kCrossMotionBase + entry;
    }
    // The action-set entries queued, in order (plain motions, such as the stand a finished turn queues, are
    // left out).
    std::vector<int32_t> Entries() const {
        std::vector<int32_t> out;
        for (const Queued& q : queued)
            if (q.motion >= kCrossMotionBase) out.push_back(q.motion - kCrossMotionBase);
        return out;
    }
    std::set<int32_t> missing;
};

class CrosswalkTest : public WalkChipTest {
protected:
    void SetUp() override {
        WalkChipTest::SetUp();
        SetReactBody(&cross);
        cross.commandState = 2;  // queued facings (the turn at the kerb) play out at once
        PathGroup* g = MakeGroup();
        crosswalk = MakeEdge(g, MakeNode(g, 0, 0, 0), MakeNode(g, 0, 0, 10), 1, 1);
        crosswalk->m_derivedFlags |= kPathEdgeNeverCut;
        crosswalk->m_recordFlags |= kPathRecordCrosswalk;
        // Starts at the crosswalk's own end node, so the path runs straight on from z 10 to z 30.
        beyond = MakeEdge(g, crosswalk->GetEndNode(1), MakeNode(g, 0, 0, 30), 1, 1);
        navigator.m_currentEdge.reset(crosswalk);
    }
    void TearDown() override {
        // A failed ASSERT can leave a test early with a chip still running, so the translator is
        // released before the base fixture is torn down.
        EnsureWandererTranslator(&owner)->Release();
        WalkChipTest::TearDown();
    }
    template <class T>
    T* Walker(AIChip* (*create)()) {
        // The cast is unchecked: T must be the class that create really makes. Begin comes before
        // Start so that the chip has its navigator by the first step.
        auto* chip = static_cast<T*>(create());
        chip->Begin(&navigator);
        Start(chip);
        return chip;
    }
    // Plays the navigator's part by telling the listeners that the edge beyond was entered. Nobody
    // is moved, and the chip reacts in a later step.
    void LeaveCrosswalk() { InvokeEdgeCallbacks(navigator.m_edgeEntered, beyond); }
    // Steps until the root is gone; the number of steps.
    int32_t StepUntilDone(int32_t limit = 200) {
        // The limit makes a chip that never ends return 200 instead of hanging the test.
        int32_t n = 0;
        while (Root() != nullptr && n < limit) {
            Step();
            ++n;
        }
        return n;
    }

    CrossBody cross;
    WanderingNavigator navigator;
    PathEdge* crosswalk = nullptr;
    PathEdge* beyond = nullptr;
};

TEST_F(CrosswalkTest, TheCrossingStyleFollowsTheWalkersFlagsRecordAndActionSet) {
    struct Case {
        uint32_t flags;
        uint32_t recordFlags;
        int32_t kind;
        int32_t missing;  // an action-set entry the walker lacks (0: none)
        const char* want;  // "plain", "phone", "mail", "drawn", "drawn-no-phone", "drawn-no-mail"
    };
    // The first row shows that kWalkerNoPhoneA outranks a phone in use. In the next four rows the
    // record flag 0x20000 gives a plain crossing only together with kind 23 or 51; either one
    // alone leaves the phone. A held prop with neither phoning nor mailing is plain, and the style
    // is drawn at random only for a walker with empty flags.
    const Case kCases[] = {
        {kWalkerNoPhoneA | kWalkerHoldsProp | kWalkerPhoning, 0, 0, 0, "plain"},
        {kWalkerHoldsProp | kWalkerPhoning, 0x20000, 23, 0, "plain"},
        {kWalkerHoldsProp | kWalkerPhoning, 0x20000, 51, 0, "plain"},
        {kWalkerHoldsProp | kWalkerPhoning, 0x20000, 22, 0, "phone"},
        {kWalkerHoldsProp | kWalkerPhoning, 0, 23, 0, "phone"},
        {kWalkerHoldsProp | kWalkerMailing, 0, 0, 132, "mail"},  // a held phone needs no entry
        {kWalkerHoldsProp, 0, 0, 0, "plain"},
        {0, 0, 0, 0, "drawn"},
        {0, 0, 0, 143, "drawn-no-phone"},
        {0, 0, 0, 132, "drawn-no-mail"},
    };
    for (const Case& c : kCases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            owner.m_statusWord = c.flags;
            walk.recordFlags = c.recordFlags;
            walk.humanKind = c.kind;
            cross.missing.clear();
            if (c.missing != 0) cross.missing.insert(c.missing);
            g_Random15State = seed;
            uint32_t s = seed;
            // Repeats the generator's two steps to predict the draw. Seed 3 gives 382, then 32597,
            // and their product modulo 3 is 2, the mailing style. Both values stay below 0x8000,
            // so the product fits an int32_t.
            s = (s * 85u + 127u) & 0x7FFFu;
            const int32_t x = int32_t(s);
            s = (s * 85u + 127u) & 0x7FFFu;
            const int32_t drawn = (x * int32_t(s)) % 3;
            AIChip_Crosswalk chip;
            // Begin picks the style from the owner's flags, so the owner is set by hand first.
            // This chip is never started or stepped.
            chip.m_owner = &owner;
            chip.Begin(&navigator);
            const std::string want = c.want;
            int32_t expected = want == "plain" ? 0 : want == "phone" ? 1 : want == "mail" ? 2 : drawn;
            // A drawn style whose entry is missing falls back to plain; there is no second draw.
            if (want == "drawn-no-phone" && drawn == 1) expected = 0;
            if (want == "drawn-no-mail" && drawn == 2) expected = 0;
            EXPECT_EQ(chip.m_crossStyle, expected) << want << " seed " << seed;
        }
    }
    owner.m_statusWord = 0;
}

TEST_F(CrosswalkTest, APlainWalkerArrivingAtWalkNeverStops) {
    walk.signal = kSignalWalk;
    Walker<AIChip_WalkNormal>(CreateAIChipWalkNormal);
    Step(5);
    EXPECT_TRUE(cross.queued.empty());
    EXPECT_TRUE(walk.lines.empty());
    LeaveCrosswalk();
    // The callback queues nothing itself: the single step after it queues 341 and ends the chip.
    EXPECT_EQ(StepUntilDone(), 1);
    EXPECT_EQ(cross.Entries(), std::vector<int32_t>{341});
    EXPECT_NE(navigator.m_flags & kNavigatorSkipCrosswalks, 0u);
    EXPECT_EQ(navigator.m_edgeEntered, nullptr);  // its callback left the list
}

TEST_F(CrosswalkTest, AtTheRedLightAPlainWalkerFacesTheCrossingWaitsAndSetsOffAfterAPause) {
    walk.signal = 2;
    // Faces +x, a quarter turn away from the crossing, so that a turn is needed at all.
    owner.Place(0, 0, 0, 0x4000);
    Walker<AIChip_WalkNormal>(CreateAIChipWalkNormal);
    Step();
    auto* turn = dynamic_cast<AIChip_Turn*>(Root());
    ASSERT_NE(turn, nullptr);  // pushed in front
    EXPECT_EQ(turn->m_targetHeading, 0);  // along the edge, +z
    Step(3);
    EXPECT_EQ(walk.lines, std::vector<int32_t>{17});
    EXPECT_EQ(cross.Entries(), std::vector<int32_t>{95});
    walk.signal = kSignalWalk;
    int32_t paused = 0;
    // The cap of 40 ends the loop if the second entry never comes, and the upper bound below then
    // fails.
    while (cross.Entries().size() < 2 && paused < 40) {
        Step();
        ++paused;
    }
    EXPECT_GE(paused, 6);  // 5 to 14 steps of pause, then the step that queues
    EXPECT_LE(paused, 15);
    EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{95, 341}));
    LeaveCrosswalk();
    StepUntilDone();
    EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{95, 341, 341}));
}

TEST_F(CrosswalkTest, WhenTheLightStartsBlinkingAWalkerHurriesAfterFiveToFourteenSteps) {
    for (uint32_t seed = 0; seed < 40; ++seed) {
        cross.queued.clear();
        walk.signal = kSignalWalk;
        Walker<AIChip_WalkNormal>(CreateAIChipWalkNormal);
        Step();  // on its way at walk
        walk.signal = kSignalBlinking;
        // Seeded after the first step, so that the pause is the next number drawn.
        g_Random15State = seed;
        uint32_t s = (seed * 85u + 127u) & 0x7FFFu;
        // Seed 0 gives 127, so the pause is 7 + 5 = 12 steps and entry 184 is queued on the 13th
        // step counted below.
        const int32_t pause = int32_t(s % 10) + 5;
        Step();  // sees the blinking light and pauses
        int32_t steps = 0;
        while (cross.queued.empty() && steps < 40) {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, pause + 1) << seed;
        EXPECT_EQ(cross.Entries(), std::vector<int32_t>{184}) << seed;
        LeaveCrosswalk();
        StepUntilDone();
        EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{184, 341})) << seed;
    }
}

TEST_F(CrosswalkTest, APhoningWalkerTakesOutThePhoneOfItsCarryCategoryAndWalksOnPhoning) {
    struct Case {
        int32_t carry;
        const char* model;
    };
    const Case kCases[] = {{0, "ACQEB0101"}, {2, "ACYAM0100"}, {4, "ACYAM0100"}, {5, "ACYAM0102"}, {6, "ACQEB0101"}};
    for (const Case& c : kCases) {
        owner.m_statusWord = 0;
        cross.queued.clear();
        cross.commandState = 2;  // the kerb turn plays out at once
        walk.held.clear();
        walk.carry = c.carry;
        walk.signal = 2;
        // Leaving is held back until the phone has been checked, and allowed just before the steps
        // that queue 142.
        walk.mayLeave = false;
        Walker<AIChip_WalkPhone>(CreateAIChipWalkPhone);
        for (int32_t i = 0; i < 10 && walk.held.empty(); ++i) Step();  // the turn, then the phone
        ASSERT_EQ(walk.held.size(), 1u);
        EXPECT_EQ(walk.held[0], c.model);
        EXPECT_EQ(owner.m_statusWord & (kWalkerHoldsProp | kWalkerPhoning), kWalkerHoldsProp | kWalkerPhoning);
        EXPECT_EQ(cross.Entries(), std::vector<int32_t>{143});
        cross.commandState = 1;
        walk.mayLeave = true;
        Step(2);
        EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{143, 142}));
        walk.signal = kSignalWalk;
        Step(20);
        // Sets off with 345, where a plain walker queues 341.
        EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{143, 142, 345}));
        LeaveCrosswalk();
        StepUntilDone();
        // The phone is not put away at the far side, so the closing entry is 345 again.
        EXPECT_EQ(cross.Entries(), (std::vector<int32_t>{143, 142, 345, 345}));
    }
    owner.m_statusWord = 0;
}

TEST_F(CrosswalkTest, AMailingWalkerKeepsMailingOnlyWhenItsWaitIsShorterThanAFreshDraw) {
    // The walker holds its phone already; at the kerb it counts its waiting steps.
    for (uint32_t seed : {3u, 11u, 400u, 9000u}) {
        for (int32_t wait : {1, 300, 700}) {
            owner.m_statusWord = kWalkerHoldsProp | kWalkerMailing;
            cross.queued.clear();
            walk.emptied = 0;
            walk.signal = 2;
            Walker<AIChip_WalkMail>(CreateAIChipWalkMail);
            AIChip_WalkMail* mail = nullptr;
            // The turn at the kerb is the root at first, so the cast gives null until the mailing
            // chip is back in front and has reached its waiting state 175.
            for (int32_t i = 0; i < 10 && (mail == nullptr || mail->State() != 175); ++i) {
                Step();
                mail = dynamic_cast<AIChip_WalkMail*>(Root());
            }
            ASSERT_NE(mail, nullptr);
            ASSERT_EQ(mail->State(), 175u);
            EXPECT_EQ(cross.Entries(), std::vector<int32_t>{131});
            mail->m_waitFrames = wait;
            walk.signal = kSignalWalk;
            // The seed goes in after the chip has settled into its wait, so the next number drawn
            // is the one its wait is compared with.
            g_Random15State = seed;
            const int32_t x = int32_t((seed * 85u + 127u) & 0x7FFFu);
            // The wait grows by one more step before it is compared. Seed 400 gives 1359, and 1359
            // % 640 is 79, so a wait of 1 keeps mailing and 300 does not. A wait of 700 never
            // keeps, as the remainder is at most 639.
            const bool keeps = wait + 1 < x % 640;
            Step(30);
            const std::vector<int32_t> entries = cross.Entries();
            ASSERT_GE(entries.size(), 2u);
            // 344 crosses while still mailing. 130 comes first when the walker gives up, its hands
            // are emptied once, and it then sets off with the plain 341.
            EXPECT_EQ(entries[1], keeps ? 344 : 130) << seed << " " << wait;
            if (!keeps) {
                EXPECT_EQ(entries.back(), 341) << seed << " " << wait;
            }
            EXPECT_EQ(walk.emptied, keeps ? 0 : 1);
            // The walker is never told that it left the crosswalk, so its chip may still be
            // running and has to go before the next one starts.
            EnsureWandererTranslator(&owner)->Release();
        }
    }
    owner.m_statusWord = 0;
}

TEST_F(CrosswalkTest, TheCrosswalkChipRunsItsWalkerAndSwitchesCollisionNearThePlayer) {
    ReactTestHuman player;
    GetWandererPlayerCache().player = reinterpret_cast<Fighter*>(&player);  // only compared, never used
    struct Case {
        float distance;
        bool before, after;
    };
    // Collision switches on near the player and off farther away, with a gap between the two
    // limits. At 3.0 it keeps whatever state it had, while 1.9 turns it on and 3.5 turns it off.
    const Case kCases[] = {{1.9f, false, true}, {3.0f, false, false}, {3.0f, true, true}, {3.5f, true, false}};
    walk.signal = 2;
    auto* chip = static_cast<AIChip_Crosswalk*>(CreateAIChipCrosswalk());
    // Forces the plain style, which Begin would otherwise draw at random, so the inner walker is
    // known to be of kind 107.
    owner.m_statusWord = kWalkerNoPhoneA;
    chip->Begin(&navigator);
    Start(chip);
    Step();
    ASSERT_NE(chip->m_walk.chip, nullptr);
    EXPECT_EQ(chip->m_walk.chip->m_kind, 107);
    for (const Case& c : kCases) {
        GetWandererPlayerCache().position = EntityVec4{c.distance, 0, 0, 1};
        cross.collisionOn = c.before;
        Step();
        EXPECT_EQ(cross.collisionOn, c.after) << c.distance;
    }
    walk.signal = kSignalWalk;
    // Twenty steps cover the longest pause, 14 steps, and the step that sets off.
    Step(20);
    LeaveCrosswalk();
    cross.collisionOn = true;
    // At distance 1 the collision would stay on, so finding it off afterwards shows the exit at
    // work and not the distance rule.
    GetWandererPlayerCache().position = EntityVec4{1, 0, 0, 1};
    StepUntilDone();
    EXPECT_FALSE(cross.collisionOn);  // the exit switches it off
    EXPECT_NE(navigator.m_flags & kNavigatorSkipCrosswalks, 0u);
    // The cache is global and player is a local, so the pointer must not outlive the test.
    GetWandererPlayerCache().player = nullptr;
    owner.m_statusWord = 0;
}

}  // namespace
