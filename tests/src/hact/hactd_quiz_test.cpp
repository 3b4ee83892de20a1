/*
 * Runs the quiz action against a selection screen whose progress is faked, and checks what the
 * quiz asks of the screen and how it judges the answer. Start stores the request, the first update
 * takes it, the second one fills the screen, and later updates wait until the screen is finished
 * or its time is up. The quiz then compares the cursor with the correct answer and asks to be
 * deleted. Both actions live in the manager behind g_pActionManager, which the fixture creates
 * anew for each test.
 */
#include "src/hact/hact_quiz.h"

#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/action/action_tenkei_select.h"
#include "src/file/file_texture.h"

namespace {

constexpr int32_t kHactdQuizParentId = kActionNoParent;

class HactdQuiz : public ::testing::Test {
protected:
    void SetUp() override {
        m_actions = new CActionManager();
        g_pActionManager = m_actions;
        m_actions->m_framesPerSecond = 60;
    }
    void TearDown() override {
        // The actions go first, while the manager and the global pointer to it are still there.
        m_actions->DestroyAll();
        delete m_actions;
        g_pActionManager = nullptr;
    }
    CActionHActQuiz* NewQuiz() {
        // The cast yields null if the id creates another type or nothing, which is why callers
        // check the result before use.
        return dynamic_cast<CActionHActQuiz*>(CreateAction(kHActQuizActionId, nullptr));
    }
    CActionTenkeiSelect* NewScreen() {
        return dynamic_cast<CActionTenkeiSelect*>(CreateAction(kTenkeiSelectActionId, nullptr));
    }
    static HActEffectDefFields Question(int32_t correct, int32_t seconds) {
        HActEffectDefFields d;
        d.type = 30;
        d.s1 = "Which way?";
        d.s2 = "left";
        d.s3 = "right";
        d.s4 = "back";
        d.set1 = 0x1, d.clear1 = 0x10, d.set2 = 0x2, d.clear2 = 0x20;
        // Both numbers travel as unsigned words, so -3 seconds is stored as 0xFFFFFFFD and has to
        // be read back as signed to count as a negative time.
        d.params[0] = uint32_t(correct);
        d.params[1] = uint32_t(seconds);
        return d;
    }
    // Runs updates until the quiz asks to be deleted (at most `limit`); the number of updates run.
    static int RunUntilKilled(CActionHActQuiz* q, int limit = 20) {
        // Counting starts at 1, so the result is the number of updates run, and -1 means that the
        // limit was reached first.
        for (int i = 1; i <= limit; ++i) {
            q->Update();
            if ((q->GetFlags() & kActionFlagKilled) != 0) return i;
        }
        return -1;
    }
    CActionManager* m_actions = nullptr;
};

TEST_F(HactdQuiz, ShowsTheQuestionWithTheTimeInFramesAndWaitsForTheScreen) {
    struct Case {
        int32_t fps, seconds, wantFrames;
    };
    // The time is seconds times frame rate: 5 s is 300 frames at 60 and 150 at 30. Zero and
    // negative times are raised to 1 frame.
    const Case cases[] = {{60, 5, 300}, {30, 5, 150}, {60, 0, 1}, {60, -3, 1}};
    for (const Case& c : cases) {
        m_actions->m_framesPerSecond = c.fps;
        // The quiz is never handed this screen and has to find it by itself, so the screen must
        // exist before the quiz's second update.
        CActionTenkeiSelect* screen = NewScreen();
        ASSERT_NE(screen, nullptr);
        CActionHActQuiz* q = NewQuiz();
        ASSERT_NE(q, nullptr);
        q->Start(Question(1, c.seconds));
        q->Update();  // idle: takes the request
        EXPECT_EQ(q->nextState, CActionHActQuiz::kShow);
        q->Update();  // show
        // The question names the three pictures; the answers are their caption labels.
        ASSERT_NE(screen->OptionPicture(2), nullptr);
        EXPECT_NE(std::string(screen->OptionPicture(2)->path).find("2d_cf_tenkei_Which way?"), std::string::npos);
        EXPECT_STREQ(screen->OptionLabel(0), "left");
        EXPECT_STREQ(screen->OptionLabel(2), "back");
        EXPECT_EQ(screen->duration, float(c.wantFrames)) << c.fps << " " << c.seconds;
        EXPECT_EQ(screen->requestedState, kTenkeiSelectWaiting);
        q->Update();  // waits: neither answered nor timed out
        q->Update();
        EXPECT_EQ(q->state, CActionHActQuiz::kWait);
        // The screen's own update is not run here, so its end is set by hand: finished, with the
        // cursor on answer 1, which is the correct one.
        screen->state = kTenkeiSelectFinished;
        screen->cursor = 1;
        EXPECT_EQ(RunUntilKilled(q), 2);
        EXPECT_EQ(q->correct, 1u);
        EXPECT_EQ(screen->state, kTenkeiSelectIdle) << "reset at the finish";
        EXPECT_EQ(screen->OptionPicture(0), nullptr);
        // Both are destroyed at once, so the next case does not meet a leftover screen or quiz.
        screen->DestroyNow();
        q->DestroyNow();
    }
}

TEST_F(HactdQuiz, CutsLongTextsAndLeavesMissingOnesEmpty) {
    CActionHActQuiz* q = NewQuiz();
    ASSERT_NE(q, nullptr);
    const std::string longText(300, 'q');
    HActEffectDefFields d = Question(0, 1);
    d.s1 = longText.c_str();
    d.s3 = nullptr;
    q->Start(d);
    // The buffer holds 128 bytes: of the 300 characters 127 are kept, and the last byte is the
    // terminator.
    EXPECT_EQ(std::string(q->question), std::string(127, 'q'));
    EXPECT_EQ(q->question[127], '\0');
    EXPECT_STREQ(q->answers[0], "left");
    // s2 to s4 fill answers 0 to 2, so the null s3 shows up as an empty answer 1 and does not
    // shift the others.
    EXPECT_STREQ(q->answers[1], "");
    // No update has run yet: Start only leaves this mark, and the next update acts on it.
    EXPECT_EQ(q->flags & kHActQuizStartRequested, kHActQuizStartRequested);
}

TEST_F(HactdQuiz, TimeOutCountsTheAnswerUnderTheCursorAndNoScreenMeansAnswerZero) {
    struct Case {
        bool screen;
        int32_t cursor, correctAnswer;
        uint32_t wantCorrect;
    };
    const Case cases[] = {
        {true, 2, 2, 1},   // the time ran out with the right answer under the cursor
        {true, 0, 2, 0},
        {false, 0, 0, 1},  // no screen: finished at once as if answer 0 was given
        {false, 0, 1, 0},
    };
    for (const Case& c : cases) {
        CActionTenkeiSelect* screen = c.screen ? NewScreen() : nullptr;
        CActionHActQuiz* q = NewQuiz();
        ASSERT_NE(q, nullptr);
        q->Start(Question(c.correctAnswer, 3));
        q->Update();
        q->Update();
        if (screen != nullptr) {
            screen->cursor = c.cursor;
            // The state is left alone, so the quiz must notice the end by the time: 3 s at 60
            // frames per second gives a duration of 180, and elapsed now equals it.
            screen->elapsed = screen->duration;  // the time is up
        }
        // Each state change waits for the next update: at least four updates in all.
        EXPECT_EQ(RunUntilKilled(q), 2);
        EXPECT_EQ(q->correct, c.wantCorrect) << c.screen << " " << c.cursor << " " << c.correctAnswer;
        if (screen != nullptr) screen->DestroyNow();
        q->DestroyNow();
    }
}

}  // namespace
