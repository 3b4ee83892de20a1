// The world the weather actions run in for tests: an action manager, the camera manager with its static
// camera placed by the test, an effect-file table the test fills, and the shared generator put back after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/action/action_manager.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/effect/effect_file_manager.h"
#include "src/wanderer/random15.h"

namespace weather_fixture {

class WeatherTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = g_pActionManager;
        manager = new CActionManager();
        g_pActionManager = manager;
        cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        Place(0, 1, 0, 0, 1, 10);
        savedRandom = g_Random15State;
        EffectFileManagerSlot() = &files;
    }
    void TearDown() override {
        EffectFileManagerSlot() = nullptr;
        manager->DestroyAll();
        delete manager;
        g_pActionManager = previous;
        g_Random15State = savedRandom;
    }
    // Puts the current camera's eye and look-at point.
    void Place(float ex, float ey, float ez, float tx, float ty, float tz) {
        CCameraBase* c = cameras->GetCurrentCamera();
        ASSERT_NE(c, nullptr);
        const float eye[4] = {ex, ey, ez, 0}, target[4] = {tx, ty, tz, 0};
        std::memcpy(c->m_eye, eye, sizeof eye);
        std::memcpy(c->m_target, target, sizeof target);
    }
    void Store(int32_t row, int32_t column, const std::vector<uint8_t>& bytes) {
        files.Release(row, column);
        files.StoreData(row, column, bytes.data(), uint32_t(bytes.size()), "weather", false);
    }
    template <class T>
    T* Make(int32_t id) {
        return dynamic_cast<T*>(CreateAction(id, GetActionById(0)));
    }

    CActionManager* manager = nullptr;
    CActionManager* previous = nullptr;
    CActionCameraManager* cameras = nullptr;
    CEffectFileManager files;
    uint32_t savedRandom = 0;
};

}  // namespace weather_fixture
