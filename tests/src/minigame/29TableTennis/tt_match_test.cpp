/*
 * Checks how a table-tennis match is scored, which resource sheets a game needs and how a
 * sixteen-byte item key is laid out. The match tests feed rally results in through PointFromMiss()
 * and read back points, games and server, with Decision() giving the state that follows. One
 * loader test swaps the loader's two static hooks for recorders, so the requests and releases can
 * be compared as lists. The match and loader tests share g_TTennis, which they save, clear before
 * making any object and put back at the end.
 */
#include "src/minigame/29TableTennis/tt_match.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/minigame/29TableTennis/tt_globals.h"

namespace {

class TTennisMatchRules : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_TTennis;
        g_TTennis = MGTTennisGlobals{};
        match = std::make_unique<MGTTennisMatch>();
    }
    // The match goes first, so its destructor still runs against the test's own globals and not
    // the restored ones.
    void TearDown() override {
        match.reset();
        g_TTennis = saved;
    }
    // The striker loses (result 2) or wins (result 3) the rally by the ball.
    void Point(uint32_t winner) {
        // Flipping the low bit makes the other side the striker, who loses a ball missed on the
        // table, so `winner` must be 0 or 1.
        match->striker = winner ^ 1u;
        match->lastStrikerResult = kTTennisResultMissedOnTable;
        match->PointFromMiss();
    }
    MGTTennisGlobals saved;
    std::unique_ptr<MGTTennisMatch> match;
};

// The server changes after points 2, 4 and so on up to 20, which is 10-10, and from there after
// each point, so the list ends 0, 1, 0, 1, 0.
TEST_F(TTennisMatchRules, TheServeChangesEverySecondPointUntilTenAllAndThenEveryPoint) {
    // Points alternate between the sides from 0-0 to 12-12: the server after each point.
    const uint32_t expectedServer[] = {0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 1, 0, 1, 0};
    for (uint32_t n = 0; n < 24; ++n) {
        Point(n & 1u);
        ASSERT_EQ(match->Decision(), 12) << n;
        EXPECT_EQ(match->server, expectedServer[n]) << "after point " << n + 1;
    }
    EXPECT_NE(match->flags & kTTennisDeuce, 0u);
    // Two in a row after 12-12 win the game.
    Point(1);
    // 12-13 is a lead of one, so play goes on (12). 12-14 ends the game (31), and the point itself
    // has already raised gamesWon before Decision() is asked.
    EXPECT_EQ(match->Decision(), 12);
    Point(1);
    EXPECT_EQ(match->gamesWon[1], 1u);
    EXPECT_EQ(match->Decision(), 31);
}

TEST_F(TTennisMatchRules, TheStrikerLosesAMissedBallButWinsOneThatNeverLanded) {
    match->striker = 1;
    match->lastStrikerResult = kTTennisResultMissedOnTable;
    match->PointFromMiss();
    EXPECT_EQ(match->pointWinner, 0u);
    EXPECT_EQ(match->timer, 60u);
    match->lastStrikerResult = kTTennisResultIncomingOut;
    match->PointFromMiss();
    EXPECT_EQ(match->pointWinner, 1u);
    EXPECT_EQ(match->points[0], 1u);
    EXPECT_EQ(match->points[1], 1u);
    for (int i = 0; i < 10; ++i) Point(0);
    EXPECT_EQ(match->gamesWon[0], 1u);  // 11-1
    EXPECT_EQ(match->timer, 120u);      // the game-ending point waits longer
}

TEST_F(TTennisMatchRules, TheLeaderNeedsAStrictlyGreaterCount) {
    int32_t leader = -1, trailer = -1;
    match->GetLeader(&leader, &trailer);
    EXPECT_EQ(leader, 1);  // a tie gives side 1
    match->points[0] = 3;
    match->GetLeader(&leader, &trailer);
    EXPECT_EQ(leader, 0);
    // Side 0 still leads 3-0 on points here, yet one game won puts side 1 ahead.
    match->gamesWon[1] = 1;
    match->GetLeader(&leader, &trailer);
    EXPECT_EQ(leader, 1);  // games before points
    EXPECT_EQ(trailer, 0);
}

}  // namespace

namespace {
TEST(TTennisLoader, TheSheetsNeededAreTheTwoCharactersAndTheMode) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    struct Case {
        int32_t protagonist, hostess, ranking;
        uint32_t mask;
    };
    // Protagonist 9 gets the same bit as 0, while hostess 42 adds no bit at all. A ranking game
    // sets bit 16 as well as bit 0.
    const Case cases[] = {{0, 11, 0, 0x2 | 0x20 | 0x1}, {2, 0, 1, 0x8 | 0x40 | 0x10001}, {9, 42, 0, 0x2 | 0x1}};
    for (const Case& c : cases) {
        // The loader is handed no settings, so it finds these through shared state; they have to
        // exist before it is asked.
        MGTTennisSettings settings;
        settings.protagonist = c.protagonist;
        settings.hostessIndex = c.hostess;
        settings.rankingGame = c.ranking;
        MGTTennisLoader loader;
        EXPECT_EQ(loader.NeededSheets(), c.mask) << c.protagonist << " " << c.hostess;
    }
    g_TTennis = saved;
}
}  // namespace

namespace {
// At namespace level because the recording hooks capture nothing.
std::vector<uint32_t> g_TTennisAsked, g_TTennisReleased;
bool g_TTennisRefuse1370 = true;

TEST(TTennisLoader, EverySheetIsAskedForUntilItIsInAndThoseInAreGivenBack) {
    const MGTTennisGlobals saved = g_TTennis;
    g_TTennis = MGTTennisGlobals{};
    const auto savedLoad = MGTTennisLoader::loadSheet;
    const auto savedRelease = MGTTennisLoader::releaseSheet;
    g_TTennisAsked.clear();
    g_TTennisReleased.clear();
    g_TTennisRefuse1370 = true;
    MGTTennisLoader::loadSheet = [](uint32_t sheet) {
        g_TTennisAsked.push_back(sheet);
        return !(sheet == 1370 && g_TTennisRefuse1370);
    };
    MGTTennisLoader::releaseSheet = [](uint32_t sheet) { g_TTennisReleased.push_back(sheet); };
    {
        MGTTennisSettings settings;
        settings.protagonist = 0;    // row 0, bit 1: 1247 and 151
        settings.hostessIndex = 11;  // row 4, bit 5: 1478
        settings.rankingGame = 0;    // bit 0: 1187, 2 and 1
        MGTTennisLoader loader;
        EXPECT_TRUE(loader.Load());
        const std::vector<uint32_t> first = {1187, 2, 1, 1247, 151, 1478};
        EXPECT_EQ(g_TTennisAsked, first);
        settings.hostessIndex = 0;  // row 5, bit 6: 1188 and 1199
        MGTTennisLoader second;
        g_TTennisAsked.clear();
        EXPECT_TRUE(second.Load());
        EXPECT_EQ(g_TTennisAsked.size(), 7u);
        settings.protagonist = 1;  // row 1, bit 2: 1471 and 1370
        MGTTennisLoader third;
        g_TTennisAsked.clear();
        // One refusal makes Load() answer false but does not stop it: the retry below asks for
        // 1370 alone, so the sheets listed after it were already in.
        EXPECT_FALSE(third.Load());  // 1370 refused
        g_TTennisAsked.clear();
        g_TTennisRefuse1370 = false;
        EXPECT_TRUE(third.Load());
        const std::vector<uint32_t> retry = {1370};  // only the one still missing
        EXPECT_EQ(g_TTennisAsked, retry);
        g_TTennisReleased.clear();
    }
    // Leaving the block destroys the three loaders, and each gives back its own sheets. One that
    // several loaders hold, such as 1187, is released once for each of them.
    EXPECT_EQ(g_TTennisReleased.size(), 6u + 7u + 7u);
    MGTTennisLoader::loadSheet = savedLoad;
    MGTTennisLoader::releaseSheet = savedRelease;
    g_TTennis = saved;
}
}  // namespace

#include "src/reactive_object/kind_key.h"

namespace {
// The first eight characters ACMAT000 become 000TAMCA. The second half is 2 and seven zero bytes,
// so reversed the 2 lands in the last byte.
TEST(TTennisItemKeys, TheRacketKeyIsUpperCasedEachHalfReversedAndALongNameIsCut) {
    uint8_t racket[16];
    MakeUpperNameKey16("acmat0002", racket);
    const uint8_t expected[16] = {'0', '0', '0', 'T', 'A', 'M', 'C', 'A', 0, 0, 0, 0, 0, 0, 0, '2'};
    EXPECT_EQ(std::memcmp(racket, expected, 16), 0);
    uint8_t longName[16], cut[16];
    MakeUpperNameKey16("REMAT0001_WITH_A_LONG_TAIL", longName);
    MakeUpperNameKey16("REMAT0001_WITH_", cut);  // never read or written past the key
    EXPECT_EQ(std::memcmp(longName, cut, 16), 0);
    // Fifteen characters are kept, and reversing the second half brings the closing zero from byte
    // 15 to byte 8.
    EXPECT_EQ(longName[8], 0);  // the sixteenth byte stays zero
}
}  // namespace
