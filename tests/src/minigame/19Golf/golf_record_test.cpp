// The golf record screen: the board's texts for the records of the save block, and the screen opened, held
// for its input delay and closed by cancel alone.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/19Golf/golf_record.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/string_tbl/text_tables.h"
#include "tests/src/file/db_text_fixture.h"
#include "tests/src/minigame/19Golf/golf_screen_fixture.h"

namespace {

using mng_golf::GolfSaveBlock;

// Gives the record screen a layout, a save block and three text templates. The tests compare the
// board either as data, through Board, or as the screen draws it.
class GolfRecord : public golf_test::GolfScreen {
protected:
    std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>> Projects() const override {
        return {{kGolfRecordLayout, zelk_test::simple_csb(2, 3, 10)}};
    }
    void SetUp() override {
        golf_test::GolfScreen::SetUp();
        // The templates put the value between markers, so that the test sees where it went.
        texts = std::make_unique<zelk_test::ScopedDbTextTables>(zelk_test::DbTextCells{
            {{1, 89}, "A[${value}]"}, {{1, 90}, "B[${value}]"}, {{1, 91}, "C[${value}]"}});
    }
    void TearDown() override {
        // The replaced text tables are given back before the base fixture takes down the world
        // they were installed in.
        texts.reset();
        golf_test::GolfScreen::TearDown();
    }
    // Returns a small accessor, not a copy of the records. A value set through one shows in the
    // next, which is why tests write with one Block and read with another.
    GolfSaveBlock Block() const { return mng_golf::GetGolfSaveBlock(); }
    // The board as node -> text.
    std::map<uint32_t, std::string> Board() const {
        // Keyed by node, so the comparison does not depend on the order of the texts. If a node
        // were given twice, the last text would win here.
        std::map<uint32_t, std::string> out;
        for (const GolfRecordText& t : GolfRecordBoardTexts(Block())) out[t.node] = t.text;
        return out;
    }
    CActionGolfScore* Open() { return dynamic_cast<CActionGolfScore*>(CreateAction(kGolfRecordActionId, nullptr)); }

    std::unique_ptr<zelk_test::ScopedDbTextTables> texts;
};

TEST_F(GolfRecord, ANewRecordBlockReadsNoRecordEverywhereButTheCounters) {
    ASSERT_TRUE(Block().IsValid());
    // Each holder stands five nodes after its record: 77 and 82, 78 and 83, up to 81 and 86. The
    // best score and the holders use no template. Counters start at a real 0, padded to three
    // places, instead of the dashes.
    const std::map<uint32_t, std::string> want = {
        {77, "---"},      {82, "---"},      {78, "A[---]"},   {83, "---"},      {79, "A[---]"},
        {84, "---"},      {80, "A[---]"},   {85, "---"},      {81, "B[---]"},   {86, "---"},
        {87, "C[  0]"},   {88, "C[  0]"},   {89, "C[  0]"},   {90, "C[  0]"},
    };
    EXPECT_EQ(Board(), want);
}

TEST_F(GolfRecord, RecordsShowTheirValueAndHolderAndOnlyTheirOwnNoRecordValueIsBlank) {
    const std::string holder1 = ProtagonistNameTexts[1], holder3 = ProtagonistNameTexts[3];
    // Zero is a real value for the best score and the points, where only -1 reads as none. A
    // distance of 0.05 shows as no record, yet -0.1 is shown with its sign.
    const struct {
        const char* what;
        int32_t best;
        float distance;
        int32_t points;
        uint32_t bestNode, distanceNode, pointsNode;
        std::string bestText, distanceText, pointsText, holderText;
    } cases[] = {
        {"a score under par", -5, 0.1f, 0, 77, 78, 81, "-5", "A[0.1]", "B[0]", holder1},
        {"a score of par", 0, 0.05f, -1, 77, 78, 81, "0", "A[---]", "B[---]", "---"},
        {"a negative distance record", 3, -0.1f, 12, 77, 78, 81, "3", "A[-0.1]", "B[12]", holder1},
    };
    for (const auto& c : cases) {
        GolfSaveBlock save = Block();
        // The setters store what they are given without comparing it to the old record. The cases
        // depend on this, since 0 replaces -5 and then 3 replaces 0 in the same save block.
        save.SetBestScore(c.best, 1);
        save.SetDistanceRecord(0, c.distance, 1);
        save.SetBestPoints(c.points, 1);
        const auto board = Board();
        EXPECT_EQ(board.at(c.bestNode), c.bestText) << c.what;
        EXPECT_EQ(board.at(82), holder1) << c.what;
        EXPECT_EQ(board.at(c.distanceNode), c.distanceText) << c.what;
        // The holder follows the text of its record: where the distance shows dashes its holder
        // does too, even though holder 1 was stored with it.
        EXPECT_EQ(board.at(83), c.distanceText == "A[---]" ? "---" : holder1) << c.what;
        EXPECT_EQ(board.at(c.pointsNode), c.pointsText) << c.what;
        EXPECT_EQ(board.at(86), c.holderText) << c.what;
    }
    GolfSaveBlock save = Block();
    // Distance record 2 belongs to nodes 80 and 85. The value 250.25 has to come out as 250.2, not
    // 250.3.
    save.SetDistanceRecord(2, 250.25f, 3);
    // 1200 counts are far past the three places of the text, so this shows that the counter stops
    // instead of wrapping or growing wider.
    for (int i = 0; i < 1200; ++i) save.CountHole(mng_golf::kGolfEagleAt);
    EXPECT_EQ(Board().at(80), "A[250.2]");
    EXPECT_EQ(Board().at(85), holder3);
    EXPECT_EQ(Board().at(88), "C[999]") << "a counter stops at 999";
}

TEST_F(GolfRecord, AHolderByteOutsideTheFourProtagonistsShowsNoHolder) {
    GolfSaveBlock save = Block();
    // Valid records come first, so the bytes overwritten below are the only thing wrong with the
    // block.
    save.SetBestScore(2, 1);
    save.SetBestPoints(40, 2);
    // Damaged holder bytes in the saved data, as anyone could have written them.
    uint8_t* block = g_pSaveData->Record() + mng_golf::kGolfSaveBlockAt;
    // Valid holders are 0 to 3. Here 4 is the first value past the end of the four names and 255
    // the largest a byte can hold; either would index outside the name table if it were used
    // unchecked.
    block[mng_golf::kGolfBestScoreHolderAt] = 4;
    block[mng_golf::kGolfBestPointsHolderAt] = 255;
    const auto board = Board();
    // The record itself is still shown. Only the name is dropped, so a bad holder byte does not
    // hide the value beside it.
    EXPECT_EQ(board.at(77), "2");
    EXPECT_EQ(board.at(82), "---");
    EXPECT_EQ(board.at(81), "B[40]");
    EXPECT_EQ(board.at(86), "---");
}

TEST_F(GolfRecord, OnlyCancelClosesTheScreenAfterItsInputDelay) {
    CActionGolfScore* screen = Open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->m_layout, nullptr);
    EXPECT_STREQ(screen->m_layout->GetName(), kGolfRecordLayout);
    // Cancel in the first 20 updates after the layout is built, and any other button, do nothing.
    for (int i = 0; i < 60 && !screen->m_layout->IsBuilt(); ++i) Press(screen, Cancel());
    ASSERT_TRUE(screen->m_layout->IsBuilt());
    EXPECT_EQ(screen->m_layout->GetObj(0)->m_animId, 0) << "the board opens";
    // The frame that built the layout was the first of the 20.
    for (uint32_t i = 1; i < CActionGolfScore::kInputDelay; ++i) Press(screen, Cancel());
    EXPECT_EQ(screen->m_closing, 0);
    // The delay is over by now, so these presses show that other buttons are ignored for what they
    // are, not for coming too early.
    for (int i = 0; i < 5; ++i) Press(screen, Confirm() | (1u << 28));
    EXPECT_EQ(screen->m_closing, 0);
    Press(screen, Cancel());
    EXPECT_EQ(screen->m_closing, 1);
    // Both layout objects switch to animation 2, the closing one. The screen lives on until it has
    // played, which the frame count below checks.
    EXPECT_EQ(screen->m_layout->GetObj(0)->m_animId, 2);
    EXPECT_EQ(screen->m_layout->GetObj(1)->m_animId, 2);
    int frames = 0;
    for (; frames < 60 && !Killed(screen); ++frames) Frame(screen);
    EXPECT_TRUE(Killed(screen)) << "gone once the closing has played";
    EXPECT_GE(frames, 9);
    const GolfSaveBlock save = Block();
    EXPECT_EQ(save.BestScore(), mng_golf::kGolfNoBestScore) << "the screen writes nothing";
}

TEST_F(GolfRecord, TheBoardAndThePromptAreDrawnOnceTheLayoutIsBuilt) {
    // Stands in for the global font, so that the prints can be counted and read back.
    CFont font;
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    CActionGolfScore* screen = Open();
    ASSERT_NE(screen, nullptr);
    screen->Draw();
    EXPECT_EQ(font.m_prints, 0) << "nothing while the layout loads";
    for (int i = 0; i < 60 && !screen->m_layout->IsBuilt(); ++i) Frame(screen);
    ASSERT_TRUE(screen->m_layout->IsBuilt());
    Block().SetBestScore(-5, 1);
    screen->Draw();
    // The fourteen board texts come first and the prompt last, so m_lastText has to be the prompt.
    EXPECT_EQ(font.m_prints, 15) << "fourteen board texts and the prompt";
    EXPECT_STREQ(font.m_lastText, "<Action:Button_Circle>");
    // The recent prints are kept in a ring of 8. With 15 prints the index is 13 % 8 = 5, the entry
    // of the fourteenth, which is the last board text before the prompt.
    EXPECT_STREQ(font.m_recent[(font.m_prints - 2) % 8].text, "C[  0]");
    // The global must stop pointing at the local font before the test returns, so it is restored
    // while font still exists.
    g_pFont = savedFont;
    screen->DestroyNow();
}

}  // namespace
