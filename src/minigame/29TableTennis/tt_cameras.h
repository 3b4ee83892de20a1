// The table-tennis cameras: the standing rally camera behind the player and the event cameras of serves,
// point ends, heat shots and introductions. All move by a fixed fraction per update.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/mg_camera_base.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

class MGTTennisHumanPlayer;
class MGTTennisBallPlaying;
struct MGBattingSlowMotionEntry;

// A sphere that a framing keeps in the picture.
struct TTennisFramingSphere {
    MGBattingVec centre;
    float radius;
};
constexpr int32_t kTTennisMaxFramingSpheres = 3;
// The spheres of framing set 0-5 on the player's bones (the player's focus point when its bones are not
// known); the count written.
int32_t GetTTennisFramingSpheres(const MGTTennisHumanPlayer* player, int32_t set, TTennisFramingSphere* out);
// The centre, in world space, of the spheres' box in the frame of the view matrix (row layout).
MGBattingVec GetTTennisFramingCentre(const TTennisFramingSphere* spheres, int32_t n, const float* view);
// The vertical field of view that holds every sphere in front of the view; the lowest float when none is.
float GetTTennisFramingFov(const TTennisFramingSphere* spheres, int32_t n, const float* view);

class MGTTennisCamRally final : public MGBattingCamBase {
public:
    void Update() override;
    void Reset();
    MGBattingVec EyeFor(MGBattingVec target) const;
    MGTTennisHumanPlayer* player = nullptr;
};

class MGTTennisCamBall final : public MGBattingCamBase {
public:
    void Update() override;
    void Setup(MGTTennisBallPlaying* followed);
    MGTTennisBallPlaying* ball = nullptr;
    float eyeVelocity[4] = {};
    float targetVelocity[4] = {};
};

struct TTennisCamHumanParam {
    int32_t framingSet = 0;
    int32_t twoPlayer = 0;
    MGTTennisHumanPlayer* player = nullptr;
    MGTTennisHumanPlayer* other = nullptr;
    void Clear() { *this = TTennisCamHumanParam{}; }
    // One step of the shared generator; its lowest bit picks set 0 or 1.
    void PickRandomFraming();
};
struct TTennisCamHumansParam {
    int32_t framingSetA = 0, framingSetB = 0;
    MGTTennisHumanPlayer* playerA = nullptr;
    MGTTennisHumanPlayer* playerB = nullptr;
};

// Frames one player (or two) from a point beside the table; the look-at follows the player.
class MGTTennisCamHuman : public MGBattingCamBase {
public:
    void Update() override;
    int32_t framingSet = 0;
    int32_t secondSet = 0;
    MGTTennisHumanPlayer* player = nullptr;
    MGTTennisHumanPlayer* second = nullptr;
};

// Frames both players together: the box of both players' spheres is what it centres and fits.
class MGTTennisCamHumans final : public MGTTennisCamHuman {};

class MGTTennisCamAround final : public MGBattingCamBase {
public:
    void Update() override;
    float framesLeft = -3.4028235e38f;
    float goalTarget[4] = {};
    float goalEye[4] = {};
};

struct TTennisCamViewParam {
    CCameraBase* previous = nullptr;
    MGTTennisHumanPlayer* player = nullptr;
    int32_t wantSlowMotion = 0;
};

class MGTTennisCamFirstPersonView final : public MGBattingCamBase {
public:
    void Update() override;
    void Release() override;
    int32_t updates = 0;
    int32_t wantSlowMotion = 0;
    int32_t slowMotionFrames = 0;
    MGTTennisHumanPlayer* player = nullptr;
    bool slowMotionHeld = false;
    float stickOffset[2] = {};
};

MGTTennisCamRally* StartTTennisCamRally(MGTTennisHumanPlayer* player);
MGTTennisCamBall* StartTTennisCamBall(MGTTennisBallPlaying* ball);
MGTTennisCamHuman* StartTTennisCamHuman(const TTennisCamHumanParam& param);
MGTTennisCamHumans* StartTTennisCamHumans(const TTennisCamHumansParam& param);
MGTTennisCamAround* StartTTennisCamAround(MGBattingVec from, MGBattingVec to, float frames);
MGTTennisCamFirstPersonView* StartTTennisCamFirstPersonView(const TTennisCamViewParam& param);
