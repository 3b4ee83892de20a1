// The wheel task: turns the wheel, releases the ball on the recorded path, lets it fall into a pocket
// against the collision world and reports the pocket where it comes to rest. The table wheel shows its spin;
// the simulation wheel runs the same spin hidden and faster, so that the table spin can be shown with the
// wheel turned to put the chosen number under the ball. The wheel's number tables live here too.
#pragma once

#include <cstdint>

#include "src/minigame/11Roulette/roulette_collision.h"
#include "src/minigame/11Roulette/roulette_task.h"

namespace mng_roulette {

class CRouletteFileLocus;

constexpr int32_t kRoulettePockets = 38;  // numbers 0 to 37; 37 stands for 00
constexpr float kRouletteWheelStep = 0.004363323f;   // one 1440th of a turn
constexpr float kRoulettePocketAngle = 0.16534698f;  // one 38th of a turn

// The pockets around the wheel from position 0, and the inverse.
constexpr int32_t WheelPocketToNumber[kRoulettePockets] = {0,  2,  14, 35, 23, 4,  16, 33, 21, 6,  18, 31, 19,
                                                           8,  12, 29, 25, 10, 27, 37, 1,  13, 36, 24, 3,  15,
                                                           34, 22, 5,  17, 32, 20, 7,  11, 30, 26, 9,  28};
constexpr int32_t WheelNumberToPocket[kRoulettePockets] = {0,  20, 1,  24, 5,  28, 9,  32, 13, 36, 17, 33, 14,
                                                           21, 2,  25, 6,  29, 10, 12, 31, 8,  27, 4,  23, 16,
                                                           35, 18, 37, 15, 34, 11, 30, 7,  26, 3,  22, 19};

// Colours: 0 black, 1 red, 2 green (0 and 00).
constexpr uint8_t kRouletteBlack = 0;
constexpr uint8_t kRouletteRed = 1;
constexpr uint8_t kRouletteGreen = 2;
uint8_t NumberColour(int32_t number);
int32_t BlackNumberCount();
// The i-th black (red) number of 1 to 36 in ascending order, counting from 0; 0 when i is out of range.
int32_t BlackNumberAt(int32_t i);
int32_t RedNumberCount();
int32_t RedNumberAt(int32_t i);

// n reduced into 0..37, a negative remainder counted from the top (−1 is 37).
constexpr int32_t PocketMod(int64_t n) {
    const int64_t m = n % kRoulettePockets;
    return int32_t(m < 0 ? m + kRoulettePockets : m);
}

constexpr int32_t kRouletteSpinTable = 0;
constexpr int32_t kRouletteSpinSimulation = 1;
constexpr int32_t kRouletteSimulationSteps = 5;
// The path: a start frame in 781..900, the last frame played 3000, the frame an early end of betting jumps to.
constexpr int32_t kRoulettePathFirstStart = 781;
constexpr int32_t kRoulettePathStarts = 120;
constexpr int32_t kRoulettePathEnd = 3000;
constexpr int32_t kRoulettePathMeet = 2999;
constexpr int32_t kRoulettePathSkipTo = 2639;
// At rest: this many physics steps low and slow.
constexpr int32_t kRouletteSettleSteps = 60;
constexpr float kRouletteRestHeight = 0.052f;
constexpr float kRouletteRestSpeed = 0.001f;
constexpr float kRouletteBallRadius = 0.01f;
constexpr float kRouletteGravity = -0.0027240696f;  // per physics step
constexpr int32_t kRouletteSubSteps = 20;
constexpr int32_t kRouletteDeflectorCooldown = 15;
// The common cues of the spin.
constexpr int32_t kRouletteCueRoll = 2;
constexpr int32_t kRouletteCueRollLoop = 3;
constexpr int32_t kRouletteCueDrop = 4;
constexpr int32_t kRouletteCueDeflector = 5;

class CRouletteTaskWheel final : public CRouletteTask<CRouletteTaskWheel> {
public:
    // simulation: 1 for the hidden wheel. The world and the path are the scene's unless given.
    explicit CRouletteTaskWheel(int32_t simulation, CRouletteCollision* world = nullptr,
                                const CRouletteFileLocus* path = nullptr);

    // The step, then (table wheel) the ball and the wheel shown where they are, then the cue cooldown.
    void Update() override;

    // The free turn before the first spin.
    void StartIdle();
    void Launch(int32_t seed, int32_t useRecordedPath, int32_t kind, int32_t forceResult, int32_t referencePocket,
                int32_t targetNumber, int32_t stepsPerFrame, int32_t preSpinFrames);
    void SetStepsPerFrame() { stepsPerFrame = kRouletteSimulationSteps; }
    void SetTarget(int32_t number) { targetNumber = number; }
    // The ball jumps ahead on its path to frame 2639; the wheel turns as far as if the frames had played.
    void SkipPath();
    // The wheel's shown angle: its steps, turned on by the result offset when the result is forced.
    float GetDisplayAngle() const;
    int32_t GetResultNumber() const { return WheelPocketToNumber[PocketMod(restPocket)]; }
    // The pocket position under an angle measured from the shown wheel's position 0.
    static int32_t PocketAt(float angleFromWheel);

    // The steps of the free turn and of a spin.
    void IdleClear();
    void IdleTurn();
    void StartSpin();
    void PreSpin();
    void ReleaseBall();
    void PlayPath();
    void Physics();
    // One physics step: the wheel one step on, 20 sub-steps of motion and contact.
    void PhysicsStep();
    // After each physics step: counts the steps at rest and settles the ball at the 60th.
    void NoteRest();

    int32_t simulation;
    CRouletteBall ball;
    int32_t deflectorCooldown = 0;
    int32_t seed = 0;
    int32_t useRecordedPath = 0;
    int32_t kind = 0;
    int32_t forceResult = 0;
    int32_t referencePocket = 0;
    int32_t targetNumber = 0;
    int32_t stepsPerFrame = 1;
    int32_t preSpinFrames = 0;
    int32_t preSpinCountdown = 0;
    int32_t pathStartFrame = 0;
    float pathRotation = 0.0f;
    int32_t pathFrame = 0;
    int32_t wheelSteps = 0;
    int32_t settleCount = 0;
    int32_t settled = 0;
    int32_t restPocket = 0;
    int32_t dropCuePlayed = 0;

private:
    void ClearSpinState();
    void Go(Handler step);
    void PlayCommonCue(int32_t cue) const;
    CRouletteCollision* World() const;
    const CRouletteFileLocus* Path() const;

    CRouletteCollision* m_world;
    const CRouletteFileLocus* m_path;
};

}  // namespace mng_roulette
