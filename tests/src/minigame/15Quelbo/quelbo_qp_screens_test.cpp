/*
 * Drives the quick press's 2D panels directly, with no question sequence behind them: four-choice
 * rows, penalty strikes and counters, the lock-out tracker, association hints and contestants'
 * name plates. A test loads or builds a panel, steps it by calling Update once per frame, and
 * calls Draw when the printed text matters. Results are read back from animation numbers, stamps,
 * recorded sound cues and the print records of a font that the fixture puts in place. The match
 * fixture underneath supplies the app, its two contestants and the root screen, which the finger
 * and plate tests reach through g_pQuelbo2D.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_name_plate_2d.h"
#include "src/minigame/15Quelbo/quelbo_penalty_2d.h"
#include "src/minigame/15Quelbo/quelbo_penalty_tracker.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_rensou_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_yontaku_2d.h"
#include "src/msg/language_index.h"
#include "tests/src/minigame/15Quelbo/quelbo_qp_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {

using namespace mng_quelbo;
using quelbo_test::AnimOf;
using quelbo_test::QueuedOf;
using quelbo_test::ShownNow;
using quelbo_test::StampOf;

// Puts a font of its own behind g_pFont for the length of a test, so that text drawn by a panel
// can be read back from the font's print counter and its recent records.
class QuickPressPanels : public quelbo_test::QuickPressMatch {
protected:
    // The texts printed since `from`, in order.
    std::vector<std::string> PrintsSince(int32_t from) const {
        // The records are indexed modulo 8, so `from` has to be taken right before the draw and at
        // most eight texts can be read back. With from at 6, three prints sit in records 6, 7 and
        // 0; a ninth print would land on the first one's record.
        std::vector<std::string> out;
        for (int32_t i = from; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        return out;
    }
    void SetUp() override {
        QuickPressMatch::SetUp();
        saved = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override {
        // The font is a member of the fixture and dies with it, so the global pointer has to be
        // put back before the test object goes.
        g_pFont = saved;
        QuickPressMatch::TearDown();
    }
    CFont font;
    CFont* saved = nullptr;
};

// ---- four choices

TEST_F(QuickPressPanels, AQuestionWithTwoAnswersOpensAndDrawsTwoRows) {
    CYontaku2D screen;
    ASSERT_TRUE(Load(screen));
    CQuizQuestion q;
    q.SetAnswerCount(2);
    q.Answers[0].SetText("north");
    q.Answers[1].SetText("south");
    screen.SetQuestion(&q);
    screen.Open(0);
    EXPECT_TRUE(ShownNow(screen.Rows[0]));
    EXPECT_TRUE(ShownNow(screen.Rows[1]));
    EXPECT_TRUE(screen.Rows[2]->IsHidden());
    EXPECT_TRUE(screen.Rows[3]->IsHidden());
    EXPECT_EQ(QueuedOf(screen.Rows[1]), 3) << "a human's rows";
    // The rows stand 72 design units apart; the objects hold screen units, hence the scale factor.
    EXPECT_FLOAT_EQ(screen.Rows[1]->m_y - screen.Rows[0]->m_y, 72.0f * kDesignScale);
    const int32_t from = font.m_prints;
    screen.Draw();
    EXPECT_EQ(PrintsSince(from), (std::vector<std::string>{"north", "south"}));
    // Record `from` is the first row's print, drawn in plain white while the row is open to a
    // human.
    EXPECT_EQ(font.m_recent[from % 8].colour, 0xFFFFFFFFu);
    // A second Open changes nothing; the computer's Reopen keeps the ruled-out row.
    screen.SetChoiceState(0, kChoiceRuledOut);
    screen.Open(1);
    // The mode stays at the 0 of the first Open, although the second call passed 1.
    EXPECT_EQ(screen.OpponentMode, 0);
    screen.Reopen(1);
    EXPECT_EQ(screen.States[0], kChoiceRuledOut);
    // Reopen picks the animation row by row: 5 for the row ruled out, 4 for a row the computer may
    // still take.
    EXPECT_EQ(AnimOf(screen.Rows[0]), 5);
    EXPECT_EQ(screen.States[1], kChoiceCpu);
    EXPECT_EQ(AnimOf(screen.Rows[1]), 4);
    EXPECT_EQ(screen.MarkerShown, 1);
    screen.Close();
    EXPECT_EQ(AnimOf(screen.Rows[1]), 1);
    EXPECT_EQ(screen.IsOpen, 0);
    screen.Close();  // closed: nothing
}

// The finger belongs to the root screen and not to the choice screen, so the test watches
// g_pQuelbo2D's pointer while the choice screen steers it. Coming from hidden it is put straight
// on its row; once shown it keeps its place and only its target moves on.
TEST_F(QuickPressPanels, TheFingerJumpsToTheFirstRowItIsGivenAndGlidesToTheNext) {
    CYontaku2D screen;
    ASSERT_TRUE(Load(screen));
    CQuizQuestion q;
    q.SetAnswerCount(4);
    screen.SetQuestion(&q);
    screen.Open(0);
    FingerPointer& finger = *g_pQuelbo2D->Finger;
    screen.SetCursor(1);
    screen.Draw();
    EXPECT_EQ(finger.Shown, 1);
    EXPECT_EQ(finger.X, finger.TargetX) << "jumped";
    // After the jump Y equals the target, so this is the exact place of row 1, and the next target
    // must lie one row pitch of 72 design units from it.
    const float row1 = finger.Y;
    screen.SetCursor(2);
    screen.Draw();
    EXPECT_NE(finger.TargetY, finger.Y) << "gliding";
    EXPECT_FLOAT_EQ(finger.TargetY - row1, 72.0f * kDesignScale);
    screen.SetCursor(-1);
    EXPECT_EQ(finger.Shown, 0);
}

// ---- the penalty screen and the lock-out tracker

TEST_F(QuickPressPanels, TheStrikeSlotsComeInOneAfterTheOtherEachWithItsCue) {
    CPenalty2D screen(0);
    ASSERT_TRUE(Load(screen));
    screen.ShowFrame(0, 1);
    EXPECT_EQ(screen.Panels[0]->FrameShown, 0) << "no frame before the strikes open";
    screen.OpenStrikes();
    const uint32_t cue = QuelboCue(605, 9);
    std::vector<int> cueFrames, shownFrames;
    for (int f = 1; f <= 40; ++f) {
        const size_t before = sound.Count(cue);
        // The two slots' Shown flags are added up, so a rise of the sum across one Update marks
        // the frame in which a slot came in.
        const int shownBefore = screen.Panels[0]->Slots[0].Shown + screen.Panels[0]->Slots[1].Shown;
        screen.Update();
        if (sound.Count(cue) > before) cueFrames.push_back(f);
        if (screen.Panels[0]->Slots[0].Shown + screen.Panels[0]->Slots[1].Shown > shownBefore) shownFrames.push_back(f);
    }
    // The first slot after a sixth of a second's wait, the second a third of a second's wait later; each
    // slot's cue when its five-frame countdown, begun in the frame it shows, runs out (both contestants).
    EXPECT_EQ(shownFrames, (std::vector<int>{11, 32}));
    // Five frames counted with the showing frame itself: 11 to 15 for the first slot and 32 to 36
    // for the second.
    EXPECT_EQ(cueFrames, (std::vector<int>{15, 36}));
    // The list above notes a frame once even when both contestants' cues sound in it, so two
    // entries there stand for four cues here.
    EXPECT_EQ(sound.Count(cue), 4u);
}

TEST_F(QuickPressPanels, TheCounterShowsTensAndOnesAndStrikesKeepTheirState) {
    CPenalty2D screen(0);
    ASSERT_TRUE(Load(screen));
    // The ones are stamped last: 8 shows 0 and 8, 123 shows 9 and 3.
    screen.SetCounter(1, 8);
    // A stamp reads as 1000 times the animation plus the frame, so 3008 is frame 8 of animation 3.
    EXPECT_EQ(StampOf(screen.Counters[1]), 3008.0f);
    screen.SetCounter(1, 123);
    EXPECT_EQ(StampOf(screen.Counters[1]), 3003.0f);
    screen.OpenStrikes();
    // Forty frames are enough for both slots, since the second one shows on frame 32 and sounds on
    // frame 36.
    for (int f = 0; f < 40; ++f) screen.Update();
    screen.SetStrike(0, 0, 1);
    EXPECT_EQ(AnimOf(screen.Panels[0]->Slots[0].Slot), 5);
    EXPECT_EQ(AnimOf(screen.Panels[0]->Slots[0].Cross), 0);
    // Animation 3 is planted as a mark: a repeated strike that restarted the cross would put it
    // back to 0.
    screen.Panels[0]->Slots[0].Cross->SetAnim(3, 0);
    screen.SetStrike(0, 0, 1);
    EXPECT_EQ(AnimOf(screen.Panels[0]->Slots[0].Cross), 3) << "held already: nothing";
    screen.SetStrike(0, 2, 1);  // no third slot
}

// Contestant 1 counts on object 3 in both games. Contestant 0 has object 1 in the one-player game,
// while the two-player game makes an extra object with the same index 3 and stands it at design x
// -800.
TEST_F(QuickPressPanels, TheTwoPlayerGameCountsContestant0OnACopyOfItsOpponentsCounter) {
    for (int32_t twoPlayer : {0, 1}) {
        CPenalty2D screen(twoPlayer);
        ASSERT_TRUE(Load(screen));
        EXPECT_EQ(screen.Counters[1], screen.Obj(3)) << twoPlayer;
        if (twoPlayer == 0) {
            EXPECT_EQ(screen.Counters[0], screen.Obj(1));
            EXPECT_EQ(screen.CounterCopy, nullptr);
        } else {
            ASSERT_NE(screen.CounterCopy, nullptr);
            EXPECT_EQ(screen.Counters[0], screen.CounterCopy);
            EXPECT_EQ(screen.CounterCopy->GetIndex(), 3);
            EXPECT_FLOAT_EQ(screen.CounterCopy->m_x, DesignToScreenX(-800.0f));
        }
    }
}

// Walks the tracker through its states in order: inactive, started, locked out, freed, out and
// stopped. A miss counts only after Start, the first one locks the contestant for a time, and the
// second one puts them out until Stop.
TEST_F(QuickPressPanels, AFirstMissLocksOutFor540FramesAndASecondPutsTheContestantOut) {
    CPenaltyTracker tracker;
    ASSERT_TRUE(Load(tracker));
    EXPECT_TRUE(tracker.CanPress(0));
    EXPECT_TRUE(tracker.JustFreed(1)) << "inactive: free";
    tracker.AddMiss(0);
    EXPECT_EQ(tracker.Records[0]->Misses, 0) << "inactive: no miss";
    tracker.Start();
    tracker.AddMiss(0);
    // 540 frames are nine seconds at 60 frames a second, yet the counter below begins at 8.
    EXPECT_EQ(tracker.Records[0]->Frames, 540);
    EXPECT_EQ(app->Contestants->Models[0].MaskShown, 1);
    EXPECT_EQ(tracker.Screen->CounterShown[0], 1);
    EXPECT_EQ(StampOf(tracker.Screen->Counters[0]), 3008.0f) << "8 seconds";
    EXPECT_FALSE(tracker.CanPress(0));
    EXPECT_TRUE(tracker.CanPress(1));
    int freedAt = -1, freedFrames = 0;
    // Runs 60 frames past the end of the lock-out, so that a JustFreed which stayed set or came
    // back would raise freedFrames above 1.
    for (int f = 1; f <= 600; ++f) {
        tracker.Update();
        if (tracker.JustFreed(0)) {
            ++freedFrames;
            freedAt = f;
        }
    }
    EXPECT_EQ(freedAt, 540);
    EXPECT_EQ(freedFrames, 1) << "one frame only";
    EXPECT_TRUE(tracker.CanPress(0));
    EXPECT_EQ(app->Contestants->Models[0].MaskShown, 0);
    EXPECT_EQ(tracker.Screen->CounterShown[0], 0);
    EXPECT_EQ(sound.Count(QuelboCue(605, 11)), 8u) << "the one-player game ticks each whole second";
    EXPECT_EQ(sound.Count(QuelboCue(862, 32)), 1u);
    tracker.AddMiss(0);
    EXPECT_TRUE(tracker.IsOut(0));
    EXPECT_FALSE(tracker.CanPress(0));
    // Contestant 1 has no miss, so the question still has somebody who can press.
    EXPECT_FALSE(tracker.BothOut());
    // Past two misses nothing changes: no third strike, no lock-out.
    tracker.AddMiss(0);
    EXPECT_EQ(tracker.Records[0]->Misses, 2);
    EXPECT_EQ(tracker.Records[0]->Frames, 0);
    tracker.Stop();
    EXPECT_TRUE(tracker.CanPress(0)) << "stopped: free again";
}

TEST_F(QuickPressPanels, TheEndOfALockOutSoundsForContestant1OnlyInTheTwoPlayerGame) {
    for (int32_t twoPlayer : {0, 1}) {
        SCOPED_TRACE(twoPlayer);
        // Set before the tracker is made and loaded, because its sounds and its counters differ
        // between the two games.
        app->TwoPlayer = uint8_t(twoPlayer);
        // The sound record outlives a pass of the loop; without clearing it the second pass would
        // count the first one's cues too.
        sound.cues.clear();
        CPenaltyTracker tracker;
        ASSERT_TRUE(Load(tracker));
        tracker.Start();
        tracker.AddMiss(1);
        for (int f = 1; f <= 600; ++f) tracker.Update();
        EXPECT_TRUE(tracker.CanPress(1));
        EXPECT_EQ(sound.Count(QuelboCue(858, 29)), twoPlayer != 0 ? 1u : 0u);
        EXPECT_EQ(sound.Count(QuelboCue(862, 32)), twoPlayer != 0 ? 1u : 0u);
        EXPECT_EQ(sound.Count(QuelboCue(605, 11)), 0u) << "only contestant 0 ticks";
    }
}

// ---- the association screen

TEST_F(QuickPressPanels, HintsAppearOneAfterAnotherAndHoldWhilePaused) {
    CRensou2D screen;
    ASSERT_TRUE(Load(screen));
    const char* texts[kRensouHints] = {"h0", "h1", "h2", "h3", "h4", "h5", "h6", "h7", nullptr};
    for (int32_t i = 0; i < kRensouHints; ++i) screen.SetHintText(i, texts[i]);
    screen.Open();
    // Two seconds between hints are 120 frames. The first hint is there at once, at full alpha,
    // and the start has its own cue.
    screen.StartHints(2.0f);
    EXPECT_EQ(sound.Count(QuelboCue(605, 7)), 1u);
    EXPECT_EQ(screen.Hints[0]->Alpha, 1.0f);
    std::vector<int> reveals;
    for (int f = 1; f <= 1100; ++f) {
        // The pause is set before the update of frame 150 and lifted before that of frame 250, so
        // updates 150 to 249 do not count. Hint 2, due at 240, therefore comes at 340.
        if (f == 150) screen.Pause(1);
        if (f == 250) screen.Pause(0);
        const int before = screen.Current;
        screen.Update();
        if (screen.Current != before && screen.Current < kRensouHints) reveals.push_back(f);
    }
    // Hint 1 after 120 frames, the others every 120 with the 100 paused frames in between.
    EXPECT_EQ(reveals, (std::vector<int>{120, 340, 460, 580, 700, 820, 940, 1060}));
    // Hint 1 was on screen during the pause, so its object must have been let go again when the
    // pause ended.
    EXPECT_EQ(screen.Hints[1]->Object->m_flags & kCseHeld, 0u);
    const int32_t from = font.m_prints;
    screen.Draw();
    EXPECT_EQ(font.m_prints - from, 8) << "the plate without a text draws nothing";
    screen.Close();
    int frames = 0;
    // The bound of 100 turns a fade that does not finish into a failed count instead of an endless
    // loop.
    while (screen.Hints[0]->Alpha > 0.0f && frames < 100) {
        screen.Update();
        ++frames;
    }
    EXPECT_EQ(frames, 10) << "a sixth of a second";
}

// ---- the name plates

TEST_F(QuickPressPanels, TheRankStampsItsFormAndDigit) {
    CNamePlateB2D plate(g_pQuelbo2D->NamePlateLayout, 0);
    struct Case {
        int32_t rank;
        float form, digit;
    };
    // Ranks 0 to 9 use form 2000 and frame 9 minus the rank, so rank 0 gives 3009 and rank 9 gives
    // 3000. From 10 on the form is 2001 and the frame is the rank minus 10, held at 9: 25 would
    // give 15 and shows 9. A rank of -1 ends on that same last frame.
    const Case cases[] = {{0, 2000.0f, 3009.0f}, {9, 2000.0f, 3000.0f}, {10, 2001.0f, 4000.0f},
                          {25, 2001.0f, 4009.0f}, {-1, 2001.0f, 4009.0f}};
    for (const Case& c : cases) {
        plate.SetRank(c.rank);
        EXPECT_EQ(StampOf(plate.Objects[0]), c.form) << c.rank;
        EXPECT_EQ(StampOf(plate.Objects[1]), c.digit) << c.rank;
    }
}

TEST_F(QuickPressPanels, PlateTextsFadeWithThePlateAndLongTextsAreCut) {
    CNamePlateB2D plate(g_pQuelbo2D->NamePlateLayout, 1);
    // The name holds printf conversions, so a plate that passed it to the font as a format would
    // read arguments that are not there.
    app->Players[1]->SetName("%s%n");
    // Thirteen bytes and a double-byte character across the venue's 24: both cut on a whole character.
    plate.SetArea("ABCDEFGHIJKLM");
    std::string venue(23, 'v');
    venue += quelbo_test::Sjis("あ");
    plate.SetVenue(venue.c_str());
    EXPECT_STREQ(plate.Area, "ABCDEFGHIJKL");
    EXPECT_EQ(std::strlen(plate.Venue), 23u);
    plate.Open();
    plate.Open();
    EXPECT_EQ(AnimOf(plate.Objects[0]), 0);
    // The text takes a third of a second, 20 frames, to reach full alpha.
    for (int f = 0; f < 20; ++f) plate.Update();
    EXPECT_EQ(plate.TextAlpha, 1.0f);
    int32_t from = font.m_prints;
    plate.Draw();
    EXPECT_EQ(PrintsSince(from), (std::vector<std::string>{"%s%n", "ABCDEFGHIJKL", std::string(23, 'v')}))
        << "the name is printed as it is";
    plate.SetVenue("");
    from = font.m_prints;
    plate.Draw();
    EXPECT_EQ(font.m_prints - from, 2) << "no venue line";
    plate.Close();
    int frames = 0;
    while (plate.TextAlpha > 0.0f && frames < 100) {
        plate.Update();
        ++frames;
    }
    // One frame either way is allowed, since a float alpha lowered in small steps can reach zero a
    // step early or late.
    EXPECT_NEAR(frames, 20, 1) << "a third of a second";
    from = font.m_prints;
    plate.Draw();
    EXPECT_EQ(font.m_prints, from);
}

// The area keeps at most 12 bytes and the venue 24, and a character that would cross the limit is
// dropped whole. Text without such a cut must come through unchanged.
TEST_F(QuickPressPanels, UnicodePlateTextsAreCutOnAWholeCharacter) {
    CNamePlateB2D plate(g_pQuelbo2D->NamePlateLayout, 0);
    // U+3042, U+00E9 and two kanji.
    const std::string a = "\xE3\x81\x82", e = "\xC3\xA9", tokyo = "\xE6\x9D\xB1\xE4\xBA\xAC";
    struct Case {
        bool venue;
        std::string text, kept;
    };
    // The cut ends the text: after 22 bytes a three-byte character would need byte 25, so it goes,
    // and the "w" behind it is not pulled forward although it would fit. After 21 bytes the same
    // character ends exactly on byte 24 and stays.
    const Case cases[] = {
        {false, tokyo + "\xE9\x83\xBD", tokyo + "\xE9\x83\xBD"},  // nine bytes: whole
        {false, tokyo + tokyo + tokyo, tokyo + tokyo},                // exactly twelve
        {false, std::string(10, 'a') + a, std::string(10, 'a')},      // the three-byte character would need 13
        {false, std::string(11, 'a') + e, std::string(11, 'a')},      // a two-byte one across the twelfth byte
        {true, std::string(22, 'v') + a + "w", std::string(22, 'v')},
        {true, std::string(21, 'v') + a + "w", std::string(21, 'v') + a},
        {true, tokyo + "\n" + a, tokyo + "\n" + a},  // a line break is kept
    };
    for (const Case& c : cases) {
        if (c.venue) plate.SetVenue(c.text.c_str());
        else plate.SetArea(c.text.c_str());
        EXPECT_EQ(std::string(c.venue ? plate.Venue : plate.Area), c.kept) << c.text;
    }
    // A text cut inside its last character ends at its terminator: nothing after it is read or copied.
    const char cut[][8] = {{'a', 'b', '\xF0', '\0', 'X', 'Y', 'Z', '\0'}, {'\xE3', '\x81', '\x82', '\xC3', '\0', 'X', 'Y', '\0'}};
    for (const char* text : cut) {
        // A new plate for each text keeps the previous text's bytes out of the buffer, whose rest
        // is compared with zeros below.
        CNamePlateB2D fresh(g_pQuelbo2D->NamePlateLayout, 0);
        fresh.SetArea(text);
        const size_t length = std::strlen(text);
        EXPECT_EQ(std::string(fresh.Area), std::string(text)) << length;
        EXPECT_EQ(std::string(fresh.Area + length + 1, sizeof fresh.Area - length - 1),
                  std::string(sizeof fresh.Area - length - 1, '\0'))
            << length;
    }
}

// The text has two half-width and two double-byte characters and is drawn twice, as name and as
// area, which gives eight quads: 0 to 3 for the name and 4 to 7 for the area.
TEST_F(QuickPressPanels, PlateTextsStepTheirCharactersByTheDesignPitch) {
    CNamePlateB2D plate(g_pQuelbo2D->NamePlateLayout, 0);
    const char* text = "AB\xE3\x81\x82\xE3\x81\x82";  // A, B and U+3042 twice
    app->Players[0]->SetName(text);
    plate.SetArea(text);
    plate.Open();
    for (int f = 0; f < 20; ++f) plate.Update();
    font.UpdatePages();
    zelk_test::ScopedBatchList batch;
    const int language = g_LanguageIndex;
    g_LanguageIndex = 0;  // a fixed-pitch language (only language 3 takes each glyph's own advance)
    plate.Draw();
    g_LanguageIndex = language;
    const std::vector<zelk_test::DrawnQuad> q = zelk_test::batched_quads();
    // Asserted and not merely expected, because the cases below index up to quad 7.
    ASSERT_EQ(q.size(), 8u);
    // Design sizes 26 (the name) and 14 (the area): glyphs of floor(s 0.9375) and a double-byte character
    // pitch of floor(s 0.875) in whole half-width steps (s = size k), a half-width character half of it.
    struct Case {
        size_t first;
        float glyph, half, full;
    };
    for (const Case& c : {Case{0, 19.0f, 8.0f, 16.0f}, Case{4, 10.0f, 4.0f, 8.0f}}) {
        EXPECT_FLOAT_EQ(q[c.first + 2].height(), c.glyph) << c.first;
        // A to B measures the half-width step and the two equal double-byte characters measure the
        // full one. The full step is twice the half one, 16 to 8 and 8 to 4, so two half-width
        // characters fill the room of one double-byte character.
        EXPECT_FLOAT_EQ(q[c.first + 1].left() - q[c.first].left(), c.half) << c.first;
        EXPECT_FLOAT_EQ(q[c.first + 3].left() - q[c.first + 2].left(), c.full) << c.first;
    }
}

TEST_F(QuickPressPanels, APlateStandsAtANodeOfTheObjectItIsGiven) {
    CNamePlateB2D plate(g_pQuelbo2D->NamePlateLayout, 0);
    CSEObj* anchor = g_pQuelbo2D->Common->GetObj(16);
    ASSERT_NE(anchor, nullptr);
    struct Case {
        uint32_t node;
        float dx, dy;
    };
    for (const Case& c : {Case{0x0000, 0.0f, 0.0f}, Case{0x0100, -7.0f, -61.0f}}) {
        float p[2] = {};
        anchor->AttachNodePosition(c.node, p, 1);
        // The node's position reaches p when the object is evaluated, so it is read after this
        // call.
        anchor->Evaluate();
        plate.SetPosition(c.node, anchor, c.dx, c.dy);
        EXPECT_EQ(plate.X, p[0] + c.dx) << c.node;
        EXPECT_EQ(plate.Y, p[1] + c.dy) << c.node;
        for (CSEObj* o : plate.Objects) EXPECT_EQ(o->m_x, plate.X) << c.node;
    }
    // The two anchors of the common screen are apart: the node chosen is the given object's.
    EXPECT_NE(g_pQuelbo2D->NamePlates[0]->X, g_pQuelbo2D->NamePlates[1]->X);
    // Through the root, an offset moves plate 0 by itself and plate 1, on the right, by its mirror.
    g_pQuelbo2D->PlaceNamePlates(0.0f, 0.0f);
    // Read after a placement with zero offsets, so the next placement's shift is measured from a
    // known base: plate 0 goes 12 right, plate 1 goes 12 left, and both go 4 along y.
    const float x0 = g_pQuelbo2D->NamePlates[0]->X, x1 = g_pQuelbo2D->NamePlates[1]->X;
    const float y0 = g_pQuelbo2D->NamePlates[0]->Y, y1 = g_pQuelbo2D->NamePlates[1]->Y;
    g_pQuelbo2D->PlaceNamePlates(12.0f, 4.0f);
    EXPECT_EQ(g_pQuelbo2D->NamePlates[0]->X, x0 + 12.0f);
    EXPECT_EQ(g_pQuelbo2D->NamePlates[1]->X, x1 - 12.0f);
    EXPECT_EQ(g_pQuelbo2D->NamePlates[0]->Y, y0 + 4.0f);
    EXPECT_EQ(g_pQuelbo2D->NamePlates[1]->Y, y1 + 4.0f);
    g_pQuelbo2D->PlaceNamePlates(0.0f, 0.0f);
    const float x = plate.X;
    plate.SetPosition(0x0000, nullptr, 5.0f, 5.0f);
    EXPECT_EQ(plate.X, x) << "no object: the plate stays";
}

}  // namespace
