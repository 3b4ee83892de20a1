/*
 * Drives yes/no questions frame by frame through a real action manager and input device manager,
 * with an in-memory pad table hooked into the library context. Each test creates a question by
 * action id, gives it somewhere to write its answer, feeds it one-frame presses and checks the
 * answer, cue and state. The fixture's globals must be in place before a question is created, and
 * they are cleared only after the questions are destroyed. The last test draws into a local font
 * and counts its prints.
 */
#include "src/action/action_yes_no.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/library_context.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/cse/font.h"
#include "src/input_device_manager.h"
#include "src/sixaxis_slot.h"
#include "src/string_tbl/text_tables.h"

namespace {

// A question driven by pad presses, one game frame at a time.
class YesNoTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_pActionManager = &manager;
        context = vqd::g_library_context;
        ASSERT_NE(context, nullptr);
        context->input_device_table = pads;
        context->input_device_count = vqd::kPadStateCount;
        // The pointer is not kept: later code reaches the manager through g_pInputDeviceManager,
        // and TearDown deletes it there.
        new CActInputDeviceManager();
    }
    void TearDown() override {
        manager.DestroyAll();
        delete g_pInputDeviceManager;
        context->input_device_table = nullptr;
        context->input_device_count = 0;
        g_pActionManager = nullptr;
    }
    template <class T>
    T* Make(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, nullptr));
    }
    // The pad is filled before PreUpdate so that the question's Update sees the press in this same
    // frame.
    void Frame(CActionPauseItemYesNo* q, uint32_t pressed = 0) {
        pads[0].held = pads[0].pressed = pressed;
        g_pInputDeviceManager->PreUpdate();
        q->Update();
        g_pInputDeviceManager->PostUpdate();
        pads[0].held = pads[0].pressed = 0;
    }
    // Whether the question has ended itself (queued for deletion at the next frame's start).
    bool Ended(CActionPauseItemYesNo* q) const { return q->m_state == CActionPauseItemYesNo::kStateIdle; }
    static uint32_t Confirm() { return 1u << ConfirmButtonIndex; }
    static uint32_t Cancel() { return 1u << CancelButtonIndex; }

    CActionManager manager;
    vqd::library_context* context = nullptr;
    vqd::PadState pads[vqd::kPadStateCount] = {};
};

TEST_F(YesNoTest, TheChosenAnswerIsWrittenWithItsCue) {
    struct Case {
        bool moveToNo;
        int32_t answer;
        uint32_t cue;
    };
    for (const Case& c : {Case{false, 1, kYesNoCueYes}, Case{true, 0, kYesNoCueNo}}) {
        auto* q = Make<CActionReturnYesNo>(kReturnYesNoActionId);
        ASSERT_NE(q, nullptr);
        // -1 is neither answer, so a question that never writes is told apart from one that wrote
        // 0 for no.
        int32_t answer = -1;
        q->Setup(3, &answer);
        if (c.moveToNo) Frame(q, kYesNoPadDown);
        Frame(q, Confirm());
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(q->m_lastCue, c.cue);
        // The question was given the address of a loop local, so it is destroyed before that local
        // goes out of scope.
        q->DestroyNow();
    }
}

TEST_F(YesNoTest, CancelIsIgnoredForSomeKindsAndAnswersNoForTheRest) {
    for (int32_t kind = 0; kind <= 9; ++kind) {
        auto* q = Make<CActionReturnYesNo>(kReturnYesNoActionId);
        int32_t answer = -1;
        q->Setup(kind, &answer);
        Frame(q, Cancel());
        // Kinds 2-4 and 6-8 stay asking with -1 untouched; 0, 1, 5 and 9 write 0 and start
        // closing.
        const bool ignored = (kind >= 2 && kind <= 4) || (kind >= 6 && kind <= 8);
        EXPECT_EQ(answer, ignored ? -1 : 0) << kind;
        EXPECT_EQ(q->m_state, ignored ? CActionPauseItemYesNo::kStateAsking : CActionPauseItemYesNo::kStateClosing)
            << kind;
        q->DestroyNow();
    }
}

TEST_F(YesNoTest, ClosingIgnoresInputForSixtyFramesAndEndsByFrame180) {
    struct Case {
        int32_t pressAt;  // closing frame of a confirm press; 0: none
        int32_t endedAt;
    };
    // A press on frame 30 is ignored, so closing runs to 180; on frame 61 it ends the question at
    // once. Frames count from 1, so 0 never matches.
    for (const Case& c : {Case{30, 180}, Case{61, 61}, Case{0, 180}}) {
        auto* q = Make<CActionSurvivalBattleFinishYesNo>(kSurvivalFinishYesNoActionId);
        ASSERT_NE(q, nullptr);
        int32_t answer = -1;
        q->BindAnswer(&answer);
        EXPECT_EQ(q->m_mode, CActionSurvivalBattleFinishYesNo::kFinishMode);
        Frame(q, Confirm());
        ASSERT_EQ(answer, 1);
        int32_t frame = 0;
        // The bound of 400 turns a question that never ends into a failed comparison instead of a
        // hang.
        while (!Ended(q) && frame < 400) {
            ++frame;
            Frame(q, frame == c.pressAt ? Confirm() : 0);
        }
        EXPECT_EQ(frame, c.endedAt) << c.pressAt;
        manager.FlushDestroyQueue();
    }
}

}  // namespace

namespace {

// The question on screen is the confirmation text of its kind, with the choice under it, and only while
// the question is open.
TEST_F(YesNoTest, AnOpenQuestionShowsItsKindsTextAndTheChoice) {
    CFont font;
    g_pFont = &font;
    const char* saved = ItemActionConfirmTexts[3];
    ItemActionConfirmTexts[3] = "question three";
    auto* q = Make<CActionReturnYesNo>(kReturnYesNoActionId);
    ASSERT_NE(q, nullptr);
    q->Draw();
    EXPECT_EQ(font.m_prints, 0);  // not asking yet
    int32_t answer = -1;
    q->Setup(3, &answer);
    q->Draw();
    ASSERT_EQ(font.m_prints, 2);
    EXPECT_STREQ(font.m_recent[0].text, "question three");
    EXPECT_EQ(std::string(font.m_lastText).rfind("> ", 0), 0u);  // the cursor starts on yes
    q->Decide(1);
    q->Draw();
    // The print count is cumulative, so staying at 2 shows that this Draw added nothing.
    EXPECT_EQ(font.m_prints, 2);  // answered: gone from the screen
    EXPECT_STREQ(CActionPauseItemYesNo::QuestionText(9), "");
    EXPECT_STREQ(CActionPauseItemYesNo::QuestionText(-1), "");
    ItemActionConfirmTexts[3] = saved;
    g_pFont = nullptr;
}

}  // namespace
