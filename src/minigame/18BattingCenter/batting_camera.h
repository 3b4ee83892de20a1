// The cameras of the batting centre: the standing over-the-shoulder camera the player aims with, and the
// short event cameras that cut in on the batter and the cheering humans, on a pitched or struck ball, on a
// target, on the back wall's billboard and pin-up board, and a fixed view. Event cameras take over the eye,
// look-at, field of view and velocities of the camera before them from the camera history.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_vec.h"
#include "src/minigame/18BattingCenter/mg_camera_base.h"

struct MGBattingBall;
class MGBattingHuman;
class MGBattingTarget;

// Rows X, Y, Z (the facing) and the position of a place of the cage.
struct MGBattingCamFrame {
    MGBattingVec x{1, 0, 0, 0}, y{0, 1, 0, 0}, z{0, 0, 1, 0}, position{0, 0, 0, 1};
};

// Where the cameras find the cage: its booths, the pitching screen and the geometry of the wall's targets.
// The game's own places answer by default; a replay or a test can put another in.
class MGBattingCamScene {
public:
    virtual ~MGBattingCamScene() = default;
    // False when the stage has no booth.
    virtual bool Booth(int32_t booth, MGBattingCamFrame* out) const;
    virtual bool ScreenPosition(MGBattingVec* out) const;
    // One rectangle: the average of its four world corners; two: of the first two's eight.
    virtual MGBattingVec Centre(const MGBattingTarget& target) const;
    // The world corners of the target's rectangles (four per rectangle, at most eight); their number.
    virtual int32_t Corners(const MGBattingTarget& target, MGBattingVec* out) const;
    // The target's world bounding box; false when it has none.
    virtual bool Box(const MGBattingTarget& target, MGBattingVec* min, MGBattingVec* max) const;
};
// The scene in use (never null).
const MGBattingCamScene& BattingCamScene();
// Puts a scene in (null restores the game's own); returns the one it replaces.
const MGBattingCamScene* SetBattingCamScene(const MGBattingCamScene* scene);

// The head point H = P + 1.2 Y of a booth and its aim direction normalise(Z + 0.1 X + 0.05 Y).
MGBattingVec BattingBoothHead(const MGBattingCamFrame& booth);
MGBattingVec BattingBoothAim(const MGBattingCamFrame& booth);
// The look-at view (row layout, a point is a row vector on the left; columns 0-2 are the right, up and back
// axes) from eye toward at with the given up.
void BattingLookAtView(float* view, const MGBattingVec& eye, const MGBattingVec& at, const MGBattingVec& up);
// The rectangle's four world corners taken into the view (the first of the target's rectangles is 0).
int32_t BattingRectToView(const MGBattingTarget& target, int32_t rect, const float* view, MGBattingVec* out);

// The standing camera: behind the booth, steered by the left stick or the mouse; its aim feeds the swing.
class MGBattingCamTargeting final : public MGBattingCamBase {
public:
    // Made and registered the way every minigame camera is; null without memory.
    static MGBattingCamTargeting* Create();
    MGBattingCamTargeting();

    void Update() override;
    void ResetToBooth(int32_t booth);
    // The aiming ray of the swing: from this camera's view while it is current, else the booth's own aim.
    void GetAimRay(MGBattingVec* point, MGBattingVec* direction) const;
    void UpdateAimOffset(const float* view);

    float aimX = 0.0f;
    float aimY = 0.0f;
    int32_t booth = 0;

private:
    // The stick (or mouse) of the batting pad: h to the left, v downward, each -1..1 for the stick.
    static void ReadSteering(float* h, float* v);
};

class MGBattingCamBallTrace final : public MGBattingCamBase {
public:
    // Mode 0 continues the previous camera's motion, 1 is a side view of a struck ball, 2 watches a struck
    // ball from beside and a little behind its start.
    static MGBattingCamBallTrace* Open(int32_t mode, MGBattingBall* ball);
    void Update() override;

    MGBattingBall* ball = nullptr;
    MGBattingVec eyeVelocity;
    MGBattingVec lookAtVelocity;
};

// What the game asks of a human camera.
struct MGBattingCamHumanShot {
    int32_t focusSet = 0;     // 0-3
    int32_t lookAtFocus = 1;  // 1: look at the focus point; 0: keep the previous look-at point
    float followRate = 0.1f;
    int32_t placement = 0;  // 0-6
    MGBattingHuman* human = nullptr;
    MGBattingVec reference{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, 3.4028235e38f};  // placement 6
};

// The average over the focus set's bones of each bone's world matrix applied to its offset.
MGBattingVec BattingFocusPoint(const MGBattingHuman& human, int32_t focusSet);

class MGBattingCamHuman final : public MGBattingCamBase {
public:
    static MGBattingCamHuman* Open(const MGBattingCamHumanShot& shot);
    void Update() override;

    MGBattingHuman* human = nullptr;
    int32_t focusSet = 0;
    float followRate = 0.1f;
    MGBattingVec eyeVelocity;
};

class MGBattingCamTarget final : public MGBattingCamBase {
public:
    static MGBattingCamTarget* Open(MGBattingTarget* target, const MGBattingVec& start);
    void Update() override;

    MGBattingTarget* target = nullptr;
    float delay = -3.4028235e38f;
    float followRate = -3.4028235e38f;
};

class MGBattingCamTargetHit final : public MGBattingCamBase {
public:
    static MGBattingCamTargetHit* Open(MGBattingTarget* target);
    void Update() override;

    MGBattingTarget* target = nullptr;
    MGBattingVec eyeVelocity;
    MGBattingVec lookAtVelocity;
};

// The board cameras glide toward their framing; the game times them with its own timers.
class MGBattingCamBoard : public MGBattingCamBase {
public:
    void Update() override;

    int32_t countdown = 0;
    float goalFov = -3.4028235e38f;
    MGBattingVec eyeGoal;
    MGBattingVec lookAtGoal;

protected:
    // Framing of the targets of the given classes (in order) from a point between the previous eye and
    // booth 0.
    void Frame(const int32_t* classes, int32_t classCount);
};

// The prize presentation: the billboard and the main targets.
class MGBattingCamBillboard final : public MGBattingCamBoard {
public:
    static MGBattingCamBillboard* Open();
};

// The whole pin-up board: the main targets.
class MGBattingCamPinup final : public MGBattingCamBoard {
public:
    static MGBattingCamPinup* Open();
};

// One hit area of the pin-up board, arriving at its framing after exactly twelve frames.
class MGBattingCamPinupAttraction final : public MGBattingCamBase {
public:
    static MGBattingCamPinupAttraction* Open(const MGBattingVec& centre, float radius);
    void Update() override;

    int32_t countdown = -1;
    float goalFov = -3.4028235e38f;
    MGBattingVec lookAtGoal;
};

class MGBattingCamFix final : public MGBattingCamBase {
public:
    static MGBattingCamFix* Open(const MGBattingVec& eye, const MGBattingVec& lookAt);
    void Update() override {}
};

// A development camera that nothing of the game makes.
class MGBattingCamTest final : public MGBattingCamBase {
public:
    void Update() override {}
    int32_t values[4] = {0, 60, 0, 60};
};
