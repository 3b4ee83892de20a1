// The question sound of a heat action's quiz: it starts when the question is shown and stops when the quiz
// finishes or is deleted before it has.
#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/hact/hact_quiz.h"
#include "src/hact/hact_template_effects_defs.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace quiz_sound_test {

class QuizSound : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        // The question cue is cue 33 of sheet 3.
        WriteSheet("quiz_cues", zelk_test::numbered_cues(40, 0, 0));
        InstallTable({{kHActCueQuizQuestion >> 16, "quiz_cues"}});
        ASSERT_EQ(snd_cue::LoadSheet(kHActCueQuizQuestion >> 16, nullptr, 0, 0), 1);
        ASSERT_TRUE(StepUntilReady(kHActCueQuizQuestion >> 16));
        StartActions();
        manager_->m_framesPerSecond = 60;
    }
};

TEST_F(QuizSound, TheQuestionSoundPlaysWhileTheQuestionIsShownAndStopsWithTheQuiz) {
    enum class End { kFinish, kDeleteWhileShown };
    for (const End end : {End::kFinish, End::kDeleteWhileShown}) {
        SCOPED_TRACE(int(end));
        auto* q = dynamic_cast<CActionHActQuiz*>(CreateAction(kHActQuizActionId, nullptr));
        ASSERT_NE(q, nullptr);
        HActEffectDefFields d;
        d.s1 = "Which way?";
        q->Start(d);
        q->Update();  // idle: takes the request
        EXPECT_EQ(q->soundHandle, 0u);
        q->Update();  // show
        const uint32_t handle = q->soundHandle;
        ASSERT_NE(handle, 0u);
        Frames(1);
        EXPECT_NE(snd_cue::IsPlaying(&handle), 0);
        if (end == End::kFinish) {
            // No answer screen: the wait ends at once and the finish stops the sound.
            for (int i = 0; i < 4 && (q->GetFlags() & kActionFlagKilled) == 0; ++i) q->Update();
            EXPECT_NE(q->GetFlags() & kActionFlagKilled, 0u);
            EXPECT_EQ(q->soundHandle, 0u);
            q->DestroyNow();
        } else {
            q->DestroyNow();
        }
        Frames(2);
        EXPECT_EQ(snd_cue::IsPlaying(&handle), 0);
    }
}

}  // namespace quiz_sound_test
}  // namespace
