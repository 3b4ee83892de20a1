// The set-up state reads its files from the heat action's cached archive: the archive mounts itself again
// when it was let go of, the event file is read from it, and its particle archive registers its sources.
#include <gtest/gtest.h>

#include <string>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/file_hact_archive.h"
#include "src/hact/hact_manager.h"
#include "src/hact/hact_play_data.h"
#include "src/hact/hact_table.h"
#include "src/ptc/ptc_manager.h"
#include "tests/support/hact_csv_writer.h"
#include "tests/support/hact_tev_writer.h"
#include "tests/support/par_writer.h"
#include "tests/support/sound_core_fixture.h"

namespace {
namespace setup_archive_test {

class SetupArchive : public zelk_test::SoundCoreTest {
protected:
    void SetUp() override {
        SoundCoreTest::SetUp();
        saved = g_pActionManager;
        actions = new CActionManager();
        g_pActionManager = actions;
        particles = new CActionPtcMan(kActionIdPtcMan, 20, 2, kActionNoParent);
        // Archive 9: an event file of one camera node and a particle archive of one source.
        zelk_test::TevSpec tev;
        zelk_test::TevNodeSpec camera;
        camera.id = 1;
        camera.kind = kHActNodeCamera;
        tev.nodes.push_back(camera);
        const std::string ptc = zelk_test::write_par({{"fx.pib", std::string(64, '\x01')}});
        dir_.write("data/hact/hact_all/0009.par",
                   zelk_test::write_par({{"hact_tev.bin", zelk_test::write_tev(tev)}, {"ptc.par", ptc}}));
        zelk_test::HActCsvSpec spec;
        zelk_test::HActCsvEntry e;
        e.name = "row";
        e.archiveNo = 9;
        e.kind = 4;
        spec.entries.push_back(e);
        // The table comes through the manager's own loader, as in the game.
        dir_.write("data/hact/hact_csv.bin", zelk_test::write_hact_table(spec));
        manager = new CActionHActManager(kHActManagerAction, 0, 0, kActionNoParent);
        files_->WaitAll();
        manager->OnFirstFrame();
        ASSERT_NE(manager->GetResources()->GetEntry(0), nullptr);
    }
    void TearDown() override {
        files_->WaitAll();
        actions->DestroyAll();
        delete actions;
        g_pActionManager = saved;
        SoundCoreTest::TearDown();
    }
    // Loads the row's archive through the load state.
    HActArchiveSlot* Load() {
        manager->m_entryIndex = 0;
        manager->m_nextState = eHActLoad;
        manager->EnterLoadState();
        HActArchiveSlot* slot = manager->GetResources()->FindSlot(9);
        if (slot == nullptr) {
            ADD_FAILURE() << "no slot";
            return nullptr;
        }
        for (int i = 0; i < 20 && manager->m_nextState == eHActLoad; ++i) {
            files_->WaitAll();
            manager->UpdateLoadState();
        }
        if (manager->m_nextState != eHActSetup) ADD_FAILURE() << "not loaded " << slot->loader->result;
        return manager->m_nextState == eHActSetup ? slot : nullptr;
    }

    CActionManager* saved = nullptr;
    CActionManager* actions = nullptr;
    CActionHActManager* manager = nullptr;
    CActionPtcMan* particles = nullptr;
};

TEST_F(SetupArchive, TheSetUpReadsItsEventFileAndParticlesFromTheArchiveMountingItAgainWhenNeeded) {
    for (bool letGo : {false, true}) {
        SCOPED_TRACE(letGo);
        HActArchiveSlot* slot = Load();
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->loader->mountHandle, 0u);
        EXPECT_TRUE(slot->loader->HasParticles());
        if (letGo) {
            vqd::archive_unmount(slot->loader->mountHandle);
            slot->loader->mountHandle = 0;
        }
        const int32_t sourcesBefore = particles->m_sourcesAdded;
        manager->EnterSetupState();
        ASSERT_NE(manager->GetPlayData(), nullptr);
        EXPECT_EQ(manager->GetPlayData()->GetTev().GetNodeCount(), 1u);
        EXPECT_EQ(particles->m_sourcesAdded, sourcesBefore + 1);
        EXPECT_EQ(particles->m_lastOwnerKind, 15);
        EXPECT_NE(slot->loader->mountHandle, 0u);
        manager->DestroyPlayData();
        manager->GetResources()->ReleaseAllArchives();
    }
}

}  // namespace setup_archive_test
}  // namespace
