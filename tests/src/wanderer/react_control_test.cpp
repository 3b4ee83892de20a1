/*
 * Runs the control chips against the recording body and checks both what they ask for while
 * running and what they put back when they end. The tests make a chip, call its Begin, start it on
 * the owner and step it, changing the body's answers between steps. Some chips end by themselves,
 * which leaves the root null; others run on until the owner's translator is released, which runs
 * their exit. Begin already has effects of its own, such as setting status bits, so some checks
 * come before the first step.
 */
#include <gtest/gtest.h>

#include "src/mission/scenario_state.h"
#include "src/wanderer/ai_chip_names.h"
#include "src/wanderer/react_control_chips.h"
#include "tests/src/wanderer/react_body_fixture.h"

namespace {

using ReactControl = ReactChipTest;

TEST_F(ReactControl, APlayOnceMotionEndsTheStepAfterItStoppedAndNeverWithoutStarting) {
    // Must equal the id given to Begin, or the body would deny that the motion plays even with
    // partsPlaying set.
    body.partsMotion = 700;
    auto* chip = static_cast<AIChip_PartsMotion*>(CreateAIChipPartsMotion());
    chip->Begin(700, 3, 1);
    EXPECT_NE(owner.m_statusWord & kWalkerPartsMotionOnce, 0u);
    Start(chip);
    for (int i = 0; i < 5; ++i) Step();
    EXPECT_EQ(body.partsRequests.size(), 5u);  // never started: asked again every step
    EXPECT_EQ(body.partsRequests[0], (std::pair<int32_t, int32_t>{700, 0}));
    body.partsPlaying = true;
    // The first of these steps lets the chip see the motion playing; only after that does a
    // stopped motion mean the end instead of a new request.
    Step();
    Step();
    EXPECT_EQ(body.partsRequests.size(), 5u);
    body.partsPlaying = false;
    Step();
    EXPECT_EQ(Root(), nullptr);
    EXPECT_EQ(body.partsStops, 1);
    EXPECT_EQ(owner.m_statusWord & kWalkerPartsMotionOnce, 0u);
}

TEST_F(ReactControl, ALoopingMotionIsKeptPlayingAndStoppedAtExit) {
    body.partsMotion = 701;
    auto* chip = static_cast<AIChip_PartsMotion*>(CreateAIChipPartsMotion());
    chip->Begin(701, 0, 0);
    Start(chip);
    // Steps 1, 4 and 6 find the motion stopped and each ask for it again, which makes the three
    // requests; steps 2, 3 and 5 ask for nothing.
    const bool playing[] = {false, true, true, false, true, false};
    for (bool p : playing) {
        body.partsPlaying = p;
        Step();
    }
    ASSERT_NE(Root(), nullptr);
    EXPECT_EQ(body.partsRequests.size(), 3u);
    EXPECT_EQ(body.partsRequests[0].second, 1);  // looping
    EXPECT_EQ(body.partsStops, 0);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(body.partsStops, 1);
}

TEST_F(ReactControl, StepControlScalesTheWalkAlsoUnderAnUpperBodyLayer) {
    struct Case {
        int32_t current;
        bool secondLayer;
        float rate;
    };
    // The walk entry's motion is unknown here (-1): only the second layer matches.
    const Case kCases[] = {{40, false, 1.0f}, {40, true, 1.4f}};
    for (const Case& c : kCases) {
        body.playRate = 1.0f;
        body.currentMotion = c.current;
        body.secondLayer = c.secondLayer;
        auto* chip = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl());
        // The entry resolves to -1, which differs from motion 40, so without the second layer the
        // rate stays 1.0; with the layer on it becomes 1.4.
        chip->BeginForSetEntry(kStepControlWalkEntry, 1.4f);
        Start(chip);
        Step();
        EXPECT_FLOAT_EQ(body.playRate, c.rate);
    }
    auto* chip = static_cast<AIChip_MotionStepControl*>(CreateAIChipMotionStepControl());
    chip->BeginForMotion(40, 0.7f);
    body.secondLayer = true;
    Start(chip);
    body.currentMotion = 41;
    Step();
    // The last case above left the rate at 1.4, so 1.0 here also shows that the replaced chip's
    // rate did not stay behind.
    EXPECT_FLOAT_EQ(body.playRate, 1.0f);  // a plain motion form ignores the layer
    body.currentMotion = 40;
    Step();
    EXPECT_FLOAT_EQ(body.playRate, 0.7f);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_FLOAT_EQ(body.playRate, 1.0f);
}

TEST_F(ReactControl, ShoesHoldTheDisplaySettingsAndGiveThemBack) {
    // A value other than 0, so that the 0 written by Begin and the 7 given back at exit can be
    // told apart.
    owner.m_displayOverride = 7;
    auto* chip = static_cast<AIChip_AutoShoes*>(CreateAIChipAutoShoes());
    chip->Begin();
    EXPECT_EQ(owner.m_displayOverride, 0);
    EXPECT_NE(owner.m_statusWord & kWalkerAutoShoes, 0u);
    Start(chip);
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_NE(Root(), nullptr);
    EnsureWandererTranslator(&owner)->Release();
    EXPECT_EQ(owner.m_displayOverride, 7);
    EXPECT_EQ(owner.m_statusWord & kWalkerAutoShoes, 0u);
}

TEST_F(ReactControl, TheNewestTalkChipReleasesTheOlderOnesBehindIt) {
    auto* first = static_cast<AIChip_Talk*>(CreateAIChip(AIChip_Talk::kKind));
    first->Begin();
    EXPECT_EQ(body.collisionGroup, 0xE000);
    Start(first);
    Step();
    // Taken with a single talk chip in the pool, so the count returns to this value only if both
    // later additions are made up for by two releases.
    const uint32_t freeWithOne = AIChipPool::FreeCount();
    for (int i = 0; i < 2; ++i) {
        auto* talk = static_cast<AIChip_Talk*>(CreateAIChip(AIChip_Talk::kKind));
        talk->Begin();
        // Each push goes in front of the root, so the last chip made becomes the root and the
        // first one ends up at the back.
        owner.PushAIChip(talk);
    }
    ASSERT_NE(Root()->m_next, nullptr);
    // Read after all the Begin calls, so that only resets made during the step are counted.
    const int32_t resetsBefore = body.moduleResets;
    AIChip* newest = Root();
    Step();
    EXPECT_EQ(Root(), newest);
    EXPECT_EQ(newest->m_next, nullptr);
    EXPECT_EQ(AIChipPool::FreeCount(), freeWithOne);  // one talk chip left
    EXPECT_EQ(body.moduleResets, resetsBefore + 2);   // each older chip's exit ran once
}

TEST_F(ReactControl, SetScenarioStateSetsClearsOrToggles) {
    struct Case {
        bool before;
        int32_t value;
        bool after;
    };
    // 0 clears and 2 toggles, shown from both starting states; 1 sets a clear flag, and 5 leaves a
    // set flag set.
    const Case kCases[] = {{false, 1, true}, {true, 0, false}, {true, 5, true}, {true, 2, false}, {false, 2, true}};
    for (const Case& c : kCases) {
        // The scenario state is shared and outlives the chip, so each case writes its own starting
        // value.
        CScenarioState::SetFlag(3, 7, c.before);
        auto* chip = static_cast<AIChip_SetScenarioState*>(CreateAIChip(AIChip_SetScenarioState::kKind));
        chip->Begin(3, 7, c.value);
        Start(chip);
        Step();
        EXPECT_EQ(Root(), nullptr);
        EXPECT_EQ(CScenarioState::TestFlag(3, 7, 1), c.after ? 1 : 0) << c.value;
    }
    // Clears the shared flag so that later tests do not find it set by the last case.
    CScenarioState::SetFlag(3, 7, false);
}

}  // namespace
