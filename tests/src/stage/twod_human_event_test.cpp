// The human event effect action: the event pack mounted, the event file read out of it, the pack loader
// dropped, and what missions see on the way (readiness, the data, the release), including broken files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/system/par_archive.h"
#include "src/action/action_manager.h"
#include "src/file/file_archive.h"
#include "src/file/file_manager.h"
#include "src/motion/file_mep.h"
#include "src/stage/human_event_effect.h"
#include "tests/support/file_system_fixture.h"
#include "tests/support/motion_table_writer.h"
#include "tests/support/par_writer.h"

namespace {
namespace twod_human_event {

class HumanEventEffect : public zelk_test::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        files = new CFileManager(64);
        files->m_loadingMode = 1;
        files->m_stepsPerFrame = kFileManagerNoStepLimit;
        g_pFileManager = files;
        manager = new CActionManager();
        g_pActionManager = manager;
        action = dynamic_cast<CActionEffectHumanEventMan*>(CreateAction(kHumanEventEffectActionId, nullptr));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        files->WaitAll();
        if (mounted != 0) vqd::archive_unmount(mounted);
        delete files;
        g_pFileManager = nullptr;
        FileSystemTest::TearDown();
    }
    // The folder holds "btl.par" (when given) with `mep` as its event file "test.mep" (when given).
    void MountFolder(const std::string* mep, bool withPack = true) {
        std::vector<zelk_test::ParMember> inner;
        if (mep != nullptr) inner.push_back({"test.mep", *mep});
        pack = zelk_test::write_par(inner);
        std::vector<zelk_test::ParMember> outer;
        if (withPack) outer.push_back({"btl.par", pack});
        outer.push_back({"other.bin", "x"});
        folder = zelk_test::write_par(outer);
        mounted = vqd::archive_mount("data/effect/human_event", folder.data(), folder.size(), 0,
                                     vqd::kArchiveOnMemory);
        ASSERT_NE(mounted, 0u);
    }
    // One frame: the file manager runs, then the action.
    void Frame() {
        files->WaitAll();
        action->Update();
    }
    static std::string GoodMep() {
        zelk_test::mep_element e;
        e.type = Motion::kMepParticleElement;
        e.payload = {0, 0, 0, 7};
        return zelk_test::write_mep({e});
    }

    CFileManager* files = nullptr;
    CActionManager* manager = nullptr;
    CActionEffectHumanEventMan* action = nullptr;
    std::string pack, folder;
    uint32_t mounted = 0;
};

TEST_F(HumanEventEffect, LoadsThePackThenTheFileAndIsReadyBeforeAndAfterButNotBetween) {
    const std::string mep = GoodMep();
    MountFolder(&mep);
    EXPECT_EQ(action->IsEventDataReady(0), 1);  // nothing asked for yet
    action->Update();                           // no pack: nothing happens
    EXPECT_EQ(action->GetEventFileLoader(0), nullptr);

    action->LoadEventPack(0);
    ASSERT_NE(action->GetPackLoader(0), nullptr);
    EXPECT_STREQ(action->GetPackLoader(0)->path, "data/effect/human_event/btl.par");
    EXPECT_EQ(action->IsEventDataReady(0), 0);
    EXPECT_EQ(action->IsEventDataReady(1), 1);  // a non-zero value always answers ready

    Frame();  // the pack has arrived: the file is asked for
    ASSERT_NE(action->GetEventFileLoader(0), nullptr);
    EXPECT_STREQ(action->GetEventFileLoader(0)->path, "data/effect/human_event/btl/test.mep");
    EXPECT_NE(action->GetPackLoader(0), nullptr);
    EXPECT_EQ(action->IsEventDataReady(0), 0);

    Frame();  // the file has arrived: the pack loader goes
    EXPECT_EQ(action->GetPackLoader(0), nullptr);
    EXPECT_EQ(action->IsEventDataReady(0), 1);
    const void* data = action->GetEventData(0, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Motion::MepElements(data, mep.size() - Motion::kMepHeaderBytes).Count(), 1u);
    EXPECT_EQ(action->GetEventData(1, 0), nullptr);  // a non-zero flag never gives the data
    EXPECT_EQ(action->GetEventData(0, 1), nullptr);  // there is one slot

    action->ReleaseEventData(0);
    EXPECT_EQ(action->GetEventFileLoader(0), nullptr);
    EXPECT_EQ(action->GetEventData(0, 0), nullptr);
    EXPECT_EQ(action->IsEventDataReady(0), 1);
}

TEST_F(HumanEventEffect, ABrokenPackOrFileEndsTheLoadingWithoutData) {
    struct Case {
        const char* what;
        bool withPack;
        bool withFile;
        std::string mep;
    };
    const Case cases[] = {
        {"no pack", false, false, ""},
        {"no event file in the pack", true, false, ""},
        {"event file shorter than its header", true, true, std::string(15, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (mounted != 0) vqd::archive_unmount(mounted);
        MountFolder(c.withFile ? &c.mep : nullptr, c.withPack);
        action->LoadEventPack(0);
        for (int i = 0; i < 3; ++i) Frame();
        EXPECT_EQ(action->GetPackLoader(0), nullptr);
        EXPECT_EQ(action->GetEventFileLoader(0), nullptr);
        EXPECT_EQ(action->GetEventData(0, 0), nullptr);
        EXPECT_EQ(action->IsEventDataReady(0), 1);  // missions are not held up for good
    }
}

TEST_F(HumanEventEffect, ReleasingOrDestroyingWhileLoadingDropsBothLoaders) {
    const std::string mep = GoodMep();
    MountFolder(&mep);
    action->LoadEventPack(0);
    Frame();
    ASSERT_NE(action->GetEventFileLoader(0), nullptr);
    action->ReleaseEventData(0);
    EXPECT_EQ(action->GetPackLoader(0), nullptr);
    EXPECT_EQ(action->GetEventFileLoader(0), nullptr);
    action->LoadEventPack(0);
    action->LoadEventPack(0);  // a second request replaces the first loader
    Frame();
    ASSERT_NE(action->GetEventFileLoader(0), nullptr);
    action->DestroyNow();  // both loaders are deleted with it (the leak check sees the rest)
    action = nullptr;
}

}  // namespace twod_human_event
}  // namespace
