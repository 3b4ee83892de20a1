// The long-lived objects of one bowling visit that are neither game state nor sequence: the input
// listener, the sound manager, the bowler list, the score sheet, the 2-D screen, the camera, the stage, the
// lanes, the heat actions, the developer menu, the camera marks and the throw styles. The game manager and
// the capturing mode create it at set-up and release it at shutdown.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_debug_menu.h"
#include "src/minigame/07Bowling/bowling_hact.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/minigame/07Bowling/bowling_screen.h"
#include "src/minigame/07Bowling/bowling_sound.h"
#include "src/minigame/07Bowling/bowling_stage.h"

class CCameraBase;
class CSIXAXISListener;
class CMtRandom;

namespace mng_bowling {

class CBowlingCamera;

// The input slot and priority row the bowling listener is attached at.
constexpr uint32_t kBowlingListenerSlot = 0;
constexpr uint32_t kBowlingListenerRow = 7;

class CBowlingResourceMng {
public:
    static constexpr int32_t kLanes = kLaneCount;
    static constexpr int32_t kPlayerLane = kPlayerLaneIndex;

    CBowlingResourceMng() = default;
    virtual ~CBowlingResourceMng() { Release(); }
    CBowlingResourceMng(const CBowlingResourceMng&) = delete;
    CBowlingResourceMng& operator=(const CBowlingResourceMng&) = delete;

    // Creates every object in the order the game needs them (the sound manager before any bowler, the
    // camera before the lanes); returns 1.
    int32_t Initialize();
    // Destroys them again, each pointer null once its object is gone; the camera manager is asked last to
    // remove the camera.
    void Release();
    CLane* GetLane(int32_t index) { return lanes != nullptr ? lanes->GetLane(index) : nullptr; }
    CCaptureThrowActionFileManager* Captures() { return lanes != nullptr ? lanes->files : nullptr; }
    CBowlingHuman* GetBowler(int32_t slot) { return bowlers.Get(slot); }
    // The bowler after the given one in the rotation.
    CBowlingHuman* NextBowler(CBowlingHuman* current) { return bowlers.NextBowler(current); }
    void UpdateAll() {
        bowlers.UpdateAll();
        ++bowlerUpdates;
    }
    void UpdateOtherLanes();
    void AnimateLanes();

    CSIXAXISListener* listener = nullptr;
    // The sound manager every bowling object reaches through its singleton slot. One that was already
    // installed (by whoever runs the game) is used as it is and left alone at release.
    CBowlingSoundManager* sound = nullptr;
    int32_t ownsSound = 0;
    // The bowling camera; the camera manager owns it once it took it (id >= 0), else these resources do
    // and the game steps it itself.
    CBowlingCamera* camera = nullptr;
    CCameraBase* cameraEntry = nullptr;  // the camera manager's record of it
    int32_t cameraId = -1;
    CBowlingHActManager* heatActions = nullptr;
    CThrowStyleManager* styles = nullptr;
    CBowlingStage stage;
    CLaneManager* lanes = nullptr;
    CBowlingScore score;
    CBowlingScreen screen;
    CBowlingHumanList bowlers;
    BowlingDebugMenu menu;
    int32_t initialized = 0;
    int32_t bowlerUpdates = 0;
    int32_t otherLaneUpdates = 0;
    int32_t laneAnimations = 0;
};

}  // namespace mng_bowling
