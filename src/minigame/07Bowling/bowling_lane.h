// The sixteen lanes of the bowling alley. Lane 7 is the player's; every other lane is scenery on which
// unseen bowlers throw frames replayed from the throw captures. The lane manager owns the lanes and the
// capture file manager; each lane owns its deck machines, ball set, pin set, a throw recorder and a pair
// of end models.
#pragma once

#include <cstdint>

#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_capture_file.h"
#include "src/minigame/07Bowling/bowling_capture_recorder.h"
#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_object.h"
#include "src/minigame/07Bowling/bowling_pin.h"

class CMtRandom;

namespace mng_bowling {

constexpr int32_t kLaneCount = 16;
constexpr int32_t kPlayerLaneIndex = 7;
constexpr const char* kCapturePackPath = "data/minigame/bowling/capture_throw_action.par";

Float4 GetSetterPosition(int32_t lane);
Float4 GetRakePosition(int32_t lane);
Float4 GetEndModelPosition(int32_t lane);

// A scenery lane's state while it replays one captured frame.
struct FramePlayData {
    virtual ~FramePlayData() = default;
    int32_t idle = 1;
    int32_t settled = 0;
    int32_t phase = 0;  // 0 first ball, 1 second ball
    const CCaptureThrowData* first = nullptr;
    const CCaptureThrowData* second = nullptr;
    int32_t oneBall = 2;
};

class CLane {
public:
    CLane();
    virtual ~CLane();
    CLane(const CLane&) = delete;
    CLane& operator=(const CLane&) = delete;

    int32_t Create(int32_t laneIndex);
    void Release();
    // Scenery lanes only: plays the attached capture frame by frame and works the deck.
    virtual void Update();
    void Animate();
    void SetInUse(int32_t flag);
    void ShowDeck(int32_t enabled, int32_t shown);
    void StartCapturedFrame(const CCaptureThrowPair& pair);
    void ShowEndModel(int32_t throwIndex);

    int32_t replaying = 1;
    int32_t inUse = 0;
    int32_t laneIndex = kLaneCount;
    int32_t playbackSpeed = 1;
    FramePlayData play;
    CBowlingRake rake;
    CBowlingSetter setter;
    CBowlingBallSet ballSet;
    CBowlingPinSet pinSet;
    capture::CThrowActionRecorder recorder;
    CGeometryObject* endModels[2] = {nullptr, nullptr};
    int32_t endModelThrow = -1;  // the throw index of the last ShowEndModel

private:
    void EnableEndModel(int32_t which);
    void FinishFrame();
};

class CLaneManager {
public:
    CLaneManager() = default;
    virtual ~CLaneManager() { Release(); }
    CLaneManager(const CLaneManager&) = delete;
    CLaneManager& operator=(const CLaneManager&) = delete;

    // Creates the lanes, picks which scenery lanes are in use and starts loading the capture pack.
    int32_t Create(CMtRandom& random, const char* packPath = kCapturePackPath);
    CLane* GetLane(int32_t i) { return lanes != nullptr && i >= 0 && i < kLaneCount ? &lanes[i] : nullptr; }
    void UpdateOtherLanes(CMtRandom& random);
    void AnimateLanes();
    void Release();

    CLane* lanes = nullptr;
    CCaptureThrowActionFileManager* files = nullptr;

private:
    void PickLanesInUse(CMtRandom& random, int32_t firstLane);
};

}  // namespace mng_bowling
