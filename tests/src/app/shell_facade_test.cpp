#include <gtest/gtest.h>

#include "src/action/action_base.h"
#include "src/action/action_manager.h"
#include "src/app/shell_facade.h"

namespace {

class Probe : public CActionBase {
public:
    Probe(int32_t id) : CActionBase(id, 0, 2, kActionNoParent) {}
};

class ShellFacade : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
    }
    void TearDown() override {
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
    }
    CActionManager* manager = nullptr;
};

TEST_F(ShellFacade, WithoutACameraTheDefaultsAnswer) {
    EXPECT_FALSE(PreBattleCameraIsActive());
    EXPECT_TRUE(PreBattleCameraIsFinished());
    EXPECT_TRUE(PreBattleCameraMayEnd());
    new Probe(kPreBattleConnectCameraId);
    PreBattleCameraEnd();  // nothing to end: the connect camera stays
    EXPECT_NE(manager->GetById(kPreBattleConnectCameraId), nullptr);
}

TEST_F(ShellFacade, EndDestroysBothCamerasAndTheirHelpers) {
    new Probe(kPreBattleAutoCameraId);
    new Probe(kPreBattleMotionCameraId);
    new Probe(kPreBattleConnectCameraId);
    new Probe(kPreBattleCameraPreloaderId);
    EXPECT_TRUE(PreBattleCameraIsActive());
    EXPECT_FALSE(PreBattleCameraIsFinished());
    PreBattleCameraEnd();
    for (int32_t id : {154, 155, 156, 158}) EXPECT_EQ(manager->GetById(id), nullptr) << id;
}

TEST_F(ShellFacade, MotionCameraMayEndOnlyWithItsPreloader) {
    new Probe(kPreBattleMotionCameraId);
    EXPECT_FALSE(PreBattleCameraMayEnd());
    new Probe(kPreBattleCameraPreloaderId);
    EXPECT_TRUE(PreBattleCameraMayEnd());
}

TEST_F(ShellFacade, SystemDialogKindsOpenTheLoadGameScreenOnly) {
    EXPECT_EQ(ShowSystemDialog(5), 0);
    EXPECT_EQ(manager->GetById(kLoadGameScreenId), nullptr);
    EXPECT_EQ(ShowSystemDialog(12), 0);  // outside the table
    EXPECT_EQ(ShowSystemDialog(-1), 0);
    EXPECT_EQ(manager->GetById(kLoadGameScreenId), nullptr);
    ShowSystemDialog(7);
    EXPECT_NE(manager->GetById(kLoadGameScreenId), nullptr);
}

TEST(InstallState, EverythingCountsAsInstalled) {
    EXPECT_TRUE(IsInstallComplete());
    EXPECT_FALSE(IsInstallServiceBusy());
    EXPECT_EQ(GetInstallService(), nullptr);
}

}  // namespace
