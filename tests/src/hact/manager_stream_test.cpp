// The stream a heat action plays when its row has the stage-switches flag: started when the set-up is done,
// faded out when the close state begins.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace manager_stream_test {

class HActStream : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        // The kit reads "data/sound/..." streams from "data/snda2/...".
        AddStream("data/snda2/stream/tenkeibgm_nounai.adx", 0);
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
    }
    void TearDown() override {
        files_->WaitAll();  // the archive request ends before its loader goes with the manager
        delete manager;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        StreamTest::TearDown();
    }
    // Runs one heat action of a kind-2 row with the flags to the end of its set-up.
    void ThroughSetup(uint32_t flags) {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 5;
        e.kind = 2;
        e.flags = flags;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
        manager->m_entryIndex = 0;
        manager->m_nextState = eHActLoad;
        manager->EnterLoadState();
        HActArchiveSlot* slot = manager->GetResources()->FindSlot(5);
        ASSERT_NE(slot, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
        manager->UpdateLoadState();
        ASSERT_EQ(manager->m_nextState, eHActSetup);
        manager->EnterSetupState();
        for (int i = 0; i < 4 && manager->m_nextState == eHActSetup; ++i) manager->UpdateSetupState();
        ASSERT_EQ(manager->m_nextState, eHActPlay);
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionHActManager* manager = nullptr;
    std::string table;
};

TEST_F(HActStream, TheStageSwitchesRowPlaysItsStreamUntilTheCloseFadesItOut) {
    ThroughSetup(kHActEntryStageSwitches);
    ASSERT_NE(manager->m_streamHandle, -1);
    const uint32_t handle = static_cast<uint32_t>(manager->m_streamHandle);
    StreamFrames(2);
    EXPECT_TRUE(snd_stream::IsActive(handle));
    manager->EnterPlayState();
    manager->EnterCloseState();
    EXPECT_EQ(manager->m_streamHandle, -1);
    EXPECT_TRUE(snd_stream::IsStopping(handle) || !snd_stream::IsActive(handle));
    StreamFrames(30);
    EXPECT_FALSE(snd_stream::IsActive(handle));
}

TEST_F(HActStream, OtherRowsPlayNoStream) {
    ThroughSetup(0);
    EXPECT_EQ(manager->m_streamHandle, -1);
}

}  // namespace manager_stream_test
}  // namespace
