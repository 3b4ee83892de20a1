/*
 * Plays the tutorial's demonstrations update by update and checks which message ids come up, in
 * what order and at which elapsed frame. The fixture loads one recording into eight file objects,
 * hands them to an input task, and puts that task and the tutorial task into a scene's task list.
 * Start must come first; after that the tests update the tutorial task alone and read its effects
 * from the input task's fields and the scene's flags.
 */
#include "src/minigame/05Billiard/billiard_tutorial_task.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "src/minigame/05Billiard/billiard_scene.h"
#include "src/minigame/05Billiard/billiard_screen_helpers.h"
#include "src/minigame/05Billiard/billiard_tutorial_input.h"
#include "tests/src/minigame/05Billiard/billiard_hall_fixture.h"
#include "tests/support/billiard_tutorial_input_writer.h"

namespace {

using namespace mng_billiard;

class BilliardTutorial : public BilliardHallTest {
protected:
    void SetUp() override {
        BilliardHallTest::SetUp();
        scene = std::make_unique<CBilliardScene>(0);
        // Every demonstration plays a recording far longer than the test runs: the playback stops when
        // the demonstration stops it.
        recording = zelk_test::write_billiard_tutorial_input({{100000u, 0u}});
        // All eight files share the bytes of `recording`, which must stay unchanged while they
        // exist. It is declared before `files`, so it is also destroyed after them.
        for (int32_t i = 0; i < kRecordings; ++i) {
            files[i] = std::make_unique<CFileBilliardInput>("tutorial00.inp", 1, 0);
            files[i]->externalBuffer = true;
            files[i]->buffer = recording.data();
            CFileBase::OnLoadComplete(files[i].get(), static_cast<uint32_t>(recording.size()), 1, 0);
            filePointers[i] = files[i].get();
        }
        // The test deletes neither task itself; once TearDown has reset the scene, neither raw
        // pointer may be used.
        input = new CBilliardTaskInput;
        input->Attach(filePointers, kRecordings, nullptr);
        tutorial = new CBilliardTaskTutorial;
        ASSERT_TRUE(scene->m_tasks->Add(input));
        ASSERT_TRUE(scene->m_tasks->Add(tutorial));
    }
    void TearDown() override {
        scene.reset();
        BilliardHallTest::TearDown();
    }
    // Runs the demonstration (the recording ends at `recordingFrames`); the messages shown, in order.
    std::vector<int32_t> Play(int32_t number, int32_t variant, int32_t recordingFrames = 100000) {
        std::vector<int32_t> shown;
        tutorial->Start(number, variant);
        EXPECT_EQ(input->m_playTutorial, number);
        EXPECT_NE(scene->m_sceneFlags & kBilliardSceneRecordedInput, 0);
        for (int f = 0; f < 3000 && !tutorial->IsIdle(); ++f) {
            // The task list is not updated here, so the end of a short recording is acted out by
            // stopping the playback just before the update that has to notice it.
            if (tutorial->m_elapsed >= recordingFrames) input->StopPlayback();
            tutorial->Update();
            // An id is added on every update that ends in WaitMessage. The expected lists name
            // each id once, so they hold only if each wait is seen after a single update.
            if (tutorial->IsInState(&CBilliardTaskTutorial::WaitMessage)) {
                shown.push_back(tutorial->m_message);
                EXPECT_GT(input->m_suspendCount, 0) << "everything else waits while a message is up";
            }
        }
        EXPECT_TRUE(tutorial->IsIdle());
        EXPECT_EQ(scene->m_sceneFlags & kBilliardSceneRecordedInput, 0) << "the players' own inputs again";
        EXPECT_TRUE(input->IsIdle()) << "the playback was stopped";
        EXPECT_EQ(input->m_suspendCount, 0);
        return shown;
    }

    static constexpr int32_t kRecordings = 8;
    std::string recording;
    std::unique_ptr<CFileBilliardInput> files[kRecordings];
    CFileBilliardInput* filePointers[kRecordings] = {};
    std::unique_ptr<CBilliardScene> scene;
    CBilliardTaskInput* input = nullptr;
    CBilliardTaskTutorial* tutorial = nullptr;
};

TEST_F(BilliardTutorial, TheMessagesOfEachDemonstrationAndItsVariant) {
    struct Case {
        int32_t number, variant;
        std::vector<int32_t> messages;
    };
    const Case cases[] = {
        {0, 0, {0x1830669, 0x183066B, 0x183066E, 0x183066F, 0x1830670, 0x1830207}},
        {1, 0, {0x1830671, 0x1830673, 0x1830674, 0x1830675, 0x1830676, 0x1830677, 0x1830678, 0x1830679, 0x1830207}},
        {1, 1,
         {0x1830669, 0x1830671, 0x1830673, 0x1830674, 0x1830675, 0x1830676, 0x183018B, 0x1830205, 0x1830678, 0x1830679,
          0x1830207}},
    };
    for (const Case& c : cases) EXPECT_EQ(Play(c.number, c.variant), c.messages) << c.number << " " << c.variant;
}

TEST_F(BilliardTutorial, ARecordingThatEndsFirstEndsTheDemonstrationAtOnce) {
    // Stopping at 500 leaves the first four of the six ids that a full run of demonstration 0
    // shows.
    EXPECT_EQ(Play(0, 0, 500), (std::vector<int32_t>{0x1830669, 0x183066B, 0x183066E, 0x183066F}));
    EXPECT_LT(tutorial->m_elapsed, 600);
}

TEST_F(BilliardTutorial, TheFirstTwoMessagesOfDemonstrationZeroShareFrame180) {
    tutorial->Start(0, 0);
    int32_t firstAt = -1, secondAt = -1;
    for (int f = 0; f < 400 && secondAt < 0; ++f) {
        tutorial->Update();
        // The conditional picks the variable to write: the first hit fills firstAt, the next one
        // fills secondAt, which also ends the loop.
        if (tutorial->IsInState(&CBilliardTaskTutorial::ShowMessage)) (firstAt < 0 ? firstAt : secondAt) = tutorial->m_elapsed;
    }
    EXPECT_EQ(firstAt, 180);
    EXPECT_EQ(secondAt, 181) << "the second row is reached on the update after the first message closes";
    tutorial->Abort();
    EXPECT_TRUE(tutorial->IsIdle());
}

}  // namespace
