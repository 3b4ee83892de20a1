/*
 * Checks the iterators that enumerate billiard shot candidates: a table of cushion patterns, a
 * list of ball numbers and a permutator that combines several iterators like the digits of an
 * odometer. Values drains an iterator through Reset, IsValid, Next and Get, and Counting builds
 * lists of a known length for the permutator to combine. The last tests fill a CBilliardTaskTable
 * with balls and compare the two functions that turn it into a target list. MakeTargetBallList
 * replaces what the list held, while AppendTargetBalls adds to it, and they differ in what they
 * return when no ball qualifies.
 */
#include "src/minigame/05Billiard/billiard_ball_iterator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "src/minigame/05Billiard/billiard_game_tasks.h"

namespace {

using namespace mng_billiard;

// Starts with Reset, so the result does not depend on where the iterator stood, and leaves it past
// its end.
std::vector<uint32_t> Values(CIntIterator& it) {
    std::vector<uint32_t> out;
    for (it.Reset(); it.IsValid(); it.Next()) out.push_back(it.Get());
    return out;
}

// Holds 0 to n-1, so a member's value equals its position. n must stay at 16 or below, because the
// list refuses a seventeenth value and the result of Add is not looked at here.
CBallNumberIterator* Counting(uint32_t n) {
    auto* it = new CBallNumberIterator;
    for (uint32_t i = 0; i < n; ++i) it->Add(i);
    return it;
}

TEST(BilliardMirrorPatterns, TableIsSortedByLengthWithNoRepeatsOrDoubles) {
    // With four one-character patterns, banning equal neighbours allows 4 * 3 = 12 of length two.
    // Lengths three and four hold 28 and 60, fewer than the 36 and 108 that this ban alone would
    // leave.
    const size_t perLength[5] = {1, 4, 12, 28, 60};
    size_t seen[5] = {};
    size_t lastLength = 0;
    for (uint32_t i = 0; i < kMirrorPatternCount; ++i) {
        const char* p = MirrorPatterns[i];
        size_t len = std::strlen(p);
        ASSERT_LE(len, 4u);
        ASSERT_GE(len, lastLength) << i;
        lastLength = len;
        ++seen[len];
        for (size_t k = 1; k < len; ++k) EXPECT_NE(p[k], p[k - 1]) << p;
        for (uint32_t j = 0; j < i; ++j) EXPECT_STRNE(p, MirrorPatterns[j]);
    }
    for (int l = 0; l < 5; ++l) EXPECT_EQ(seen[l], perLength[l]) << l;
}

TEST(BilliardMirrorPatterns, MaximumCushionsAdmitsAPrefix) {
    // Each count is a running sum of the lengths allowed: 1, 1 + 4 = 5, 5 + 12 = 17, 17 + 28 = 45,
    // 45 + 60 = 105. This works only while the table is sorted by length. A maximum of 9 stops at
    // the table's end.
    const struct { uint32_t max, count; } cases[] = {{0, 1}, {1, 5}, {2, 17}, {3, 45}, {4, 105}, {9, 105}};
    for (const auto& c : cases) {
        CMirrorPatternIterator it(c.max);
        EXPECT_EQ(it.GetCount(), c.count) << c.max;
        std::vector<uint32_t> v = Values(it);
        ASSERT_EQ(v.size(), c.count) << c.max;
        for (uint32_t i = 0; i < c.count; ++i) EXPECT_EQ(v[i], i);
    }
}

TEST(BilliardPermutator, VisitsEveryCombinationWithMemberZeroFastest) {
    CPermutator perm;
    for (uint32_t n : {6u, 3u, 5u, 1u}) perm.Add(Counting(n));
    EXPECT_EQ(perm.GetCount(), 90u);
    std::vector<std::vector<uint32_t>> seen;
    for (perm.Reset(); perm.IsValid(); perm.Next()) {
        std::vector<uint32_t> digits;
        for (uint64_t i = 0; i < 4; ++i) digits.push_back(perm.Member(i)->Get());
        seen.push_back(digits);
    }
    ASSERT_EQ(seen.size(), 90u);
    // The visit number is d0 + 6 * d1 + 18 * d2, since the members hold 6, 3 and 5 values. The
    // last visit is 5 + 6 * 2 + 18 * 4 = 89.
    EXPECT_EQ(seen[1], (std::vector<uint32_t>{1, 0, 0, 0}));
    EXPECT_EQ(seen[6], (std::vector<uint32_t>{0, 1, 0, 0}));
    EXPECT_EQ(seen[18], (std::vector<uint32_t>{0, 0, 1, 0}));
    EXPECT_EQ(seen[89], (std::vector<uint32_t>{5, 2, 4, 0}));
}

TEST(BilliardPermutator, OnlyTheLastMemberDecidesValidity) {
    CPermutator perm;
    perm.Add(new CBallNumberIterator);  // empty
    perm.Add(Counting(3));
    perm.Reset();
    int visits = 0;
    for (; perm.IsValid(); perm.Next()) ++visits;
    // The empty first member makes the product 0 * 3 = 0, yet the loop still runs once for each
    // value of the last member. GetCount therefore does not predict the number of visits when a
    // member is empty.
    EXPECT_EQ(visits, 3);
    EXPECT_EQ(perm.GetCount(), 0u);

    CPermutator none;
    // With no members the product is the empty one, 1, and the permutator reports itself valid
    // although it has no member to read.
    EXPECT_TRUE(none.IsValid());
    EXPECT_EQ(none.GetCount(), 1u);
}

TEST(BilliardPermutator, RefusesANinthMember) {
    CPermutator perm;
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(perm.Add(Counting(1)));
    EXPECT_FALSE(perm.Add(Counting(2)));
    EXPECT_EQ(perm.m_count, 8u);
}

TEST(BilliardBallList, SeventeenthValueIsRefusedAndTheListStaysIntact) {
    CBallNumberIterator list;
    for (uint32_t i = 0; i < 16; ++i) EXPECT_TRUE(list.Add(i));
    EXPECT_FALSE(list.Add(99));
    EXPECT_EQ(list.GetCount(), 16u);
    std::vector<uint32_t> v = Values(list);
    EXPECT_EQ(v.back(), 15u);
    CBallNumberIterator copy = list;
    // The copy reads its own values, not the source's.
    list.m_items[15] = 42;
    // A copy that kept a pointer into the source's array would read 42 in the last place instead
    // of 15.
    EXPECT_EQ(Values(copy), v);
}

struct TargetCase {
    const char* name;
    int32_t kind;
    std::vector<uint32_t> onTable;
    bool openTable, stripes;
    uint32_t cueBall;
    std::vector<uint32_t> make, append;
};

TEST(BilliardTargetBalls, ListsFollowTheGameKind) {
    const std::vector<TargetCase> cases = {
        {"nine-ball lowest", kGameNineBall, {0, 3, 5, 9}, false, false, 0, {3}, {3}},
        {"nine-ball none left", kGameNineBall, {0}, false, false, 0, {0}, {0}},
        {"rotation lowest", kGameRotation, {0, 12, 14}, false, false, 0, {12}, {12}},
        {"eight-ball 8 pocketed", kGameEightBall, {0, 1, 2, 9}, false, false, 0, {0}, {1, 2}},
        {"eight-ball open", kGameEightBall, {0, 2, 8, 11}, true, false, 0, {2, 11}, {2, 11}},
        {"eight-ball stripes", kGameEightBall, {0, 2, 8, 11, 15}, false, true, 0, {11, 15}, {11, 15}},
        {"eight-ball group cleared", kGameEightBall, {0, 8, 11}, false, false, 0, {8}, {8}},
        {"eight-ball open, only the 8 left", kGameEightBall, {0, 8}, true, false, 0, {0}, {8}},
        {"eight-ball nothing", kGameEightBall, {0}, false, false, 0, {0}, {0}},
        {"four-ball cue 0", kGameFourBall, {0, 1, 2, 3}, false, false, 0, {1, 2, 3}, {1, 2, 3}},
        {"four-ball cue 1", kGameFourBall, {0, 1, 2, 3}, false, false, 1, {0, 2, 3}, {0, 2, 3}},
        {"unknown kind", 7, {0, 1}, false, false, 0, {0}, {}},
    };
    for (const TargetCase& c : cases) {
        CBilliardTaskTable table;
        for (uint32_t b : c.onTable) table.SetBallOnTable(b, true);
        CBallNumberIterator list;
        // A leftover value that no case expects, which shows that MakeTargetBallList clears the
        // list before it fills it.
        list.Add(77);
        MakeTargetBallList(list, table, c.kind, c.openTable, c.stripes, c.cueBall);
        EXPECT_EQ(Values(list), c.make) << c.name;
        // Starting from an empty list shows where the two differ: with only the 8 left on an open
        // table, Make gives the cue ball {0} and Append gives {8}.
        CBallNumberIterator appended;
        AppendTargetBalls(appended, table, c.kind, c.openTable, c.stripes, c.cueBall);
        EXPECT_EQ(Values(appended), c.append) << c.name;
    }
}

TEST(BilliardTargetBalls, AppendKeepsWhatTheListHeld) {
    CBilliardTaskTable table;
    for (uint32_t b : {0u, 8u, 4u}) table.SetBallOnTable(b, true);
    CBallNumberIterator list;
    list.Add(3);
    AppendTargetBalls(list, table, kGameNineBall, false, false, 0);
    // Ball 4 is the lowest object ball on the table. The cue ball 0 is lower but is not a target.
    EXPECT_EQ(Values(list), (std::vector<uint32_t>{3, 4}));
    CBallNumberIterator eight;
    eight.Add(5);
    AppendTargetBalls(eight, table, kGameEightBall, false, true, 0);  // no stripes left, but the list is not empty
    EXPECT_EQ(Values(eight), (std::vector<uint32_t>{5}));
}

}  // namespace
