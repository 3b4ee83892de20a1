// The judges' split of a score and the result sheet's shares and badge, and how the scoring and result
// states use them.
#include "src/minigame/06Karaoke/karaoke_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/file/file_archive.h"
#include "src/minigame/06Karaoke/karaoke_songs.h"
#include "src/string_tbl/text_tables.h"
#include "src/minigame/06Karaoke/karaoke_flashback.h"
#include "src/minigame/06Karaoke/karaoke_judge.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/06Karaoke/karaoke_fixture.h"
#include "tests/support/drawn_quads.h"

namespace {

using namespace mng_karaoke;

// Tens are dealt and the remainder below ten is lost, so 15 leaves 10 with the first judge. Scores
// outside 0 to 1000 are clamped first: 1200 deals like 1000 and -30 like 0.
TEST(KaraokeJudges, TheSplitGivesTensUpTo200AndDropsTheRest) {
    struct Case {
        int32_t score;
        int32_t judges[5];
        uint32_t draws;  // draws of the shared generator the split makes
    } cases[] = {
        {0, {0, 0, 0, 0, 0}, 0},
        {15, {10, 0, 0, 0, 0}, 0},
        {60, {20, 10, 10, 10, 10}, 0},  // the last 10 goes to judge 1 without a draw
        {1000, {200, 200, 200, 200, 200}, ~0u},
        {1200, {200, 200, 200, 200, 200}, ~0u},  // taken as 1000
        {-30, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        // A known start state lets an unchanged state prove that the split drew nothing.
        g_Random15State = 1234;
        int32_t judges[5];
        KaraokeSplitScore(c.score, judges);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(judges[j], c.judges[j]) << c.score << " judge " << j;
        // Just the value 0 is compared. The entry ~0u switches the check off where the number of
        // draws is not pinned down.
        if (c.draws == 0) { EXPECT_EQ(g_Random15State, 1234u) << c.score; }
    }
}

// Between the extremes the share of a judge depends on the random draws, so the rules are checked
// here instead of fixed values: multiples of ten, at most 200 for a judge, and a sum that loses
// nothing but the units.
TEST(KaraokeJudges, AnyScoreSplitsIntoItsTensWithNoJudgeAbove200) {
    for (int32_t score : {55, 61, 333, 754, 999}) {
        // Different seeds send the tens to different judges; the rules must hold whichever way
        // they fall.
        for (uint32_t seed : {0u, 7u, 32767u}) {
            g_Random15State = seed;
            int32_t judges[5];
            KaraokeSplitScore(score, judges);
            for (int32_t v : judges) {
                EXPECT_LE(v, 200);
                EXPECT_EQ(v % 10, 0);
            }
            // The integer division comes first and cuts the units, so 754 must sum to 750 and 999
            // to 990.
            EXPECT_EQ(std::accumulate(judges, judges + 5, 0), score / 10 * 10) << score << " seed " << seed;
        }
    }
}

// The first three shares are rounded from count over notes and the fourth is what is left of 100.
// One hit and two misses of three give 33 and 100 - 33 = 67. With 1, 1, 1, 0 the fourth share is 1
// although nothing was missed, because 3 * 33 is 99.
TEST(KaraokeResultSheet, SharesRoundAndTheMissShareTakesTheRest) {
    struct Case {
        int32_t counts[4];
        int32_t notes;
        int32_t shares[4];
    } cases[] = {
        {{3, 0, 0, 0}, 3, {100, 0, 0, 0}},
        {{1, 0, 0, 2}, 3, {33, 0, 0, 67}},
        {{1, 1, 1, 0}, 3, {33, 33, 33, 1}},
        {{0, 0, 0, 0}, 0, {0, 0, 0, 0}},
        {{1, 0, 0, 0}, 1000, {1, 0, 0, 99}},  // an occurring grade shows at least 1
        {{2, 1, 0, 0}, 0, {0, 0, 0, 0}},     // no notes judged: nothing is divided
    };
    for (const Case& c : cases) {
        int32_t shares[4];
        KaraokeGradeShares(c.counts, c.notes, shares);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(shares[k], c.shares[k]) << c.counts[0] << c.counts[1] << c.counts[2] << c.counts[3] << " share " << k;
    }
}

TEST(KaraokeResultSheet, BadgeAndRankUpSign) {
    struct Case {
        int32_t oldBest, score;
        bool badge, rankUp;
    } cases[] = {{640, 910, true, true}, {905, 950, true, false}, {750, 750, false, false}, {0, 640, true, false}};
    for (const Case& c : cases) {
        // The sign needs both a better score and a better rank. 905 to 950 beats the old best but
        // stays within rank 0, so it gives no sign, while 640 to 910 changes rank.
        EXPECT_EQ(c.score > c.oldBest && KaraokeRankUp(c.score, c.oldBest), c.rankUp) << c.oldBest << "->" << c.score;
    }
    // A smaller number is a better rank, and a limit belongs to the better side: 900 is still rank
    // 0 and 899 already rank 1.
    EXPECT_EQ(KaraokeRankOf(900), 0);
    EXPECT_EQ(KaraokeRankOf(899), 1);
    EXPECT_EQ(KaraokeRankOf(649), 4);
}

// The members hold what a test has made, so that TearDown frees it even when a failed ASSERT
// leaves the test early. A test that deletes one itself must set the pointer back to null.
class KaraokeAfterSong : public zelk_test::KaraokeTest {
protected:
    // The judge stage and the sheet go before the two layouts from whose slots they were made, and
    // the base class tears down last.
    void TearDown() override {
        delete judge;
        delete sheet;
        delete saiten;
        delete window;
        KaraokeTest::TearDown();
    }
    // Builds the judges' layout and gives its slot, which is good for as long as the saiten member
    // lives. Call it once in a test, since a second call would overwrite the pointer to the first
    // layout.
    int32_t JudgeSlot() {
        saiten = new CCSEObjAll("pjs_mg_karaoke_saiten", 0);
        EXPECT_TRUE(zelk_test::CseProjects::Build(*saiten));
        return saiten->GetSlot();
    }
    // Like JudgeSlot, for the window layout that the result sheet is made from; also one call in a
    // test.
    int32_t WindowSlot() {
        window = new CCSEObjAll("pjs_mg_karaoke_window", 0);
        EXPECT_TRUE(zelk_test::CseProjects::Build(*window));
        return window->GetSlot();
    }
    // A digit node: -1 hidden, else the frame it is frozen at.
    static int32_t Digit(CSEObj* obj, uint32_t node) {
        // Two more results stand for a node in an unexpected condition: -3 when the object has no
        // such node and -2 when it is shown but still running. Neither can be mistaken for a digit
        // or for the hidden value.
        CSENodeRecord* r = obj->FindNode(node);
        if (r == nullptr) return -3;
        if ((r->flags & kCseNodeForcedHidden) != 0) return -1;
        return (r->flags & kCseNodeFrozen) != 0 ? static_cast<int32_t>(r->frame) : -2;
    }
    // The value a group shows (its visible digits read from the ones upward), -1 when a digit is hidden
    // between shown ones.
    static int32_t Shown(CSEObj* obj, const std::vector<uint32_t>& onesUp) {
        int32_t value = 0, scale = 1;
        for (uint32_t node : onesUp) {
            const int32_t d = Digit(obj, node);
            // A hidden digit adds nothing but its place still counts, because the scale grows
            // either way. Digits 0, 6, 7 and a hidden one read as 760, and a fully hidden group
            // reads as 0.
            if (d >= 0) value += d * scale;
            scale *= 10;
        }
        return value;
    }
    // Counts how often a cue was recorded since the list was last cleared, which is why a test
    // that repeats cases clears it at the start of a case.
    int32_t Count(uint32_t cue) const { return static_cast<int32_t>(std::count(sound.cues.begin(), sound.cues.end(), cue)); }
    CCSEObjAll* saiten = nullptr;
    CCSEObjAll* window = nullptr;
    KaraokeCSEJudgeStage* judge = nullptr;
    KaraokeCSEResult* sheet = nullptr;
};

// Group 0 is the first judge with three places and group 5 the total with four. A total of 1000
// leaves its four digits and uses a separate figure made of nodes of its own.
TEST_F(KaraokeAfterSong, JudgeDigitsShowTheirValueWithOrWithoutLeadingZerosAndTheThousandFigure) {
    MountData();
    CSEObjJudgeNumber numbers(JudgeSlot());
    CSEObj* obj = numbers.obj;
    // The nodes are listed from the ones upward, so the numbers fall: 0x10104 is the ones digit
    // and 0x10102 the hundreds.
    const std::vector<uint32_t> judge1 = {0x10104, 0x10103, 0x10102};
    const std::vector<uint32_t> total = {0x10119, 0x10118, 0x10117, 0x10116};
    // These run the other way, from the leading 1 in 0x10002 down to the ones.
    const std::vector<uint32_t> thousand = {0x10002, 0x10003, 0x10004, 0x10005};
    // Made: the total shows four zeros, the judges nothing.
    for (uint32_t n : total) EXPECT_EQ(Digit(obj, n), 0);
    for (uint32_t n : judge1) EXPECT_EQ(Digit(obj, n), -1);
    struct Case {
        int32_t group, value;
        bool zeros;
        std::vector<int32_t> digits;  // from the ones upward
    } cases[] = {
        {0, 0, true, {0, 0, 0}},    {0, 5, false, {5, -1, -1}},       {0, 120, true, {0, 2, 1}},
        {0, 70, true, {0, 7, 0}},   {5, 0, false, {0, -1, -1, -1}},   {5, 987, false, {7, 8, 9, -1}},
        {5, 40, true, {0, 4, 0, 0}},
    };
    // The cases share one object, so a call must also undo what the previous one left. Value 5
    // without zeros has to hide the two zeros that value 0 had shown, and 120 has to bring those
    // places back.
    for (const Case& c : cases) {
        numbers.SetNumber(c.group, c.value, c.zeros);
        const std::vector<uint32_t>& nodes = c.group == 5 ? total : judge1;
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_EQ(Digit(obj, nodes[i]), c.digits[i]) << c.group << ":" << c.value << " place " << i;
        for (uint32_t n : thousand) EXPECT_EQ(Digit(obj, n), -1);
    }
    // 1000 is the one value tested that switches figures: the separate nodes show 1, 0, 0, 0 and
    // the normal total digits vanish.
    numbers.SetNumber(5, 1000, false);
    EXPECT_EQ(Digit(obj, 0x10002), 1);
    for (uint32_t n : {0x10003u, 0x10004u, 0x10005u}) EXPECT_EQ(Digit(obj, n), 0);
    for (uint32_t n : total) EXPECT_EQ(Digit(obj, n), -1);
}

// Follows the stage through its states: 4 while hidden, 1 for the reveals, 2 and 3 for the
// closing, then 4 again. The scores cover the three endings: 1000 has its own animation, while 760
// and 740 share one and differ in the cue.
TEST_F(KaraokeAfterSong, TheJudgesRevealOneBySecondThenTheTotalAndSeatTheSingers) {
    MountData();
    struct Case {
        int32_t score;
        int32_t closingAnim;
        uint32_t closingCue;
    } cases[] = {{1000, 3, 0x1db001c}, {760, 2, 0x1db0012}, {740, 2, 0x1db0013}};
    // The layout is built once and shared by the cases; the stage made from its slot is new for
    // each score.
    const int32_t slot = JudgeSlot();
    for (const Case& c : cases) {
        MakeGame();
        game->singers[0] = new KaraokeSinger(0, 0x630035);
        game->singers[1] = new KaraokeSinger(2, 0x630050);
        // A reaction other than 0 is set beforehand so that the later change to 0 can be seen.
        game->singers[0]->SetReaction(1);
        sound.cues.clear();
        judge = new KaraokeCSEJudgeStage(slot, c.score);
        EXPECT_EQ(judge->state, 4);
        EXPECT_TRUE(KaraokeIsHeldHidden(judge->stage));
        judge->Show();
        EXPECT_EQ(judge->state, 1);
        EXPECT_EQ(Count(kKaraokeJudgeDrumCue), 1);
        // Puts the stage's clock at a frame and runs one update, so a jump can pass several reveal
        // times at once.
        const auto at = [this](float frame) {
            judge->stage->m_time = frame;
            judge->Update();
        };
        CSEObj* digits = judge->numbers->obj;
        const auto judgeShows = [&](int j) {
            // The digit nodes of neighbouring judges lie 4 apart. Judge 1 has its ones digit at
            // 0x10108 and its tens and hundreds at the two numbers below.
            const uint32_t base = 0x10104u + 4u * static_cast<uint32_t>(j);
            return Shown(digits, {base, base - 1, base - 2});
        };
        at(30.0f);  // the opening: no reveal yet
        EXPECT_EQ(Count(kKaraokeJudgeTickCue), 0);
        // This jump passes two reveals in a single update: both judges must show their points, yet
        // the tick sounds once.
        at(120.0f);
        EXPECT_EQ(Count(kKaraokeJudgeTickCue), 1);
        EXPECT_EQ(judgeShows(0), judge->judgeScore[0]);
        EXPECT_EQ(judgeShows(1), judge->judgeScore[1]);
        at(300.0f);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(judgeShows(j), judge->judgeScore[j]) << c.score << " judge " << j;
        EXPECT_EQ(Count(kKaraokeJudgeTotalCue), 0);
        // The second update past the same point guards against the total's cue being started again
        // on later frames.
        at(420.0f);
        at(421.0f);
        EXPECT_EQ(Count(kKaraokeJudgeTotalCue), 1);  // once
        EXPECT_FALSE(sound.stoppedCues.empty());     // the drum roll stops
        // For 1000 the four total digits are hidden and would read as 0, so the leading 1 of the
        // separate figure is checked instead.
        if (c.score == 1000)
            EXPECT_EQ(Digit(digits, 0x10002), 1);
        else
            EXPECT_EQ(Shown(digits, {0x10119, 0x10118, 0x10117, 0x10116}), c.score);
        at(499.0f);
        EXPECT_EQ(judge->state, 2);
        EXPECT_EQ(judge->stage->m_animId, c.closingAnim);
        // The closing cue comes with the 30th update after the change to state 2. That same update
        // puts the singers on their locators and sets the reaction of the first to 0.
        for (int i = 0; i < 29; ++i) judge->Update();
        EXPECT_EQ(Count(c.closingCue), 0);
        judge->Update();
        EXPECT_EQ(Count(c.closingCue), 1);
        EXPECT_EQ(game->singers[0]->m_locator, 0x1630033u);
        EXPECT_EQ(game->singers[1]->m_locator, 0x1630034u);
        EXPECT_EQ(game->singers[0]->GetReaction(), 0);
        for (int i = 0; i < 271; ++i) judge->Update();
        EXPECT_EQ(judge->state, 3);
        // State 3 waits for the layout's end flag, which is set by hand here so that no animation
        // has to run out.
        judge->stage->m_flags |= kCseAtEnd;
        judge->Update();
        EXPECT_EQ(judge->state, 4);
        delete judge;
        // Cleared so that TearDown does not delete the stage a second time; the game goes as well,
        // since the next case makes a new one.
        judge = nullptr;
        mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
    }
}

// The sheet is made with one hit and two misses of three notes, hence the shares 33 and 67. An
// equal score, 910 against 910, is no new best and gets no badge.
TEST_F(KaraokeAfterSong, TheSheetShowsTheBadgeWithItsRankUpSignAndClosesOnConfirm) {
    MountData();
    struct Case {
        int32_t oldBest, score;
        bool badge, rankUp;
    } cases[] = {{640, 910, true, true}, {905, 950, true, false}, {910, 910, false, false}};
    const int32_t slot = WindowSlot();
    for (const Case& c : cases) {
        sheet = new KaraokeCSEResult(slot, 5, 1, 1, 0, 0, 2, c.score, c.oldBest, 3);
        EXPECT_EQ(sheet->share[0], 33);
        EXPECT_EQ(sheet->share[3], 67);
        EXPECT_EQ(sheet->rank, KaraokeRankOf(c.score));
        sheet->Show();
        CSEObj* badge = sheet->objects[3];
        CSEObj* help = sheet->objects[4];
        // The badge must stay hidden for 29 steps and appear with the 30th, and then just for a
        // new best.
        for (int i = 0; i < 29; ++i) sheet->Step(false);
        EXPECT_TRUE(badge->IsHidden());
        sheet->Step(false);  // counter 60
        EXPECT_EQ(!badge->IsHidden(), c.badge) << c.oldBest << "->" << c.score;
        // The rank-up sign is a node inside the badge, so its flag says something only when the
        // badge itself is shown.
        if (c.badge) {
            CSENodeRecord* sign = badge->FindNode(0x460004);
            ASSERT_NE(sign, nullptr);
            EXPECT_EQ((sign->flags & kCseNodeForcedHidden) == 0, c.rankUp) << c.oldBest << "->" << c.score;
        }
        EXPECT_EQ(sheet->best, std::max(c.score, c.oldBest));
        // Confirm is held from the start of these steps to prove it is ignored: the sheet is still
        // in state 0 when the help has appeared, and the next step is the first to accept it.
        for (int i = 0; i < 30; ++i) sheet->Step(true);  // confirm is not read before the help shows
        EXPECT_EQ(sheet->state, 0);
        EXPECT_FALSE(help->IsHidden());
        sheet->Step(true);
        EXPECT_EQ(sheet->state, 1);
        EXPECT_TRUE(badge->IsHidden());
        // Closing takes 16 steps after the confirm: 15 leave the sheet in state 1 and the next one
        // ends in state 2.
        for (int i = 0; i < 15; ++i) sheet->Step(false);
        EXPECT_EQ(sheet->state, 1);
        sheet->Step(false);
        EXPECT_EQ(sheet->state, 2);
        delete sheet;
        sheet = nullptr;
    }
}

// The sheet's labels are the karaoke string tables' style names (0-1), pitch names (2-3) and score labels
// (4-10), and its name plate the partner of the recorded context from the name table.
TEST_F(KaraokeAfterSong, TheSheetTakesItsLabelsAndThePartnersNameFromTheStringTables) {
    MountData();
    // The text tables are global, so the entries replaced below are kept and put back at the end;
    // otherwise later tests would read the names set here.
    const char* savedStyles[2] = {KaraokeStyleTexts[0], KaraokeStyleTexts[1]};
    const char* savedPitches[2] = {KaraokePitchTexts[0], KaraokePitchTexts[1]};
    const char* savedLabels[7];
    std::copy(std::begin(KaraokeScoreLabelTexts), std::end(KaraokeScoreLabelTexts), savedLabels);
    const char* savedName = KaraokePerformerTexts[4];
    const char* const styles[2] = {"Tester Normal", "Tester Hard"};
    const char* const pitches[2] = {"Tester Low", "Tester High"};
    const char* const labels[7] = {"Tester Style", "GREAT!", "GOOD", "BAD", "Tester Score", "Tester Best", "Tester Rank"};
    std::copy(std::begin(styles), std::end(styles), KaraokeStyleTexts);
    std::copy(std::begin(pitches), std::end(pitches), KaraokePitchTexts);
    std::copy(std::begin(labels), std::end(labels), KaraokeScoreLabelTexts);
    KaraokePerformerTexts[4] = "Tester Partner";
    struct Label {
        int32_t index;
        std::string text;
    };
    // Index 10 is the last label, 10 - 4 = 6 in its table. Indices beyond either end must give an
    // empty string and not null, because a std::string is built from the result.
    for (const Label& l : {Label{0, "Tester Normal"}, Label{1, "Tester Hard"}, Label{2, "Tester Low"},
                           Label{4, "Tester Style"}, Label{5, "GREAT!"}, Label{6, "GOOD"}, Label{7, "BAD"},
                           Label{10, "Tester Rank"}, Label{11, ""}, Label{-1, ""}})
        EXPECT_EQ(std::string(KaraokeResultLabel(l.index)), l.text) << l.index;
    CFont font;
    zelk_test::CseProjects::Pump();  // the face files are not there: the built-in face draws
    font.UpdatePages();
    EXPECT_EQ(font.IsPageSetLoaded(0), 1);
    // The sheet prints through the global font. Pointing it at a local one lets the printed texts
    // be read back, and the old pointer must return before the local font goes out of scope.
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    sheet = new KaraokeCSEResult(WindowSlot(), 5, 1, 1, 0, 0, 2, 800, 700, 3);
    sheet->Show();
    sheet->Draw(4);
    std::vector<std::string> texts;
    // Reads no more entries than were printed and at most eight; the name may be in any of them,
    // as the order of printing is not part of the check.
    for (int32_t i = 0; i < std::min(font.m_prints, 8); ++i) texts.emplace_back(font.m_recent[i].text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Tester Partner"), texts.end());
    g_pFont = savedFont;
    std::copy(std::begin(savedStyles), std::end(savedStyles), KaraokeStyleTexts);
    std::copy(std::begin(savedPitches), std::end(savedPitches), KaraokePitchTexts);
    std::copy(std::begin(savedLabels), std::end(savedLabels), KaraokeScoreLabelTexts);
    KaraokePerformerTexts[4] = savedName;
}

// The sheet's texts lie in the window texts' sort place, whatever sort value the font was left with by the
// printing before it.
TEST_F(KaraokeAfterSong, TheSheetsTextsTakeTheWindowTextsSortPlace) {
    MountData();
    CFont font;
    zelk_test::CseProjects::Pump();  // the face files are not there: the built-in face draws
    font.UpdatePages();
    ASSERT_EQ(font.IsPageSetLoaded(0), 1);
    CFont* savedFont = g_pFont;
    g_pFont = &font;
    sheet = new KaraokeCSEResult(WindowSlot(), 5, 1, 1, 0, 0, 2, 800, 700, 3);
    sheet->Show();
    // Two different leftovers, one of them 0, show that the sheet sets the sort value itself and
    // does not inherit it.
    for (float before : {16384.0f, 0.0f}) {
        font.m_z = before;
        // The print counter runs on over both passes, so the difference is what counts.
        const int32_t printed = font.m_prints;
        // A batch list for this pass alone keeps the quads of the previous draw out of the check.
        zelk_test::ScopedBatchList batch;
        sheet->Draw(4);
        EXPECT_GE(font.m_prints - printed, 12) << before;
        const std::vector<zelk_test::DrawnQuad> quads = zelk_test::batched_quads();
        // Without this an empty list would let the loop below pass with nothing compared.
        ASSERT_FALSE(quads.empty()) << before;
        for (const zelk_test::DrawnQuad& q : quads) EXPECT_EQ(q.priority, 20480) << before;
    }
    g_pFont = savedFont;
}

TEST_F(KaraokeAfterSong, ScoringShowsTheJudgesThenTheResultLeadsToTheRanking) {
    MountData();
    MakeGame();
    game->layoutWindow = new CCSEObjAll("pjs_mg_karaoke_window", 0);
    ASSERT_TRUE(zelk_test::CseProjects::Build(*game->layoutWindow));
    game->finalScore = 910;
    game->previousBest = 640;
    game->noteCount = 3;
    game->gradeCounts[0] = 1;
    game->gradeCounts[3] = 2;
    // A fixed seed makes the judges' split repeatable; whatever the split, it must add up to 910.
    g_Random15State = 99;
    game->ScoringEnter();
    game->requested = eKaraokeScoring;
    // The layout is loaded over several updates, with Pump moving the file work on in between. The
    // limit of 20 turns a load that does not finish into a failed check and not an endless loop.
    for (int i = 0; i < 20 && game->judgeStage == nullptr; ++i) {
        game->ScoringUpdate();
        zelk_test::CseProjects::Pump();
    }
    ASSERT_NE(game->judgeStage, nullptr);
    EXPECT_EQ(std::accumulate(game->judgeStage->judgeScore, game->judgeStage->judgeScore + 5, 0), 910);
    // Skips the reveal by putting the panel in its last state with the end flag set, so the next
    // update finishes it.
    game->judgeStage->state = 3;
    game->judgeStage->stage->m_flags |= kCseAtEnd;
    game->ScoringUpdate();
    EXPECT_EQ(game->camera->m_shot, 0);  // the panel is done: the count starts at 1
    // After the update that finished the panel, 29 more must still ask for scoring and the 30th
    // moves on to the result.
    for (int i = 0; i < 29; ++i) game->ScoringUpdate();
    EXPECT_EQ(game->requested, eKaraokeScoring);
    game->ScoringUpdate();
    EXPECT_EQ(game->requested, eKaraokeResult);
    // Made here so that the exit has a fader to delete along with the judge stage and its layout.
    game->fader = new KaraokeFader();  // the song's screen-tint fader
    game->ScoringExit();
    EXPECT_EQ(game->judgeStage, nullptr);
    EXPECT_EQ(game->layoutJudge, nullptr);
    EXPECT_EQ(game->fader, nullptr);
    // The sheet takes its numbers from the game: one hit in three notes gives share 33, and the
    // previous best becomes its oldBest.
    game->ResultEnter();
    ASSERT_NE(game->result, nullptr);
    EXPECT_EQ(game->result->share[0], 33);
    EXPECT_EQ(game->result->oldBest, 640);
    // State 2 is the closed sheet. The state's update then deletes it and asks for the ranking.
    game->result->state = 2;
    game->ResultUpdate();
    EXPECT_EQ(game->requested, eKaraokeRanking);
    EXPECT_EQ(game->result, nullptr);
}

TEST_F(KaraokeAfterSong, LeavingFromATalkAfterTheSongFadesTheDarkRoomBackIn) {
    for (const eKaraokeState talk : {eKaraokeAfterTalk, eKaraokeAfterTalkDuet}) {
        MakeGame();
        delete game->packLoader;  // the language pack plays no part here
        game->packLoader = nullptr;
        // The requested state differs from the current one, so the next frame update carries out
        // the change.
        game->current = talk;
        game->requested = eKaraokeLeave;
        game->fontMode = -1;
        ScreenFadeReset();
        ScreenFadeSetAlpha(1.0f);  // the fade out before leaving has ended
        game->FrameUpdate();
        EXPECT_EQ(game->current, eKaraokeLeave) << talk;
        // Target 0 with time remaining means that the fade towards the clear picture is running,
        // not that the screen was cleared in one go.
        EXPECT_EQ(g_ScreenFade.target, 0.0f) << talk;
        EXPECT_GT(g_ScreenFade.remaining, 0) << "a fade in runs: " << talk;
        mng_karaoke::MiniGameKaraoke::DeleteInstance(&game);
    }
}

TEST_F(KaraokeAfterSong, AJudgesLayoutThatCannotBeReadEndsTheVisit) {
    // The one project provided has a different name from the judges' layout, so loading that
    // layout must fail.
    layouts = new zelk_test::CseProjects(
        std::vector<std::pair<std::string, zelk_test::CsbProjectSpec>>{{"pjs_mg_karaoke", zelk_test::simple_csb(25, 10, 10)}});
    MakeGame();
    game->ScoringEnter();
    game->requested = eKaraokeScoring;
    // Ends as soon as the state asks for something else. A failed load has to lead to the exit,
    // without a judge stage, and not keep the player waiting.
    for (int i = 0; i < 20 && game->requested == eKaraokeScoring; ++i) {
        game->ScoringUpdate();
        zelk_test::CseProjects::Pump();
    }
    EXPECT_EQ(game->requested, eKaraokeExit);
    EXPECT_EQ(game->judgeStage, nullptr);
}

}  // namespace
