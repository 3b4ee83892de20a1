// A camera manager inside a fresh action manager, a camera class that counts the manager's calls, and the
// game-state stand-ins the cameras read, reset around every test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/fighter_slots.h"

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"
#include "src/camera/camera_stage.h"
#include "src/fighter/fighter.h"
#include "src/mission/mission_flags.h"
#include "src/stage/stage_camera_area.h"

namespace camtest {

// A camera that counts what the manager calls on it.
class Counting : public CCameraBase {
public:
    explicit Counting(int32_t kind = kCameraKindBase) { m_kind = kind; }
    void Update() override { ++updates; }
    void UpdateView() override {
        ++views;
        CCameraBase::UpdateView();
    }
    void Enter() override { ++enters; }
    void EnterBlended() override {
        ++blended;
        CCameraBase::EnterBlended();
    }
    void EnterCut() override { ++cuts; }
    void Leave() override { ++leaves; }
    int updates = 0, views = 0, enters = 0, blended = 0, cuts = 0, leaves = 0;
};

class CameraTest : public ::testing::Test {
protected:
    zelk_test::TestFighterSlots fighterSlots;
    void SetUp() override {
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        ResetWorld();
    }
    void TearDown() override {
        fighterSlots.Reset();  // before the fighter manager (when one was created) is destroyed
        manager->DestroyAll();
        delete manager;
        g_pActionManager = nullptr;
        ResetWorld();
    }
    static void ResetWorld() {
        MissionAttributeStandIn = 0;
        EscapeMissionStandIn = 0;
        PursuitMissionStandIn = 0;
        MissionFinishingStandIn = 0;
        CurrentMissionStandIn = nullptr;
        for (float& p : PlayerPositionStandIn) p = 0.0f;
        CStageRangeCheckMan::ClearRanges();
        StageCameraCutFlag = 0;
    }
    // Registers a camera (failing the test when no id is given) and returns its id.
    template <class T>
    int32_t Add(T* camera) {
        const uint32_t id = cameras->AddCamera(camera);
        EXPECT_NE(id, kCameraIdFailure);
        return static_cast<int32_t>(id);
    }
    void Frame() { cameras->Update(); }

    CActionManager* manager = nullptr;
    CActionCameraManager* cameras = nullptr;
    CMission mission;
};

}  // namespace camtest
