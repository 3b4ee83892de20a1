/*
 * Checks the mapping between chip names and kind numbers in both directions, then the functions
 * that build chips of a given kind. Names cover the numbers 0 to 61, while kinds above that, such
 * as 79 or 165, are built here through their own creator. Creators take no arguments: the owner
 * comes from state shared through AIChipRunner, so it has to be set before a chip is made.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "src/human.h"
#include "src/wanderer/ai_chip_kinds.h"
#include "src/wanderer/ai_chip_names.h"

namespace {

TEST(ChipsNames, LookupIsExactAndByteWise) {
    struct Case {
        const char* name;
        int32_t want;
    };
    constexpr Case kCases[] = {
        {"Idle", 0},          {"PoliceIdle", 61}, {"Cha06KorvNavi", 35}, {"DummyIdle", 47}, {"WalkToEntity", 11},
        {"idle", kAIChipNoName}, {"Idle ", kAIChipNoName}, {"", kAIChipNoName}, {"Fighter", kAIChipNoName},
        {nullptr, kAIChipNoName},
    };
    for (const Case& c : kCases) EXPECT_EQ(AIChipNameLookup(c.name), c.want) << (c.name ? c.name : "null");
}

TEST(ChipsNames, EveryNumberRoundTripsAndOthersHaveNoName) {
    for (int32_t n = 0; n < kAIChipNameCount; ++n) {
        const char* name = AIChipNameOf(n);
        ASSERT_NE(name, nullptr) << n;
        EXPECT_EQ(AIChipNameLookup(name), n) << name;
        EXPECT_EQ(AIChipCreationType(n), n);
    }
    // -1 and 62 sit just outside the named range on either side, so an off-by-one bound shows up
    // here.
    EXPECT_EQ(AIChipNameOf(-1), nullptr);
    EXPECT_EQ(AIChipNameOf(62), nullptr);
}

TEST(ChipsNames, CreatorsStampKindOwnerAndDefaults) {
    // Read before the first creation, because creating a chip can bring the pool up and hide
    // whether it already existed.
    const bool poolWasUp = AIChipPool::Capacity() != 0;
    Human owner;
    AIChipRunner::SetCurrentOwner(&owner);
    struct Case {
        AIChip* (*create)();
        uint16_t kind;
    };
    const Case kCases[] = {{CreateAIChipWait, 55}, {CreateAIChipFadeOut, 79}, {CreateAIChipIdle, 0},
                           {CreateAIChipSPWaller, 128}, {CreateAIChipWanderingBoozer, 165}};
    for (const Case& c : kCases) {
        AIChip* chip = c.create();
        ASSERT_NE(chip, nullptr);
        // LastCreated follows the newest chip, so this must be compared before the next pass
        // creates another.
        EXPECT_EQ(chip, AIChipRunner::LastCreated());
        EXPECT_EQ(chip->m_kind, c.kind);
        EXPECT_EQ(chip->m_owner, &owner);
        EXPECT_EQ(chip->State(), kAIChipStateBegin);
        EXPECT_EQ(chip->m_motionCommand, -1);
        EXPECT_EQ(chip->m_delay, 0);
        delete chip;
    }
    auto* hunter = static_cast<AIChip_TagHunter*>(CreateAIChipTagHunter());
    ASSERT_NE(hunter, nullptr);
    // An ended chip also leaves its handle with a null pointer, so the result is what tells "never
    // started" from "finished".
    for (const AIChipHandle& h : hunter->m_handles) {
        EXPECT_EQ(h.chip, nullptr);
        EXPECT_EQ(h.result, kAIChipNotStarted);
    }
    delete hunter;
    auto* fall = static_cast<AIChip_Fall*>(CreateAIChipFall());
    ASSERT_NE(fall, nullptr);
    EXPECT_FLOAT_EQ(fall->m_savedCollision.size, 0.35f);
    EXPECT_EQ(fall->m_savedCollision.group, 0xFFFFu);
    EXPECT_EQ(fall->m_savedCollision.flags, 7u);
    EXPECT_EQ(fall->m_savedCollision.kind, 0u);
    EXPECT_EQ(fall->m_savedCollision.last, 0u);
    delete fall;
    // Creation by number reaches every named kind.
    for (int32_t n = 0; n < kAIChipNameCount; ++n) {
        AIChip* chip = CreateAIChip(n);
        ASSERT_NE(chip, nullptr) << n;
        EXPECT_EQ(chip->m_kind, n);
        delete chip;
    }
    EXPECT_EQ(CreateAIChip(62), nullptr);
    // The owner is a local of this test; clearing the shared pointer keeps it from dangling once
    // the test returns.
    AIChipRunner::SetCurrentOwner(nullptr);
    // The first chip made the pool: every chip is deleted, so it goes again.
    if (!poolWasUp) { EXPECT_TRUE(AIChipPool::Release()); }
}

}  // namespace
