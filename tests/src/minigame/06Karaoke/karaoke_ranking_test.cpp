// The karaoke record boards: shared places, scrolling within four positions, the order of the songs by times
// sung, the new-record sign and the inputs that close a board.
#include "src/minigame/06Karaoke/karaoke_ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"

namespace {

using namespace mng_karaoke;

TEST(KaraokeBoards, EqualValuesShareAPlaceAndThePlaceAfterThemJumps) {
    struct Case {
        std::vector<int32_t> values, ranks;
    } cases[] = {
        {{900, 900, 800}, {0, 0, 2}},
        {{500, 500, 500, 500, 500, 500, 500, 500, 500, 500}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{1000, 950, 950, 950, 700, 700, 0}, {0, 1, 1, 1, 4, 4, 6}},
        {{3}, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ranks(c.values.size());
        KaraokeSharedRanks(c.values.data(), static_cast<int32_t>(c.values.size()), ranks.data());
        EXPECT_EQ(ranks, c.ranks);
    }
}

class KaraokeBoardScreens : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MountData();
        window = new CCSEObjAll("pjs_mg_karaoke_window", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*window));
        slot = window->GetSlot();
    }
    void TearDown() override {
        delete window;
        KaraokeTest::TearDown();
    }
    template <class Board>
    void Open(Board& board) {
        board.Show();
        for (int i = 0; i < 50 && board.state == 0; ++i) {
            board.Step({});
            zelk_test::CseProjects::Pump();
        }
        ASSERT_EQ(board.state, 1);
    }
    static KaraokeMenuInput Press(bool KaraokeMenuInput::*button) {
        KaraokeMenuInput in;
        in.*button = true;
        return in;
    }
    CCSEObjAll* window = nullptr;
    int32_t slot = -1;
};

TEST_F(KaraokeBoardScreens, TheBoardScrollsWithinFourPositionsAndOnlyAMoveSounds) {
    KaraokeCSERanking board(slot, 1);
    Open(board);
    sound.cues.clear();
    board.Step(Press(&KaraokeMenuInput::up));
    EXPECT_EQ(board.top, 0);
    EXPECT_TRUE(sound.cues.empty());
    for (int i = 0; i < 5; ++i) board.Step(Press(&KaraokeMenuInput::down));
    EXPECT_EQ(board.top, 3);
    EXPECT_EQ(sound.cues.size(), 3u);
    board.Step(Press(&KaraokeMenuInput::wheelForward));
    EXPECT_EQ(board.top, 2);
    EXPECT_EQ(board.state, 1);
    // Both arrows show and their animations run on from one drawn frame to the next.
    board.Draw();
    zelk_test::CseProjects::Frames(3);
    board.Draw();
    for (CSEObj* arrow : {board.objects[12], board.objects[13]}) {
        EXPECT_EQ(arrow->m_animId, 1);
        EXPECT_GT(arrow->m_time, 0.0f);
    }
}

TEST_F(KaraokeBoardScreens, AnyConfirmOrCancelInputClosesEitherBoard) {
    for (bool KaraokeMenuInput::*close : {&KaraokeMenuInput::confirm, &KaraokeMenuInput::cancel,
                                          &KaraokeMenuInput::mouseLeft, &KaraokeMenuInput::mouseRight}) {
        KaraokeCSERanking ranking(slot, 0);
        KaraokeCSERequestRanking songs(slot, 1);
        Open(ranking);
        Open(songs);
        sound.cues.clear();
        ranking.Step(Press(close));
        songs.Step(Press(close));
        EXPECT_EQ(ranking.state, 2);
        EXPECT_EQ(songs.state, 2);
        EXPECT_EQ(sound.cues, (std::vector<uint32_t>{kKaraokeDecideCue, kKaraokeDecideCue}));
        EXPECT_TRUE(KaraokeIsHeldHidden(ranking.objects[9]));  // the row texts go at once
        for (int i = 0; i < 30; ++i) {
            ranking.Step({});
            songs.Step({});
        }
        EXPECT_EQ(ranking.state, 2);  // at least half a second
        ranking.objects[2]->m_flags |= kCseAtEnd;
        songs.objects[2]->m_flags |= kCseAtEnd;
        ranking.Step({});
        songs.Step({});
        EXPECT_EQ(ranking.state, 3);
        EXPECT_EQ(songs.state, 3);
    }
}

// A close input that comes with a move: the song ranking moves and closes in that frame, the ten best only
// move.
TEST_F(KaraokeBoardScreens, ACloseInputWithAMoveClosesOnlyTheSongRanking) {
    for (bool KaraokeMenuInput::*move : {&KaraokeMenuInput::down, &KaraokeMenuInput::wheelBack}) {
        KaraokeCSERanking ranking(slot, 0);
        KaraokeCSERequestRanking songs(slot, 1);
        Open(ranking);
        Open(songs);
        KaraokeMenuInput in = Press(move);
        in.confirm = true;
        ranking.Step(in);
        songs.Step(in);
        EXPECT_EQ(ranking.top, 1);
        EXPECT_EQ(songs.top, 1);
        EXPECT_EQ(ranking.state, 1);
        EXPECT_EQ(songs.state, 2);
        ranking.Step(Press(&KaraokeMenuInput::confirm));
        EXPECT_EQ(ranking.state, 2);
    }
}

TEST_F(KaraokeBoardScreens, SongsSortByTimesSungAndEqualCountsKeepTheirOrder) {
    KaraokeCSERequestRanking board(slot, 1);
    // The listing order starts 6, 7, 8: counts 5, 0, 5 sort to 6, 8, 7.
    board.SetSongCount(6, 5);
    board.SetSongCount(7, 0);
    board.SetSongCount(8, 5);
    EXPECT_EQ(board.entries[0].song, 6);
    EXPECT_EQ(board.entries[1].song, 8);
    EXPECT_EQ(board.entries[2].song, 7);
    board.SetSongCount(3, 9);  // the last listed song rises to the top
    EXPECT_EQ(board.entries[0].song, 3);
    EXPECT_EQ(board.entries[0].count, 9);
    EXPECT_EQ(board.entries[1].song, 6);
}

// A count of 1000 or more prints at size 32: its glyphs too, not only its spacing.
TEST_F(KaraokeBoardScreens, ACountOfAThousandPrintsAtSizeThirtyTwo) {
    CFont font;
    zelk_test::CseProjects::Pump();  // the face files are not there: the built-in face draws
    font.UpdatePages();
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    KaraokeCSERequestRanking board(slot, 1);
    for (int32_t song = 0; song < 11; ++song) board.SetSongCount(song, 1000 + song);
    Open(board);
    for (int i = 0; i < 3; ++i) board.Step(Press(&KaraokeMenuInput::down));
    board.objects[14]->SetHidden(1);  // no help text after the rows
    board.Draw();
    EXPECT_EQ(std::string(font.m_lastText), "1001");  // the last row: the tenth entry
    EXPECT_EQ(font.m_size, 32);
    EXPECT_EQ(font.m_glyphSize, 32);
    g_pFont = savedFont;
}

TEST_F(KaraokeBoardScreens, ANewRecordSignMarksAPerfectScoreOrANewBestAndNeverFromTheMenu) {
    struct Case {
        int32_t fromMenu, row, score;
        bool sign;
        uint32_t hiddenNode;
    } cases[] = {{0, 4, 1000, true, 0x41000f}, {0, 0, 900, true, 0x41000c}, {0, 3, 900, false, 0},
                 {1, 0, 1000, false, 0}};
    for (const Case& c : cases) {
        KaraokeCSERanking board(slot, c.fromMenu);
        for (int32_t i = 0; i < 10; ++i) board.SetRow(i, 15, 3, 990 - 10 * i, 0);
        board.SetRow(c.row, 15, 3, c.score, c.fromMenu == 0 ? 1 : 0);
        Open(board);
        EXPECT_EQ(board.newRecord != nullptr, c.sign) << c.row << " " << c.score;
        if (board.newRecord != nullptr) {
            // The variant that does not apply is hidden, the other one shows.
            for (uint32_t variant : {0x41000cu, 0x41000fu}) {
                CSENodeRecord* node = board.newRecord->FindNode(variant);
                ASSERT_NE(node, nullptr);
                EXPECT_EQ((node->flags & kCseNodeForcedHidden) != 0, variant == c.hiddenNode) << c.row << " " << variant;
            }
        }
    }
}

TEST_F(KaraokeBoardScreens, StoredRowsOutsideTheContextsAndSongsDrawAsEmptyRows) {
    KaraokeCSERanking board(slot, 1);
    board.SetRow(0, 200, 3, 950, 0);
    board.SetRow(1, 4, -1, 940, 0);
    board.SetRow(2, 4, 12, 930, 0);
    Open(board);
    board.Draw();  // no table is indexed by the stored values
    EXPECT_EQ(board.objects[12]->m_animId, 9);  // nothing above
    EXPECT_EQ(board.objects[13]->m_animId, 1);
}

}  // namespace
