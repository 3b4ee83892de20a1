/*
 * Checks how a quiz question's timer, result steps and text reveal behave. The sequence tests
 * build a match around the global app, save data and screen objects, set scores, call StartResult
 * and then step Update until IsResultDone, reading back fields and the recorded sound cues. The
 * text tests point the global font at their own CFont and read its log of prints. Both fixtures
 * set globals before the test body and put back or clear them afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"
#include "src/minigame/15Quelbo/quelbo_app.h"
#include "src/minigame/15Quelbo/quelbo_common_2d.h"
#include "src/minigame/15Quelbo/quelbo_contestant_set.h"
#include "src/minigame/15Quelbo/quelbo_player_base.h"
#include "src/minigame/15Quelbo/quelbo_question_sequence.h"
#include "src/minigame/15Quelbo/quelbo_quiz_result_2d.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/save_data/save_data.h"
#include "tests/src/minigame/15Quelbo/quelbo_screen_fixture.h"

namespace {

using namespace mng_quelbo;

class SeqUnderTest final : public CQuestionSequenceBase {
public:
    SeqUnderTest() { Drawer = new CQuestionDrawBase; }
};

// A match with its root screen loaded and two contestants, the way the round hands a sequence its question.
class QuelboSequence : public quelbo_test::QuelboScreens {
protected:
    // Contestants must exist before the players, since each player takes the address of one of its
    // Models, and g_pQuelbo2D must exist before Load dereferences it. If Load fails, ASSERT_TRUE
    // leaves SetUp and the test body is skipped, but TearDown still runs.
    void SetUp() override {
        QuelboScreens::SetUp();
        save = std::make_unique<CSaveData>();
        save->ResetGameData();
        g_pSaveData = save.get();
        app = new CQuelboApp;
        g_pQuelboApp = app;
        app->Contestants = new CContestantSet;
        for (int32_t i = 0; i < 2; ++i) app->Players[i] = new CPlayerBase(&app->Contestants->Models[i]);
        g_pQuelbo2D = new CQuelbo2D;
        ASSERT_TRUE(Load(*g_pQuelbo2D));
        // With a target of 40 and 10 points for a right answer, a score of 30 or more is one
        // answer short. Question 2 keeps the special cases of questions 1 and 10 out of tests that
        // do not ask for them.
        app->Target = 40;
        app->PointsRight = 10;
        app->QuestionNo = 2;
    }
    // The app goes first, while the globals still point at live objects. The save data is freed
    // only with the fixture itself, so it outlives the app.
    void TearDown() override {
        delete app;  // takes the root screen with it
        g_pQuelboApp = nullptr;
        g_pSaveData = nullptr;
        QuelboScreens::TearDown();
    }
    // Sets both contestants' current score and the one they had before this question; the result
    // steps work from the difference.
    void Scores(int16_t s0, int16_t p0, int16_t s1, int16_t p1) {
        app->Players[0]->Record.score = s0;
        app->Players[0]->Record.previous = p0;
        app->Players[1]->Record.score = s1;
        app->Players[1]->Record.previous = p1;
    }
    // Runs the result steps to their end; the frames it took.
    int RunResult(SeqUnderTest& seq, int budget = 2000) {
        // The budget keeps a sequence that never finishes from hanging the run. Running out of it
        // is not reported as a failure, so a test that depends on the end must check IsResultDone
        // itself.
        int frames = 0;
        while (!seq.IsResultDone() && frames < budget) {
            seq.Update();
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<CSaveData> save;
    CQuelboApp* app = nullptr;
};

TEST_F(QuelboSequence, TheTimerTicksInItsLastThreeSecondsAndStopsItsLoopAtZero) {
    SeqUnderTest seq;
    seq.TimerFrames = seq.TimerTotal = 200;
    seq.TimerRunning = 1;
    g_pQuelbo2D->Common->OpenGauge();
    // The second argument turns the ticking on, and with it the loop whose handle lands in
    // TimerSound.
    seq.SetTimerState(1, 1);
    ASSERT_EQ(sound.Count(QuelboCue(858, 8)), 1u);
    const uint32_t loop = seq.TimerSound;
    std::vector<int32_t> ticks;
    // 220 updates outlast the 200 frames, so the last 20 also show that nothing ticks or stops a
    // second time after zero.
    for (int i = 0; i < 220; ++i) {
        const size_t before = sound.Count(QuelboCue(858, 30));
        seq.Update();
        // Stores the timer value after the update that played a tick. The expected list has gaps
        // of 60 frames from 180 down to 60, then of 15 down to 0.
        if (sound.Count(QuelboCue(858, 30)) != before) ticks.push_back(seq.TimerFrames);
    }
    EXPECT_EQ(ticks, (std::vector<int32_t>{180, 120, 60, 45, 30, 15, 0}));
    EXPECT_EQ(seq.TimerFrames, 0);
    EXPECT_EQ(sound.stoppedCues, std::vector<uint32_t>{loop});
    // The common screen followed the timer down to an empty gauge.
    EXPECT_EQ(quelbo_test::StampOf(g_pQuelbo2D->Common->GetObj(4)), 3000.0f);
}

TEST_F(QuelboSequence, ATimerThatDoesNotTickPlaysNoLoop) {
    SeqUnderTest seq;
    seq.SetTimerState(1, 0);
    EXPECT_EQ(seq.TimerSound, kNoQuelboSound);
    EXPECT_EQ(seq.TimerTicking, 0);
    EXPECT_TRUE(sound.cues.empty());
}

TEST_F(QuelboSequence, TheTimeBandSplitsTheTimeInQuarters) {
    SeqUnderTest seq;
    seq.TimerTotal = 300;
    // Of 300 frames, a quarter is 75 and three quarters 225. Both borders belong to the lower
    // band: 225 gives 1 and 75 gives 0, while one frame more gives the next band up. The middle
    // band spans two quarters.
    const int32_t rows[][2] = {{300, 2}, {226, 2}, {225, 1}, {76, 1}, {75, 0}, {0, 0}};
    for (const auto& r : rows) EXPECT_EQ(seq.GetTimeBand(r[0]), r[1]) << r[0];
}

TEST_F(QuelboSequence, TheLeadChangeComparesTheWinnerWithTheOther) {
    struct Case {
        const char* what;
        int32_t question;
        int16_t s0, p0, s1, p1;
        int32_t lead;
    };
    // Contestant 0 is the winner and the other's score never moves. In the overtaking row the
    // winner goes from 10 against 20 to 30 against 20, which gives 3. The first row also ends
    // level, yet gives 0 because it is question 1.
    const Case cases[] = {
        {"first question, level", 1, 10, 0, 10, 10, 0},
        {"now level", 2, 20, 10, 20, 20, 1},
        {"broke a tie", 2, 30, 20, 20, 20, 2},
        {"overtook", 2, 30, 10, 20, 20, 3},
        {"kept the lead", 2, 40, 30, 20, 20, 0},
        {"still behind", 2, 10, 0, 20, 20, 0},
    };
    for (const Case& c : cases) {
        SeqUnderTest seq;
        app->QuestionNo = c.question;
        Scores(c.s0, c.p0, c.s1, c.p1);
        seq.StartResult(0);
        // Read before any Update, so StartResult itself must have worked out the lead change.
        EXPECT_EQ(seq.LeadChange, c.lead) << c.what;
        RunResult(seq);
    }
}

TEST_F(QuelboSequence, AWinnerOnAStreakOfTwoOrMoreCelebratesTheStreak) {
    struct Case {
        uint8_t streak;
        int32_t motion;
        bool streakVoice;
    };
    for (const Case& c : {Case{0, 27, false}, Case{1, 27, false}, Case{2, 0, true}, Case{5, 0, true}}) {
        SeqUnderTest seq;
        Scores(40, 30, 20, 20);  // kept the lead by less than 30
        app->Players[0]->Record.streak = c.streak;
        // The recorder is shared by all four cases. Without clearing it, the streak of 5 would
        // pass on the voice cue left by the streak of 2.
        sound.cues.clear();
        seq.StartResult(0);
        RunResult(seq);
        EXPECT_EQ(app->Players[0]->MotionId, c.motion) << int(c.streak);
        EXPECT_EQ(sound.Count(QuelboCue(611, 37)) != 0, c.streakVoice) << int(c.streak);
    }
}

TEST_F(QuelboSequence, AWinnerWithNoPointsFinishesTheCountUpInOneFrame) {
    SeqUnderTest seq;
    app->PointsRight = 0;
    Scores(20, 20, 10, 10);
    seq.StartResult(0);
    int countFrames = 0;
    for (int i = 0; i < 200 && !seq.IsResultDone(); ++i) {
        seq.Update();
        // The step is looked at after Update, so a frame counts when the count-up is still current
        // at its end.
        if (seq.ResultSteps.current == &CQuestionSequenceBase::StepResultCount) ++countFrames;
    }
    EXPECT_EQ(countFrames, 1);
    EXPECT_EQ(seq.ShownScore[0], 20);
}

TEST_F(QuelboSequence, TheCountUpShowsTheWinnersScoreRisingFromTheOldOne) {
    SeqUnderTest seq;
    app->PointsRight = 30;
    Scores(30, 0, 5, 5);
    seq.StartResult(0);
    std::vector<int32_t> shown;
    for (int i = 0; i < 400 && !seq.IsResultDone(); ++i) {
        seq.Update();
        if (seq.ResultSteps.current == &CQuestionSequenceBase::StepResultCount) shown.push_back(seq.ShownScore[0]);
    }
    // Steps of 3 from 0; the other contestant's score stays as it is.
    ASSERT_FALSE(shown.empty());
    // The first value is 3 and not 0 because sampling happens after the step's first update. The
    // assertion above must come first, as front and back on an empty vector are undefined.
    EXPECT_EQ(shown.front(), 3);
    EXPECT_EQ(shown.back(), 30);
    EXPECT_EQ(seq.ShownScore[1], 5);
    EXPECT_EQ(g_pQuelbo2D->QuizResult->NeededShown, 0);  // in and out again with the scoring
}

TEST_F(QuelboSequence, OneMoreRightAnswerIsAnnouncedExceptOnTheTenthQuestion) {
    struct Case {
        int32_t question;
        uint8_t shown;
    };
    for (const Case& c : {Case{9, 1}, Case{10, 0}}) {
        SeqUnderTest seq;
        // The result screen lives on between cases, so the indicator that question 9 turned on has
        // to be reset before question 10 can show that it stays off.
        g_pQuelbo2D->QuizResult->ShowReachIndicator(0, 0);
        sound.cues.clear();
        app->QuestionNo = c.question;
        // The winner needs one more right answer: 35 + 10 passes 40. The other would only reach
        // 10.
        Scores(35, 25, 0, 0);
        seq.StartResult(0);
        RunResult(seq);
        EXPECT_EQ(g_pQuelbo2D->QuizResult->ReachShown[0], c.shown) << c.question;
        EXPECT_EQ(g_pQuelbo2D->QuizResult->ReachShown[1], 0);
        EXPECT_EQ(sound.Count(QuelboCue(858, 51)), c.shown) << c.question;
        // The other is out of reach.
        EXPECT_EQ(sound.Count(QuelboCue(862, 4)), c.shown) << c.question;
    }
}

TEST_F(QuelboSequence, TheComputersWinShowsTheOpponentsBannerAndThePlayersWinItsOwn) {
    for (int32_t w : {0, 1}) {
        SeqUnderTest seq;
        Scores(w == 0 ? 10 : 0, 0, w == 1 ? 10 : 0, 0);
        seq.StartResult(w);
        for (int i = 0; i < 12; ++i) seq.Update();  // the react step
        EXPECT_TRUE(quelbo_test::ShownNow(g_pQuelbo2D->QuizResult->Obj(w == 0 ? 2 : 3))) << w;
        // Cues are not cleared between the two passes, so the count is cumulative: contestant 0
        // adds the one fanfare, and it must still be 1 after contestant 1 wins.
        EXPECT_EQ(sound.Count(QuelboCue(858, 49)), 1u) << "only the player's win plays the fanfare";
        RunResult(seq);
    }
}

TEST_F(QuelboSequence, ASecondStartWhileTheStepsRunIsIgnored) {
    SeqUnderTest seq;
    Scores(10, 0, 0, 0);
    seq.StartResult(0);
    // Names the other contestant, so a restart would show up as a changed Winner.
    seq.StartResult(1);
    EXPECT_EQ(seq.Winner, 0);
    RunResult(seq);
    EXPECT_TRUE(seq.IsResultDone());
}

// ---- the question text

class QuelboQuestionText : public ::testing::Test {
protected:
    void SetUp() override {
        saved = g_pFont;
        g_pFont = &font;
    }
    void TearDown() override { g_pFont = saved; }
    // The texts of the prints since `from`.
    std::vector<std::string> Prints(int32_t from) const {
        std::vector<std::string> out;
        // The font keeps its prints in a ring of eight, with print i in slot i % 8. The result is
        // right only while at most eight prints were made since `from`.
        for (int32_t i = from; i < font.m_prints; ++i) out.emplace_back(font.m_recent[i % 8].text);
        return out;
    }
    CFont font;
    CFont* saved = nullptr;
};

TEST_F(QuelboQuestionText, UnitsCountHalfForSingleBytesAndSkipControlSequences) {
    struct Case {
        const char* text;
        float units;
    };
    // A double-byte character is one unit and a single byte half, so "a\nb" is 0.5 + 1 + 0.5 = 2.
    // Some literals are split in two because a hex escape would otherwise swallow the following
    // digits or letters a to f.
    const Case cases[] = {
        {"ab", 1.0f},
        {"\x82\xa0\x82\xa2", 2.0f},          // two double-byte characters
        {"\xb1\xb2", 1.0f},                  // half-width kana
        {"a\nb", 2.0f},                      // a break is one unit
        {"\x1c\x41" "a", 0.5f},              // 28 skips one parameter byte
        {"\x19" "12345678a", 0.5f},          // 25 skips eight
        {"\x1a" "123", 0.0f},                // twelve parameters cut by the end
        {"\x82", 1.0f},                      // a lead byte at the end
    };
    for (const Case& c : cases) EXPECT_EQ(CQuestionDrawBase::MeasureUnits(c.text), c.units) << c.text;
}

TEST_F(QuelboQuestionText, ABudgetEndingInsideADoubleByteCharacterFadesIt) {
    struct Case {
        const char* text;
        float budget;
        std::vector<std::string> prints;
        float fade;
    };
    // Whole characters that fit are printed together, then the next one alone with the leftover
    // share as its fade. For "ab" with 0.75, a uses 0.5 and the remaining 0.25 is half of b, hence
    // 0.5.
    const Case cases[] = {
        {"\x82\xa0\x82\xa2", 1.5f, {"\x82\xa0", "\x82\xa2"}, 0.5f},
        {"\x82\xa0\x82\xa2", 2.0f, {"\x82\xa0\x82\xa2"}, 1.0f},
        {"\x82\xa0\x82\xa2", 5.0f, {"\x82\xa0\x82\xa2"}, 1.0f},   // the text ends inside the budget
        {"ab", 0.75f, {"a", "b"}, 0.5f},                         // a single byte fades at twice the rate
        {"\x82\xa0\x82\xa2", 1.005f, {"\x82\xa0"}, 1.0f},        // too little of it: left out
    };
    for (const Case& c : cases) {
        // The font logs across all cases, so the current count marks where this case's prints
        // begin.
        const int32_t from = font.m_prints;
        EXPECT_FLOAT_EQ(CQuestionDrawBase::DrawBudget(c.text, c.budget), c.fade) << c.budget;
        EXPECT_EQ(Prints(from), c.prints) << c.budget;
        EXPECT_EQ(font.m_fadeLast, 0) << "the fade is put back for the texts that follow";
    }
}

TEST_F(QuelboQuestionText, TheRevealStaysInItsBufferAndNeverReadsPastTheEnd) {
    // A text longer than the buffer is cut at it; control sequences cut by the end read nothing beyond it.
    std::string longText;
    // 2000 characters are 2000 units, well below the budget of 10000, so only the buffer can cut
    // this text.
    for (int i = 0; i < 2000; ++i) longText += "\x82\xa0";
    const int32_t before = font.m_prints;
    EXPECT_EQ(CQuestionDrawBase::DrawBudget(longText.c_str(), 10000.0f), 1.0f);
    EXPECT_EQ(font.m_prints, before + 1);
    // Code 26 takes twelve parameter bytes but only two come before the terminator. A blind skip
    // would land on the last X and print "aX".
    const char cut[] = {'a', 26, '1', '2', 0, 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 'X', 0};
    CQuestionDrawBase::DrawBudget(cut, 100.0f);
    EXPECT_STREQ(font.m_lastText, "a");
    // Pairing the lead byte with the terminator would carry the reading on to Y.
    const char lead[] = {'b', '\x82', 0, 'Y', 0};
    CQuestionDrawBase::DrawBudget(lead, 100.0f);
    EXPECT_STREQ(font.m_lastText, "b\x82");
}

TEST_F(QuelboQuestionText, TheDrawerRevealsAtItsSpeedAndSwitchesToTheSecondText) {
    CQuizQuestion q;
    q.SetText("\x82\xa0\x82\xa2\x82\xa4");
    q.SetSecondText("ab");
    CQuestionDrawBase drawer;
    drawer.Bind(&q);
    // The width meant is that of the second text: "ab" is 1 unit, and 1 + 8 = 9. The first text
    // measures 3.
    EXPECT_EQ(drawer.SecondStart, 9.0f);  // its width plus 8
    drawer.Draw();
    EXPECT_EQ(font.m_prints, 0) << "nothing before the start";
    drawer.Start();
    drawer.Speed = 1.0f;
    drawer.Update();
    drawer.Draw();
    EXPECT_STREQ(font.m_lastText, "\x82\xa0");
    EXPECT_EQ(font.m_z, 45056.0f);
    EXPECT_EQ(font.m_style, 1);
    // With the update above this makes ten at speed 1, so Revealed is 10 and has passed
    // SecondStart.
    for (int i = 0; i < 9; ++i) drawer.Update();
    drawer.Draw();
    EXPECT_STREQ(font.m_lastText, "ab");  // 10 - 9 = 1 unit of the second text
    drawer.Paused = 1;
    drawer.Update();
    EXPECT_EQ(drawer.Revealed, 10.0f);
    CQuizQuestion plain;
    plain.SetText("x");
    // Binding a new question drops the old state: no second text gives -1, and the drawer is
    // inactive until Start is called again.
    drawer.Bind(&plain);
    EXPECT_EQ(drawer.SecondStart, -1.0f);
    EXPECT_EQ(drawer.Active, 0);
}

}  // namespace
