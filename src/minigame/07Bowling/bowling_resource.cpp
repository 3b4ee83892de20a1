/*
 * Builds and tears down the objects of a bowling visit behind the initialized flag. Initialize
 * starts with Release, so calling it again replaces the earlier set instead of leaking it. Release
 * does nothing while the flag is 0, which lets the destructor call it at any time. The two lane
 * methods forward to the lane manager when there is one.
 */
#include "src/minigame/07Bowling/bowling_resource.h"

#include "src/input_device_manager.h"
#include "src/minigame/07Bowling/bowling_manager.h"
#include "src/minigame/07Bowling/bowling_marks.h"
#include "src/mission/mt_random.h"
#include "src/sixaxis_listener.h"

namespace mng_bowling {

int32_t CBowlingResourceMng::Initialize() {
    Release();
    listener = new CSIXAXISListener();
    CActInputDeviceManager::AttachListener(kBowlingListenerSlot, listener, kBowlingListenerRow);
    bowlers.Clear();
    // The bowlers take their voice sheets from the sound manager as they are added.
    sound = CBowlingSoundManager::Get();
    // Ownership is settled before the fallback is created, since afterwards the pointer is
    // non-null in both cases.
    ownsSound = sound == nullptr ? 1 : 0;
    if (sound == nullptr) sound = new CBowlingSoundManager;
    score.Reset();
    screen.Create();
    // The stage stands at the player's lane.
    stage.Build(GetLanePosition(kPlayerLane));
    camera = CreateBowlingCamera(cameraId, cameraEntry);
    lanes = new CLaneManager;
    lanes->Create(BowlingRandom());
    heatActions = new CBowlingHActManager;
    menu.Create();
    CreateCameraMarks();
    styles = new CThrowStyleManager;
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
    // The sound manager lets go of the voice sheets the bowlers still hold.
    if (ownsSound != 0) delete sound;
    // Also drops a sound manager that was already installed, which is not deleted here.
    sound = nullptr;
    ownsSound = 0;
    screen.Destroy();
    score.Reset();
    bowlers.Clear();
    if (lanes != nullptr) lanes->Release();
    delete lanes;
    lanes = nullptr;
    delete heatActions;
    heatActions = nullptr;
    menu.Release();
    DestroyCameraMarks();
    delete styles;
    styles = nullptr;
    DestroyBowlingCamera(camera, cameraId, cameraEntry);
    initialized = 0;
}

void CBowlingResourceMng::UpdateOtherLanes() {
    if (lanes != nullptr) lanes->UpdateOtherLanes(BowlingRandom());
    // Counts calls, even those made while there are no lanes.
    ++otherLaneUpdates;
}

void CBowlingResourceMng::AnimateLanes() {
    if (lanes != nullptr) lanes->AnimateLanes();
    ++laneAnimations;
}

}  // namespace mng_bowling
