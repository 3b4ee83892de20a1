/*
 * Checks the mahjong ranking ladder: how it loads from and writes to the save data, how a match
 * result moves characters and earns prizes, and how it picks and seats opponents. A test writes
 * raw bytes into the save block or takes a new ladder, then constructs the ladder, which loads at
 * once. Results go in through UpdateEntry, one character at a time, and take effect in the order
 * of places only with SortAndSave. The ladder also saves when destroyed, so it has to go out of
 * scope while the fixture's save data is still hooked up.
 */
#include "src/minigame/17Mahjong/mj_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "src/minigame/17Mahjong/mj_result.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace {

// A ladder that records the items it gives instead of putting them into the inventory.
class RecordingLadder : public mng_mahjong::CMjRanking {
public:
    // Items in the order they were given, so a test can check the sequence as well as the set.
    std::vector<uint16_t> given;

protected:
    void GiveItem(uint16_t item) override { given.push_back(item); }
};

// Gives each test its own save data and raw access to the block the ladder is stored in. Ladders
// are locals of the test bodies, so they are destroyed, and have saved themselves, before TearDown
// clears the pointer.
class MjRankingTest : public ::testing::Test {
protected:
    void SetUp() override { g_pSaveData = &save; }
    void TearDown() override { g_pSaveData = nullptr; }
    uint8_t* Block() { return save.Section(32); }
    // Copies bytes instead of casting the pointer, as the block is a plain byte array with no
    // promise of alignment for an int32_t.
    void SaveWord(uint32_t at, int32_t v) { std::memcpy(Block() + at, &v, 4); }
    int32_t SavedWord(uint32_t at) {
        int32_t v;
        std::memcpy(&v, Block() + at, 4);
        return v;
    }
    // Writes protagonist 0's ladder: `characters` in place order, trend 0.
    void SaveLadder(const std::vector<int32_t>& characters) {
        // An entry is two bytes, character then trend, starting at offset 68: place 5 has its
        // character at 78 and its trend at 79.
        for (size_t i = 0; i < characters.size(); ++i) {
            Block()[68 + 2 * i] = uint8_t(characters[i]);
            Block()[68 + 2 * i + 1] = 0;
        }
    }
    static std::vector<int32_t> Shuffled() {
        std::vector<int32_t> c;
        // 7 and 30 share no factor, so no value repeats. The order starts 3, 10, 17, 24, 1 and has
        // the protagonist, 29, on place 8.
        for (int32_t i = 0; i < 30; ++i) c.push_back((i * 7 + 3) % 30);  // a permutation of 0-29
        return c;
    }
    CSaveData save;
};

TEST_F(MjRankingTest, TheMatchWindowStaysInsideTheLadder) {
    RecordingLadder ladder;
    struct Case {
        int32_t place, start;
    };
    // The window of four starts two places above the protagonist, held between 0 and 26: place 10
    // gives 8, place 1 would give -1 and becomes 0, place 29 would give 27 and becomes 26.
    for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}, Case{10, 8}, Case{28, 26}, Case{29, 26}}) {
        // Looked up anew each time, because the previous case has moved the protagonist.
        const int32_t from = ladder.ProtagonistPlace();
        std::swap(ladder.entries[from].character, ladder.entries[c.place].character);
        EXPECT_EQ(ladder.WindowStart(0), c.start) << c.place;
    }
}

TEST_F(MjRankingTest, TheStreakGrowsOnlyFromTopToTopAndStopsAtAHundred) {
    RecordingLadder ladder;
    ASSERT_EQ(ladder.ProtagonistPlace(), 29);  // a new ladder holds the protagonist last
    std::swap(ladder.entries[29].character, ladder.entries[0].character);
    ladder.streak = 4;
    // UpdateEntry takes the character and its new place and compares it with the place held so
    // far. Staying on 0 raises the streak from 4 to 5 and takes the best streak along.
    ladder.UpdateEntry(29, 0);
    EXPECT_EQ(ladder.streak, 5);
    EXPECT_EQ(ladder.bestStreak, 5);
    EXPECT_EQ(ladder.entries[0].trend, 2);  // stayed
    const int32_t second = ladder.CharacterAt(1);
    // The two top characters trade places in two calls. The entries keep their old order until
    // SortAndSave, so entries[0] is still the protagonist when its trend is checked below.
    ladder.UpdateEntry(29, 1);
    ladder.UpdateEntry(second, 0);
    EXPECT_EQ(ladder.streak, 0);
    EXPECT_EQ(ladder.bestStreak, 5);
    EXPECT_EQ(ladder.entries[0].trend, 3);  // moved down
    ladder.SortAndSave();
    ASSERT_EQ(ladder.ProtagonistPlace(), 1);
    ladder.UpdateEntry(29, 0);
    ladder.UpdateEntry(second, 1);
    EXPECT_EQ(ladder.streak, 0) << "coming up from place 1 starts no streak";
    ladder.SortAndSave();
    ladder.streak = 100;
    ladder.UpdateEntry(29, 0);
    EXPECT_EQ(ladder.streak, 100);
}

TEST_F(MjRankingTest, ClimbingFromTheBottomToPlaceThreeGivesEachPassedPrizeOnce) {
    RecordingLadder ladder;
    ASSERT_EQ(ladder.bestPlace, 30);
    // A new ladder has 30, one past the last place, for no place reached. Setting 29 makes the
    // climb start from the bottom place.
    ladder.bestPlace = 29;
    ladder.UpdateEntry(29, 3);
    EXPECT_EQ(ladder.given, (std::vector<uint16_t>{75, 16, 914, 91, 15}));  // places 24, 19, 14, 9, 4
    EXPECT_EQ(ladder.bestPlace, 3);
    ladder.given.clear();
    ladder.SortAndSave();
    ladder.UpdateEntry(29, 5);
    ladder.SortAndSave();
    ladder.UpdateEntry(29, 3);
    EXPECT_TRUE(ladder.given.empty()) << "a place reached before gives nothing again";
    ladder.SortAndSave();
    // With 3 as the best place so far, only the prize places above it are left, which are 2 and 0.
    ladder.UpdateEntry(29, 0);
    EXPECT_EQ(ladder.given, (std::vector<uint16_t>{83, 511}));  // places 2 and 0
}

TEST_F(MjRankingTest, ASavedLadderComesBackInPlaceOrderWithItsNumbers) {
    SaveLadder(Shuffled());
    SaveWord(20, 7);   // best streak
    SaveWord(36, 3);   // streak
    SaveWord(52, 12);  // best place
    {
        RecordingLadder ladder;
        for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(ladder.CharacterAt(i), Shuffled()[i]) << i;
        EXPECT_EQ(ladder.bestStreak, 7);
        EXPECT_EQ(ladder.streak, 3);
        EXPECT_EQ(ladder.bestPlace, 12);
        // Changed directly on the object, with no call to SortAndSave, so the values found in the
        // block below can only come from the destructor.
        ladder.streak = 4;
        ladder.entries[2].trend = 1;
        ladder.bestStreak = 9;
        ladder.bestPlace = 10;
    }  // the ladder writes itself back when it goes
    EXPECT_EQ(SavedWord(36), 4);
    EXPECT_EQ(SavedWord(20), 9);
    EXPECT_EQ(SavedWord(52), 10);
    EXPECT_EQ(Block()[68 + 2 * 2 + 1], 1);
    EXPECT_EQ(Block()[68 + 2 * 5], Shuffled()[5]);
}

TEST_F(MjRankingTest, ADamagedSaveIsRebuiltAndItsNumbersBounded) {
    struct Case {
        const char* what;
        int32_t place, character;  // one saved entry overwritten
        int32_t streak, bestPlace;
        int32_t wantStreak, wantBestPlace;
        bool rebuilt;
    };
    // Place -1 means that no entry is overwritten. Character 52 is one past the last valid one,
    // and 0 on place 6 repeats the 0 that the shuffled order has on place 21. Bad numbers alone
    // don't reject the ladder: the streak is held to 0-100 and the best place to 0-30.
    const Case cases[] = {
        // A rejected ladder starts over: no streak, no place reached.
        {"character past the opponent table", 4, 52, 3, 12, 0, 30, true},
        {"a character twice", 6, 0, 3, 12, 0, 30, true},
        {"a huge streak and best place", -1, 0, 5000, 0x7FFFFFFF, 100, 30, false},
        {"negative numbers", -1, 0, -9, -4, 0, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> saved = Shuffled();
        if (c.place >= 0) saved[c.place] = c.character;
        // All 30 entries are written again for each case, since the previous case's ladder saved
        // its own order into the block when it was destroyed.
        SaveLadder(saved);
        SaveWord(36, c.streak);
        SaveWord(52, c.bestPlace);
        RecordingLadder ladder;
        EXPECT_EQ(ladder.streak, c.wantStreak) << c.what;
        EXPECT_EQ(ladder.bestPlace, c.wantBestPlace) << c.what;
        const int32_t protagonistAt = 8;  // where (8 * 7 + 3) % 30 = 29 was saved
        EXPECT_EQ(ladder.CharacterAt(protagonistAt), 29) << c.what << ": the protagonist keeps its place";
        bool seen[52] = {};
        for (int32_t i = 0; i < 30; ++i) {
            const int32_t ch = ladder.CharacterAt(i);
            ASSERT_GE(ch, 0) << c.what;
            ASSERT_LT(ch, 52) << c.what;
            EXPECT_FALSE(seen[ch]) << c.what << " " << ch;
            seen[ch] = true;
            // A rebuilt ladder lists the others in ascending order around the protagonist: places
            // 0-7 hold 0-7, place 8 holds 29, and places 9-29 hold 8-28.
            if (c.rebuilt && i != protagonistAt) { EXPECT_EQ(ch, i < protagonistAt ? i : i - 1) << c.what; }
        }
        ladder.given.clear();
        // Jumping to the top from the loaded best place passes at most the seven prize places, so
        // a huge saved number must have been bounded before the loop runs.
        ladder.UpdateEntry(29, 0);  // the award loop ends
        EXPECT_LE(ladder.given.size(), 7u) << c.what;
    }
}

}  // namespace

namespace {
// The end-of-visit reshuffle deals the whole ladder anew, keeps the protagonist on its place and saves it.
TEST_F(MjRankingTest, AReshuffleKeepsTheProtagonistsPlaceAndSavesAFullNewOrder) {
    struct Case {
        const char* what;
        int32_t protagonistPlace;
        uint32_t seed;
    };
    const Case cases[] = {{"top of the ladder", 0, 99}, {"middle", 17, 4242}, {"bottom", 29, 7}};
    for (const Case& c : cases) {
        std::vector<int32_t> before = Shuffled();
        const auto at = std::find(before.begin(), before.end(), 29) - before.begin();
        std::swap(before[size_t(at)], before[size_t(c.protagonistPlace)]);  // protagonist 0 is character 29
        SaveLadder(before);
        g_Random15State = c.seed;
        RecordingLadder ladder;
        // A trend other than 0, so that the zeros read from the block below show that the
        // reshuffle cleared it.
        ladder.entries[3].trend = 3;
        ladder.Reshuffle();
        EXPECT_EQ(ladder.PlaceOf(29), c.protagonistPlace) << c.what;
        std::vector<int32_t> saved, sorted;
        for (int32_t i = 0; i < 30; ++i) {
            // Read while the ladder still exists, so it is Reshuffle that has saved the order and
            // not the destructor.
            saved.push_back(Block()[68 + 2 * i]);
            EXPECT_EQ(Block()[68 + 2 * i + 1], 0) << c.what << ": trend of place " << i;
            EXPECT_EQ(ladder.CharacterAt(i), saved.back()) << c.what << ": saved place " << i;
        }
        sorted = saved;
        std::sort(sorted.begin(), sorted.end());
        for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(sorted[size_t(i)], i) << c.what << ": each character once";
        // A random deal could repeat the old order; the fixed seeds make the outcome the same on
        // every run.
        EXPECT_NE(saved, before) << c.what << ": the order is new";
    }
    g_Random15State = 0;
}
}  // namespace

namespace {
// In the ranking mission the four ladder places around the protagonist are dealt to the seats at random,
// the protagonist always on seat 0.
TEST_F(MjRankingTest, TheRankingMatchDealsTheWindowWithTheProtagonistOnSeatZero) {
    std::vector<int32_t> ladderOrder = Shuffled();
    const auto at = std::find(ladderOrder.begin(), ladderOrder.end(), 29) - ladderOrder.begin();
    // After the swap places 8 to 11 hold 13, 6, 29 and 20. The window starts at 10 - 2 = 8, so
    // seats 1 to 3 must get 13, 6 and 20 in some order.
    std::swap(ladderOrder[size_t(at)], ladderOrder[10]);  // protagonist 0 (character 29) on place 10
    SaveLadder(ladderOrder);
    RecordingLadder ladder;
    ASSERT_EQ(ladder.WindowStart(0), 8);
    CMission mission;
    mission.m_kind = 233;
    // The mission and the ladder are locals, so both globals are saved here and put back at the
    // end, before they would point at destroyed objects.
    CMission* savedMission = CurrentMissionStandIn;
    CurrentMissionStandIn = &mission;
    mng_mahjong::CMjRanking* savedRanking = g_MjVisit.ranking;
    g_MjVisit.ranking = &ladder;
    std::vector<int32_t> window(ladderOrder.begin() + 8, ladderOrder.begin() + 12);
    std::sort(window.begin(), window.end());
    int32_t ladderOrdered = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        g_Random15State = seed;
        MjChooseOpponents();
        std::vector<int32_t> seats;
        for (int32_t s = 0; s < 4; ++s) seats.push_back(g_MjTable.seatInfo[s].character);
        EXPECT_EQ(seats[0], 29) << "seed " << seed;
        // Three opponents can be seated in six orders, so a single seed may well give the ladder's
        // own order. The test only fails if all twelve do.
        if (seats[1] == ladderOrder[8] && seats[2] == ladderOrder[9] && seats[3] == ladderOrder[11]) ++ladderOrdered;
        std::sort(seats.begin(), seats.end());
        EXPECT_EQ(seats, window) << "seed " << seed << ": exactly the four window places";
    }
    EXPECT_LT(ladderOrdered, 12) << "the seats are dealt, not taken in ladder order";
    g_MjVisit.ranking = savedRanking;
    CurrentMissionStandIn = savedMission;
    g_Random15State = 0;
}
}  // namespace

namespace {
TEST_F(MjRankingTest, SavedTrendsPastMovedDownLoadAsNone) {
    struct Case {
        uint8_t saved, loaded;
    };
    constexpr Case kCases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {255, 0}};
    SaveLadder(Shuffled());
    // The position in the table serves as the place, which works only because c is a reference
    // into kCases; a copy would have an unrelated address. The characters stay valid, so the
    // ladder is loaded and not rebuilt.
    for (const Case& c : kCases) Block()[68 + 2 * (&c - kCases) + 1] = c.saved;
    RecordingLadder ladder;
    for (const Case& c : kCases) EXPECT_EQ(ladder.entries[&c - kCases].trend, c.loaded) << int(c.saved);
}
}  // namespace
