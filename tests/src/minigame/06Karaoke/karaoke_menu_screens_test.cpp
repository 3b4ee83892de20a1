// The karaoke visit's choice screens: the song list of each context, its cursor, arrows, previews and the
// style step, the score figures, and the main menu window's options; driven by scripted frames of menu input
// and checked through their layout objects and the recorded cues and streams.
#include "src/minigame/06Karaoke/karaoke_menu_screens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/02CabaIkusei/cabaiku_names.h"
#include "src/msg/scenario_state.h"
#include "src/string_tbl/text_tables.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/karaoke_record_writer.h"

namespace {

using namespace mng_karaoke;

// Wraps the list builder so a case can compare whole vectors. The buffer holds one slot for each
// song of the game, and just the first n entries are read back, since the builder returns how many
// it wrote. A count of 0 gives an empty vector.
std::vector<int32_t> ListOf(int32_t context, bool again, bool duetSpecial = false, bool storyFlag = false,
                            int32_t songSixBest = 0) {
    int32_t list[kKaraokeSongCount];
    const int32_t n = KaraokeSongList(context, again, duetSpecial, storyFlag, songSixBest, list);
    return std::vector<int32_t>(list, list + n);
}

// Order matters here as well as membership: the vectors are compared element by element, so a song
// added in the wrong place fails just like a missing one.
TEST(KaraokeSongSelectList, EachContextListsItsSongsAndAPartnerAskingAgainListsTheDuetOrTheSolos) {
    struct Case {
        const char* what;
        int32_t context;
        bool again, duetSpecial, storyFlag;
        int32_t songSixBest;
        std::vector<int32_t> songs;
    };
    // The pair 899 and 900 pins the score at which song 10 joins context 0. The asked-again rows
    // show the list being replaced, not extended: context 4 gives the one duet, contexts 3 and 12
    // the solos 7 and 1, and the duet-special flag turns context 12 back to the duet.
    const Case cases[] = {
        {"no songs in context 10", 10, false, false, false, 0, {}},
        {"two songs in table order", 8, false, false, false, 0, {5, 3}},
        {"every song in the free visit's order", 15, false, false, false, 0, {6, 7, 8, 9, 10, 0, 1, 5, 2, 4, 3}},
        {"context 0 alone", 0, false, false, false, 899, {6}},
        {"context 0 after a best of 900", 0, false, false, false, 900, {6, 10}},
        {"context 0 with the duet-special flag", 0, false, true, false, 950, {6, 10, 0}},
        {"context 0 with the screen's story flag", 0, false, false, true, 0, {6, 0}},
        {"context 16 appends song 10", 16, false, false, false, 0, {8, 9, 10}},
        {"asked again in context 4", 4, true, false, false, 0, {8}},
        {"asked again in context 3", 3, true, false, false, 0, {7, 1}},
        {"asked again in context 12", 12, true, false, false, 0, {7, 1}},
        {"asked again in context 12 with the duet-special flag", 12, true, true, false, 0, {8}},
        {"asking again does not change the free visit", 15, true, false, false, 0, {6, 7, 8, 9, 10, 0, 1, 5, 2, 4, 3}},
        {"a context outside the table", 18, false, false, false, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListOf(c.context, c.again, c.duetSpecial, c.storyFlag, c.songSixBest), c.songs) << c.what;
}

// Tier 0 starts at 900 and tier 1 at 800, with everything lower in tier 2. Leading zeros are
// hidden but later ones stay: 1000 gives 1, 0, 0, 0, while 50 gives hidden, hidden, 5, 0. The ones
// place is shown in all cases, and a song never sung puts frame 10 there, which keeps it apart
// from a sung score of 0.
TEST(KaraokeSongSelectList, ScoreFiguresShowOnlyTheTierAndThePlacesTheScoreHas) {
    struct Case {
        int32_t score;
        bool sung;
        int32_t tier;
        int32_t frames[4];  // thousands, hundreds, tens, ones; -1 hidden
    };
    const Case cases[] = {
        {1000, true, 0, {1, 0, 0, 0}}, {950, true, 0, {-1, 9, 5, 0}}, {900, true, 0, {-1, 9, 0, 0}},
        {899, true, 1, {-1, 8, 9, 0}}, {800, true, 1, {-1, 8, 0, 0}}, {790, true, 2, {-1, 7, 9, 0}},
        {50, true, 2, {-1, -1, 5, 0}}, {0, true, 2, {-1, -1, -1, 0}}, {0, false, 2, {-1, -1, -1, 10}},
    };
    for (const Case& c : cases) {
        const KaraokeScoreFigure f = KaraokeScoreDigits(c.score, c.sung);
        EXPECT_EQ(f.tier, c.tier) << c.score;
        for (int32_t place = 0; place < 4; ++place) EXPECT_EQ(f.frames[place], c.frames[place]) << c.score << " place " << place;
    }
}

// Builds the real karaoke window layout once per test and lets the screens attach to it through
// its slot. The fixture owns the window, the save data and whichever screen a test stores in
// select or menu. Screens built as locals must end before the window does.
class KaraokeMenuScreens : public zelk_test::KaraokeTest {
protected:
    void SetUp() override {
        KaraokeTest::SetUp();
        MountData();
        window = new CCSEObjAll("pjs_mg_karaoke_window", 0);
        ASSERT_TRUE(zelk_test::CseProjects::Build(*window));
        slot = window->GetSlot();
        g_pSaveData = &save;
        // Clears the record's section, so a test that writes no record starts with no song sung
        // and no flashback seen.
        std::memset(save.Section(21), 0, 92);
    }
    void TearDown() override {
        // The screens go before the window whose slot they were built on. A test that opened
        // neither leaves null pointers here, and deleting null does nothing.
        delete select;
        delete menu;
        delete window;
        g_pSaveData = nullptr;
        KaraokeTest::TearDown();
    }
    // Puts a scripted record straight into the save section. The tests call it before they build a
    // screen, so that the screen sees the record from its first moment. The block is copied at its
    // full size and has to fit the section.
    void Record(const zelk_test::KaraokeRecordSpec& spec) {
        const std::vector<uint8_t> block = zelk_test::write_karaoke_record(spec);
        std::memcpy(save.Section(21), block.data(), block.size());
    }
    // A song list that has finished loading its artwork.
    void OpenSelect(int32_t context, int32_t again = 0) {
        // The fixture's pointer is the sole owner. A test that opens a second list must delete the
        // first and null the pointer beforehand, or the first one leaks.
        select = new KaraokeCSEMusicSelect(slot, context, again);
        select->Show();
        // State 0 is the wait for artwork; stepping and pumping in turn lets the pending loads
        // complete. The bound of 50 rounds turns a load that never finishes into a failed
        // assertion, not a hang. That assertion returns from this helper alone, so the calling
        // test still runs on.
        for (int i = 0; i < 50 && select->state == 0; ++i) {
            select->Step({});
            zelk_test::CseProjects::Pump();
        }
        ASSERT_EQ(select->state, 1);
    }
    // Takes a pointer to member, so one helper can build a frame with any single button down and
    // the rest of the input at its defaults.
    static KaraokeMenuInput Press(bool KaraokeMenuInput::*button) {
        KaraokeMenuInput in;
        in.*button = true;
        return in;
    }
    int32_t AnimOf(int32_t object) const { return select->Base(object)->m_animId; }
    // The preview streams started, by path, in order.
    std::vector<std::string> Previews() const {
        // A stream that has been stopped no longer counts as started, so what remains is the
        // preview playing now. A correct screen leaves at most one path here, however many songs
        // the cursor has passed.
        std::vector<std::string> paths;
        for (const auto& s : sound.streams)
            if (s.path.find("/select_") != std::string::npos && s.started) paths.push_back(s.path);
        return paths;
    }
    // Counts preview streams whether or not they still play. Compared with Previews(), it tells a
    // preview that kept playing from one that was stopped and started again.
    int32_t PreviewsStarted() const {
        int32_t n = 0;
        for (const auto& s : sound.streams) n += s.path.find("/select_") != std::string::npos ? 1 : 0;
        return n;
    }

    CCSEObjAll* window = nullptr;
    int32_t slot = -1;
    CSaveData save;
    KaraokeCSEMusicSelect* select = nullptr;
    KaraokeCSEWindow* menu = nullptr;
};

TEST_F(KaraokeMenuScreens, TheFreeVisitsListScrollsWithItsArrowsAndStopsAtItsEnds) {
    OpenSelect(15);
    ASSERT_EQ(select->count, 11);
    // The last tile settles into its resting animation once its first one has played.
    EXPECT_EQ(select->tiles[10]->m_animId, 0);
    zelk_test::CseProjects::Frames(12);
    EXPECT_EQ(select->tiles[10]->m_animId, 1);
    EXPECT_EQ(AnimOf(19), 9);  // nothing above
    EXPECT_EQ(AnimOf(20), 1);  // more below
    EXPECT_EQ(Previews(), std::vector<std::string>{"data/sound/stream/karaoke/select_tamsel.adx"});
    // Drops the cues from opening, so an empty list below proves that the refused move itself was
    // silent.
    sound.cues.clear();
    select->Step(Press(&KaraokeMenuInput::up));  // at the first entry
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_EQ(select->cursor, 0);
    // Five rows are visible. The cursor walks down to row 4 and then stays there while the list
    // scrolls: entry 3 is top 0 with cursor 3, entry 7 is top 3 with cursor 4. With 11 songs the
    // last top is 6, where the lower arrow switches from animation 1 to 9.
    for (int32_t entry = 1; entry < 11; ++entry) {
        select->Step(Press(&KaraokeMenuInput::down));
        EXPECT_EQ(select->top + select->cursor, entry);
        EXPECT_EQ(select->cursor, entry < 4 ? entry : 4);
        EXPECT_EQ(AnimOf(20), select->top < 6 ? 1 : 9) << "entry " << entry;
        EXPECT_EQ(AnimOf(19), select->top > 0 ? 1 : 9) << "entry " << entry;
    }
    EXPECT_EQ(select->top, 6);
    EXPECT_EQ(select->GetChosenSong(), 3);
    const size_t cues = sound.cues.size();
    // The wheel follows the same path as the buttons: backwards is down, forwards is up. At the
    // end of the list it makes no sound and does not wrap.
    select->Step(Press(&KaraokeMenuInput::wheelBack));  // at the last entry
    EXPECT_EQ(sound.cues.size(), cues);
    EXPECT_EQ(select->top + select->cursor, 10);
    // Each move stopped the preview before and started the new song's.
    EXPECT_EQ(PreviewsStarted(), 11);
    EXPECT_EQ(Previews(), std::vector<std::string>{"data/sound/stream/karaoke/select_ballade.adx"});
    // Going back up moves the cursor inside the visible rows first; the list stays at top 6, so
    // entry 9 is row 3.
    select->Step(Press(&KaraokeMenuInput::wheelForward));
    EXPECT_EQ(select->top + select->cursor, 9);
    EXPECT_EQ(select->cursor, 3);
}

TEST_F(KaraokeMenuScreens, AnEmptyOrShortListKeepsBothArrowsOffAndIgnoresMoves) {
    OpenSelect(10);
    EXPECT_EQ(select->count, 0);
    EXPECT_EQ(AnimOf(19), 9);
    EXPECT_EQ(AnimOf(20), 9);
    sound.cues.clear();
    select->Step(Press(&KaraokeMenuInput::down));
    select->Step(Press(&KaraokeMenuInput::up));
    // With no entry under the cursor there is nothing to confirm, so the screen must stay in state
    // 1 and not enter the style step.
    select->Step(Press(&KaraokeMenuInput::confirm));
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_EQ(select->state, 1);
    delete select;
    select = nullptr;
    // Context 16 has three songs, fewer than the five rows, so there is nothing to scroll to in
    // either direction.
    OpenSelect(16);
    EXPECT_EQ(AnimOf(19), 9);
    EXPECT_EQ(AnimOf(20), 9);
}

TEST_F(KaraokeMenuScreens, SoloSongsLeaveWithTheSecondStyleAndCancellingTheStyleReturnsToTheList) {
    OpenSelect(15);
    // The free visit's order starts 6, 7, 8, 9, 10, 0, 1, so six moves from the top land on song
    // 1, a solo.
    for (int i = 0; i < 6; ++i) select->Step(Press(&KaraokeMenuInput::down));
    ASSERT_EQ(select->GetChosenSong(), 1);
    select->Step({});
    EXPECT_TRUE(select->Base(18)->IsHidden());  // a solo song has no second button
    select->Step(Press(&KaraokeMenuInput::confirm));
    // State 3 is the style step. A solo enters it with style 1 already set, whereas a duet enters
    // with style 0.
    EXPECT_EQ(select->state, 3);
    EXPECT_EQ(select->style, 1);
    select->Step(Press(&KaraokeMenuInput::left));  // no choice for a solo song
    EXPECT_EQ(select->style, 1);
    // Cancel in the style step: back to the list with the style reset and the preview still playing.
    const int32_t previews = PreviewsStarted();
    select->Step(Press(&KaraokeMenuInput::cancel));
    EXPECT_EQ(select->state, 1);
    EXPECT_EQ(select->style, 0);
    EXPECT_EQ(select->cancelled, 0);
    // An unchanged count together with the same path shows that the preview ran on through the
    // style step and was not restarted.
    EXPECT_EQ(PreviewsStarted(), previews);
    EXPECT_EQ(Previews(), std::vector<std::string>{"data/sound/stream/karaoke/select_enka.adx"});
    // Confirm, confirm the style, then confirm the decision once it has played: done with style 1.
    select->Step(Press(&KaraokeMenuInput::confirm));
    select->Step(Press(&KaraokeMenuInput::confirm));
    ASSERT_EQ(select->state, 2);
    ASSERT_NE(select->decision, nullptr);
    // Marks the decision animation as finished by hand, so the test need not play its frames. The
    // confirm then moves state 2 to 4, and a second finished animation moves 4 to 5, the end of
    // the screen.
    select->decision->m_flags |= kCseAtEnd;
    select->Step(Press(&KaraokeMenuInput::confirm));
    EXPECT_EQ(select->state, 4);
    select->decision->m_flags |= kCseAtEnd;
    select->Step({});
    EXPECT_EQ(select->state, 5);
    EXPECT_EQ(select->style, 1);
    EXPECT_EQ(select->GetChosenSong(), 1);
}

TEST_F(KaraokeMenuScreens, TheStyleMovesBetweenTwoButtonsAndCancelOnlyWorksWhenNotAskedAgain) {
    // Context 8 starts on song 5, a duet, so both style buttons are in play.
    OpenSelect(8);
    select->Step(Press(&KaraokeMenuInput::confirm));
    ASSERT_EQ(select->state, 3);
    EXPECT_EQ(select->style, 0);
    select->Step(Press(&KaraokeMenuInput::right));
    EXPECT_EQ(select->style, 1);
    EXPECT_EQ(AnimOf(17), 1);
    EXPECT_EQ(AnimOf(18), 4);
    // A second press to the right stays on style 1: the two buttons do not wrap round.
    select->Step(Press(&KaraokeMenuInput::right));
    EXPECT_EQ(select->style, 1);
    select->Step(Press(&KaraokeMenuInput::left));
    EXPECT_EQ(select->style, 0);
    // Two cancels are needed: the first leaves the style step for the list, and the second leaves
    // the list and sets cancelled.
    select->Step(Press(&KaraokeMenuInput::cancel));
    select->Step(Press(&KaraokeMenuInput::cancel));
    EXPECT_EQ(select->cancelled, 1);
    EXPECT_EQ(sound.cues.back(), kKaraokeCancelCue);
    delete select;
    select = nullptr;
    OpenSelect(4, 1);  // the partner asked for another song
    sound.cues.clear();
    // After the partner has asked for another song the visit cannot be backed out of, so cancel is
    // ignored without even a cue.
    select->Step(Press(&KaraokeMenuInput::cancel));
    EXPECT_EQ(select->cancelled, 0);
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_TRUE(select->Base(25)->IsHidden());  // no button help while asked again
}

TEST_F(KaraokeMenuScreens, TheMouseHoversRowsOfExistingEntriesOnly) {
    OpenSelect(9);  // two songs
    KaraokeMenuInput hover;
    hover.mouseInUse = true;
    hover.mouseX = 300;
    // Rows start at y 188 and are 91 high; the extra 10 keeps the pointer clear of the edge. That
    // gives 289 for the second row and 471 for the fourth.
    hover.mouseY = 188 + 91 + 10;  // the second row
    select->Step(hover);
    EXPECT_EQ(select->cursor, 1);
    EXPECT_EQ(select->GetChosenSong(), 2);
    hover.mouseY = 188 + 3 * 91 + 10;  // the fourth row has no entry
    select->Step(hover);
    // Hovering an empty row leaves the cursor on the last valid entry, so the chosen song stays
    // inside the list.
    EXPECT_EQ(select->cursor, 1);
}

TEST_F(KaraokeMenuScreens, TheSongFiguresShowTheRecordedScoresAndADashForANeverSungSong) {
    zelk_test::KaraokeRecordSpec spec;
    // Of the three values, 850 comes out as the last score and 1000 as the best, as the figures
    // below show. Song 10 is left unset and so counts as never sung.
    spec.songs[6] = {3, 850, 1000};
    Record(spec);
    OpenSelect(0);  // song 6, then 10 (a best of 1000 reaches 900)
    ASSERT_EQ(select->count, 2);
    // The figures' nodes are read as they stand after a draw, so each change of cursor needs
    // another Draw() before the nodes are checked.
    select->Draw();
    // node: -1 hidden, else the frame it is frozen at (-2: shown, not frozen).
    const auto node = [](CSEObj* obj, int n) {
        // A node's key is the object's index in the upper 16 bits and the node number in the lower
        // 16: index 2, node 7 gives 0x20007.
        CSENodeRecord* r = obj->FindNode(static_cast<uint32_t>(obj->GetIndex()) << 16 | static_cast<uint32_t>(n));
        // A missing node gives -3, a value no case expects, so a wrong node number fails instead
        // of passing as hidden.
        if (r == nullptr) return -3;
        // Hidden is tested before frozen, so a node with both flags reports -1 whatever frame it
        // holds.
        if ((r->flags & kCseNodeForcedHidden) != 0) return -1;
        return (r->flags & kCseNodeFrozen) != 0 ? static_cast<int>(r->frame) : -2;
    };
    struct Expect {
        const char* what;
        CSEObj* obj;
        std::vector<std::pair<int, int>> nodes;  // (node, state)
    };
    // Each tier has its own set of digit nodes and a label. In the best figure nodes 7 to 10 are
    // the digits of 1000 and node 11 is tier A's label. For 850 the tier B set is used, with its
    // thousands node 13 hidden and 8, 5, 0 in nodes 14 to 16. Frame 10 in a ones node is the dash.
    const Expect expects[] = {
        {"best 1000 in tier A", select->Base(15),
         {{7, 1}, {8, 0}, {9, 0}, {10, 0}, {11, -2}, {13, -1}, {17, -1}, {19, -1}, {22, -1}, {23, -1}}},
        {"last 850 in tier B", select->Base(16),
         {{7, -1}, {11, -1}, {13, -1}, {14, 8}, {15, 5}, {16, 0}, {17, -2}, {19, -1}, {23, -1}}},
        {"the first row: best 1000", select->rows[0],
         {{28, -2}, {29, 1}, {30, 0}, {31, 0}, {32, 0}, {33, -2}, {35, -1}, {42, -1}, {46, -1}}},
        {"the second row: never sung", select->rows[1],
         {{28, -1}, {33, -1}, {40, -1}, {42, -2}, {43, -1}, {44, -1}, {45, -1}, {46, 10}, {47, -2}}},
    };
    for (const Expect& e : expects) {
        ASSERT_NE(e.obj, nullptr) << e.what;
        for (const auto& [n, state] : e.nodes) EXPECT_EQ(node(e.obj, n), state) << e.what << " node " << n;
    }
    // The cursor on the never-sung song: both figures show only the dash and tier C's label.
    select->Step(Press(&KaraokeMenuInput::down));
    ASSERT_EQ(select->GetChosenSong(), 10);
    select->Draw();
    for (CSEObj* figure : {select->Base(15), select->Base(16)}) {
        EXPECT_EQ(node(figure, 22), 10);
        EXPECT_EQ(node(figure, 23), -2);
        for (int n : {7, 8, 9, 10, 11, 13, 17, 19, 20, 21}) EXPECT_EQ(node(figure, n), -1) << n;
    }
}

TEST_F(KaraokeMenuScreens, TheMenuWindowOffersTheFlashbackAndLeavingOnlyInFreeVisits) {
    struct Case {
        int32_t context;
        uint32_t mask;
        bool flashback, leave;
    };
    // The masks 0x100 and 0x200 sit on either side of the boundary: bit 8 does not unlock the
    // flashback but bit 9 does, and so does the top bit, 31. Context 14 has plenty of high bits
    // set and still offers neither option, so the visit's context has to allow it too.
    const Case cases[] = {{14, 0xFFFFFE00u, false, false}, {15, 0, false, true}, {15, 0x200u, true, true},
                          {17, 0x80000000u, true, true}, {16, 0x100u, false, true}};
    for (const Case& c : cases) {
        // The record is rewritten before the window is built, so no case inherits the mask of the
        // one before.
        zelk_test::KaraokeRecordSpec spec;
        spec.flashbackMask = c.mask;
        Record(spec);
        KaraokeCSEWindow w(slot, c.context);
        EXPECT_EQ(w.IsAvailable(3), c.flashback) << c.context << " mask " << c.mask;
        EXPECT_EQ(w.IsAvailable(5), c.leave) << c.context;
        EXPECT_TRUE(w.IsAvailable(0) && w.IsAvailable(1) && w.IsAvailable(2) && w.IsAvailable(4));
    }
}

// The texts a font printed lately (its last eight).
std::vector<std::string> RecentPrints(const CFont& font) {
    std::vector<std::string> texts;
    // The font keeps eight recent texts, so the count is capped there; with fewer prints, just the
    // filled entries are read. The caller searches the result and does not depend on its order.
    for (int32_t i = 0; i < std::min(font.m_prints, 8); ++i) texts.emplace_back(font.m_recent[i].text);
    return texts;
}

TEST_F(KaraokeMenuScreens, TheMenuWindowNamesTheVisitsSingerFromTheNameTable) {
    CFont font;
    zelk_test::CseProjects::Pump();  // the face files are not there: the built-in face draws
    font.UpdatePages();
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    // The global font and the name table outlive this test, so both are saved here and put back at
    // the end. Otherwise later tests would see the test names and a pointer to a font that no
    // longer exists.
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    const char* saved[kKaraokeNameEntries];
    std::copy(std::begin(KaraokePerformerTexts), std::end(KaraokePerformerTexts), saved);
    KaraokePerformerTexts[0] = "Tester Partner";
    KaraokePerformerTexts[15] = "Tester Singer";
    // Entry 9 gets a text that must not appear: the context 9 case expects the name from
    // GetCabaikuGirlName(1), so a screen that read the table here would fail.
    KaraokePerformerTexts[9] = "Tester Placeholder";  // the raised hostess's entry shows her own name
    struct Case {
        int32_t context;
        std::string name;
    };
    const Case cases[] = {{0, "Tester Partner"}, {15, "Tester Singer"}, {9, GetCabaikuGirlName(1)}};
    for (const Case& c : cases) {
        KaraokeCSEWindow w(slot, c.context);
        // Two steps take the window through its opening to state 2, where it is ready for input.
        w.Step({});
        w.Step({});
        // The count before drawing proves that this Draw() printed something, so the texts
        // searched are not all left over from the previous case.
        const int32_t before = font.m_prints;
        w.Draw();
        EXPECT_GT(font.m_prints, before) << c.context;
        const std::vector<std::string> texts = RecentPrints(font);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.name), texts.end()) << c.context;
    }
    std::copy(std::begin(saved), std::end(saved), KaraokePerformerTexts);
    g_pFont = savedFont;
}

TEST_F(KaraokeMenuScreens, TheMenuWindowMovesWithinItsRowsAndIgnoresAnUnavailableChoice) {
    menu = new KaraokeCSEWindow(slot, 15);  // no performance seen: the flashback is unavailable
    menu->Step({});
    menu->Step({});
    ASSERT_EQ(menu->state, 2);
    // Sends one frame with one button and returns the resulting choice, so the expectations below
    // read as a walk over the options.
    const auto press = [this](bool KaraokeMenuInput::*button) {
        KaraokeMenuInput in;
        in.*button = true;
        menu->Step(in);
        return menu->choice;
    };
    // Options 0 to 2 form the top row and 3 to 5 the bottom one. Left and right stop at the row's
    // ends, while up and down keep the column: 2 goes down to 5, and 3 goes up to 0.
    EXPECT_EQ(press(&KaraokeMenuInput::left), 0);
    EXPECT_EQ(press(&KaraokeMenuInput::right), 1);
    EXPECT_EQ(press(&KaraokeMenuInput::right), 2);
    EXPECT_EQ(press(&KaraokeMenuInput::right), 2);  // no wrap into the bottom row
    EXPECT_EQ(press(&KaraokeMenuInput::down), 5);
    EXPECT_EQ(press(&KaraokeMenuInput::left), 4);
    EXPECT_EQ(press(&KaraokeMenuInput::left), 3);
    EXPECT_EQ(press(&KaraokeMenuInput::left), 3);
    // Option n is drawn by object n + 1. An unavailable option can still be selected; it shows
    // animation 10 while selected and 9 once the choice has moved away.
    EXPECT_EQ(menu->objects[1 + 3]->m_animId, 10);  // the unavailable option's selected look
    sound.cues.clear();
    EXPECT_EQ(press(&KaraokeMenuInput::confirm), 3);
    EXPECT_EQ(menu->state, 2);  // confirming it does nothing
    EXPECT_TRUE(sound.cues.empty());
    EXPECT_EQ(press(&KaraokeMenuInput::up), 0);
    EXPECT_EQ(menu->objects[1 + 3]->m_animId, 9);
    // The mouse picks the option under it; confirming an available one closes the window.
    KaraokeMenuInput hover;
    hover.mouseInUse = true;
    hover.mouseX = 900;
    hover.mouseY = 500;
    menu->Step(hover);
    EXPECT_EQ(menu->choice, 5);
    EXPECT_EQ(press(&KaraokeMenuInput::confirm), 5);
    EXPECT_EQ(menu->state, 3);
    EXPECT_EQ(sound.cues.back(), kKaraokeDecideCue);
    EXPECT_EQ(menu->objects[1 + 5]->m_animId, 5);
    // The window waits in state 3 for the chosen option's animation to end. Setting the flag by
    // hand ends it at once, and the next step reaches state 4.
    menu->objects[1 + 5]->m_flags |= kCseAtEnd;
    menu->Step({});
    EXPECT_EQ(menu->state, 4);
}

}  // namespace
