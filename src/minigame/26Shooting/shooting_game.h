// The gallery's game core: loading, the title, the run, the results, the end screen and the fade-out,
// one numbered state machine stepped once a frame by the action.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/mg_shooting_environment.h"
#include "src/minigame/26Shooting/shooting_camera.h"
#include "src/minigame/26Shooting/shooting_cube_world.h"
#include "src/minigame/26Shooting/shooting_obj.h"
#include "src/minigame/26Shooting/shooting_resource.h"
#include "src/minigame/26Shooting/shooting_sound.h"
#include "src/minigame/26Shooting/shooting_view_frustum.h"

class CSIXAXISListener;
class CCameraBase;

namespace MGShooting {

class MGShootingLevelControl;

constexpr int32_t kShootingNoRequest = 17;

// Whether the button (by bit index) was pressed this frame on the listener.
bool ShootingButtonPressed(CSIXAXISListener* pad, int32_t index);
bool ShootingConfirmPressed(CSIXAXISListener* pad);
bool ShootingConfirmOrCancelPressed(CSIXAXISListener* pad);

class MGShootingTitle {
public:
    void Init();
    void Start() {
        m_done = 0;
        m_state = 1;
    }
    void Update(CSIXAXISListener* pad);
    void DropCamera();
    void SetCamera(CCameraBase* camera);

    int32_t m_state = 0;
    int32_t m_wait = 0;
    int32_t m_done = 0;
    float m_sunTarget = 0.0f;
    CCameraBase* m_camera = nullptr;

private:
    int32_t Step(CSIXAXISListener* pad);
};

class MGShootingGame {
public:
    MGShootingGame();
    ~MGShootingGame();
    MGShootingGame(const MGShootingGame&) = delete;
    MGShootingGame& operator=(const MGShootingGame&) = delete;

    void SetUp();
    void Update();
    void DrawWorld();
    void DrawOverlay();
    void SetCamera(CCameraBase* camera);
    void DropCamera();

    int32_t m_state = 0;
    int32_t m_request = kShootingNoRequest;
    int32_t m_wait = 0;
    CSIXAXISListener* m_pad = nullptr;
    MGShootingLevelControl* m_level = nullptr;
    MGShootingTitle* m_title = nullptr;
    MGShootingObjList m_objects;
    MGShootingCubeWorld m_cubes;
    MGShootingResource m_resources;
    MGShootingCamHistory m_cameras;
    MGShootingViewFrustum m_frustum;
    MGShootingEnvironment m_background;
    MGShootingSound m_sound;
    CCameraBase* m_camera = nullptr;

private:
    int32_t RunState();
    void RunResults();
    void EndScreen();
    void EaseEndDrift();
};

}  // namespace MGShooting
