#include "src/minigame/07Bowling/bowling_resource.h"

#include "src/input_device_manager.h"
#include "src/minigame/07Bowling/bowling_marks.h"
#include "src/mission/mt_random.h"
#include "src/sixaxis_listener.h"

namespace mng_bowling {

int32_t CBowlingResourceMng::Initialize() {
    Release();
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(kBowlingListenerSlot, listener, kBowlingListenerRow);
    screen.Create();
    // The stage stands at the player's lane.
    stage.Build(GetLanePosition(kPlayerLane));
    lanes = new CLaneManager;
    lanes->Create(BowlingRandom());
    menu.Create();
    CreateCameraMarks();
    initialized = 1;
    return 1;
}

void CBowlingResourceMng::Release() {
    if (initialized == 0) return;
    if (listener != nullptr) {
        CActInputDeviceManager::DetachListener(listener);
        delete listener;
        listener = nullptr;
    }
    bowlers.Clear();
    if (lanes != nullptr) lanes->Release();
    delete lanes;
    lanes = nullptr;
    menu.Release();
    screen.Destroy();
    DestroyCameraMarks();
    initialized = 0;
}

void CBowlingResourceMng::UpdateOtherLanes() {
    if (lanes != nullptr) lanes->UpdateOtherLanes(BowlingRandom());
    ++otherLaneUpdates;
}

void CBowlingResourceMng::AnimateLanes() {
    if (lanes != nullptr) lanes->AnimateLanes();
    ++laneAnimations;
}

}  // namespace mng_bowling
