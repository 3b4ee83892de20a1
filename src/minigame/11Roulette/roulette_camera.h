// The roulette camera task: the billiards camera task that blends between two poses, plus the fixed shot the
// table shows now. The game task and the board cut between the three fixed shots, follow the ball into its
// pocket and move in on the winning cell.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_camera.h"

namespace mng_roulette {

constexpr int32_t kRouletteShotTable = 0;    // the overview: betting, results, questions
constexpr int32_t kRouletteShotWheel = 1;    // the wheel
constexpr int32_t kRouletteShotCloseUp = 2;  // the board close-up
constexpr int32_t kRouletteShotNone = 3;     // no cut made yet
constexpr float kRouletteShotFov = 0.8726646f;  // 50 degrees

constexpr int32_t kRouletteFollowFrames = 180;
constexpr int32_t kRouletteCloseUpFrames = 60;
constexpr int32_t kRouletteCloseUpWait = 15;

// One of the three fixed shots (the overview for any other number).
mng_billiard::BilliardCameraPose RouletteShotPose(int32_t shot);

class CRouletteTaskCamera : public mng_billiard::CBilliardTaskCamera {
public:
    explicit CRouletteTaskCamera(mng_billiard::CBilliardCamera* camera);
    // Both poses to the shot with the move at its end, without counting it as a cut.
    void ShowShot(int32_t shot);
    // A cut: from what the camera shows to the shot at once. A cut to the current shot changes nothing.
    void CutToShot(int32_t shot);
    // Both poses of the ball-follow swing round the pocket of the result number, from the wheel's shown angle
    // and the move's progress so far.
    void SetFollowPoses(float wheelAngle, int32_t resultNumber);
    // Starts the swing: a move of its length with the ease-out curve.
    void StartFollow();
    // The move in on the winning cell at the table position P: prepared, not yet running.
    void PrepareCloseUp(const float cell[3]);

    int32_t shot = kRouletteShotNone;
};

}  // namespace mng_roulette
