// The close and finish of a heat action that switched the streams for its music: the fighters keep their
// heat-action hook while the close waits for the streams to come back, and a finish that finds the streams
// back already leaves the master volume to its fade.
#include <gtest/gtest.h>

#include <string>

#include "src/action/action_fighter_manager.h"
#include "src/action/action_manager.h"
#include "src/action/sound_helpers.h"
#include "src/fighter/fighter.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_table.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_table_fixture.h"
#include "tests/support/stream_fixture.h"

namespace {
namespace hactb_close_stream_test {

class HActCloseStream : public zelk_test::StreamTest {
protected:
    void SetUp() override {
        StreamTest::SetUp();
        ASSERT_EQ(snd_stream::Start(snd_stream::kConfigNormal), 1);
        saved = g_pActionManager;
        g_pActionManager = nullptr;  // the fighter manager stays out of the action tree
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        actions = new CActionManager();
        g_pActionManager = actions;
        SetMasterVolumeFade(1.0f, 0);
    }
    void TearDown() override {
        files_->WaitAll();  // the archive request ends before its loader goes with the manager
        delete fighters;    // its fighters' modules leave the heat-action manager
        delete manager;
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        SetMasterVolumeFade(1.0f, 0);
        StreamTest::TearDown();
    }
    Fighter* Spawn(int32_t slot) {
        FighterSpawnRecord r{};
        r.role = kRoleEnemy;
        r.slot = uint8_t(slot);
        r.baseValueA = 100;
        r.position[3] = 1.0f;
        auto* f = new Fighter(r, fighters);
        f->kind = 4;
        f->OnSetup();
        fighters->aliveMask |= SlotBit(slot);
        fighters->activeMask |= SlotBit(slot);
        fighters->roles[slot] = kRoleEnemy;
        return f;
    }
    // A kind-6 row that switches the streams, played to its close: the streams are on their way back.
    void IntoClose() {
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 5;
        e.kind = 6;
        e.flags = kHActEntryPreloadStreams;
        spec.entries.push_back(e);
        table = zelk_test::write_hact_table(spec);
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        ASSERT_TRUE(zelk_test::InstallHActTable(manager, table));
        fighter = Spawn(3);
        manager->m_entryIndex = 0;
        manager->m_nextState = eHActLoad;
        manager->EnterLoadState();
        HActArchiveSlot* slot = manager->GetResources()->FindSlot(5);
        ASSERT_NE(slot, nullptr);
        slot->loader->loaded = true;
        slot->loader->result = 1;
        manager->UpdateLoadState();
        ASSERT_EQ(manager->m_nextState, eHActSetup);
        files_->WaitAll();  // the archive request ends before the finish lets its slot go
        manager->EnterSetupState();
        for (int i = 0; i < 30 && manager->m_nextState == eHActSetup; ++i) {
            StreamFrames(1);
            manager->UpdateSetupState();
        }
        ASSERT_EQ(manager->m_nextState, eHActPlay);
        ASSERT_EQ(manager->m_streamPreloadPending, 1);
        for (int i = 0; i < 10; ++i) snd_cue::Update();  // the row's volume fade-out runs its course
        manager->EnterPlayState();
        manager->m_nextState = eHActClose;
        manager->EnterCloseState();
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionFighterManager* fighters = nullptr;
    CActionHActManager* manager = nullptr;
    Fighter* fighter = nullptr;
    std::string table;
};

TEST_F(HActCloseStream, TheFightersKeepTheirHookWhileTheCloseWaitsForTheStreams) {
    ASSERT_NO_FATAL_FAILURE(IntoClose());
    ASSERT_NE(fighter, nullptr);
    for (int frame = 0; frame < 3; ++frame) {
        fighter->hactPassThrough = 0;
        manager->UpdateCloseState();
        ASSERT_EQ(manager->m_nextState, eHActClose) << "frame " << frame << ": the streams are still switching";
        EXPECT_EQ(fighter->hactPassThrough, 1) << "frame " << frame;
    }
    StreamFrames(12);
    manager->UpdateCloseState();
    EXPECT_EQ(manager->m_streamPreloadPending, 0);
    EXPECT_EQ(manager->m_nextState, eHActFinish);
}

// A finish that comes while the streams switch back brings the master volume back at once; one that finds
// them back in their configuration lets the volume's fade run on.
TEST_F(HActCloseStream, AFinishBringsTheVolumeBackAtOnceOnlyWhileTheStreamsSwitch) {
    struct Case {
        const char* what;
        int streamFrames;
        bool atOnce;
    };
    const Case kCases[] = {{"streams switching", 0, true}, {"streams back", 12, false}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(IntoClose());
        ASSERT_NE(snd_cue::Core().fade.current, 1.0f) << "the kind-6 row faded the volume out";
        StreamFrames(c.streamFrames);
        ASSERT_EQ(snd_stream::State().state == snd_stream::kInitialized, !c.atOnce);
        manager->EnterFinishState();
        EXPECT_EQ(manager->m_streamPreloadPending, 0);
        if (c.atOnce) {
            EXPECT_EQ(snd_cue::Core().fade.current, 1.0f);
        } else {
            EXPECT_LT(snd_cue::Core().fade.current, 1.0f);
            for (int i = 0; i < 10; ++i) snd_cue::Update();
            EXPECT_EQ(snd_cue::Core().fade.current, 1.0f) << "the close's fade brings the volume back";
        }
        files_->WaitAll();
        delete fighters;
        fighters = nullptr;
        delete manager;
        manager = nullptr;
        actions->DestroyAll();
        snd_stream::RestoreConfig(0);
        StreamFrames(12);
        SetMasterVolumeFade(1.0f, 0);
        g_pActionManager = nullptr;
        fighters = new CActionFighterManager(kFighterManagerActionId, 14, 2, kActionNoParent);
        g_pActionManager = actions;
    }
}

}  // namespace hactb_close_stream_test
}  // namespace
