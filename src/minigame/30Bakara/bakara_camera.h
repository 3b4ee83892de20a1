// The baccarat table camera.
// Minimal for now: every move arrives at once and the camera looks at the centre unless a test turns it.
#pragma once

#include <cstdint>

namespace mng_bakara {

enum class BakaraView : int32_t { kBet, kTable, kPlayerPlace, kBankerPlace };

class CBakaraCamera {
public:
    bool IsBusy() const { return busyFrames > 0; }
    void Update() {
        if (busyFrames > 0) --busyFrames;
    }
    void MoveTo(BakaraView v, int32_t place) {
        view = v;
        viewPlace = place;
        busyFrames = moveFrames;
    }
    void SetSideViews(int32_t angle, float radius) {
        turnAngle = angle;
        sideRadius = radius;
    }
    void SetTurnInput(const void*) {}
    void Recentre() { looking = 0; }
    bool IsLookingAtCentre(float) const { return looking == 0; }
    bool IsLookingAtSide(int32_t side, float) const { return looking == side + 1; }
    BakaraView view = BakaraView::kTable;
    int32_t viewPlace = 0;
    int32_t busyFrames = 0;
    int32_t moveFrames = 0;
    int32_t turnAngle = 0;
    float sideRadius = 0;
    int32_t looking = 0;  // 0 centre, 1 the left side (seats 0-4), 2 the right (seats 6-10), 3 between
    const void* follow = nullptr;
};

}  // namespace mng_bakara
