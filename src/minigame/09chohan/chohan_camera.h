// The chohan table's only camera: an orbit about a look-at point whose distance, heading and elevation glide
// toward targets at fixed speeds, and the shots the table's states choose.
#pragma once

#include <cstdint>

#include "src/camera/camera_base.h"

namespace NameChohan {

enum class ChohanShot {
    None, Default, Intro, Greeting, Shake, PullBack, Close, Result, Hint, Unlock, Leave, Cheat,
    CheatReveal, CheatZoom, CheatShaker
};

class CCameraChohan final : public CCameraBase {
public:
    static constexpr int32_t kAngleRange = 0x100000;

    CCameraChohan();
    void Update() override;
    void SetAngle(int32_t angle) override { heading = angle; }
    void BuildView() {
        UpdateView();
        viewBuilt = true;
    }

    // Chooses a shot; the glide it starts runs in the per-frame update.
    void Shot(ChohanShot s);
    // The shots by the states that take them.
    void ShotDefault() { Shot(ChohanShot::Default); }
    void ShotIntro() { Shot(ChohanShot::Intro); }
    void ShotGreeting() { Shot(ChohanShot::Greeting); }
    void ShotShake() { Shot(ChohanShot::Shake); }
    void ShotPullBack() { Shot(ChohanShot::PullBack); }
    void ShotClose() { Shot(ChohanShot::Close); }
    void ShotResult() { Shot(ChohanShot::Result); }
    void ShotHint() { Shot(ChohanShot::Hint); }
    void ShotUnlock() { Shot(ChohanShot::Unlock); }
    void ShotCheat() { Shot(ChohanShot::Cheat); }
    void ShotLeave() { Shot(ChohanShot::Leave); }
    void ShotCheatReveal() { Shot(ChohanShot::CheatReveal); }
    void ShotCheatZoom() { Shot(ChohanShot::CheatZoom); }
    void ShotCheatShaker() { Shot(ChohanShot::CheatShaker); }
    // Distance, heading and elevation from the current eye and look-at point.
    void DeriveOrbit();

    ChohanShot lastShot = ChohanShot::None;
    bool viewBuilt = false;

    // The look-at point's linear move.
    float movePerFrame[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float moveFramesLeft = 0.0f;
    float distance = 6.0f;
    int32_t heading = 0x3500;
    int32_t elevation = -0x1000;
    int32_t targetHeading = 0;
    int32_t targetElevation = 0;
    float targetDistance = 0.0f;
    int32_t headingSpeed = 0;
    int32_t elevationSpeed = 0;
    float distanceSpeed = 0.0f;

private:
    static void StepElevation(CCameraChohan& c);
    static void StepHeading(CCameraChohan& c);
    void (*elevationStep)(CCameraChohan&) = &StepElevation;
    void (*headingStep)(CCameraChohan&) = &StepHeading;

    void ClearGlide();
    // Places the eye and look-at point, then takes the orbit from them with every glide cleared.
    void PlaceEyeAndLook(const float eye[3], const float look[3]);
    void PlaceLook(const float look[3]);
    void PlaceEyeFromOrbit();
};

}  // namespace NameChohan
