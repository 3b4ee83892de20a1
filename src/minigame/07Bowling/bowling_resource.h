// The long-lived objects of one bowling visit that are neither game state nor sequence: the input
// listener, the bowler list, the score sheet, the 2-D screen, the stage, the lanes and the camera marks.
// The game manager creates it at set-up and releases it at shutdown.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_debug_menu.h"
#include "src/minigame/07Bowling/bowling_helpers.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_lane.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/minigame/07Bowling/bowling_screen.h"
#include "src/minigame/07Bowling/bowling_stage.h"

class CSIXAXISListener;
class CMtRandom;

namespace mng_bowling {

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

    int32_t Initialize();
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
