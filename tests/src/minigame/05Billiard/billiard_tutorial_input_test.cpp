/*
 * Checks the tutorial input files and the task that plays them back and records them. Test images
 * are built in memory by a writer and handed to the loader, and the loaded runs are then fed into
 * an input object frame by frame. Recording goes the other way: a pad object is set before each
 * update, equal frames are gathered into runs, and the saved file is compared with the writer's
 * bytes or loaded again.
 */
#include "src/minigame/05Billiard/billiard_tutorial_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/system/file_util.h"
#include "port/button_assignment.h"
#include "src/minigame/05Billiard/billiard_files.h"
#include "src/minigame/05Billiard/billiard_input.h"
#include "tests/support/billiard_tutorial_input_writer.h"

namespace {

using namespace mng_billiard;
using zelk_test::BilliardInputRunDesc;
using zelk_test::write_billiard_tutorial_input;

// A tutorial input handed to its loader as the file manager would.
struct LoadedInput {
    // The file's buffer points into the bytes member, so this object must stay where it was built
    // and the string must not change afterwards. An empty image is passed as a null buffer with
    // size 0.
    explicit LoadedInput(std::string image) : bytes(std::move(image)) {
        file.externalBuffer = true;
        file.buffer = bytes.empty() ? nullptr : bytes.data();
        CFileBase::OnLoadComplete(&file, static_cast<uint32_t>(bytes.size()), 1, 0);
    }
    // Declared before the file, so the bytes are still there when the file is destroyed.
    std::string bytes;
    CFileBilliardInput file{"tutorial00.inp", 1, 0};
};

TEST(BilliardTutorialInputFile, RunsAreReadBigEndianWithTheShoulderBitsExchanged) {
    // The button layout is a global, so its value is put back at the end for the tests that
    // follow.
    const int32_t savedConfirm = ConfirmButtonIndex;
    struct Case {
        int32_t confirm;
        uint32_t expected;
    };
    // 0b0101 recorded: bits 2 and 3 always trade places; bits 0 and 1 only in the other button layout.
    for (const Case& c : {Case{1, 0b1001u}, Case{0, 0b1010u}}) {
        ConfirmButtonIndex = c.confirm;
        LoadedInput in(write_billiard_tutorial_input({{60, 0b0101u, 0.5f, -0.25f, 1.0f, -1.0f}, {3, 0x100u}}));
        ASSERT_EQ(in.file.RunCount(), 2u);
        const BilliardInputRun* run = in.file.GetInputRun(0);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(run->frames, 60u);
        EXPECT_EQ(run->buttons, c.expected);
        // The stick values are exact in binary floating point, so they can be compared with plain
        // equality.
        EXPECT_EQ(run->leftX, 0.5f);
        EXPECT_EQ(run->leftY, -0.25f);
        EXPECT_EQ(run->rightX, 1.0f);
        EXPECT_EQ(run->rightY, -1.0f);
        EXPECT_EQ(in.file.GetInputRun(1)->buttons, 0x100u);
        EXPECT_EQ(in.file.GetInputRun(2), nullptr);
    }
    ConfirmButtonIndex = savedConfirm;
}

TEST(BilliardTutorialInputFile, BadFilesAreRefusedAndAnswerNoRuns) {
    const std::string good = write_billiard_tutorial_input({{5, 1}, {6, 2}});
    struct Case {
        std::string bytes;
        const char* what;
    };
    // A header takes 16 bytes and a run 24, so the good image has 64. Cutting one byte spoils only
    // its second run, yet the whole file is refused; 15 bytes is one short of a header.
    const Case cases[] = {
        {write_billiard_tutorial_input({{5, 1}}, -1, 0x12345678u), "wrong signature"},
        {write_billiard_tutorial_input({{5, 1}}, 2), "two runs counted, one present"},
        {write_billiard_tutorial_input({}, 0xFFFFFFFFu), "a count far beyond the bytes"},
        {good.substr(0, good.size() - 1), "the last run cut short"},
        {good.substr(0, 15), "a header cut short"},
        {std::string(), "empty"},
    };
    for (const Case& c : cases) {
        LoadedInput in(c.bytes);
        EXPECT_EQ(in.file.RunCount(), 0u) << c.what;
        EXPECT_EQ(in.file.GetInputRun(0), nullptr) << c.what;
    }
}

// The task is given the addresses of files and target, so a rig must not be copied or moved. The
// table has a single entry: tutorial 0 has a file and tutorial 1 has none.
struct PlaybackRig {
    explicit PlaybackRig(std::string image) : in(std::move(image)) {
        files[0] = &in.file;
        task.Attach(files, 1, &target);
    }
    // One frame of the task.
    void Frame() { task.Update(); }
    LoadedInput in;
    CFileBilliardInput* files[1] = {};
    CBilliardInput target;
    CBilliardTaskInput task;
};

TEST(BilliardTutorialInputPlayback, OneRunOfSixtyFramesPlaysExactlySixtyFrames) {
    PlaybackRig rig(write_billiard_tutorial_input({{60, 0x4000u, 0.75f, 0.0f, 0.0f, 0.0f}}));
    // Puts leftover input into the target, so that the clearing done by StartPlayback can be seen.
    rig.target.Record(0x1u, 0.1f, 0.1f, 0.1f, 0.1f);
    rig.task.StartPlayback(0);
    EXPECT_FALSE(rig.task.IsIdle());
    EXPECT_EQ(rig.target.buttons, 0u) << "the input object is cleared at the start";
    EXPECT_EQ(rig.target.leftX[1], 0.0f);
    rig.Frame();  // the start: nothing fed yet
    EXPECT_EQ(rig.task.m_totalFrames, 0u);
    // Idle is tested before each frame and once after the loop, so the task must end within the
    // update that feeds frame 60, not one update later. With the start that makes 61 updates.
    for (int32_t f = 1; f <= 60; ++f) {
        ASSERT_FALSE(rig.task.IsIdle()) << "frame " << f;
        rig.Frame();
        EXPECT_EQ(rig.target.buttons, 0x4000u);
        EXPECT_EQ(rig.target.GetLeftX(), 0.75f);
    }
    EXPECT_TRUE(rig.task.IsIdle());
    EXPECT_EQ(rig.task.m_totalFrames, 60u);
    EXPECT_EQ(rig.task.GetBinding(kBindDraw10), nullptr);
}

TEST(BilliardTutorialInputPlayback, ZeroFrameRunsLastOneFrameAndEmptyFilesEndAtOnce) {
    PlaybackRig rig(write_billiard_tutorial_input({{0, 0x10u}, {2, 0x20u}, {0, 0x40u}, {1, 0x80u}, {0, 0x100u}}));
    rig.task.StartPlayback(0);
    rig.Frame();  // the start
    // The hold counts 0, 2, 0, 1 and 0 become 1 + 2 + 1 + 1 + 1 = 6 fed frames.
    const uint32_t kFed[] = {0x10u, 0x20u, 0x20u, 0x40u, 0x80u, 0x100u};  // a hold count of 0 feeds one frame, like 1
    for (uint32_t want : kFed) {
        ASSERT_FALSE(rig.task.IsIdle()) << rig.task.m_totalFrames;
        rig.Frame();
        EXPECT_EQ(rig.target.buttons, want) << rig.task.m_totalFrames;
    }
    EXPECT_TRUE(rig.task.IsIdle()) << "the playback ends with the last run's one frame";
    EXPECT_EQ(rig.task.m_totalFrames, 6u);
    // A file of runs with hold count 0 plays each of them once.
    PlaybackRig still(write_billiard_tutorial_input({{0, 0x10u}, {0, 0x20u}}));
    still.task.StartPlayback(0);
    // The first update only starts the playback; the next two feed 0x10 and 0x20, and the second
    // of these also ends it.
    still.Frame();
    still.Frame();
    EXPECT_FALSE(still.task.IsIdle());
    EXPECT_EQ(still.target.buttons, 0x10u);
    still.Frame();
    EXPECT_TRUE(still.task.IsIdle());
    EXPECT_EQ(still.task.m_totalFrames, 2u);
    EXPECT_EQ(still.target.buttons, 0x20u);

    // One image is valid but holds no runs, the other is refused by the loader; playback treats
    // both as zero runs.
    for (const std::string& image : {write_billiard_tutorial_input({}), std::string("bad")}) {
        PlaybackRig empty(image);
        empty.task.StartPlayback(0);
        empty.Frame();
        empty.Frame();
        EXPECT_TRUE(empty.task.IsIdle());
        EXPECT_EQ(empty.task.m_totalFrames, 0u);
        EXPECT_EQ(empty.target.buttons, 0u) << "nothing fed";
    }
    // A tutorial without a file ends too.
    PlaybackRig none(write_billiard_tutorial_input({{5, 1}}));
    none.task.StartPlayback(1);
    none.Frame();
    none.Frame();
    EXPECT_TRUE(none.task.IsIdle());
}

// A scripted pad state to record.
struct ScriptedSource : CBilliardInput {};

std::string TempRoot() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array. A
    // failure returns an empty string, which the callers assert against before using the path.
    char pattern[] = "/tmp/bilcpu_tutorial_XXXXXX";
    const char* dir = mkdtemp(pattern);
    return dir != nullptr ? dir : "";
}

// A file that cannot be opened reads as an empty string, so a missing recording shows up as a
// failed comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BilliardTutorialInputRecording, RunsAreEncodedAndSavedIntoTheDeveloperFolder) {
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    ScriptedSource pad;
    auto task = std::make_unique<CBilliardTaskInput>();
    task->SetOutputRoot(root);
    task->StartRecording(7, &pad);
    // 4 still frames, then the right stick's x alone changes for 2 frames, then the save button.
    struct Step {
        uint32_t buttons;
        float rx;
    };
    // The buttons stay at 0x10 through the first six frames, so only the stick change can split
    // them into runs of 4 and 2. The last step triggers the save and does not appear in the file.
    const Step steps[] = {{0x10, 0.0f}, {0x10, 0.0f}, {0x10, 0.0f}, {0x10, 0.0f}, {0x10, 0.5f}, {0x10, 0.5f}, {0x20, 0.5f}};
    for (const Step& s : steps) {
        // The pad must be set before the update, which samples it. Recording has no empty start
        // frame: the first update already counts towards the first run.
        pad.Record(s.buttons, 0.0f, 0.0f, s.rx, 0.0f);
        task->Update();
    }
    EXPECT_EQ(task->m_runCount, 1u) << "the second run is still open until the save";
    task->Update();  // the save
    EXPECT_EQ(task->GetBinding(kBindState), nullptr);
    EXPECT_FALSE(task->IsIdle()) << "a finished recording leaves the idle flag clear";
    // The tutorial number is written with two digits, 7 becoming 07.
    const std::string written = ReadAll(root + "/middle_file/minigame/billiard/tutorial07.inp");
    EXPECT_EQ(written, write_billiard_tutorial_input({{4, 0x10, 0, 0, 0, 0}, {2, 0x10, 0, 0, 0.5f, 0}}));
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(vqd::path_exists((root + "/middle_file/minigame/billiard/tutorial07.inp.tmp").c_str()));
    std::string cleanup = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

TEST(BilliardTutorialInputRecording, AFullBufferStopsAtFiveHundredTwelveRunsAndAFailedWriteIsReported) {
    const std::string root = TempRoot();
    ASSERT_FALSE(root.empty());
    ScriptedSource pad;
    auto task = std::make_unique<CBilliardTaskInput>();
    task->SetOutputRoot(root);
    task->StartRecording(3, &pad);
    // Each frame opens a new run, so the buffer fills before the limit of 600. The task then saves
    // by itself and drops its state binding, which ends the loop; the limit only stops a task that
    // never does.
    for (uint32_t f = 0; f < 600 && task->GetBinding(kBindState) != nullptr; ++f) {
        pad.Record(f & 1u, float(f), 0.0f, 0.0f, 0.0f);  // every frame differs
        task->Update();
    }
    EXPECT_EQ(task->m_recordingFull, 1);
    EXPECT_EQ(task->m_runCount, kBilliardInputMaxRuns);
    const std::string written = ReadAll(root + "/middle_file/minigame/billiard/tutorial03.inp");
    ASSERT_EQ(written.size(), 16u + 24u * kBilliardInputMaxRuns);
    LoadedInput back(written);
    EXPECT_EQ(back.file.RunCount(), kBilliardInputMaxRuns);
    // Run n holds frame n, whose left x was set to n, so the last run must read 511.
    EXPECT_EQ(back.file.GetInputRun(511)->leftX, 511.0f);

    // A folder that cannot be created: the save fails and says so.
    CBilliardTaskInput blocked;
    // A folder cannot be made below a regular file, whatever rights the user has. This relies on
    // the recording saved above, so the cleanup has to come afterwards.
    blocked.SetOutputRoot(root + "/middle_file/minigame/billiard/tutorial03.inp");  // a file, not a folder
    EXPECT_FALSE(blocked.SaveRecording(1));
    std::string cleanup = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cleanup.c_str()), 0);
}

}  // namespace
