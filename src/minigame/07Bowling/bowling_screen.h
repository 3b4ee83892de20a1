// The bowling 2-D screen (the HUD). Minimal for now (bowling 2-D screen): it records the calls it gets,
// so that the manager's sequences can be driven and checked.
#pragma once

#include <cstdint>
#include <vector>

namespace mng_bowling {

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

}  // namespace mng_bowling
