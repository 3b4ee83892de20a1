// The karaoke record boards: shared places, scrolling within four positions, the order of the songs by times
// sung, the new-record sign and the inputs that close a board.
#include "src/minigame/06Karaoke/karaoke_ranking.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "port/display_info_request.h"
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/drawn_quads.h"
#include "tests/support/graphics_fixture.h"
#include "tests/support/layout_tex_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/recording_context.h"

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
        board.SetRow(c.row, 15, 3, c.score, 1);  // from the menu too: the menu alone keeps the sign away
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

// A window layout whose nodes the ten best are drawn at stand apart: the track's corners, each row's anchor and
// the row texts (group g, node n at (200 + 300 g, 100 + 40 n)).
zelk_test::CsbProjectSpec BoardDrawProject() {
    zelk_test::CsbProjectSpec project = zelk_test::KaraokeWindowProject();
    auto replace = [&](int object, const std::vector<std::vector<std::pair<int, std::pair<float, float>>>>& groups) {
        zelk_test::CsbObjectSpec spec;
        spec.anims = project.objects[size_t(object)].anims;
        for (zelk_test::CsbAnimSpec& anim : spec.anims) anim.tracks.clear();  // the nodes stay where they are put
        for (size_t g = 0; g < groups.size(); ++g) {
            zelk_test::CsbNodeSpec root;
            root.kind = kCsbNodeGroup;
            root.number = static_cast<uint8_t>(g);
            spec.nodes.push_back(root);
            const int16_t parent = static_cast<int16_t>(spec.nodes.size() - 1);
            for (const auto& [number, at] : groups[g]) {
                zelk_test::CsbNodeSpec node;
                node.parent = parent;
                node.number = static_cast<uint8_t>(number);
                node.x = at.first;
                node.y = at.second;
                spec.nodes.push_back(node);
            }
        }
        project.objects[size_t(object)] = spec;
    };
    replace(42, {{{2, {1100.0f, 100.0f}}, {3, {1140.0f, 500.0f}}}});
    for (int i = 0; i < 7; ++i) replace(43 + i, {{{0x11, {40.0f + float(i), 90.0f + 40.0f * float(i)}}}});
    std::vector<std::vector<std::pair<int, std::pair<float, float>>>> texts(3);
    for (int g = 0; g < 3; ++g)
        for (int n = 1; n <= 7; ++n) texts[size_t(g)].push_back({n, {200.0f + 300.0f * float(g), 100.0f + 40.0f * float(n)}});
    replace(50, texts);
    return project;
}

class KaraokeBoardDraw : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MountData({}, {{"pjs_board_draw", BoardDrawProject()}});
        pieces = zelk_test::write_par({{"2d_jm_scrollbar_karaoke_t.dds", zelk_test::small_dds(1), 0, -1},
                                       {"2d_jm_scrollbar_karaoke_c.dds", zelk_test::small_dds(2), 0, -1},
                                       {"2d_jm_scrollbar_karaoke_b.dds", zelk_test::small_dds(3), 0, -1}});
        piecesMount = vqd::archive_mount("data/minigame/karaoke", pieces.data(), pieces.size(), 0,
                                         vqd::kArchiveOnMemory);
        ASSERT_NE(piecesMount, 0u);
        graphics = std::make_unique<zelk_test::ScopedGraphics>(false);  // the scroll bar's pieces become textures
        Brix::record_display_size(1280, 720);  // the layout page as it is
        window = new CCSEObjAll("pjs_board_draw", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*window));
        zelk_test::CseProjects::Pump();
        font.UpdatePages();
        savedFont = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override {
        g_pFont = savedFont;
        delete window;
        if (g_pFileManager != nullptr) g_pFileManager->WaitAll();
        if (piecesMount != 0) vqd::archive_unmount(piecesMount);
        // The render threads wait on handles of the table the layouts' file system owns: they stop first.
        graphics.reset();
        KaraokeTest::TearDown();
        Brix::display_size = savedDisplay;
        Brix::display_aspect = savedDisplayAspect;
    }
    const Brix::display_size_values savedDisplay = Brix::display_size;
    const float savedDisplayAspect = Brix::display_aspect;
    std::unique_ptr<zelk_test::ScopedGraphics> graphics;
    std::string pieces;
    uint32_t piecesMount = 0;
    CFont font;  // the built-in face: the face files are not there
    CFont* savedFont = nullptr;
    CCSEObjAll* window = nullptr;
};

// Each shown row prints its name, song and score at its own three text nodes, a score of 1000 or more in the
// record colour with a white shadow; the highlight sign sits at its row's anchor, and goes when its entry has
// scrolled out of sight; the scroll bar's three pieces stand in the track at the scrolled position.
TEST_F(KaraokeBoardDraw, RowsTextsTheHighlightSignAndTheScrollBarFollowTheRowsShown) {
    struct Case {
        const char* what;
        int32_t top, highlighted, perfect;  // entries
        int32_t signRow;                    // -1: hidden
    } cases[] = {
        {"top, sign on the last row", 0, 6, 5, 6},
        {"scrolled, sign on a shown row", 3, 8, 9, 5},
        {"scrolled past the sign", 3, 1, 8, -1},
    };
    for (const Case& c : cases) {
        KaraokeCSERanking board(window->GetSlot(), 0);
        for (int32_t i = 0; i < 10; ++i)
            board.SetRow(i, 15, 3, i == c.perfect ? 1000 : 900 - 10 * i, i == c.highlighted ? 1 : 0);
        board.Show();
        for (int i = 0; i < 50 && board.state == 0; ++i) {
            board.Step({});
            zelk_test::CseProjects::Pump();
        }
        ASSERT_EQ(board.state, 1) << c.what;
        KaraokeMenuInput down;
        down.down = true;
        for (int i = 0; i < c.top; ++i) board.Step(down);
        ASSERT_EQ(board.top, c.top) << c.what;
        board.objects[14]->SetHidden(1);  // no help texts after the rows
        board.objects[16]->SetHidden(1);
        const int32_t printsBefore = font.m_prints;
        zelk_test::recording_context recorder;
        board.Draw();
        ASSERT_EQ(font.m_prints - printsBefore, 21) << c.what;  // seven rows of three texts

        // The last eight prints: the song and score of row 4, then rows 5 and 6 whole.
        for (int32_t k = font.m_prints - 8; k < font.m_prints; ++k) {
            const int32_t print = k - printsBefore, row = print / 3, text = print % 3;
            const CFont::PrintRecord& r = font.m_recent[k % 8];
            EXPECT_EQ(r.x, 200 + 300 * text) << c.what << " row " << row << " text " << text;
            EXPECT_EQ(r.y, 100 + 40 * (row + 1)) << c.what << " row " << row << " text " << text;
            EXPECT_EQ(r.colour == 0xFF00FFFFu, c.top + row == c.perfect) << c.what << " row " << row;
        }
        EXPECT_EQ(font.m_edgeColour, c.top + 6 == c.perfect ? 0xFFFFFFFFu : 255u) << c.what;

        CSEObj* sign = board.objects[15];
        EXPECT_EQ(sign->IsHidden() != 0, c.signRow < 0) << c.what;
        if (c.signRow >= 0) {
            EXPECT_FLOAT_EQ(sign->m_x, 40.0f + float(c.signRow)) << c.what;
            EXPECT_FLOAT_EQ(sign->m_y, 90.0f + 40.0f * float(c.signRow)) << c.what;
        }

        // Track 1100-1140 by 100-500: four positions of 100; the pieces (placed by their centres) 64 wide about
        // x 1120, the caps 8 + 34 above and below the centre piece.
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::immediate_quads(recorder);
        ASSERT_EQ(quads.size(), 3u) << c.what;
        const float at = 150.0f + 100.0f * float(c.top);
        const float centres[3] = {at - 8.0f - 34.0f, at, at + 8.0f + 34.0f};
        const float heights[3] = {16.0f, 68.0f, 16.0f};
        for (int i = 0; i < 3; ++i) {
            const zelk_test::DrawnQuad& q = quads[size_t(i)];
            EXPECT_NEAR((q.left() + q.right()) * 0.5f, 1120.0f, 1e-3f) << c.what << " piece " << i;
            EXPECT_NEAR((q.top() + q.bottom()) * 0.5f, centres[i], 1e-3f) << c.what << " piece " << i;
            EXPECT_NEAR(q.bottom() - q.top(), heights[i], 1e-3f) << c.what << " piece " << i;
            EXPECT_NEAR(q.right() - q.left(), 64.0f, 1e-3f) << c.what << " piece " << i;
        }
    }
}

}  // namespace
