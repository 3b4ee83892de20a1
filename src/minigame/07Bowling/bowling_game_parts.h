// The bowling objects the game manager drives that belong to the rest of the bowling game: the 2-D screen,
// the lanes and their resource set, and
// the throw captures. Minimal for now (bowling screen, lanes and captures): each keeps the state the manager reads and records the calls it gets, so that the
// manager's sequences can be driven and checked.
#pragma once

#include <cstdint>
#include <vector>

#include "src/minigame/07Bowling/bowling_ball.h"
#include "src/minigame/07Bowling/bowling_camera.h"
#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_human.h"
#include "src/minigame/07Bowling/bowling_pin.h"
#include "src/minigame/07Bowling/bowling_score.h"
#include "src/minigame/07Bowling/bowling_stage.h"
#include "src/minigame/07Bowling/bowling_throw_control.h"

namespace mng_bowling {

// The bowling 2-D screen (the HUD).
class CBowlingScreen {
public:
    struct Call {
        int32_t op, object, value;
    };
    enum : int32_t {
        kShow,
        kPlay,
        kStop,
        kHideAll,
        kPinIndicator,
        kPanel,
        kPower,
        kStrikeCount,
        kPlayerTurn,
        kSpin,
        kTargetPin,
    };
    bool IsLoaded() const { return loaded != 0 && rankingReady != 0; }
    void Setup() { ++setupSteps; }
    void Show(int32_t object, int32_t on) { calls.push_back({kShow, object, on}); }
    void Play(int32_t object, int32_t animation) { calls.push_back({kPlay, object, animation}); }
    void Stop(int32_t object, int32_t value) { calls.push_back({kStop, object, value}); }
    void HideAll() { calls.push_back({kHideAll, -1, 0}); }
    void ShowPinIndicator(uint32_t mask) { calls.push_back({kPinIndicator, -1, int32_t(mask)}); }
    void SetPanel(int32_t type, int32_t index, int32_t animation) { calls.push_back({kPanel, type, index * 100 + animation}); }
    void ShowStrikeCount(int32_t n) { calls.push_back({kStrikeCount, -1, n}); }
    void ShowPlayerTurn(int32_t step, int32_t range) { calls.push_back({kPlayerTurn, range, step}); }
    void ShowSpin(float value) { calls.push_back({kSpin, -1, int32_t(value * 1000.0f)}); }
    void ShowPinIndicatorFor(int32_t pin) { calls.push_back({kTargetPin, -1, pin}); }
    // True while the object is hidden: never shown, or stopped since it was last shown or played.
    bool CheckAnimation(int32_t object, int32_t) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->op == kHideAll) return true;
            if (it->object != object) continue;
            if (it->op == kShow || it->op == kPlay) return false;
            if (it->op == kStop) return true;
        }
        return true;
    }
    void ShowPower(float value) { calls.push_back({kPower, -1, int32_t(value * 1000.0f)}); }

    int32_t loaded = 1;
    int32_t rankingReady = 1;
    int32_t setupSteps = 0;
    std::vector<Call> calls;
};

// One lane's bodies.
class CLane {
public:
    CBowlingBallSet ballSet;
    CBowlingPinSet pinSet;
    CBowlingRake rake;
    CBowlingSetter setter;
    int32_t endModelThrow = -1;
    void ShowEndModel(int32_t throwIndex) { endModelThrow = throwIndex; }
};

// The throw captures the neighbour lanes replay. The scene waits until the pack's load has ended.
class CCaptureThrowActionFileManager {
public:
    bool IsReady() const { return ready != 0; }
    // The load has ended, with the full set of captures or not.
    bool HasLoadEnded() const { return loadEnded != 0; }
    int32_t ready = 1;
    int32_t loadEnded = 1;
};

// The lanes, bowlers, score sheet, stage and captures of one bowling game.
class CBowlingResourceMng {
public:
    static constexpr int32_t kLanes = 16;
    static constexpr int32_t kPlayerLane = 7;

    void Initialize() {
        stage.Build(kPlayerLaneOrigin);
        lane.ballSet.CreateBalls();
        lane.pinSet.CreatePins(1);
        initialized = 1;
    }
    void Release() {
        lane.ballSet.DestroyBalls();
        lane.pinSet.DestroyPins();
        bowlers.Clear();
        initialized = 0;
    }
    CLane* GetLane(int32_t index) { return index == kPlayerLane ? &lane : nullptr; }
    CBowlingHuman* GetBowler(int32_t slot) { return bowlers.Get(slot); }
    // The bowler after the given one in the rotation.
    CBowlingHuman* NextBowler(CBowlingHuman* current) { return bowlers.NextBowler(current); }
    void UpdateAll() {
        bowlers.UpdateAll();
        ++bowlerUpdates;
    }
    void UpdateOtherLanes() { ++otherLaneUpdates; }
    void AnimateLanes() { ++laneAnimations; }

    CBowlingStage stage;
    CLane lane;
    CBowlingScore score;
    CBowlingScreen screen;
    CCaptureThrowActionFileManager captures;
    CBowlingHumanList bowlers;
    int32_t initialized = 0;
    int32_t bowlerUpdates = 0;
    int32_t otherLaneUpdates = 0;
    int32_t laneAnimations = 0;
};

}  // namespace mng_bowling
