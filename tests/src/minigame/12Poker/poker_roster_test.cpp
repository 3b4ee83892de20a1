/*
 * Checks how poker opponents are loaded, shuffled, handed out and named. The roster makes twelve
 * loaders, ChooseHalf fills its order with the six profiles of one half and shuffles them with the
 * shared generator, and NextOpponent and TakeOpponent then walk that order, marking profiles in
 * use and moving the search position. The later tests work on single loaders: profile images built
 * in memory are delivered as finished or failed reads, and the numbers, the name's row and the
 * texts are read back. The shared generator and the action manager are globals, so the tests that
 * replace them put the old ones back.
 */
#include "src/minigame/12Poker/poker_roster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "src/action/action_manager.h"
#include "src/mission/mt_random.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/12Poker/poker_profile_fixture.h"

namespace {

namespace pkr = mng_poker;
using zelk_test::PokerSjis;

// A roster whose twelve profiles are already delivered, over a generator with a fixed seed, so a
// failing shuffle can be run again with the same draws.
class Roster : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pMtRandom;
        random.Seed(77);
        g_pMtRandom = &random;
        ASSERT_EQ(roster.CreateProfiles(), 1);
        profiles.DeliverTo(roster);
    }
    void TearDown() override { g_pMtRandom = saved; }
    // Turns a handed-out pointer back into its profile number, to compare with the entries of
    // order. A pointer that is none of the roster's gives -1, which matches no entry.
    int32_t IndexOf(const pkr::PokerProfile* p) const {
        for (int32_t i = 0; i < pkr::kPokerProfiles; ++i)
            if (roster.profiles[i] == p) return i;
        return -1;
    }

    CMtRandom random;
    CMtRandom* saved = nullptr;
    // Declared before the roster and so destroyed after it: the loaders point into these images
    // and do not own them.
    zelk_test::PokerProfileSet profiles;
    PokerOpponentRoster roster;
};

TEST_F(Roster, EachHalfSeatsOnlyItsOwnSixProfilesInItsShuffledOrder) {
    // Any flag but 0 means the second half, so 5 must give the same profiles 6 to 11 as 1 does.
    for (int32_t flag : {0, 1, 5}) {
        SCOPED_TRACE(flag);
        // A new roster for each flag, so that no profile is still in use from the pass before. Its
        // profiles get no images here: choosing and seating need nothing from the files.
        PokerOpponentRoster r;
        r.CreateProfiles();
        r.ChooseHalf(flag);
        const int32_t first = flag != 0 ? 6 : 0;
        // Sorted in a copy, because the shuffled order itself is needed below as the expected
        // sequence.
        std::vector<int32_t> sorted(r.order, r.order + 6);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<int32_t>{first, first + 1, first + 2, first + 3, first + 4, first + 5}));
        // Every profile the half can give, in the order's sequence.
        for (int32_t n = 0; n < 6; ++n) {
            pkr::PokerProfile* p = r.NextOpponent();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p, r.profiles[r.order[n]]);
            EXPECT_EQ(p->inUse, 1);
        }
    }
}

TEST_F(Roster, TheShuffleFollowsTheSharedGenerator) {
    // Four shuffles go in, but the set merges equal orders, so seed 1 coming up twice leaves
    // three. That works only if ChooseHalf starts from the unshuffled order each time instead of
    // shuffling the previous result further.
    std::set<std::vector<int32_t>> orders;
    for (uint32_t seed : {1u, 2u, 3u, 1u}) {
        random.Seed(seed);
        roster.ChooseHalf(0);
        orders.insert(std::vector<int32_t>(roster.order, roster.order + 6));
    }
    EXPECT_EQ(orders.size(), 3u) << "one order per seed, the same order for the same seed";
    EXPECT_EQ(orders.count({0, 1, 2, 3, 4, 5}), 0u) << "a hundred swaps leave no seed's order as it was";
}

TEST_F(Roster, TheShuffleDrawsFourNumbersPerSwapFromTheSharedGeneratorAndRedrawsWhenBothPositionsMeet) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
        for (int32_t flag : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " half " << flag);
            random.Seed(seed);
            roster.ChooseHalf(flag);
            // The same seed replayed: positions (r1 r2) mod 6 and (r3 r4) mod 6, a hundred swaps that move.
            CMtRandom replay;
            replay.Seed(seed);
            std::vector<int32_t> want;
            // The unshuffled start: 0 to 5 for flag 0, 6 to 11 for flag 1.
            for (int32_t i = 0; i < 6; ++i) want.push_back(flag * 6 + i);
            for (int32_t swaps = 0; swaps < 100;) {
                // Separate declarators are evaluated from left to right, so the four draws keep
                // their order. As arguments of one call their order would be unspecified.
                const uint32_t r1 = replay.Next(), r2 = replay.Next(), r3 = replay.Next(), r4 = replay.Next();
                // The products wrap at 32 bits before the remainder is taken. As 2^32 is not a
                // multiple of 6, a wider type would give other positions.
                const uint32_t i = (r1 * r2) % 6u, j = (r3 * r4) % 6u;
                // Equal positions use up their four draws but do not count towards the hundred
                // swaps.
                if (i == j) continue;
                std::swap(want[i], want[j]);
                ++swaps;
            }
            EXPECT_EQ(std::vector<int32_t>(roster.order, roster.order + 6), want);
            EXPECT_EQ(random.Next(), replay.Next()) << "the generator is left where the shuffle's last draw put it";
        }
    }
}

TEST_F(Roster, NextOpponentSkipsSeatedProfilesAndWithTheHalfSeatedGivesNone) {
    roster.ChooseHalf(1);
    roster.profiles[roster.order[1]]->inUse = 1;  // already at the table
    pkr::PokerProfile* a = roster.NextOpponent();
    pkr::PokerProfile* b = roster.NextOpponent();
    EXPECT_EQ(IndexOf(a), roster.order[0]);
    EXPECT_EQ(IndexOf(b), roster.order[2]);
    // Position 0 was given, 1 skipped and 2 given, so the search now stands at 3.
    EXPECT_EQ(roster.next, 3);
    // Takes the free positions 3, 4 and 5, after which the search wraps to 0.
    for (int32_t i = 0; i < 3; ++i) ASSERT_NE(roster.NextOpponent(), nullptr);
    EXPECT_EQ(roster.NextOpponent(), nullptr) << "all six seated: none, and no endless search";
    EXPECT_EQ(roster.next, 0) << "one full pass brings the search back where it began";
    // Releasing one makes it the next one found.
    roster.profiles[roster.order[4]]->inUse = 0;
    EXPECT_EQ(IndexOf(roster.NextOpponent()), roster.order[4]);
}

TEST_F(Roster, TakeOpponentSeatsThePositionAndMovesTheSearchPastIt) {
    roster.ChooseHalf(0);
    struct Case {
        int32_t p;
        int32_t wantNext;
    };
    // The last position, 5, wraps the search to 0 rather than leaving it at 6.
    for (const Case& c : {Case{0, 1}, Case{2, 3}, Case{5, 0}}) {
        pkr::PokerProfile* p = roster.TakeOpponent(c.p);
        ASSERT_NE(p, nullptr) << c.p;
        EXPECT_EQ(IndexOf(p), roster.order[c.p]);
        EXPECT_EQ(p->inUse, 1);
        EXPECT_EQ(roster.next, c.wantNext) << c.p;
    }
    EXPECT_EQ(roster.TakeOpponent(5), roster.profiles[roster.order[5]]) << "given again though it is seated";
    // Positions 0, 2 and 5 are seated by now, so from 0 the first free one is 1.
    EXPECT_EQ(IndexOf(roster.NextOpponent()), roster.order[1]) << "the search starts at position 0";
    EXPECT_EQ(roster.TakeOpponent(6), nullptr);
    EXPECT_EQ(roster.TakeOpponent(-1), nullptr);
}

TEST(RosterFiles, TheTwelveLoadersReadTheNumberedFilesAndAllLoadedWaitsForEachOfThem) {
    PokerOpponentRoster roster;
    ASSERT_EQ(roster.CreateProfiles(), 1);
    for (int32_t i = 0; i < pkr::kPokerProfiles; ++i) {
        ASSERT_NE(roster.profiles[i], nullptr);
        // File numbers start at 1: loader 0 reads computer_1.bin and loader 11 computer_12.bin.
        // The path is searched for this part, so it may carry a prefix.
        const std::string want = "data/minigame/poker/computer_" + std::to_string(i + 1) + ".bin";
        EXPECT_NE(std::strstr(roster.profiles[i]->path, want.c_str()), nullptr) << roster.profiles[i]->path;
        EXPECT_EQ(roster.profiles[i]->heapCategory, 2u);
    }
    // No file manager here: every load has failed at once, and a failed load counts as loaded.
    EXPECT_EQ(roster.AllLoaded(), 1);
    roster.profiles[7]->loaded = false;  // one still on its way
    EXPECT_EQ(roster.AllLoaded(), 0);
    // The image is destroyed before the roster, which was declared earlier. Release below drops
    // the loaders while the image still exists.
    std::string image = zelk_test::WritePokerProfile({});
    zelk_test::DeliverPokerProfile(roster.profiles[7], &image);
    EXPECT_EQ(roster.AllLoaded(), 1);
    roster.Release();
    for (const pkr::PokerProfile* p : roster.profiles) EXPECT_EQ(p, nullptr);
    roster.Release();  // twice is harmless
}

TEST(RosterFiles, AProfileReadsItsNumbersInEitherByteOrderAndAFailedOneReadsZero) {
    zelk_test::PokerProfileDesc d;
    d.chips = 25000;
    d.raiseWeight = 0;  // a profile that never raises or folds before the flop
    d.foldWeight = 0;
    d.thresholds = {"2", "3", "5", "6"};
    d.drawKind = "3";
    d.bluff = "15";
    d.floats = "1.25";
    for (bool bigEndian : {true, false}) {
        SCOPED_TRACE(bigEndian);
        std::string image = zelk_test::WritePokerProfile(d, bigEndian);
        pkr::CPKComputerFile file("data/minigame/poker/computer_1.bin", 2, 0);
        zelk_test::DeliverPokerProfile(&file, &image);
        ASSERT_NE(file.table, nullptr);
        EXPECT_EQ(file.GetStartingChips(), 25000u);
        // Row 19 is the last of the table's twenty. A stored 0 looks like a failed read, so the 50
        // beside it shows that the row was really read.
        EXPECT_EQ(file.GetIntCell(3, 19), 0u);
        EXPECT_EQ(file.GetIntCell(4, 19), 50u);
        EXPECT_EQ(file.GetIntCell(5, 1), 0u);
        EXPECT_EQ(file.GetIntCell(4, 20), 0u) << "a row past the table reads 0";
        EXPECT_EQ(file.GetIntCell(40, 0), 0u) << "so does a column it does not have";
        EXPECT_EQ(file.GetStreetRankThreshold(3), 6u);
        EXPECT_EQ(file.GetDrawKind(), 3u);
        EXPECT_EQ(file.GetValue9(), 15u);
        EXPECT_FLOAT_EQ(file.GetFloat10(2), 1.25f);
        EXPECT_FLOAT_EQ(file.GetFloat11(0), 1.25f);
        EXPECT_FLOAT_EQ(file.GetFloat12(), 1.25f);
        EXPECT_FLOAT_EQ(file.GetFloat13(5), 1.25f);
    }
    // The first image is empty and is delivered as a failed read. The second arrives as a
    // completed read of 14 bytes but is refused as a table. Both must end as loaded, or whoever
    // waits for the profiles would wait forever.
    for (std::string image : {std::string(), std::string("\x20\x07\x03\x19 too short", 14)}) {
        pkr::CPKComputerFile file("data/minigame/poker/computer_2.bin", 2, 0);
        zelk_test::DeliverPokerProfile(&file, &image);
        EXPECT_TRUE(file.IsLoaded());
        EXPECT_EQ(file.table, nullptr) << "a failed or refused table is no table";
        EXPECT_EQ(file.GetStartingChips(), 0u);
        EXPECT_EQ(file.GetIntCell(3, 1), 0u);
        EXPECT_FLOAT_EQ(file.GetFloat12(), 0.0f);
        EXPECT_STREQ(file.GetName(), "");
        EXPECT_STREQ(file.GetLine14(0), "");
        EXPECT_EQ(file.GetNameRow(), 0);
    }
}

TEST(RosterFiles, TheNameSelectsItsStringTableRowOnlyWhenItMatchesAListNameWhole) {
    const std::string first = pkr::kPokerOpponentNames[0];
    std::string longName;  // the first name with more after it, past the 64-byte buffer once in UTF-8
    // Each added character takes 3 bytes in UTF-8 but 2 in Shift-JIS, so the name grows when it is
    // converted.
    for (longName = first; longName.size() < 80;) longName += "五";
    struct Case {
        const char* what;
        std::string stored;  // Shift-JIS, as in the file
        int32_t want;
    };
    // List entries 0 and 11 give rows 3 and 14, the index plus 3, while entry 12 gives row 2. Row
    // 0 stands for no match. The forty katakana are one byte each as stored and 120 bytes in
    // UTF-8, past the 64-byte buffer.
    std::vector<Case> cases = {
        {"first of the list", PokerSjis(first), 3},
        {"twelfth of the list", PokerSjis(pkr::kPokerOpponentNames[11]), 14},
        {"the thirteenth name", PokerSjis(pkr::kPokerOpponentNames[12]), 2},
        {"a name not in the list", PokerSjis("山田 太郎"), 0},
        {"the list name stored as UTF-8, not Shift-JIS", first, 0},
        {"a list name with more after it", PokerSjis(first + "X"), 0},
        {"too long for the buffer, starting with a list name", PokerSjis(longName), 0},
        {"half-width katakana that triple in UTF-8", std::string(40, '\xB1'), 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        zelk_test::PokerProfileDesc d;
        d.name = c.stored;
        std::string image = zelk_test::WritePokerProfile(d);
        pkr::CPKComputerFile file("data/minigame/poker/computer_3.bin", 2, 0);
        zelk_test::DeliverPokerProfile(&file, &image);
        EXPECT_EQ(file.GetNameRow(), c.want) << c.what;
    }
}

TEST(RosterFiles, NamesAndLinesAreTheStringTableTextsOfTheOpponentsRow) {
    CActionManager actions;
    CActionManager* savedActions = g_pActionManager;
    g_pActionManager = &actions;
    {
        // The inner block ends the texts and the loaders before the action manager is emptied and
        // the old one put back.
        const std::string stored = PokerSjis(pkr::kPokerOpponentNames[1]);
        // The stored cell is the key and the opponent's row picks among equal keys: line14-1
        // stands in rows 4 and 3, and the name must select the text of row 4.
        zelk_test::ScopedDbTextTables texts({}, {{4, stored, "Reiko"},
                                                 {4, "line14-1", "Until next time."},
                                                 {3, "line14-1", "a line of another opponent"},
                                                 {0, "line6-2", "a line of the unnamed row"}});
        ASSERT_TRUE(texts.Ready());
        zelk_test::PokerProfileDesc d;
        d.name = stored;
        std::string image = zelk_test::WritePokerProfile(d);
        pkr::CPKComputerFile file("data/minigame/poker/computer_4.bin", 2, 0);
        zelk_test::DeliverPokerProfile(&file, &image);
        EXPECT_EQ(file.GetNameRow(), 4);
        EXPECT_STREQ(file.GetName(), "Reiko");
        EXPECT_STREQ(file.GetLine14(1), "Until next time.");
        // The key exists in row 0, so this also shows that a named opponent does not fall back to
        // that row.
        EXPECT_STREQ(file.GetLine6(2), "") << "a text the opponent's row does not have";

        d.name = PokerSjis("名無し");
        // A second string, because the first loader still points into image.
        std::string unnamed = zelk_test::WritePokerProfile(d);
        pkr::CPKComputerFile other("data/minigame/poker/computer_5.bin", 2, 0);
        zelk_test::DeliverPokerProfile(&other, &unnamed);
        EXPECT_STREQ(other.GetLine6(2), "a line of the unnamed row") << "an unknown name reads row 0";
    }
    actions.DestroyAll();
    g_pActionManager = savedActions;
}

}  // namespace
