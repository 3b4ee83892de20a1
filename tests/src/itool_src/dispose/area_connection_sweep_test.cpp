/*
 * Runs the area connection editor's VRAM sweep, load-time sweep and CSV export without a real
 * frame loop: the tests call the step functions or Update once per frame they want to simulate.
 * Both sweeps live in the one state behind GetState(), as an index that is kSweepIdle at rest and
 * a pointer to the area record in hand. A running VRAM sweep also changes the parameter of the
 * global mesh loader, which therefore has to exist for the whole of a test. Figures are kept by
 * area number, and the export turns them into rows.
 */
#include <gtest/gtest.h>

#include "engine/model/mesh_loader.h"
#include "tests/support/graphics_fixture.h"

#include <filesystem>
#include <memory>
#include <string>

#include "src/app/startup.h"
#include "src/async_mesh_loader.h"
#include "tests/src/itool_src/dispose/area_editor_fixture.h"

namespace {

namespace ace = AreaConnectionEditor;
using zelk_test::AreaTextSpec;

class AreaSweepTest : public zelk_test::AreaEditorTest {
protected:
    void SetUp() override {
        AreaEditorTest::SetUp();
        // The base TearDown closes the editor, and closing stops a running VRAM sweep, which puts
        // the loader's parameter back. So the loader is created on top of the base set-up and
        // destroyed only after the base TearDown.
        AsyncMeshLoaderCreate();
    }
    void TearDown() override {
        AreaEditorTest::TearDown();
        AsyncMeshLoaderDestroy();
    }
    // Three areas 0-2 side by side, as many area objects, the stage loaded or still loading.
    void ThreeAreas(bool ready) {
        LoadAreas({AreaTextSpec::Square(0, 0, 10, 0, 10), AreaTextSpec::Square(1, 10, 20, 0, 10),
                   AreaTextSpec::Square(2, 20, 30, 0, 10)});
        stage->streaming.areas.resize(3);
        // Without this flag the VRAM sweep gets no further than its first area.
        if (ready) stage->stageStateFlags |= CActionStage::kStageLoaded;
    }
    std::string SaveCsv() {
        const std::string path = dir.file("vram.csv");
        // The answer has to be queued before the save, because a dialog without one counts as
        // cancelled. Each save replaces the file, so the returned text holds the rows of the
        // latest call only.
        plat::os::shell_control().answer_next_dialog(path);
        ace::SaveVramCsv();
        return dir.read("vram.csv");
    }
};

TEST_F(AreaSweepTest, TheCsvWritesEachFigureFromOnePercentRoundedWithItsOverMark) {
    const std::string header = Sjis("エリア,VRAM,状況\n");
    const struct {
        float figure;
        const char* row;
    } cases[] = {{42.37f, "  5,42.4\n"}, {99.95f, "  5,100.0\n"}, {100.0f, "  5,100.1,over\n"}, {0.99f, ""}, {1.0f, "  5,1.0\n"}};
    // The lower limit is inclusive: 1.0 gives a row and 0.99 gives none. At the upper end 99.95
    // rounds to a plain 100.0, while exactly 100 is expected as 100.1 with the mark, so the two
    // stay apart in the file. The area number is padded to three places.
    for (const auto& c : cases) {
        ace::ClearVramTable();
        ace::GetState().vram[5] = c.figure;
        EXPECT_EQ(SaveCsv(), header + c.row) << c.figure;
    }
    ace::ClearVramTable();
    int window = 0, instance = 0;  // stand for the main window and the application
    // Only the addresses of the two locals are compared with what the dialog was given.
    g_MainWindow.store(reinterpret_cast<plat::window::Window>(&window));
    g_AppInstance = &instance;
    EXPECT_EQ(SaveCsv(), header);
    // The globals must let go of the locals before these leave scope. The checks up to here are
    // EXPECTs, which do not return early, so this reset is reached even when one of them fails.
    g_MainWindow.store(nullptr);
    g_AppInstance = nullptr;
    const std::vector<plat::os::ShellDialogCall> calls = plat::os::shell_control().dialog_calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().owner, static_cast<void*>(&window));
    EXPECT_EQ(calls.back().instance, static_cast<void*>(&instance));
    EXPECT_EQ(calls.back().filter_index, 1u);
    EXPECT_EQ(calls.back().max_file, 260u);
    EXPECT_TRUE(calls.back().initial_folder.empty());
    EXPECT_EQ(calls.back().kind, plat::os::ShellDialogCall::kSaveFile);
    EXPECT_EQ(calls.back().title, Sjis("名前を付けて保存"));
    EXPECT_EQ(calls.back().default_extension, "csv");
    EXPECT_EQ(calls.back().flags, 0x2u);
    // The length is given because the filter contains zero bytes, at the first of which a plain C
    // string would end. The 37 bytes are 10+1 and 5+1 for the first pair, 14+1 and 3+1 for the
    // second, and the closing zero.
    EXPECT_EQ(calls.back().filter, std::string("csv(*.csv)\0*.csv\0All files(*.*)\0*.*\0\0", 37));
    EXPECT_TRUE(plat::os::message_box_control().calls().empty());
}

TEST_F(AreaSweepTest, NoFileChosenOrAFileThatCannotBeMadeShowsTheErrorAndKeepsTheFolder) {
    ace::GetState().vram[3] = 50.0f;
    const std::filesystem::path before = std::filesystem::current_path();
    ace::SaveVramCsv();  // the dialog is cancelled
    plat::os::shell_control().answer_next_dialog(dir.file("no_such_folder/vram.csv"));
    ace::SaveVramCsv();
    // A name longer than the dialog's 260-character buffer holds is none.
    const std::string longName = dir.file(std::string(260, 'v') + ".csv");
    plat::os::shell_control().answer_next_dialog(longName);
    ace::SaveVramCsv();
    const std::vector<plat::os::MessageBoxCall> boxes = plat::os::message_box_control().calls();
    // One box for each of the three saves. The caption tells the causes apart: a cancelled dialog
    // and an overlong name give the general error, while a path that was chosen but cannot be
    // opened gets a caption of its own.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, Sjis("エラー"));
    EXPECT_EQ(boxes[0].caption, Sjis("エラー"));
    EXPECT_EQ(boxes[1].text, Sjis("エラー"));
    EXPECT_EQ(boxes[1].caption, Sjis("ファイルを開けません"));
    EXPECT_EQ(boxes[2].caption, Sjis("エラー"));
    EXPECT_EQ(std::filesystem::current_path(), before);
    EXPECT_FALSE(std::filesystem::exists(dir.file("no_such_folder/vram.csv")));
}

TEST_F(AreaSweepTest, AVramSweepStartedWhileAreasLoadTakesAreaZeroWithinTwentyFramesThenWaitsForReadiness) {
    ThreeAreas(false);
    ace::StartOrStopVramSweep();
    EXPECT_EQ(AsyncMeshLoader()->parameter, ace::kMeshParameterSweep);
    int frames = 0;
    // The limit of 40 keeps a sweep that never takes an area from looping for ever; the check
    // below then fails instead.
    while (ace::GetState().vramArea == nullptr && frames < 40) {
        ace::StepVramSweep();
        ++frames;
    }
    EXPECT_LE(frames, 20);
    ASSERT_NE(ace::GetState().vramArea, nullptr);
    EXPECT_EQ(ace::GetState().vramArea->number, 0);
    for (int i = 0; i < 50; ++i) ace::StepVramSweep();
    EXPECT_EQ(ace::GetState().vramArea->number, 0) << "later areas wait until every area is ready";
    // The index already names the area to take next, so it is 1 while area 0 is in hand.
    EXPECT_EQ(ace::GetState().vramIndex, 1);

    stage->stageStateFlags |= CActionStage::kStageLoaded;
    // The step counts are exact from here on. Area 1 is in hand after 20 steps, area 2 after 40,
    // and step 41 ends the sweep, so a change to the sweep's pace shows up in this test.
    for (int i = 0; i < 20; ++i) ace::StepVramSweep();
    EXPECT_EQ(ace::GetState().vramArea->number, 1);
    for (int i = 0; i < 20; ++i) ace::StepVramSweep();
    EXPECT_EQ(ace::GetState().vramArea->number, 2);
    ace::StepVramSweep();  // the frame after the last area ends the sweep
    EXPECT_EQ(ace::GetState().vramIndex, ace::kSweepIdle);
    EXPECT_EQ(ace::GetState().vramArea, nullptr);
    EXPECT_EQ(AsyncMeshLoader()->parameter, ace::kMeshParameterNormal);
}

TEST_F(AreaSweepTest, AStageChangeDuringTheSweepsDropsTheReleasedAreasAndGoesOnWithTheNewText) {
    ThreeAreas(true);
    const ace::State& s = ace::GetState();
    // The load-time sweep has to start first, because its command stops it when a VRAM sweep is
    // already running.
    ace::StartOrStopLoadTimeSweep(false);
    ace::StartOrStopVramSweep();
    for (int i = 0; i < 20 && s.vramArea == nullptr; ++i) ace::Update();
    ASSERT_NE(s.vramArea, nullptr);
    ASSERT_NE(s.loadTimeArea, nullptr);
    ASSERT_EQ(s.vramIndex, 1);

    // The stage changes: its data lets the stage-area text go, the next stage brings its own.
    stage->stageAreaText = nullptr;
    stage->currentAreaText = nullptr;
    // The old text is kept alive while the new one is built, so that no new record can land at an
    // old record's address and make a stale pointer look right. It is destroyed before the next
    // Update, which must not read the old records any more.
    std::unique_ptr<CFileStageArea> released = std::move(file);
    LoadAreas({AreaTextSpec::Square(0, 0, 10, 0, 10), AreaTextSpec::Square(1, 10, 20, 0, 10),
               AreaTextSpec::Square(2, 20, 30, 0, 10)});
    released.reset();
    // A value the sweep would not write here, so that every slot it touches can be recognised.
    for (float& v : ace::GetState().vram) v = 50.0f;
    ace::Update();
    EXPECT_EQ(s.vramArea, nullptr) << "the sweep area of the released text is dropped";
    EXPECT_EQ(s.loadTimeArea, file->FindAreaRecord(0)) << "the load-time sweep looks its area up again";
    for (int i = 0; i < 20 && s.vramArea == nullptr; ++i) ace::Update();
    // The index stayed at 1 through the change, so the sweep goes on with area 1 of the new text
    // and does not return to area 0. Only slot 1 may lose its 50.
    EXPECT_EQ(s.vramArea, file->FindAreaRecord(1));
    ace::Update();
    for (int i = 0; i < ace::kAreaSlots; ++i) EXPECT_EQ(s.vram[i], i == 1 ? 0.0f : 50.0f) << i;
}

TEST_F(AreaSweepTest, ClosingTheEditorStopsARunningVramSweepButNotTheLoadTimeSweep) {
    ThreeAreas(true);
    const ace::State& s = ace::GetState();
    ace::Open();
    Click(ace::kLoadTimeButton);
    Click(ace::kVramSweepButton);
    for (int i = 0; i < 20 && s.vramArea == nullptr; ++i) ace::Update();
    ASSERT_NE(s.vramArea, nullptr);
    ASSERT_EQ(AsyncMeshLoader()->parameter, ace::kMeshParameterSweep);
    // Remembered so that the check after Close can tell that the same record is still being
    // measured, not merely some record.
    const StageAreaTextRecord* measured = s.loadTimeArea;
    ASSERT_NE(measured, nullptr);
    ace::Close();
    EXPECT_EQ(s.vramIndex, ace::kSweepIdle);
    EXPECT_EQ(s.vramArea, nullptr);
    EXPECT_EQ(AsyncMeshLoader()->parameter, ace::kMeshParameterNormal);
    EXPECT_EQ(s.loadTimeIndex, 0);
    EXPECT_EQ(s.loadTimeArea, measured);
}

TEST_F(AreaSweepTest, TheStartCommandStopsARunningVramSweep) {
    ThreeAreas(true);
    ace::StartOrStopVramSweep();
    ace::StartOrStopVramSweep();
    EXPECT_EQ(ace::GetState().vramIndex, ace::kSweepIdle);
    EXPECT_EQ(AsyncMeshLoader()->parameter, ace::kMeshParameterNormal);
}

// The command never toggles by its own state; what counts is whether a VRAM sweep runs. With none
// it sets the index to 0, even from 17, and with one it goes idle and leaves weaponCheck at 0
// although true was passed.
TEST_F(AreaSweepTest, TheLoadTimeCommandRestartsFromZeroWhileNoVramSweepRunsAndStopsWhileOneDoes) {
    ThreeAreas(true);
    ace::State& s = ace::GetState();
    ace::StartOrStopLoadTimeSweep(false);
    EXPECT_EQ(s.loadTimeIndex, 0);
    s.loadTimeIndex = 17;
    ace::StartOrStopLoadTimeSweep(false);
    EXPECT_EQ(s.loadTimeIndex, 0);
    ace::StartOrStopVramSweep();
    ace::StartOrStopLoadTimeSweep(false);
    EXPECT_EQ(s.loadTimeIndex, ace::kSweepIdle);
    ace::StartOrStopLoadTimeSweep(true);
    EXPECT_EQ(s.loadTimeIndex, ace::kSweepIdle);
    EXPECT_EQ(s.weaponCheck, 0);
    ace::StopVramSweep();
    ace::StartOrStopLoadTimeSweep(true);
    EXPECT_EQ(s.weaponCheck, 1);
}

TEST_F(AreaSweepTest, TheLoadTimeSweepWaitsOnEachFoundAreaAndEndsPastTwoHundred) {
    LoadAreas({AreaTextSpec::Square(3, 0, 10, 0, 10), AreaTextSpec::Square(150, 10, 20, 0, 10)});
    ace::State& s = ace::GetState();
    ace::StartOrStopLoadTimeSweep(true);
    // Numbers without a record are passed over, here 0 to 2. Once area 3 is found further steps
    // change nothing, since the sweep holds while loadTimeArea is set.
    for (int i = 0; i < 10; ++i) ace::StepLoadTimeSweep();
    ASSERT_NE(s.loadTimeArea, nullptr);
    EXPECT_EQ(s.loadTimeArea->number, 3);
    EXPECT_EQ(s.loadTimeIndex, 3);
    // The test plays the part of the measurement: it clears the area and moves the index on by
    // one, without which the sweep would find area 3 again.
    s.loadTimeArea = nullptr;  // the measurement is done
    s.loadTimeIndex = 4;
    for (int i = 0; i < 200; ++i) ace::StepLoadTimeSweep();
    ASSERT_NE(s.loadTimeArea, nullptr);
    EXPECT_EQ(s.loadTimeArea->number, 150);
    s.loadTimeArea = nullptr;
    s.loadTimeIndex = 151;
    // Enough steps to go from 151 past 200. The end of the sweep also takes back the weaponCheck
    // that the start had set to 1.
    for (int i = 0; i < 60; ++i) ace::StepLoadTimeSweep();
    EXPECT_EQ(s.loadTimeIndex, ace::kSweepIdle);
    EXPECT_EQ(s.weaponCheck, 0);
}

TEST_F(AreaSweepTest, SweepFiguresAreKeptOnlyForAreaNumbersBelowTwoHundred) {
    LoadAreas({AreaTextSpec::Square(0, 0, 10, 0, 10), AreaTextSpec::Square(230, 10, 20, 0, 10)});
    stage->streaming.areas.resize(1);
    stage->stageStateFlags |= CActionStage::kStageLoaded;
    // The point lies inside the second square, whose number 230 has no slot in the table. Writing
    // its figure by number would go beyond the array, so all slots must keep their 50.
    StandAt(15, 5);
    ASSERT_NE(Current(), nullptr);
    ASSERT_EQ(Current()->number, 230);
    for (float& v : ace::GetState().vram) v = 50.0f;
    for (int i = 0; i < 30; ++i) ace::StepVramSweep();  // idle: the current area settles
    for (int i = 0; i < ace::kAreaSlots; ++i) EXPECT_EQ(ace::GetState().vram[i], 50.0f) << i;
}

TEST(AsyncMeshLoaderSetting, TheParameterIsTheEngineLoadersOwnFirstSettingTwoThousandAtCreation) {
    // Declared before the loader so that it is destroyed after it. This loader is a local one,
    // independent of the global one the sweeps use.
    zelk_test::ScopedGraphics graphics;
    CAsyncMeshLoader meshes;
    ASSERT_NE(meshes.loader, nullptr);
    EXPECT_EQ(meshes.loader->first_setting, 2000);
    meshes.SetParameter(ace::kMeshParameterSweep);
    EXPECT_EQ(meshes.loader->first_setting, ace::kMeshParameterSweep);
    meshes.SetParameter(2000);
    EXPECT_EQ(meshes.loader->first_setting, 2000);
}

}  // namespace
