// A world for the walker generator and spawning tests: the path world with camera 0, mission bit 31 set and
// a generator frame driven by the path-group manager's update.
#pragma once

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"
#include "src/camera/camera_base.h"
#include "src/camera/camera_manager.h"
#include "src/mission/mission_flags.h"
#include "src/wanderer/random15.h"
#include "src/wanderer/walker_generator.h"
#include "tests/src/wanderer/path_fixture.h"

// The path world with camera 0 and a generator frame driven by the path-group manager's update.
class WalkerWorldTest : public PathWorldTest {
protected:
    void SetUp() override {
        PathWorldTest::SetUp();
        savedMission = MissionAttributeStandIn;
        MissionAttributeStandIn |= 0x80000000u;
        auto* cameras = dynamic_cast<CActionCameraManager*>(CreateAction(kCameraManagerActionId, nullptr));
        ASSERT_NE(cameras, nullptr);
        cameras->SetCurrentCamera(1, 0);
        camera = cameras->GetCurrentCamera(0);
        ASSERT_NE(camera, nullptr);
        g_Random15State = 1234;
        LookFrom(0, 1.5f, 0, 0);
    }
    void TearDown() override {
        MissionAttributeStandIn = savedMission;
        g_GameWeather = 0;
        PathWorldTest::TearDown();
    }
    // Camera 0 at the eye, looking level along the heading.
    void LookFrom(float x, float y, float z, int32_t heading) {
        const float eye[3] = {x, y, z};
        const float target[3] = {x + 10 * vqd::angle16_sin(heading), y, z + 10 * vqd::angle16_cos(heading)};
        const float up[3] = {0, 1, 0};
        for (int i = 0; i < 3; ++i) camera->m_eye[i] = eye[i], camera->m_target[i] = target[i];
        float v[4][4];
        vqd::MatrixLookAt(v, eye, target, up);
        std::memcpy(camera->m_view, v, sizeof v);
    }
    // A street edge from a to b with a large walker capacity (visible counts always above the draws).
    PathEdge* Street(PathGroup* g, float x0, float z0, float x1, float z1, float capacity = 1000.0f) {
        PathEdge* e = MakeEdge(g, MakeNode(g, x0, 0, z0), MakeNode(g, x1, 0, z1));
        e->m_capacity = capacity;
        return e;
    }
    WalkerGenerator& Gen() { return *g_pWalkerGenerator; }
    void Frame() { groups->Update(); }
    EntityVec4 HeadingDir(int32_t h) { return EntityVec4{vqd::angle16_sin(h), 0, vqd::angle16_cos(h), 0}; }

    uint32_t savedMission = 0;
    CCameraBase* camera = nullptr;
};

