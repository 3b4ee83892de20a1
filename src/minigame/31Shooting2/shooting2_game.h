// The second gallery's game core: loading, the title, the hand-over to the level controller, the run with
// its run end, and the fade-out; one numbered state machine stepped once a frame by the action.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_camera.h"
#include "src/minigame/31Shooting2/shooting2_cube_world.h"
#include "src/minigame/31Shooting2/shooting2_environment.h"
#include "src/minigame/31Shooting2/shooting2_explosion_mngr.h"
#include "src/minigame/31Shooting2/shooting2_obj.h"
#include "src/minigame/31Shooting2/shooting2_resource.h"
#include "src/minigame/31Shooting2/shooting2_save_record.h"
#include "src/minigame/31Shooting2/shooting2_shadow_mngr.h"
#include "src/minigame/31Shooting2/shooting2_sound.h"

class CSIXAXISListener;

namespace MGShooting {

class MGShooting2LevelControl;
class MGShooting2Title;
class MGShooting2LevelMap;

constexpr int32_t kShooting2NoRequest = 11;

// The pad listener the gallery reads: the batting centre's, made through a hook so that a test can give
// the gallery a scripted one (or none).
using Shooting2PadFactory = CSIXAXISListener* (*)();
CSIXAXISListener* CreateShooting2Pad();
inline Shooting2PadFactory g_CreateShooting2Pad = CreateShooting2Pad;

// The run end the level controller owns: it enters the run into the ranking, shows the ranking screen and
// the level map, and fades the picture through the masks.
class MGShooting2RunEnd {
public:
    static constexpr int32_t kNoRequest = 8;

    // A record with request 1; null when it cannot be allocated.
    static MGShooting2RunEnd* Create();
    // Runs the state loop for the run's level and score (a null score counts as 0).
    void Step(int32_t level, const MGShooting2Score* score);
    void Reset();
    void ReleaseLevelMap();

    int32_t m_state = 0;
    int32_t m_request = kNoRequest;
    uint32_t m_place = 0;
    MGShooting2RankEntry m_entry;
    MGShooting2LevelMap* m_levelMap = nullptr;
    bool m_entered = false;  // the run has gone into the ranking (once per run end)

private:
    int32_t RunState(int32_t level, const MGShooting2Score* score);
};

class MGShooting2Game {
public:
    MGShooting2Game();
    ~MGShooting2Game();
    MGShooting2Game(const MGShooting2Game&) = delete;
    MGShooting2Game& operator=(const MGShooting2Game&) = delete;
    static MGShooting2Game* Instance();

    void SetUp();
    void Update();
    void DrawWorld();
    void DrawOverlay();

    int32_t m_state = 0;
    int32_t m_request = kShooting2NoRequest;
    MGShooting2LevelControl* m_level = nullptr;
    MGShooting2Title* m_title = nullptr;
    CSIXAXISListener* m_pad = nullptr;
    MGShooting2Resource m_resources;
    MGShooting2ObjList m_objects;
    MGShooting2Environment m_environment;
    MGShooting2CamHistory m_cameras;
    MGShooting2ShadowMngr m_shadows;
    MGShooting2ExplosionMngr m_explosions;
    MGShooting2CubeWorld m_cubes;
    MGShooting2Score m_score;
    MGShooting2Sound m_sound;

private:
    int32_t RunState();
};

}  // namespace MGShooting
