/*
 * Plays quick-press questions frame by frame through a sequence whose two pads are written by the
 * test. The usual path is to load the sequence, fill the shared question, call Start, begin, then
 * run until a named step and press on a pad. Start also draws the computer's plan, so a test that
 * wants a certain computer sets CpuKnows or CpuPressAt after Start and before the sequence begins.
 * Progress is followed by comparing the sequence's step pointers, and results are read from the
 * players' records, the sequence's fields, its screens, the camera and the recorded cues.
 * Contestant 1 is the computer unless the app's TwoPlayer flag is set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_easy_typing.h"
#include "src/minigame/15Quelbo/quelbo_penalty_2d.h"
#include "src/minigame/15Quelbo/quelbo_penalty_tracker.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_rensou_2d.h"
#include "src/minigame/15Quelbo/quelbo_score.h"
#include "src/minigame/15Quelbo/quelbo_sound.h"
#include "src/minigame/15Quelbo/quelbo_typing_2d.h"
#include "src/minigame/15Quelbo/quelbo_yontaku_2d.h"
#include "src/wanderer/random15.h"
#include "tests/src/minigame/15Quelbo/quelbo_qp_fixture.h"

namespace {

using namespace mng_quelbo;
using quelbo_test::AnimOf;
using quelbo_test::ShownNow;
using quelbo_test::Sjis;
using QpSeq = quelbo_test::ScriptedHayaoshi;
using QpStep = void (CQuestionSeqHayaoshi::*)();

// The pad bit with which Choose moves the four-choice cursor on by one entry.
constexpr uint32_t kQpForward = 1u << 29;
// An answer's group sits in the upper bits of its flags, and bit 0 marks it as right, so a right
// typed answer is kQpGroupTyped | 1.
constexpr uint32_t kQpGroupTyped = 0x10000u, kQpGroupAssociation = 0x30000u;

struct SQpAnswer {
    std::string text;  // UTF-8
    uint32_t flags;
};

// Sets the count first, since the entries written below have to exist, and turns the UTF-8 texts
// into the Shift-JIS that the game's texts use here. The group bits on the answers and the
// question's own flags together decide which kind of question the sequence makes of it.
void FillQpQuestion(CQuizQuestion& q, const std::vector<SQpAnswer>& answers, int32_t flags = 0) {
    q.SetAnswerCount(int32_t(answers.size()));
    for (size_t i = 0; i < answers.size(); ++i) {
        q.Answers[i].SetText(Sjis(answers[i].text).c_str());
        q.Answers[i].Flags = answers[i].flags;
    }
    q.Flags = flags;
}

class QuickPress : public quelbo_test::QuickPressMatch {
protected:
    void SetUp() override {
        QuickPressMatch::SetUp();
        // The first table has to hold the characters of the typed answers below, あいう and かきく among
        // them. A character that is not in it, such as 漢, is given to the contestant instead of
        // being asked.
        MountTypingTables({"あいうえおかきくけこさしすせそ", "アイウエオカキクケコ"}, {"かが"});
    }
    // A question put to the sequence, which is then begun.
    void Start(QpSeq& seq, int32_t format) {
        // The tests use format 1 for four choices, 4 for a typed answer and 9 for the association
        // form, which also needs a sequence made with 1 instead of 0.
        entry.Format = uint8_t(format);
        seq.SetQuestion(&entry, &question);
    }
    void Begin(QpSeq& seq) {
        // One frame without a press follows at once. Tests that count frames from the start call
        // the sequence's own Begin instead, so that this frame is not lost from their count.
        seq.Begin();
        Frame(seq);
    }
    // Frames until the step runs as the current one (no switch pending).
    bool RunUntilStanding(QpSeq& seq, QpStep step, int budget = 3000) {
        // Stricter than RunUntil, which already returns when the step has been chosen but a switch
        // is still pending. A press lasts a single frame, so it has to fall while the step that
        // reads it is running.
        for (int i = 0; i < budget; ++i) {
            if (seq.Steps.current == step && seq.Steps.pending == 0) return true;
            Frame(seq);
        }
        return false;
    }
    // The four-choice cursor onto list entry n, then the confirm, on contestant c's pad.
    void Choose(QpSeq& seq, int32_t c, int32_t entry) {
        // The cursor starts before the first entry, so entry n takes n + 1 presses: one for entry
        // 0, three for entry 2. The number counts through ChoiceList, which after a wrong first
        // answer no longer holds every row.
        for (int32_t k = 0; k <= entry; ++k) c == 0 ? Frame(seq, kQpForward) : Frame(seq, 0, kQpForward);
        c == 0 ? Frame(seq, Confirm()) : Frame(seq, 0, Confirm());
    }
    // A typed candidate slot picked and confirmed on contestant c's pad.
    void Type(QpSeq& seq, int32_t c, int32_t slot) {
        // Two directions pressed together pick one of four slots: the slot's upper bit chooses
        // between pad bits 28 and 29, the lower one between 30 and 31. Slot 2 is bits 29 and 30.
        const uint32_t bits = ((slot >> 1) != 0 ? 1u << 29 : 1u << 28) | ((slot & 1) != 0 ? 1u << 31 : 1u << 30);
        c == 0 ? Frame(seq, bits) : Frame(seq, 0, bits);
        c == 0 ? Frame(seq, Confirm()) : Frame(seq, 0, Confirm());
    }
    // Gives an index into ChoiceList, as Choose wants it, and not the answer's position in the
    // question; the list maps the one to the other. -1 means that no open entry is right.
    int32_t RightChoice(const QpSeq& seq) const {
        for (int32_t i = 0; i < seq.ChoiceCount; ++i)
            if (question.Answers[seq.ChoiceList[i]].IsCorrect()) return i;
        return -1;
    }
    // The result is a list index, but `skip` is an answer position, compared with the list's
    // content. The default -1 skips nothing.
    int32_t WrongChoice(const QpSeq& seq, int32_t skip = -1) const {
        for (int32_t i = 0; i < seq.ChoiceCount; ++i)
            if (!question.Answers[seq.ChoiceList[i]].IsCorrect() && seq.ChoiceList[i] != skip) return i;
        return -1;
    }
    // Gives the first of the four candidate slots that is wrong for the character at `position`.
    static int32_t WrongSlot(const QpSeq& seq, int32_t position) {
        for (int32_t s = 0; s < 4; ++s)
            if (!seq.Typing->IsCorrectSlot(s, position)) return s;
        return -1;
    }
    static int32_t Wrongs(const CPlayerBase& p) { return p.Record.stats[1]; }
    static int32_t Rights(const CPlayerBase& p) { return p.Record.stats[0]; }

    // The sequence is handed the addresses of these two, so they live in the fixture, which
    // outlasts a sequence made inside a test.
    SQuizIndexEntry entry;
    CQuizQuestion question;
    const std::vector<SQpAnswer> fourChoices = {{"いぬ", 1}, {"ねこ", 0}, {"とり", 0}, {"うま", 0}};
};

// The first press takes the question, with a tie going to contestant 1. The other contestant's
// press still counts as a late one if it comes within half a second, and it then enters their
// viewing record as well.
TEST_F(QuickPress, ASameFramePressGoesToContestant1AndCountsBothPresses) {
    struct Case {
        const char* what;
        uint32_t pad0, pad1;
        int32_t secondAfter;  // frames after the first press that pad 1 presses; -1 never
        int32_t answerer;
        uint8_t late;
    };
    // Half a second is 30 frames, so a second press 20 frames later is late but counted, and one
    // 31 frames later leaves no trace. In the tie both pressed, so the late flag is set there too.
    const Case cases[] = {{"both in one frame", Confirm(), Confirm(), -1, 1, 1},
                          {"contestant 0 alone", Confirm(), 0, -1, 0, 0},
                          {"contestant 1 alone", 0, Confirm(), -1, 1, 0},
                          {"contestant 1 inside the half second", Confirm(), 0, 20, 0, 1},
                          {"contestant 1 after the half second", Confirm(), 0, 31, 0, 0}};
    app->TwoPlayer = 1;
    for (const Case& c : cases) {
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        // The records belong to the app's players and carry over from case to case; without this
        // the question counts below would add up.
        for (int i = 0; i < 2; ++i) ClearScoreRecord(P(i).Record);
        FillQpQuestion(question, fourChoices);
        Start(seq, 1);
        Begin(seq);
        // Gives the question some frames before the press, which the recorded viewing time must
        // then show.
        for (int i = 0; i < 30; ++i) Frame(seq);
        Frame(seq, c.pad0, c.pad1);
        for (int i = 1; i <= c.secondAfter; ++i) Frame(seq, 0, i == c.secondAfter ? Confirm() : 0);
        EXPECT_EQ(seq.Answerer, c.answerer) << c.what;
        EXPECT_EQ(seq.LatePress, c.late) << c.what;
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(TotalViewQuestions(P(i).Record.stats), (i == c.answerer || c.late != 0) ? 1 : 0) << c.what;
        EXPECT_GT(TotalViewFrames(P(c.answerer).Record.stats), 0u) << "the frames to the press";
    }
}

TEST_F(QuickPress, AComputerThatNeverPressesLetsTheQuestionTimeOutAfterTenSeconds) {
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    FillQpQuestion(question, fourChoices);
    Start(seq, 1);
    // Has to come after Start, which draws a press time of its own.
    seq.CpuPressAt = kCpuNeverPresses;
    // Both streaks begin above zero, so the zeros at the end show that a question nobody answers
    // breaks them both.
    P(0).Record.streak = P(1).Record.streak = 3;
    seq.Begin();
    int frames = 0;
    while (!At(seq, &CQuestionSeqHayaoshi::StepNobody) && frames < 2000) {
        Frame(seq);
        ++frames;
    }
    // Ten seconds at 60 frames a second. The loop stops as soon as the step is chosen, even if it
    // has not run yet.
    EXPECT_EQ(frames, 600);
    EXPECT_EQ(seq.Answerer, kNoContestant);
    RunToEnd(seq);
    EXPECT_EQ(seq.Finished, 1);
    EXPECT_EQ(P(0).Record.score, 0);
    EXPECT_EQ(P(1).Record.score, 0);
    EXPECT_EQ(P(0).Record.streak, 0);
    EXPECT_EQ(P(1).Record.streak, 0);
}

// In a two-player quiz a wrong first answer passes the question to the other contestant with that
// row closed. A wrong second answer enters the record and ends the streak, but takes no points.
TEST_F(QuickPress, AWrongSecondChanceCostsNoPointsButCountsAsWrong) {
    app->TwoPlayer = 1;
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    FillQpQuestion(question, fourChoices);
    Start(seq, 1);
    Begin(seq);
    P(1).Record.streak = 2;
    Frame(seq, Confirm());
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    const int32_t first = WrongChoice(seq);
    // Kept as a position, because the choice list is made anew with three entries for the second
    // chance and the old index would then point elsewhere.
    const int32_t firstPosition = seq.ChoiceList[first];
    Choose(seq, 0, first);
    EXPECT_EQ(seq.Chosen, firstPosition);
    // The confirm has already set a switch pending, so this runs past the first contestant's
    // choosing step and stops at the second one's.
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    EXPECT_EQ(seq.Answerer, 1);
    EXPECT_EQ(seq.SecondChance, 1);
    EXPECT_EQ(seq.ChoiceCount, 3);
    EXPECT_EQ(seq.ChoiceOpen[firstPosition], 0);
    EXPECT_EQ(seq.ChoiceScreen->States[firstPosition], kChoiceRuledOut);
    EXPECT_EQ(P(0).Record.score, -10);
    Choose(seq, 1, WrongChoice(seq, firstPosition));
    RunToEnd(seq);
    EXPECT_EQ(P(0).Record.score, -10);
    EXPECT_EQ(P(1).Record.score, 0) << "the penalty is taken once a question";
    EXPECT_EQ(Wrongs(P(1)), 1);
    EXPECT_EQ(P(1).Record.streak, 0);
}

// The confirmed row takes the chooser's look and colour: a human's plays its pick and settles on the chosen
// look, the computer's goes straight to its own; the other rows keep theirs.
TEST_F(QuickPress, TheConfirmedRowTakesTheChoosersLookAndColour) {
    struct Case {
        const char* what;
        int32_t answerer;  // 0 the player of a two-player quiz, 1 the computer
        int anim, queued;
        int32_t state;
        uint32_t chosen, others;  // the rows' text colours
    };
    // The human's row plays 7 with 8 queued behind it, while the computer's goes to 6 with nothing
    // queued. The computer's text colours differ from the human's in the top byte alone, C0 in
    // place of FF.
    const Case cases[] = {{"a human", 0, 7, 8, kChoiceHumanChosen, 0xFF00FFFFu, 0xFFFFFFFFu},
                          {"the computer", 1, 6, -1, kChoiceCpuChosen, 0xC000FFFFu, 0xC0FFFFFFu}};
    CFont font;
    CFont* saved = g_pFont;
    g_pFont = &font;
    for (const Case& c : cases) {
        app->TwoPlayer = c.answerer == 0 ? 1 : 0;
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        for (int i = 0; i < 2; ++i) ClearScoreRecord(P(i).Record);
        FillQpQuestion(question, {{"dog", 1}, {"cat", 0}, {"bird", 0}, {"horse", 0}});
        Start(seq, 1);
        if (c.answerer == 1) {
            seq.CpuKnows = 1;
            // The timer counts down, so a press time equal to its full length is met at the very
            // start.
            seq.CpuPressAt = seq.TimerTotal;  // at once
            seq.Begin();
        } else {
            Begin(seq);
            Frame(seq, Confirm());
        }
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing)) << c.what;
        ASSERT_EQ(seq.Answerer, c.answerer) << c.what;
        if (c.answerer == 0) Choose(seq, 0, RightChoice(seq));
        // Stops when the judging step has been chosen, at which point the confirmed row shows its
        // look and the verdict has not yet changed it.
        ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepJudge)) << c.what;
        const CYontaku2D& screen = *seq.ChoiceScreen;
        const int32_t row = seq.Chosen;
        ASSERT_TRUE(question.Answers[row].IsCorrect()) << c.what;
        EXPECT_EQ(AnimOf(screen.Rows[row]), c.anim) << c.what;
        EXPECT_EQ(quelbo_test::QueuedOf(screen.Rows[row]), c.queued) << c.what;
        EXPECT_EQ(screen.States[row], c.state) << c.what;
        EXPECT_EQ(g_pQuelbo2D->Finger->Shown, 0) << c.what;
        const int32_t before = font.m_prints;
        seq.Draw();
        ASSERT_GE(font.m_prints - before, 4) << c.what;
        // The font keeps eight records, so with more prints than that the rows' texts, which are
        // printed first, would be overwritten.
        ASSERT_LE(font.m_prints - before, 8) << c.what;
        for (int32_t i = 0; i < 4; ++i) {
            const CFont::PrintRecord& r = font.m_recent[(before + i) % 8];
            EXPECT_STREQ(r.text, question.Answers[i].GetText()) << c.what << " row " << i;
            EXPECT_EQ(r.colour, i == row ? c.chosen : c.others) << c.what << " row " << i;
        }
        RunToEnd(seq);
    }
    // The font is a local of this test, so the global pointer has to go back before it is
    // destroyed.
    g_pFont = saved;
}

// A wrong answer redraws the answerer's counter at once, under the minus sign when the score fell below 0.
TEST_F(QuickPress, AWrongAnswerRedrawsTheCounterUnderTheSignOfTheNewScore) {
    struct Case {
        int16_t start, score;
        int sign;          // the counter's animation before its digits
        float lastDigit;   // the last digit's stamp: 1000 a + frame
    };
    // With 10 points lost, the three cases stay above zero, leave zero, and cross it: 20 to 10, 0
    // to -10 and 5 to -5. Animation 11 stands for no minus sign and 13 for the minus sign.
    const Case cases[] = {{20, 10, 11, 9000.0f}, {0, -10, 13, 9000.0f}, {5, -5, 13, 8000.0f}};
    app->TwoPlayer = 1;
    for (const Case& c : cases) {
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        for (int i = 0; i < 2; ++i) ClearScoreRecord(P(i).Record);
        P(0).Record.score = c.start;
        FillQpQuestion(question, fourChoices);
        Start(seq, 1);
        Begin(seq);
        Frame(seq, Confirm());
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing)) << c.start;
        Choose(seq, 0, WrongChoice(seq));
        ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepJudge)) << c.start;
        // The counter's first pose from here on is the one its redraw starts with.
        CSEObj* counter = g_pQuelbo2D->QuizResult->Obj(14);
        CSENodeState first{};
        // Attached after the choice and before the judgement, so the pose caught belongs to the
        // redraw and not to an earlier drawing of the counter.
        counter->AttachNodeState(0, &first, 1);
        // Runs up to the frame in which the score changes; the counter must have been redrawn by
        // then. The bound ends the loop if the score stays as it was.
        for (int i = 0; i < 300 && P(0).Record.score == c.start; ++i) Frame(seq);
        EXPECT_EQ(P(0).Record.score, c.score);
        // The whole-number division drops the frame part of the stamp and leaves the animation:
        // 13000 gives 13.
        EXPECT_EQ(int(first.rotation) / 1000, c.sign) << c.score;
        EXPECT_EQ(quelbo_test::StampOf(counter), c.lastDigit) << c.score;
        RunToEnd(seq);
    }
}

// Contestant 1 presses and then does nothing, so the time to choose runs out. That costs the
// points of a wrong answer, but since no row was chosen, contestant 0 gets the second chance with
// the four rows still open.
TEST_F(QuickPress, NoChoiceInTimeClosesNoRowForTheSecondChance) {
    app->TwoPlayer = 1;
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    FillQpQuestion(question, fourChoices);
    Start(seq, 1);
    Begin(seq);
    Frame(seq, 0, Confirm());
    ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepSecondChanceOpen));
    EXPECT_EQ(seq.Answerer, 0);
    EXPECT_EQ(seq.ChoiceCount, 4);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(seq.ChoiceOpen[i], 1) << i;
    EXPECT_EQ(P(1).Record.score, -10) << "no answer counts as wrong";
    EXPECT_EQ(sound.Count(QuelboCue(862, 1)), 1u) << "the second-chance banner";
}

TEST_F(QuickPress, AComputerThatDoesNotKnowCanStillWrapOntoTheRightFirstChoice) {
    // The move count 1 (the right answer is the first) shifted by max(s, 1) mod 4.
    struct Case {
        int32_t shift;
        int32_t chosen;
    };
    // Shift 3 makes the count (1 + 3) mod 4 = 0, which still ends on the first row, the right one.
    // Shift 0 is raised to 1 and gives 2 moves, row 1; shift 2 gives 3 moves, row 2.
    for (const Case& c : {Case{3, 0}, Case{0, 1}, Case{2, 2}}) {
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        for (int i = 0; i < 2; ++i) ClearScoreRecord(P(i).Record);
        FillQpQuestion(question, fourChoices);
        Start(seq, 1);
        // The right mark is put on position 0 after Start, so it holds whatever order the answers
        // stand in by then.
        for (int32_t i = 0; i < 4; ++i) question.Answers[i].Flags = i == 0 ? 1u : 0u;
        seq.CpuKnows = 0;
        seq.CpuPressAt = seq.TimerTotal;  // at once
        seq.Begin();
        ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepChoosing));
        ASSERT_EQ(seq.Answerer, 1);
        // The computer's next step is still waiting here, so its draw has not been made and the
        // generator state planted below decides it.
        ASSERT_TRUE(seq.CpuSteps.pending != 0);
        // Searches for a state whose next number, cut down to 0..3, is the wanted shift. State 0
        // gives 127, shifted right by 4 that is 7, and 7 mod 4 is 3, so shift 3 is found at once;
        // shift 0 needs state 16.
        uint32_t state = 0;
        while (((((state * 85u + 127u) & 0x7FFFu) >> 4) % 4u) != uint32_t(c.shift)) ++state;
        g_Random15State = state;
        ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepJudge));
        EXPECT_EQ(seq.Chosen, c.chosen) << c.shift;
        RunToEnd(seq);
        EXPECT_EQ(P(1).Record.score, c.chosen == 0 ? 10 : -10) << c.shift;
    }
}

// Draws the computer's plan a thousand times per level and compares the shares and the range of
// press times. The level comes from whether the question's genre is a strong or a weak one, from
// its difficulty and from the score gap.
TEST_F(QuickPress, TheComputersPressTimeFollowsItsLevel) {
    struct Case {
        const char* what;
        bool strong;
        int16_t lead;          // contestant 0's score over contestant 1's
        int32_t neverPercent;  // p / 2
        int32_t knowsPercent;  // 100 - p
        int32_t lo, hi;        // the knowing computer's press times
    };
    // With p at 60, level 0 never presses in 30 % of the draws, knows in 40 %, and presses without
    // knowing in the other 30 %. With p at 10, level 4 has 5, 90 and 5 %.
    const Case cases[] = {
        {"level 0: a weak genre, an easy question", false, 0, 30, 40, 360, 540},
        {"level 4: a strong genre and far behind, a second sooner", true, 20, 5, 90, 90, 240},
    };
    for (const Case& c : cases) {
        QpSeq seq(0);
        // The question below has category 3, so setting that bit in one mask and clearing the
        // other makes the genre strong or weak for the computer.
        ASSERT_TRUE(LoadSequence(seq));
        app->StrongGenres = c.strong ? GenreBit(3) : 0u;
        app->WeakGenres = c.strong ? 0u : GenreBit(3);
        P(0).Record.score = c.lead;
        P(1).Record.score = 0;
        int32_t never = 0, knows = 0;
        const int32_t n = 1000;
        for (int32_t i = 0; i < n; ++i) {
            FillQpQuestion(question, fourChoices);
            question.Category = 3;
            question.Difficulty = 1;
            // Start alone makes the draw; the question is not begun, so a single sequence serves
            // the whole loop.
            Start(seq, 1);
            if (seq.CpuPressAt == kCpuNeverPresses) {
                ++never;
                continue;
            }
            if (seq.CpuKnows != 0) {
                ++knows;
                EXPECT_GE(seq.CpuPressAt, c.lo) << c.what;
                EXPECT_LE(seq.CpuPressAt, c.hi) << c.what;
            } else {
                EXPECT_GE(seq.CpuPressAt, c.strong ? 150 : 180) << c.what;
                EXPECT_LE(seq.CpuPressAt, c.strong ? 300 : 540) << c.what;
            }
        }
        // A true share of 30 % over 1000 draws spreads by about 1.5 points, so the margin of 4
        // leaves room for chance and still tells the levels apart.
        EXPECT_NEAR(never * 100.0 / n, c.neverPercent, 4.0) << c.what;
        EXPECT_NEAR(knows * 100.0 / n, c.knowsPercent, 5.0) << c.what;
    }
}

// The press comes while the text has barely begun, and the reveal must stand at its cap after the
// right answer, so that the whole question can be read. The points and the streak go to the
// answerer, and the opponent's streak ends.
TEST_F(QuickPress, ARightAnswerShowsTheWholeTextAndTakesThePoints) {
    app->TwoPlayer = 1;
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    FillQpQuestion(question, fourChoices);
    question.SetText(Sjis("ながいもんだいぶんです").c_str());
    Start(seq, 1);
    Begin(seq);
    // A streak above zero for the opponent, so that its reset by contestant 0's right answer can
    // be seen.
    P(1).Record.streak = 4;
    Frame(seq, Confirm());
    EXPECT_LT(seq.Drawer->Revealed, 5.0f);
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    Choose(seq, 0, RightChoice(seq));
    ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepAfterRight));
    EXPECT_EQ(seq.Drawer->Revealed, kRevealCap);
    EXPECT_EQ(P(0).Record.score, 10);
    EXPECT_EQ(P(0).Record.streak, 1);
    EXPECT_EQ(Rights(P(0)), 1);
    EXPECT_EQ(P(1).Record.streak, 0);
    RunToEnd(seq);
    EXPECT_EQ(seq.Finished, 1);
}

// After contestant 1's press the camera shows its orbit; every later shot of the first move (the answer's
// side shot, the result's shot of the winner) takes the view back.
TEST_F(QuickPress, AfterContestant1PressesTheLaterShotsAreTheOnesShown) {
    app->TwoPlayer = 1;
    g_pQuelboCamera = new CQuelboCamera;  // the match takes it down with the app
    CQuelboCamera& camera = *g_pQuelboCamera;
    // Compares the three coordinates exactly, so a camera that is still on its way to the shot
    // does not pass.
    auto shows = [&](const SCamVec& t) {
        return camera.GetTarget()[0] == t.x && camera.GetTarget()[1] == t.y && camera.GetTarget()[2] == t.z;
    };
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    FillQpQuestion(question, fourChoices);
    Start(seq, 1);
    Begin(seq);
    Frame(seq, 0, Confirm());
    ASSERT_EQ(seq.Answerer, 1);
    // Move 1 carries the orbit, and it is what the camera shows right after the press.
    EXPECT_TRUE(shows(camera.Moves[1].Target)) << "the presser's orbit";
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    for (int i = 0; i < 12; ++i) Frame(seq);  // the side shot takes 0.2 s
    EXPECT_EQ(camera.ActiveMove, 0);
    EXPECT_TRUE(shows({0.8f, 1.5f, 2.9f})) << "contestant 1's side shot";
    Choose(seq, 1, RightChoice(seq));
    RunToEnd(seq);
    ASSERT_EQ(seq.Finished, 1);
    ASSERT_EQ(P(1).Record.score, 10);
    // By the end the second view must be off, or the orbit of move 1 could still cover the
    // result's shot, which runs on move 0.
    EXPECT_EQ(camera.TwoViews, 0);
    EXPECT_TRUE(shows(camera.Moves[0].EndTarget));
    EXPECT_FLOAT_EQ(camera.GetTarget()[0], 1.2f) << "the winner's shot, mirrored for contestant 1";
    EXPECT_FLOAT_EQ(camera.GetTarget()[2], 1.3f);
}

// ---- typed answers

class QuickPressTyped : public QuickPress {
protected:
    // A typed-only question of three characters with one designed distractor.
    void TypedQuestion() {
        FillQpQuestion(question, {{"あいう", kQpGroupTyped | 1u}, {"かきく", kQpGroupTyped}}, 0x80);
    }
};

// The answerer has five seconds, 300 frames, and a right character adds 60 frames up to that
// limit. Both cases run in one sequence, on the answer's first and second character.
TEST_F(QuickPressTyped, EachRightCharacterGivesASecondBackUpToTheFiveSeconds) {
    app->TwoPlayer = 1;
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    TypedQuestion();
    Start(seq, 4);
    ASSERT_EQ(seq.TypedAnswer, 1);
    Begin(seq);
    Frame(seq, Confirm());
    struct Case {
        int wait;
        bool capped;
    };
    int32_t position = 0;
    for (const Case& c : {Case{0, true}, Case{100, false}}) {
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
        for (int i = 0; i < c.wait; ++i) Frame(seq);
        Type(seq, 0, seq.Typing->CorrectSlot[position]);
        // Sampled ahead of every frame, so after the loop it holds the timer as it stood before
        // the frame that judged the character.
        int32_t before = seq.TimerFrames;
        while (!At(seq, &CQuestionSeqHayaoshi::StepTypeNext)) {
            before = seq.TimerFrames;
            Frame(seq);
        }
        // The judging frame takes its own frame off before it adds the second: 200 becomes 199 +
        // 60 = 259. Without a wait the sum would pass 300 and is held there.
        EXPECT_EQ(seq.TimerFrames, c.capped ? 300 : before - 1 + 60) << c.wait;
        ++position;
    }
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
    Type(seq, 0, seq.Typing->CorrectSlot[2]);
    RunToEnd(seq);
    EXPECT_EQ(P(0).Record.score, 10);
    // The count of one shows that the first two characters did not play this cue.
    EXPECT_EQ(sound.Count(QuelboCue(858, 11)), 1u) << "the last character's cue";
}

// Characters the candidate table does not hold are given: the answerer only chooses the others, and an
// answer given whole, or whose last open character is chosen, stands complete.
TEST_F(QuickPressTyped, GivenCharactersAreSkippedAndTheAnswerCompletesAfterTheLastChoice) {
    struct Case {
        const char* answer;
        const char* distractor;
        std::vector<int32_t> asked;  // the positions the answerer chooses, in order
    };
    // 漢 and 字 are not in the mounted tables, so they are given. The distractor has them in the
    // same places, which leaves the kana as the characters to choose, and with 漢字 nothing is asked
    // at all.
    const Case cases[] = {
        {"漢あ漢", "漢か漢", {1}},
        {"あ漢", "か漢", {0}},
        {"漢あい", "漢かき", {1, 2}},
        {"漢字", "漢字", {}},
    };
    for (const Case& c : cases) {
        app->TwoPlayer = 1;
        P(0).Record.score = 0;
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        FillQpQuestion(question, {{c.answer, kQpGroupTyped | 1u}, {c.distractor, kQpGroupTyped}}, 0x80);
        Start(seq, 4);
        ASSERT_EQ(seq.TypedAnswer, 1) << c.answer;
        Begin(seq);
        Frame(seq, Confirm());
        ASSERT_EQ(seq.Answerer, 0) << c.answer;
        std::vector<int32_t> asked;
        // The number of choices differs by case, so the loop types whenever the choosing step
        // stands and otherwise lets a frame pass, until the answer is complete.
        for (int i = 0; i < 3000 && !At(seq, &CQuestionSeqHayaoshi::StepTypeComplete); ++i) {
            if (seq.Steps.current == &CQuestionSeqHayaoshi::StepTypeChoose && seq.Steps.pending == 0) {
                asked.push_back(seq.Position);
                Type(seq, 0, seq.Typing->CorrectSlot[seq.Position]);
                continue;
            }
            Frame(seq);
        }
        ASSERT_TRUE(At(seq, &CQuestionSeqHayaoshi::StepTypeComplete)) << c.answer;
        EXPECT_EQ(asked, c.asked) << c.answer;
        RunToEnd(seq);
        EXPECT_EQ(P(0).Record.score, 10) << c.answer;
    }
}

// Per position the computer remembers a slot picked by a contestant, here even though two humans
// play. A first wrong pick is stored, a second wrong one does not replace it, and a right one
// does.
TEST_F(QuickPressTyped, TheComputersMemoryKeepsAWrongPickOnlyWhereItHadNone) {
    struct Case {
        const char* what;
        bool secondRight;
    };
    for (const Case& c : {Case{"a second wrong pick", false}, Case{"a right pick", true}}) {
        app->TwoPlayer = 1;
        QpSeq seq(0);
        ASSERT_TRUE(LoadSequence(seq));
        TypedQuestion();
        Start(seq, 4);
        Begin(seq);
        Frame(seq, Confirm());
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
        const int32_t first = WrongSlot(seq, 0);
        Type(seq, 0, first);
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose)) << c.what;
        EXPECT_EQ(seq.Answerer, 1);
        EXPECT_EQ(seq.CpuMemory[0], first);
        // Begins with the right slot; in the other case the loop below swaps it for a wrong slot
        // other than the first pick. One of the four candidates is remembered as wrong and one is
        // right, so such a slot is left.
        int32_t second = seq.Typing->CorrectSlot[0];
        if (!c.secondRight)
            for (int32_t s = 0; s < 4; ++s)
                if (s != first && !seq.Typing->IsCorrectSlot(s, 0)) second = s;
        Type(seq, 1, second);
        // Ten frames let the pick be taken up by the memory, which is then read before the
        // question has ended.
        for (int i = 0; i < 10; ++i) Frame(seq);
        EXPECT_EQ(seq.CpuMemory[0], c.secondRight ? second : first) << c.what;
        EXPECT_EQ(P(0).Record.score, -10) << c.what;
        RunToEnd(seq);
        EXPECT_EQ(P(1).Record.score, 0) << "a second chance costs nothing";
        for (int i = 0; i < 2; ++i) ClearScoreRecord(P(i).Record);
    }
}

// The one-player path from press to points with no input from the pads. The computer's own picks
// go into its memory as well, so afterwards the three positions hold right slots.
TEST_F(QuickPressTyped, AKnowingComputerTypesTheAnswerAndTakesThePoints) {
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    TypedQuestion();
    Start(seq, 4);
    seq.CpuKnows = 1;
    seq.CpuPressAt = seq.TimerTotal;  // at once
    seq.Begin();
    RunToEnd(seq);
    EXPECT_EQ(seq.Finished, 1);
    EXPECT_EQ(P(1).Record.score, 10);
    EXPECT_EQ(Rights(P(1)), 1);
    for (int32_t p = 0; p < 3; ++p) EXPECT_EQ(seq.Typing->IsCorrectSlot(seq.CpuMemory[p], p), true) << p;
    EXPECT_EQ(seq.Typing->Screen->Flags & kTypingIndicator, 0u) << "closed with the answer";
}

TEST_F(QuickPressTyped, AKnowingComputerFallsBackOnTwoPercentOfItsCharactersNeverToAForgottenWrongOne) {
    QpSeq seq(0);
    ASSERT_TRUE(LoadSequence(seq));
    TypedQuestion();
    Start(seq, 4);
    // Set after Start, which would overwrite it with its own draw.
    seq.CpuKnows = 1;
    Begin(seq);
    // The player presses first and picks a wrong first character, which the computer remembers; the
    // computer then answers on the second chance.
    Frame(seq, Confirm());
    ASSERT_EQ(seq.Answerer, 0);
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
    ASSERT_EQ(seq.Position, 0);
    const int32_t wrong = WrongSlot(seq, 0);
    Type(seq, 0, wrong);
    // True while the computer's choosing step is running, which is the state in which its pick can
    // be drawn by hand.
    auto computerChooses = [&] {
        return seq.Answerer == 1 && seq.Steps.current == &CQuestionSeqHayaoshi::StepTypeChoose && seq.Steps.pending == 0;
    };
    for (int i = 0; i < 1000 && !computerChooses(); ++i) Frame(seq);
    ASSERT_TRUE(computerChooses());
    ASSERT_EQ(seq.TypingActive, 1);
    ASSERT_EQ(seq.Position, 0);
    ASSERT_EQ(seq.CpuMemory[0], wrong);
    // The computer's pick drawn again and again on the position the sequence stands at.
    int32_t misses = 0;
    // The expected misses are 5000 x 0.02 x 2/3, about 67, with a spread of about 8. The limits of
    // 30 and 120 below lie more than four spreads away.
    const int32_t picks = 5000;
    for (int32_t i = 0; i < picks; ++i) {
        // Called directly with no frame in between, so the position and the remembered wrong slot
        // stay the same for all the draws.
        seq.CpuTypePick();
        EXPECT_NE(seq.Cursor, wrong);
        misses += seq.Typing->IsCorrectSlot(seq.Cursor, 0) ? 0 : 1;
    }
    // 2 % fall back, and two of the three other candidates are wrong: about 67 picks of 5000.
    EXPECT_GT(misses, 30);
    EXPECT_LT(misses, 120);
}

// ---- the association form

class QuickPressAssociation : public QuickPress {
protected:
    // The hints follow the real answers in the same list and are told apart by their group bits.
    // With `typed` there is a single typed answer before them, otherwise the four choices.
    void AssociationQuestion(bool typed, int32_t hints = 10) {
        std::vector<SQpAnswer> answers;
        if (typed)
            answers = {{"あいう", kQpGroupTyped | 1u}};
        else
            answers = fourChoices;
        for (int32_t i = 0; i < hints; ++i) answers.push_back({"ヒント" + std::to_string(i), kQpGroupAssociation});
        FillQpQuestion(question, answers, typed ? 0x80 : 0);
    }
};

// Nine plates share the hint list in three bands: the last three plates draw from hints 0 to 2,
// the middle three start at hint 3, and the first three need hint 7 or later. With four hints the
// middle band has one value to repeat and the first band has none.
TEST_F(QuickPressAssociation, ShortHintListsRepeatTheirOneValueAndLeaveEmptyPlates) {
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(false, 4);
    Start(seq, 9);
    EXPECT_EQ(seq.AnswerMode, 1);
    EXPECT_EQ(seq.TimerTotal, 1200);
    // The question was filled without a text, so this sentence was put into it when the sequence
    // took it.
    EXPECT_STREQ(question.GetText(), Sjis("次のことばから\n連想されるものを答えなさい。").c_str());
    CRensou2D& hints = *seq.HintScreen;
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(hints.Hints[i]->Text, nullptr) << "no answer 7 or later";
    for (int32_t i = 3; i < 6; ++i) EXPECT_STREQ(hints.Hints[i]->Text, Sjis("ヒント3").c_str()) << i;
    // Collected in a set, because the three closest hints may stand in any order on their plates.
    std::set<std::string> closest;
    for (int32_t i = 6; i < 9; ++i) closest.insert(hints.Hints[i]->Text);
    EXPECT_EQ(closest, (std::set<std::string>{Sjis("ヒント0"), Sjis("ヒント1"), Sjis("ヒント2")}));
}

// The strikes panel comes in with the association question and goes as its hints start.
TEST_F(QuickPressAssociation, TheStrikesPanelComesInForTheIntroductionAndLeavesAfterIt) {
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(false);
    Start(seq, 9);
    seq.Begin();
    ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepAssocIntro));
    const CSEObj* panel = seq.Penalty->Screen->Obj(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(quelbo_test::ShownNow(panel));
    EXPECT_EQ(quelbo_test::AnimOf(panel), 0);
    // The panel comes in with animation 0 and has 2 queued behind it; animation 1, read after the
    // introduction step has run, takes it out.
    EXPECT_EQ(quelbo_test::QueuedOf(panel), 2);
    EXPECT_EQ(panel->m_priority, 0xC000);
    while (seq.Steps.pending != 0 && seq.Steps.next == &CQuestionSeqHayaoshi::StepAssocIntro) Frame(seq);
    EXPECT_EQ(quelbo_test::AnimOf(panel), 1);
}

// A wrong row costs points, but unlike a wrong typed character it brings no miss and no lock-out.
// The question then goes on from where it was pressed, hints included.
TEST_F(QuickPressAssociation, AWrongChoiceRecordsNoMissAndTheQuestionResumes) {
    app->TwoPlayer = 1;
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(false);
    Start(seq, 9);
    ASSERT_EQ(seq.TypedAnswer, 0);
    seq.Begin();
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    // Lets a second pass before the press, so the saved time differs from the full 1200 frames and
    // a timer that started over would be noticed.
    for (int i = 0; i < 60; ++i) Frame(seq);
    Frame(seq, Confirm());
    const int32_t saved = seq.SavedFrames;
    EXPECT_EQ(seq.HintScreen->Paused, 1);
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    Choose(seq, 0, WrongChoice(seq));
    ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    EXPECT_EQ(P(0).Record.score, -10);
    EXPECT_EQ(seq.Penalty->Records[0]->Misses, 0);
    EXPECT_TRUE(seq.Penalty->CanPress(0));
    // Length and remaining time are both those of the question again, as they were kept at the
    // press.
    EXPECT_EQ(seq.TimerTotal, 1200);
    EXPECT_EQ(seq.TimerFrames, saved) << "the question timer goes on from the press";
    EXPECT_EQ(seq.HintScreen->Paused, 0);
    Frame(seq, Confirm());
    EXPECT_EQ(seq.Answerer, 0) << "the same contestant presses again";
}

// The resumed question is filmed from the front of the stage, whoever pressed before.
TEST_F(QuickPressAssociation, TheResumedQuestionShowsTheFrontShotAfterContestant1sMiss) {
    app->TwoPlayer = 1;
    g_pQuelboCamera = new CQuelboCamera;  // the match takes it down with the app
    CQuelboCamera& camera = *g_pQuelboCamera;
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(false);
    Start(seq, 9);
    seq.Begin();
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    Frame(seq, 0, Confirm());
    ASSERT_EQ(seq.Answerer, 1);
    // The press put contestant 1's move on screen; the resumed question has to lead back to move
    // 0.
    ASSERT_EQ(camera.ActiveMove, 1);
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepChoosing));
    Choose(seq, 1, WrongChoice(seq));
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    EXPECT_EQ(camera.TwoViews, 0);
    EXPECT_EQ(camera.ActiveMove, 0);
    // Read as soon as the waiting step runs, with no frames allowed for a movement. The eye stands
    // one unit behind the target along z.
    EXPECT_FLOAT_EQ(camera.GetTarget()[0], 0.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget()[1], 1.8f);
    EXPECT_FLOAT_EQ(camera.GetTarget()[2], 5.6f);
    EXPECT_FLOAT_EQ(camera.GetEye()[2], 6.6f) << "a cut: straight at the booths";
}

// In the typed form a wrong character locks the player out. The hint screen shows a marker for as
// long as the tracker refuses the press, while the question and its hints run on.
TEST_F(QuickPressAssociation, ThePlayersLockOutShowsOnTheHintsUntilItEnds) {
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(true);
    Start(seq, 9);
    // Keeps the computer out of it, so that nobody ends the question while the player is locked
    // out.
    seq.CpuPressAt = kCpuNeverPresses;
    seq.Begin();
    // The hints start once the banner has gone: 2 s and a quarter, each wait begun the frame after its step.
    int frames = 0;
    while (sound.Count(QuelboCue(605, 7)) == 0 && frames < 500) {
        Frame(seq);
        ++frames;
    }
    // 120 frames for the banner and 15 for the quarter second, with one more frame for each wait
    // to begin: 137.
    EXPECT_EQ(frames, 120 + 1 + 15 + 1);
    Frame(seq, Confirm());
    ASSERT_EQ(seq.Answerer, 0);
    EXPECT_EQ(seq.HintScreen->Paused, 1);
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
    Type(seq, 0, WrongSlot(seq, 0));
    ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepResume));
    EXPECT_EQ(seq.HintScreen->MarkerShown, 1);
    EXPECT_FALSE(seq.Penalty->CanPress(0));
    // The lock-out lasts 540 frames, so a bound of 1000 is reached only if the tracker does not
    // free the player.
    int guard = 0;
    while (!seq.Penalty->CanPress(0) && guard++ < 1000) Frame(seq);
    EXPECT_EQ(seq.HintScreen->MarkerShown, 0);
    EXPECT_EQ(seq.HintScreen->Paused, 0) << "the hints run on after the resume";
    EXPECT_EQ(P(0).Record.score, -10);
}

// Contestant 0 presses twice and types a wrong character both times. The first miss locks them out
// for a while, the second puts them out of the question, and contestant 1 is given the points
// without having pressed.
TEST_F(QuickPressAssociation, ASecondTypedMissGivesThePointsToTheOtherContestant) {
    app->TwoPlayer = 1;
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    AssociationQuestion(true);
    Start(seq, 9);
    ASSERT_EQ(seq.TypedAnswer, 1);
    seq.Begin();
    for (int miss = 1; miss <= 2; ++miss) {
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress)) << miss;
        // Locked out after the first miss: the press waits until the tracker frees the contestant.
        int guard = 0;
        while (!seq.Penalty->CanPress(0) && guard++ < 1000) Frame(seq);
        Frame(seq, Confirm());
        ASSERT_EQ(seq.Answerer, 0) << miss;
        ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose)) << miss;
        Type(seq, 0, WrongSlot(seq, 0));
        ASSERT_TRUE(RunUntil(seq, &CQuestionSeqHayaoshi::StepTypeWrongJudge)) << miss;
        Frame(seq);
        // Gives the judgement time to record the miss. The first miss is read while the question
        // goes on, the second one before it is run to its end.
        for (int i = 0; i < 70; ++i) Frame(seq);
        EXPECT_EQ(seq.Penalty->Records[0]->Misses, miss);
    }
    EXPECT_TRUE(seq.Penalty->IsOut(0));
    RunToEnd(seq);
    EXPECT_EQ(P(1).Record.score, 10) << "without an answer";
    // Both misses were first answers to a press and not second chances, so each costs its 10
    // points.
    EXPECT_EQ(P(0).Record.score, -20);
    EXPECT_EQ(sound.Count(QuelboCue(862, 33)), 1u) << "the notice";
    const CSEObj* notice = seq.Penalty->Screen->Obj(9);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(quelbo_test::ShownNow(notice));
    EXPECT_EQ(quelbo_test::AnimOf(notice), 8);
    EXPECT_EQ(notice->m_priority, 0x9000);
}

// After a wrong typed character in the association form, the computer is given a new press time drawn over
// what is left of the question less a second.
TEST_F(QuickPressAssociation, AComputerThatTypesAWrongCharacterPressesAgainWithinWhatIsLeft) {
    int32_t checked = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        // The picks come from the shared generator, so twenty fixed seeds give twenty repeatable
        // games.
        random.Seed(seed);
        QpSeq seq(1);
        ASSERT_TRUE(LoadSequence(seq));
        AssociationQuestion(true);
        Start(seq, 9);
        ASSERT_EQ(seq.TypedAnswer, 1);
        seq.CpuKnows = 0;  // it picks its characters at random
        seq.CpuPressAt = seq.TimerTotal - 120;
        seq.Begin();
        for (int i = 0; i < 6000 && seq.Finished == 0; ++i) {
            // True when the next frame will run the judging step: it is pending and no wait is
            // left.
            const bool judged = seq.Steps.pending != 0 && seq.Steps.wait == 0 &&
                                seq.Steps.next == &CQuestionSeqHayaoshi::StepTypeWrongJudge;
            const int32_t left = seq.TimerFrames;
            // A copy of the generator taken before the frame, whose next number must be the one
            // the sequence draws in it. This holds as long as the press time is the first number
            // drawn in that frame.
            CMtRandom probe = random;
            Frame(seq);
            if (!judged) continue;
            ASSERT_EQ(seq.Answerer, 1);
            // A contestant who is out gets no new press time.
            if (seq.Penalty->IsOut(1)) break;
            // The draw is taken modulo left - 60, so more than a second must remain. With 700
            // frames left the new press time lies between 0 and 639.
            EXPECT_GT(left, 60) << seed;
            EXPECT_EQ(seq.CpuPressAt, int32_t(probe.Next() % uint32_t(left - 60))) << seed;
            EXPECT_LT(seq.CpuPressAt, left - 60) << seed;
            ++checked;
            break;
        }
    }
    // Not every seed leads to a wrong character that can be judged here, so the count makes sure
    // that the comparison above was really made.
    EXPECT_GT(checked, 5);
}

// Screens and tracker stay loaded between the questions of a round, so strikes, lock-outs, hint
// progress and held plates of the first question must not show in the second. Question 1 leaves a
// strike and ends on a press, while the hints are paused.
TEST_F(QuickPressAssociation, TheRoundsSecondQuestionShowsItsOwnStrikesAndRunsItsHints) {
    // One sequence for the round, as the game makes it; each question cleared, set and begun in turn.
    app->TwoPlayer = 1;
    QpSeq seq(1);
    ASSERT_TRUE(LoadSequence(seq));
    // Types the right character for contestant c whenever the choosing step stands, until the
    // answer has been judged right.
    auto typeAnswer = [&](int32_t c) {
        while (!At(seq, &CQuestionSeqHayaoshi::StepAfterRight) && seq.Finished == 0) {
            if (seq.Steps.current == &CQuestionSeqHayaoshi::StepTypeChoose && seq.Steps.pending == 0)
                Type(seq, c, seq.Typing->CorrectSlot[seq.Position]);
            else
                Frame(seq);
        }
    };
    // The reference is taken once and used for both questions, as the penalty screen is not made
    // anew in between.
    const CPenalty2D::SStrikeSlot& slot = seq.Penalty->Screen->Panels[0]->Slots[0];

    // Question 1: contestant 0 misses (a strike), then contestant 1 presses and types the answer.
    AssociationQuestion(true);
    Start(seq, 9);
    seq.Begin();
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    Frame(seq, Confirm());
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
    Type(seq, 0, WrongSlot(seq, seq.Position));
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    ASSERT_EQ(slot.Struck, 1);
    // The lock-out holds contestant 0 alone, so contestant 1 can press at once.
    Frame(seq, 0, Confirm());
    ASSERT_EQ(seq.Answerer, 1);
    typeAnswer(1);
    RunToEnd(seq);
    ASSERT_EQ(P(1).Record.score, 10);
    // The question ended on the press: its shown plates are let go and leave with the screen.
    EXPECT_EQ(seq.HintScreen->Paused, 0);
    for (const auto* h : seq.HintScreen->Hints) {
        if (h == nullptr || h->Object == nullptr) continue;
        EXPECT_EQ(h->Object->m_flags & kCseHeld, 0u);
        EXPECT_EQ(h->Shown, 0);
    }

    // Question 2 of the same round.
    seq.Clear();
    AssociationQuestion(true);
    Start(seq, 9);
    seq.Begin();
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    EXPECT_EQ(seq.HintScreen->Current, 0);
    // The second hint is due after 120 frames and the third after 240, so 125 frames leave exactly
    // one step forward.
    for (int i = 0; i < 125; ++i) Frame(seq);
    EXPECT_EQ(seq.HintScreen->Current, 1) << "the second hint 2 s after the hints start";
    EXPECT_EQ(seq.HintScreen->Hints[1]->Alpha, 1.0f);
    EXPECT_FALSE(ShownNow(slot.Cross)) << "an empty slot";
    // Contestant 0 missed in question 1; that the press leads on to typing shows that no lock-out
    // was carried over.
    Frame(seq, Confirm());
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepTypeChoose));
    Type(seq, 0, WrongSlot(seq, seq.Position));
    ASSERT_TRUE(RunUntilStanding(seq, &CQuestionSeqHayaoshi::StepWaitPress));
    // One miss and not two, since the count began again with this question.
    EXPECT_EQ(seq.Penalty->Records[0]->Misses, 1);
    EXPECT_EQ(slot.Struck, 1);
    EXPECT_TRUE(ShownNow(slot.Cross)) << "the miss shows its cross";
    EXPECT_EQ(AnimOf(slot.Cross), 0);
    EXPECT_EQ(AnimOf(slot.Slot), 5);
}

}  // namespace
