// An action manager with a camera manager inside, for the minigame cameras and the games that own them.
#pragma once

#include <gtest/gtest.h>

#include "src/action/action_manager.h"
#include "src/camera/camera_manager.h"

namespace mg_camera_test {

class CameraWorld {
public:
    CameraWorld() {
        saved_ = g_pActionManager;
        manager_ = new CActionManager();
        g_pActionManager = manager_;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
    }
    ~CameraWorld() {
        manager_->DestroyAll();
        delete manager_;
        g_pActionManager = saved_;
    }
    CameraWorld(const CameraWorld&) = delete;
    CameraWorld& operator=(const CameraWorld&) = delete;
    CActionManager& Manager() { return *manager_; }
    CActionCameraManager* cameras = nullptr;

private:
    CActionManager* manager_ = nullptr;
    CActionManager* saved_ = nullptr;
};

}  // namespace mg_camera_test
