/*
 * Drives the mahjong HUD through its draw and compute methods and checks the values they leave on
 * the object: the money shown, the last seat message, the last ranking board and the dora strips.
 * The input comes from global state, namely the table, the save data and the visit's ranking, so
 * the fixtures hook their own objects into those globals before a test and unhook them afterwards.
 * The ranking fixture builds on the plain one and nests inside it: its ladder is created once the
 * save data is in place and destroyed before that is taken away. Where cases run in a loop over
 * the fixture's one HUD object, each starts from what the last one left.
 */
#include "src/minigame/17Mahjong/mj_hud.h"

#include <gtest/gtest.h>

#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
#include "src/string_tbl/text_tables.h"
#include "tests/support/string_tbl_writer.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/minigame/17Mahjong/mj_sound.h"
#include "src/minigame/17Mahjong/mj_visit.h"
#include "src/minigame/17Mahjong/mj_table.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/17Mahjong/mj_test_hands.h"

namespace {

// Owns the save data, the sound player and the HUD under test. The globals only borrow the first
// two, so they must not keep these pointers once the fixture is gone.
class MjHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        mj_test::FreshTable();
        g_pSaveData = &save;
        g_MjTable.soundPlayer = &se;
    }
    // Clears both borrowed pointers before the table is reset and the members die, so that no
    // later test reaches a destroyed object through a global.
    void TearDown() override {
        g_pSaveData = nullptr;
        g_MjTable.soundPlayer = nullptr;
        MjTableReset();
    }
    CSaveData save;
    mng_mahjong::CMjSE se;
    mng_mahjong::CMj2D hud;
};

// The gain of 12345 splits into 12 steps of 1000, 3 of 100 and a last one of 45: 16 steps. At four
// frames each that is about 64 frames, so the 200 frames of the first loop leave room for the
// whole count.
TEST_F(MjHudTest, AMoneyGainCountsUpInThousandsThenHundredsThenTheRestOneStepEveryFourthFrame) {
    save.SetCounterFor(3, 30000, GetCurrentProtagonist());
    hud.StartMoneyBoard();
    ASSERT_EQ(hud.moneyShown, 30000);
    save.SetCounterFor(3, 30000 + 12345, GetCurrentProtagonist());
    std::vector<int32_t> steps;
    std::vector<int32_t> stepFrames;
    int32_t shown = hud.moneyShown;
    for (int32_t f = 0; f < 200; ++f) {
        // Cleared every frame so that a cue left from an earlier step can't satisfy the check
        // below; the step has to play it on its own frame.
        se.lastCue = 0;
        hud.DrawMoneyBoard(false);
        if (hud.moneyShown != shown) {
            steps.push_back(hud.moneyShown - shown);
            stepFrames.push_back(f);
            EXPECT_EQ(se.lastCue, 65538u) << f;
            shown = hud.moneyShown;
        }
    }
    std::vector<int32_t> want(12, 1000);
    want.insert(want.end(), {100, 100, 100, 45});
    EXPECT_EQ(steps, want);
    // Only the gaps between steps are compared, which leaves the frame of the first step open.
    for (size_t i = 1; i < stepFrames.size(); ++i) EXPECT_EQ(stepFrames[i] - stepFrames[i - 1], 4) << i;
    EXPECT_EQ(hud.moneyShown, 42345);
    // After the count the board lingers, then goes unless forced.
    for (int32_t f = 0; f < 130; ++f) hud.DrawMoneyBoard(false);
    EXPECT_FALSE(hud.moneyBoardShown);
    hud.DrawMoneyBoard(true);
    EXPECT_TRUE(hud.moneyBoardShown);
}

TEST_F(MjHudTest, AMenuUsesTheNodeListOfItsEntryCount) {
    struct Case {
        int32_t count;
        std::vector<uint32_t> nodes;
    };
    // Counts 1 and 2 share node 0x80101, while from 3 on each count has a run of nodes of its own.
    // Counts 0 and 6 lie outside the range and give an empty list.
    const Case cases[] = {
        {0, {}},
        {1, {0x80101}},
        {2, {0x80101, 0x80102}},
        {3, {0x80103, 0x80104, 0x80105}},
        {4, {0x80106, 0x80107, 0x80108, 0x80109}},
        {5, {0x8010A, 0x8010B, 0x8010C, 0x8010D, 0x8010E}},
        {6, {}},
    };
    for (const Case& c : cases) {
        // Five slots are enough because the longest list has five nodes; the returned number says
        // how many were filled.
        uint32_t out[5] = {};
        const int32_t n = mng_mahjong::CMj2D::MenuNodes(c.count, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.nodes) << c.count;
    }
}

TEST_F(MjHudTest, TheWaitsPanelGrowsARowPerFourWaitingKinds) {
    struct Case {
        const char* hand;
        int32_t kinds, height;
    };
    // The heights fit 32 plus 44 for each started row of four: 2 kinds take one row, 32 + 44 = 76,
    // and 9 kinds take three, 32 + 132 = 164. A hand that isn't ready has height 0 rather than an
    // empty frame of 32. It comes last so that the nine kinds counted just before must be cleared.
    const Case cases[] = {
        {"123m456m789s11p23p", 2, 76},    // 1p or 4p
        {"1112345678999m", 9, 164},        // the nine-sided wait: three rows
        {"123m456m789s11p29p", 0, 0},      // not ready
    };
    for (const Case& c : cases) {
        mj_test::SetHand(0, c.hand);
        EXPECT_EQ(hud.ComputeWaits(0), c.kinds > 0) << c.hand;
        EXPECT_EQ(hud.waitCount, c.kinds) << c.hand;
        EXPECT_EQ(hud.WaitsPanelHeight(), c.height) << c.hand;
    }
}

TEST_F(MjHudTest, UraDoraIsRevealedOnlyWithItsRule) {
    struct Case {
        int32_t rules, doraShown, ura;
    };
    // Bit 0x2 turns ura dora on and bit 0x8 extends it to every shown indicator, so 0x8 alone
    // reveals nothing. With three shown, 0x2 gives 1 and both bits give 3; with one shown, both
    // bits give 1.
    for (const Case c : {Case{0, 3, 0}, Case{0x8, 3, 0}, Case{0x2, 3, 1}, Case{0x2 | 0x8, 3, 3}, Case{0x2 | 0x8, 1, 1}}) {
        g_MjTable.rules.options = c.rules;
        g_MjTable.doraShown = c.doraShown;
        EXPECT_EQ(mng_mahjong::CMj2D::UraDoraShown(), c.ura) << c.rules;
    }
}

}  // namespace

namespace {
TEST_F(MjHudTest, ASeatMessageComesInFromItsSlotsFarPointOverFifteenFrames) {
    struct Case {
        int32_t slot, frame;
        float x, y, alpha;
    };
    // Each slot moves along one axis: slot 1 slides from x 1120 to 960 and slot 3 from 160 to 320,
    // both at y 360. Alpha rises from 0 to 255 on the way, and frame 30 shows that the message
    // then rests at its end point instead of running past it.
    const Case cases[] = {
        {0, 0, 640, 630, 0},     {0, 15, 640, 540, 255}, {0, 30, 640, 540, 255},
        {1, 0, 1120, 360, 0},    {1, 15, 960, 360, 255}, {2, 15, 640, 180, 255},
        {3, 15, 320, 360, 255},  {3, 0, 160, 360, 0},
    };
    for (const Case& c : cases) {
        hud.DrawSeatMessage("ab", c.slot, c.frame);
        EXPECT_FLOAT_EQ(hud.lastSeatMessage.x, c.x) << c.slot << " " << c.frame;
        EXPECT_FLOAT_EQ(hud.lastSeatMessage.y, c.y) << c.slot << " " << c.frame;
        EXPECT_FLOAT_EQ(hud.lastSeatMessage.alpha, c.alpha) << c.slot << " " << c.frame;
    }
    // The eased share is 1/9 of the 160 units, so x is about 1102.2; a linear move would already
    // be at 1066.7.
    hud.DrawSeatMessage("ab", 1, 5);  // (5 / 15)^2 of the way: it starts slowly
    EXPECT_NEAR(hud.lastSeatMessage.x, 1120.0f - 160.0f / 9.0f, 1e-3);
    EXPECT_FLOAT_EQ(hud.lastSeatMessage.width, 2 * 12.0f + 32.0f);
    // A full-width character counts as two cells of 12, so the width is (2 + 2 + 1) * 12 + 32 =
    // 92. Counting bytes or characters would give another width.
    hud.DrawSeatMessage("ロン!", 1, 5);  // two full-width characters and a half-width one
    EXPECT_FLOAT_EQ(hud.lastSeatMessage.width, 5 * 12.0f + 32.0f);
}
}  // namespace

namespace {
class MjRankingBoardTest : public MjHudTest {
protected:
    // The base goes first because the ladder's constructor reads the save data through the global
    // pointer.
    void SetUp() override {
        MjHudTest::SetUp();
        owned = std::make_unique<mng_mahjong::CMjRanking>();  // read from this test's game data
        saved = g_MjVisit.ranking;
        g_MjVisit.ranking = owned.get();
    }
    // The reverse order of SetUp: the visit gets its old ranking back, then the ladder is
    // destroyed while the save data is still hooked up, since its destructor writes to it. Only
    // then may the base clear that pointer.
    void TearDown() override {
        g_MjVisit.ranking = saved;
        owned.reset();
        MjHudTest::TearDown();
    }
    // Exchanges the characters of two places, so each character stays on the ladder once. Trends
    // are not moved with them.
    void PutPlayerAt(int32_t place) {
        std::swap(Ladder().entries[Ladder().ProtagonistPlace()].character, Ladder().entries[place].character);
    }
    mng_mahjong::CMjRanking& Ladder() { return *owned; }
    std::unique_ptr<mng_mahjong::CMjRanking> owned;
    mng_mahjong::CMjRanking* saved = nullptr;
};

TEST_F(MjRankingBoardTest, ThePlayersRowIsMarkedAndTheArrowsShowWhereMorePlacesLie) {
    PutPlayerAt(5);
    struct Case {
        int32_t first;
        bool up, down;
    };
    // Places count from 0 and there are 30, so a board of four starting at 26 ends on the last
    // place and has no down arrow. Of these three boards only the one from 3 contains the player's
    // place 5; the others must have no marked row.
    for (const Case c : {Case{0, false, true}, Case{3, true, true}, Case{26, true, false}}) {
        hud.DrawRanking(c.first, 4);
        const auto& b = hud.lastRanking;
        ASSERT_EQ(b.rowCount, 4) << c.first;
        EXPECT_EQ(b.upArrow, c.up) << c.first;
        EXPECT_EQ(b.downArrow, c.down) << c.first;
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(b.rows[i].place, c.first + i + 1);
            EXPECT_EQ(b.rows[i].colour, c.first + i == 5 ? 15 : 1) << c.first << " " << i;
        }
    }
    hud.DrawRanking(3, 4);
    EXPECT_STREQ(hud.lastRanking.rows[2].placeText, "<Color:15>6");
    EXPECT_STREQ(hud.lastRanking.rows[0].placeText, "<Color:1>4");
}

TEST_F(MjRankingBoardTest, TheTopPlayersDefenceStreakAndTheBestStreakAreShown) {
    PutPlayerAt(0);
    struct Case {
        int32_t streak, best;
        const char* streakText;  // null: no text
        bool badge;
        const char* bestText;
    };
    // A streak of 1 has a wording of its own. At 100 the badge replaces the text, and the best
    // streak is shown as 99 at most, which keeps it to two digits. A best streak of 0 leaves its
    // text empty.
    const Case cases[] = {
        {0, 0, nullptr, false, ""},
        {1, 1, "　　 1回防衛中", false, "最高防衛回数　 1回"},
        {12, 40, "連続12回防衛中", false, "最高防衛回数　40回"},
        {100, 100, nullptr, true, "最高防衛回数　99回"},
    };
    for (const Case& c : cases) {
        Ladder().streak = c.streak;
        Ladder().bestStreak = c.best;
        hud.DrawRanking(0, 4);
        const auto& b = hud.lastRanking;
        EXPECT_EQ(b.rows[0].colour, 14) << c.streak;
        EXPECT_EQ(b.streakShown, c.streakText != nullptr) << c.streak;
        if (c.streakText != nullptr) { EXPECT_STREQ(b.streakText, c.streakText) << c.streak; }
        EXPECT_EQ(b.streakBadge, c.badge) << c.streak;
        EXPECT_STREQ(b.bestText, c.bestText) << c.streak;
    }
    // Not from the top of the board: no streak.
    Ladder().streak = 5;
    hud.DrawRanking(1, 4);
    EXPECT_FALSE(hud.lastRanking.streakShown);
}

TEST_F(MjRankingBoardTest, TheStreakTextsFollowTheStringTablesFormats) {
    PutPlayerAt(0);
    struct Case {
        int32_t entry;  // of the table's unit list
        const char* format;
        int32_t streak;
        const char* want;
    };
    const Case cases[] = {
        {9, "Defended %2d times in a row", 12, "Defended 12 times in a row"},
        {10, "Defended %2d time", 1, "Defended  1 time"},
        {11, "Best %2d", 40, "Best 40"},
    };
    // Entry 9 words a repeated streak, 10 a single one and 11 the best streak, so each case picks
    // a streak that selects its entry. The built-in pointer is put back right after the draw,
    // before any check, because the table is shared with other tests.
    for (const Case& c : cases) {
        const char* const builtin = MahjongScoreUnitTexts[c.entry];
        MahjongScoreUnitTexts[c.entry] = c.format;
        Ladder().streak = c.streak;
        Ladder().bestStreak = c.streak;
        hud.DrawRanking(0, 4);
        MahjongScoreUnitTexts[c.entry] = builtin;
        const auto& b = hud.lastRanking;
        EXPECT_STREQ(c.entry == 11 ? b.bestText : b.streakText, c.want) << c.entry;
    }
}

// A string table whose streak texts would be formatted with other arguments than the one count they get
// leaves the built-in texts on the board.
TEST_F(MjRankingBoardTest, ABoundTableWithOtherConversionsInTheStreakTextsKeepsTheBuiltInOnes) {
    PutPlayerAt(0);
    std::vector<std::vector<const char*>> saved;
    // Binding replaces the texts in the catalogue's tables, so the current pointers of each table
    // are kept for the end of the test.
    for (const TextTableInfo& t : TextTableCatalogue()) saved.emplace_back(t.elements, t.elements + t.count);
    zelk_test::StringTableTexts tables = zelk_test::full_string_table_texts();
    // Each format asks for something other than one count: a string before it, a second number, or
    // a pointer to write through.
    tables[462][9] = "%s連続%2d";
    tables[462][10] = "%d%d";
    tables[462][11] = "最高%n";
    const std::string bytes = zelk_test::write_string_table(tables);
    std::vector<uint8_t> image(bytes.begin(), bytes.end());
    ASSERT_TRUE(FixUpStringTableImage(image.data(), uint32_t(image.size())));
    ASSERT_GT(BindStringTable(image.data()), 0u);
    ASSERT_STREQ(MahjongScoreUnitTexts[0], zelk_test::full_string_table_text(462, 0).c_str()) << "the table is bound";
    struct Case {
        int32_t streak;
        const char* streakText;
        const char* bestText;
    };
    for (const Case& c : {Case{1, "　　 1回防衛中", "最高防衛回数　 1回"}, Case{12, "連続12回防衛中", "最高防衛回数　12回"}}) {
        Ladder().streak = c.streak;
        Ladder().bestStreak = c.streak;
        hud.DrawRanking(0, 4);
        EXPECT_STREQ(hud.lastRanking.streakText, c.streakText) << c.streak;
        EXPECT_STREQ(hud.lastRanking.bestText, c.bestText) << c.streak;
    }
    ReleaseStringTable();
    size_t i = 0;
    // The tables get their earlier pointers back in the order they were saved; the index follows
    // the catalogue, which must list the same tables both times.
    for (const TextTableInfo& t : TextTableCatalogue()) std::copy(saved[i].begin(), saved[i].end(), t.elements), ++i;
}
}  // namespace

namespace {
TEST_F(MjHudTest, TheStripsShowTheShownIndicatorsAndTheUraOnesOnlyWithTheirRule) {
    // Each tile value names its slot, so the strips reveal which slots they read: indicators come
    // from the even slots 0 and 2, ura dora from the odd slots 1 and 3 beside them.
    for (int32_t k = 0; k < 10; ++k) g_MjTable.deadWall[k] = 100 + k;
    g_MjTable.doraShown = 2;
    hud.DrawDoraStrip(false);
    EXPECT_EQ(std::vector<int32_t>(hud.doraStrip, hud.doraStrip + hud.doraStripCount), (std::vector<int32_t>{100, 102}));
    struct Case {
        int32_t rules;
        std::vector<int32_t> ura;
    };
    const Case cases[] = {{0, {}}, {0x8, {}}, {0x2, {101}}, {0x2 | 0x8, {101, 103}}};
    for (const Case& c : cases) {
        g_MjTable.rules.options = c.rules;
        hud.DrawUraDoraStrip(false);
        EXPECT_EQ(std::vector<int32_t>(hud.uraStrip, hud.uraStrip + hud.uraStripCount), c.ura) << c.rules;
        EXPECT_EQ(hud.uraLabel, !c.ura.empty()) << c.rules;
    }
}
}  // namespace
