// The club-training office and manager as they meet the rest of the game: the office camera as an entity the
// camera manager switches to, and the manager's service event as it reaches the heat actions and the talk.
#include <gtest/gtest.h>

#include <memory>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/minigame/02CabaIkusei/cabaiku_camera.h"
#include "src/minigame/02CabaIkusei/cabaiku_office.h"
#include "tests/src/minigame/02CabaIkusei/cabaiku_fixture.h"

namespace {

using cabaiku_test::CabaikuTest;
using namespace cabaiku_block;

// The club-training fixture inside a live action manager, with the camera manager.
class CabaikuInWorld : public CabaikuTest {
protected:
    void SetUp() override {
        savedManager = g_pActionManager;
        g_pActionManager = &actions;
        CabaikuTest::SetUp();
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        Flag(650);
        Girl().Set(kRankAt, 20);
    }
    void TearDown() override {
        actions.DestroyAll();  // the club-training manager is an action here: the manager deletes it
        manager = nullptr;
        CabaikuTest::TearDown();
        g_pActionManager = savedManager;
    }

    CActionManager actions;
    CActionManager* savedManager = nullptr;
    CActionCameraManager* cameras = nullptr;
};

TEST_F(CabaikuInWorld, TheOfficeCameraIsANamedEntityTheCameraManagerSwitchesToAndDrops) {
    auto office = std::make_unique<CCabaiku>();
    CCameraCabaiku* camera = office->GetCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_STREQ(camera->GetName(), "CCameraCabaiku");
    const int32_t before = cameras->GetCurrentCameraId();
    cameras->Update();
    EXPECT_EQ(cameras->GetCurrentCamera(), camera) << "the switch queued by the office has run";
    EXPECT_NE(cameras->GetCurrentCameraId(), before);
    const int32_t officeCamera = cameras->GetCurrentCameraId();
    EXPECT_EQ(cameras->FindCamera(officeCamera), camera);
    office.reset();
    cameras->Update();
    EXPECT_EQ(cameras->FindCamera(officeCamera), nullptr) << "the office's removal request has run";
}

}  // namespace
