/*
 * Checks easy typing, where an answer is entered by picking one of four candidates per character,
 * and the 2D screen that shows it. Text tables mounted by a test supply the wrong candidates and
 * the look-alike groups; Build then turns a question's answers into candidates and correct slots,
 * or gives a character away when the table cannot serve it. Since candidates are drawn at random,
 * rules that must hold for every build are checked over many rounds. The screen tests work on
 * CTyping2D directly and check layout, drawing, scrolling and the finger.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_easy_typing.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_typing_2d.h"
#include "tests/src/minigame/15Quelbo/quelbo_qp_fixture.h"

namespace {

using namespace mng_quelbo;
using quelbo_test::Sjis;

// The three kinds of answer: the text asked for, a wrong text designed to supply candidates, and
// another accepted spelling. The distractor differs from the main answer only in the missing
// lowest bit.
constexpr uint32_t kTypingTestMain = 0x10001u, kTypingTestDistractor = 0x10000u, kTypingTestVariant = 0x20001u;

// The easy-typing object on tables of the test's own, and questions of typed answers.
class EasyTyping : public quelbo_test::QuickPressMatch {
protected:
    // Loading is finished by pumping the file manager, here at most 300 times. Tables that do not
    // exist must also end in the ready state.
    bool LoadTyping(CEasyTyping& typing) {
        for (int i = 0; i < 300; ++i) {
            PumpFiles();
            if (typing.IsReady()) return true;
        }
        return false;
    }
    void Question(CQuizQuestion& q, const std::vector<std::pair<std::string, uint32_t>>& answers) {
        q.SetAnswerCount(int32_t(answers.size()));
        for (size_t i = 0; i < answers.size(); ++i) {
            // Answers are stored in Shift-JIS like the tables, so characters can be compared byte
            // for byte.
            q.Answers[i].SetText(Sjis(answers[i].first).c_str());
            q.Answers[i].Flags = answers[i].second;
        }
    }
    // Every candidate text offered at a position (slots 0-3).
    static std::set<std::string> Offered(const CEasyTyping& t, int32_t position) {
        std::set<std::string> out;
        // A set drops duplicates, so a size of 4 means that the four slots differ.
        for (int32_t s = 0; s < 4; ++s) out.insert(t.CandidateText(s, position));
        return out;
    }
    static std::string Char(const char* utf8) { return Sjis(utf8); }
};

TEST_F(EasyTyping, ACharacterOutsideTheTableIsGivenAndOnlyTheOthersAreAsked) {
    MountTypingTables({"あいうえおかきくけこ"}, {});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    CQuizQuestion q;
    // The middle character is in no row of the table, so there is nothing to draw its wrong
    // candidates from.
    Question(q, {{"あ漢い", kTypingTestMain}});
    typing.Build(&q);
    EXPECT_EQ(typing.GetLength(), 3);
    EXPECT_FALSE(typing.IsFixed(0));
    EXPECT_TRUE(typing.IsFixed(1));
    EXPECT_EQ(std::string(typing.Fixed[1]), Char("漢"));
    for (int32_t p : {0, 2}) {
        const std::set<std::string> offered = Offered(typing, p);
        EXPECT_EQ(offered.size(), 4u) << "four different candidates";
        EXPECT_EQ(typing.CandidateText(typing.CorrectSlot[p], p), Char(p == 0 ? "あ" : "い"));
    }
    // The screen shows the given character; ClearCells keeps it.
    typing.SetupScreen();
    typing.ClearCells();
    EXPECT_EQ(std::string(typing.Screen->Cells[1]->Text), Char("漢"));
    EXPECT_EQ(typing.Screen->Cells[1]->Given, 1);
    // The next answer has nothing given: the last one's character does not stay behind.
    CQuizQuestion next;
    Question(next, {{"かきく", kTypingTestMain}});
    // Builds on the same object again: what was fixed for the last answer must be replaced, not
    // added to.
    typing.Build(&next);
    typing.SetupScreen();
    EXPECT_EQ(typing.Screen->Cells[1]->Text, nullptr);
    EXPECT_EQ(typing.Screen->Cells[1]->Given, 0);
}

TEST_F(EasyTyping, TheFirstPositionNeverOffersACharacterThatCannotBeginAWord) {
    // A pool of mostly forbidden first characters: they must still show at the second position.
    MountTypingTables({"あいうえゃゅょっーんぁぃ"}, {});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    // Four characters of the row remain allowed, just enough for the right one and three wrong
    // ones at the first position.
    const std::set<std::string> forbidden = {Char("ゃ"), Char("ゅ"), Char("ょ"), Char("っ"),
                                             Char("ー"), Char("ん"), Char("ぁ"), Char("ぃ")};
    bool laterForbidden = false;
    // The ban must hold in each round, while one sighting at the second position in 40 rounds is
    // enough.
    for (int round = 0; round < 40; ++round) {
        CQuizQuestion q;
        Question(q, {{"あい", kTypingTestMain}});
        typing.Build(&q);
        ASSERT_FALSE(typing.IsFixed(0));
        for (const std::string& c : Offered(typing, 0)) EXPECT_EQ(forbidden.count(c), 0u) << round;
        for (const std::string& c : Offered(typing, 1)) laterForbidden = laterForbidden || forbidden.count(c) != 0;
    }
    EXPECT_TRUE(laterForbidden);
}

TEST_F(EasyTyping, VariantsAndLookAlikesAreNeverOfferedAsWrongCandidates) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, uint32_t>> answers;
        std::vector<std::string> lookAlikes;
        const char* neverAtOne;
    };
    const Case cases[] = {
        {"a further accepted variant", {{"あい", kTypingTestMain}, {"あう", kTypingTestVariant}}, {}, "う"},
        {"a second typed answer", {{"あい", kTypingTestMain}, {"あえ", kTypingTestMain}}, {}, "え"},
        {"a look-alike of the answer's character", {{"あい", kTypingTestMain}}, {"きいか"}, "き"},
        {"a designed distractor that looks alike", {{"あい", kTypingTestMain}, {"かか", kTypingTestDistractor}},
         {"いか"}, "か"},
    };
    for (const Case& c : cases) {
        // Drops the previous case's archives first, so that the tables loaded next are this case's
        // own.
        packs.clear();
        for (uint32_t h : mounts) vqd::archive_unmount(h);
        mounts.clear();
        MountTypingTables({"あいうえおかきくけ"}, c.lookAlikes);
        CEasyTyping typing;
        ASSERT_TRUE(LoadTyping(typing));
        for (int round = 0; round < 30; ++round) {
            CQuizQuestion q;
            Question(q, c.answers);
            typing.Build(&q);
            // The first two cases exclude a character because picking it would also spell an
            // accepted answer. In the last one the distractor proposes か for the second position,
            // but the look-alike row pairs it with い, so it is left out.
            EXPECT_EQ(Offered(typing, 1).count(Char(c.neverAtOne)), 0u) << c.what;
            EXPECT_EQ(typing.CandidateText(typing.CorrectSlot[1], 1), Char("い")) << c.what;
        }
    }
}

TEST_F(EasyTyping, ADesignedDistractorIsOfferedWhenItKeepsTheRules) {
    MountTypingTables({"あいうえおかきくけこ"}, {});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    CQuizQuestion q;
    // The counterpart of the excluded distractor: without a look-alike row, か and こ break no rule
    // and appear at their own positions.
    Question(q, {{"あい", kTypingTestMain}, {"かこ", kTypingTestDistractor}});
    typing.Build(&q);
    EXPECT_EQ(Offered(typing, 0).count(Char("か")), 1u);
    EXPECT_EQ(Offered(typing, 1).count(Char("こ")), 1u);
}

TEST_F(EasyTyping, ACharacterOfferedAtTwoConsecutivePositionsStaysInItsSlot) {
    // Five characters: the two positions share most of their candidates.
    MountTypingTables({"あいうえお"}, {});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    for (int round = 0; round < 30; ++round) {
        CQuizQuestion q;
        Question(q, {{"あいう", kTypingTestMain}});
        typing.Build(&q);
        // Two sets of four out of five characters share at least three, so the rule is put to use
        // in every round. It binds the right character as well: if い stood in slot 2 at the first
        // position, it must be right in slot 2 at the second.
        for (int32_t p = 1; p < 3; ++p)
            for (int32_t s = 0; s < 4; ++s)
                for (int32_t t = 0; t < 4; ++t)
                    if (std::string(typing.CandidateText(s, p - 1)) == typing.CandidateText(t, p)) {
                        EXPECT_EQ(s, t) << "position " << p;
                    }
        for (int32_t p = 0; p < 3; ++p)
            EXPECT_EQ(typing.CandidateText(typing.CorrectSlot[p], p), Char(p == 0 ? "あ" : (p == 1 ? "い" : "う")));
    }
}

TEST_F(EasyTyping, TheCompactLayoutAndTheTenCharacterCut) {
    MountTypingTables({"あいうえおかきくけこ", "アイウエオカキクケコ"}, {});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    struct Case {
        const char* answer;
        int32_t length;
        bool compact;
    };
    // Length alone does not decide the layout: アイ and あい both have two characters, but only the
    // second is compact, while a single ア is compact too. The last answer has twelve characters
    // and is cut to ten.
    const Case cases[] = {{"ア", 1, true},        {"アイ", 2, false}, {"あい", 2, true},
                          {"アイウエオカキクケコアイ", 10, false}};
    for (const Case& c : cases) {
        CQuizQuestion q;
        Question(q, {{c.answer, kTypingTestMain}});
        typing.Build(&q);
        EXPECT_EQ(typing.GetLength(), c.length) << c.answer;
        EXPECT_EQ((typing.Screen->Flags & kTypingCompact) != 0, c.compact) << c.answer;
    }
}

TEST_F(EasyTyping, ARowThatCannotSupplyThreeDistinctCandidatesGivesThePositionInstead) {
    // A short row of two characters, and a row whose characters all look alike.
    struct Case {
        std::vector<std::string> answers, lookAlikes;
    };
    // Four slots need three wrong candidates. The first row has one character besides the right
    // one; the second has four, but they all count as look-alikes.
    for (const Case& c : {Case{{"あい"}, {}}, Case{{"あいうえお"}, {"あいうえお"}}}) {
        packs.clear();
        for (uint32_t h : mounts) vqd::archive_unmount(h);
        mounts.clear();
        MountTypingTables(c.answers, c.lookAlikes);
        CEasyTyping typing;
        ASSERT_TRUE(LoadTyping(typing));
        CQuizQuestion q;
        Question(q, {{"あい", kTypingTestMain}});
        typing.Build(&q);  // ends
        EXPECT_TRUE(typing.IsFixed(0));
        EXPECT_TRUE(typing.IsFixed(1));
        EXPECT_EQ(std::string(typing.Fixed[0]), Char("あ"));
    }
}

TEST_F(EasyTyping, TablesKeepTheirFirstRowsAndCapTheirLines) {
    std::vector<std::string> rows;
    // The last two of twelve rows hold other characters, so a search can tell whether they were
    // dropped.
    for (int i = 0; i < 12; ++i) rows.push_back(i < 10 ? "あい" : "かき");
    std::string longRow;
    for (int i = 0; i < 30; ++i) longRow += "さ";
    MountTypingTables(rows, {longRow});
    CEasyTyping typing;
    ASSERT_TRUE(LoadTyping(typing));
    EXPECT_EQ(typing.AnswerTable->RowsRead, 10) << "no room past ten rows";
    // Starts at 0 so that the -1 checked below must come from the search.
    int32_t r = 0, col = 0;
    typing.AnswerTable->FindInTable(Sjis("か").c_str(), 0, &r, &col);
    EXPECT_EQ(r, -1) << "the dropped rows' characters are not in the table";
    // Counted in characters, not bytes: あい takes four bytes in Shift-JIS.
    EXPECT_EQ(typing.AnswerTable->RowCounts[9], 2);
    EXPECT_EQ(typing.LookAlikeTable->RowCounts[0], kTypingLookAlikeColumns) << "cut at 24";
    EXPECT_EQ(typing.AnswerTable->LookAlikes, typing.LookAlikeTable);
}

TEST_F(EasyTyping, MissingTablesGiveEveryCharacter) {
    CEasyTyping typing;
    // No table is mounted here, yet the object becomes ready; with nothing to draw from, the
    // answer is given whole.
    ASSERT_TRUE(LoadTyping(typing));
    CQuizQuestion q;
    Question(q, {{"あい", kTypingTestMain}});
    typing.Build(&q);
    EXPECT_TRUE(typing.IsFixed(0));
    EXPECT_TRUE(typing.IsFixed(1));
}

// ---- the typing screen

class TypingScreen : public quelbo_test::QuickPressMatch {};

TEST_F(TypingScreen, TheWideLayoutCentresCellsAndPrefix) {
    CTyping2D screen;
    ASSERT_TRUE(Load(screen));
    screen.Open();
    screen.SetLength(3);
    screen.SetPrefix("abcd");
    screen.SetSuffix("");
    // Length, prefix and suffix all enter the total width, so they are set before Layout.
    screen.Layout();
    // W = 56 x 3 + (14 x 4 + 10) = 234: the first cell at 540 - 117 + 66 = 489, the prefix anchor at 451.
    EXPECT_FLOAT_EQ(screen.Cells[0]->X, DesignToScreenX(489.0f));
    // Two cells further on, at 56 each.
    EXPECT_FLOAT_EQ(screen.Cells[2]->X, DesignToScreenX(489.0f + 112.0f));
    // 451 is the row's left edge, 540 - 117 = 423, plus 28, half of the 56 taken by the prefix's
    // four characters. The anchor is rounded down to a whole number.
    EXPECT_EQ(screen.PrefixX, int16_t(std::floor(DesignToScreenX(451.0f))));
    // An empty text is kept as no text at all.
    EXPECT_EQ(screen.Suffix, nullptr);
    EXPECT_EQ(screen.Cells[0]->Shown, 1);
    EXPECT_EQ(screen.Cells[3]->Shown, 0);
}

TEST_F(TypingScreen, ThePrefixDrawsOnlyWhileTheFirstCellShows) {
    CFont font;
    CFont* saved = g_pFont;
    // Printing goes through the global font, so a local one counts the calls; the old pointer has
    // to return before it goes out of scope.
    g_pFont = &font;
    CTyping2D screen;
    ASSERT_TRUE(Load(screen));
    screen.Open();
    screen.SetLength(2);
    screen.SetPrefix("pre");
    screen.SetSuffix("suf");
    screen.Layout();
    int32_t before = font.m_prints;
    screen.Draw();
    EXPECT_EQ(font.m_prints, before) << "cell 0 has not faded in yet";
    // One update is enough for the first cell to start showing.
    screen.Update();
    before = font.m_prints;
    screen.Draw();
    EXPECT_EQ(font.m_prints - before, 2);
    // m_recent is a ring of eight, so `before % 8` is the entry of the first print after the count
    // was taken: the prefix comes before the suffix.
    EXPECT_STREQ(font.m_recent[before % 8].text, "pre");
    g_pFont = saved;
}

TEST_F(TypingScreen, PickingInTheCompactLayoutScrollsTheRowUnlessItIsTheLastCell) {
    CTyping2D screen;
    ASSERT_TRUE(Load(screen));
    screen.Open();
    screen.SetCompact(true);
    screen.SetLength(4);
    screen.Layout();
    screen.SetCurrentPosition(0, 0);
    screen.ShowCandidates();
    screen.PickCandidate(2);
    int frames = 0;
    // The limit of 100 keeps a scroll that does not end from hanging the test.
    while (!screen.Steps.IsIdle() && frames < 100) {
        screen.Update();
        ++frames;
    }
    EXPECT_NEAR(frames, 11, 1) << "a sixth of a second";
    // The pick moves the row left by half a cell step: 21.984375 / 2 = 10.9921875. The next line
    // finds cell 1 one full step to the right of the row's start.
    EXPECT_FLOAT_EQ(screen.RowX, 640.0f - 10.9921875f);
    EXPECT_FLOAT_EQ(screen.Cells[1]->X, 640.0f - 10.9921875f + 21.984375f);
    // Position 3 is the last of four cells, so no further cell has to be brought in.
    screen.SetCurrentPosition(3, 3);
    screen.PickCandidate(1);
    EXPECT_TRUE(screen.Steps.IsIdle()) << "no scroll at the last cell";
}

TEST_F(TypingScreen, TheFingerAppearsAtOnceAndThenGlides) {
    CTyping2D screen;
    ASSERT_TRUE(Load(screen));
    screen.Open();
    // The finger belongs to the shared 2D object, not to this screen.
    FingerPointer& finger = *g_pQuelbo2D->Finger;
    // A negative index points at nothing and keeps the finger hidden.
    screen.PointAtCandidate(-1);
    EXPECT_EQ(finger.Shown, 0);
    screen.PointAtCandidate(0);
    screen.Update();
    EXPECT_EQ(finger.Shown, 1);
    // Coming from hidden, the finger is placed at its target with the first update.
    EXPECT_FLOAT_EQ(finger.X, DesignToScreenX(400.0f) + 40.0f);
    screen.PointAtCandidate(3);
    // Already shown, it gets a new target and has not reached it after one update.
    screen.Update();
    EXPECT_FLOAT_EQ(finger.TargetY, DesignToScreenY(588.0f));
    EXPECT_NE(finger.Y, finger.TargetY) << "gliding";
}

}  // namespace
