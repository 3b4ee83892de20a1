// The balls of the batting centre: pitched balls on their path, struck balls sent back along a new path and
// loose balls bouncing under gravity, all owned by one list in creation order.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_flight_path.h"
#include "src/minigame/18BattingCenter/batting_vec.h"

class MGBattingTarget;

enum : int32_t { kBallLoose = 0, kBallPitched = 1, kBallStruck = 2, kBallHeld = 3 };
// A ball in mode 2 sits in the pitcher character's hand: the hand places it and the list does not move it.
enum : int32_t { kBallOnPath = 0, kBallFree = 1, kBallInHand = 2 };
constexpr int32_t kBallNotifyCapacity = 4;

struct MGBattingBallParams {
    int32_t kind = kBallPitched;
    int32_t mode = kBallOnPath;
    uint32_t flags = 0;
    int32_t notifyCount = 0;
    int32_t owner = -1;
    float swirlAmplitude = 0.0f;
    float swirlAngle = 0.0f;
    BallFlightPath path;           // mode 0
    // Modes 1 and 2: the ball's matrix and its previous one (rows: x, y, z axes, position), then position
    // and velocity.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float previousMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    MGBattingVec position, velocity;
    MGBattingTarget* notify[kBallNotifyCapacity] = {};
};

struct MGBattingBall {
    int32_t kind = 0;
    int32_t mode = 0;
    uint32_t flags = 0;
    int32_t owner = -1;
    MGBattingVec position, velocity, previous;
    // The ball's turn (rows: x, y, z axes) and the one before it; the fourth rows keep where the ball was set
    // down, the draw puts the ball at `position`. The identity except for a ball held in a hand.
    float orientation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float previousOrientation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float t = 0.0f;
    BallFlightPath path;
    float radius = 0.037f;
    int32_t notifyCount = 0;
    MGBattingTarget* notify[kBallNotifyCapacity] = {};
    float swirlAmplitude = 0.0f;
    float swirlAngle = 0.0f;
    MGBattingVec swirlAxis{0, 1, 0, 0};
    MGBattingBall* prev = nullptr;
    MGBattingBall* next = nullptr;

    float Remaining() const { return path.T - t; }
};

class MGBattingBallList {
public:
    MGBattingBallList();
    ~MGBattingBallList();
    MGBattingBallList(const MGBattingBallList&) = delete;
    MGBattingBallList& operator=(const MGBattingBallList&) = delete;

    MGBattingBall* Create(const MGBattingBallParams& params);
    void Update(float step);
    MGBattingBall* FindFirst(int32_t kind) const;
    MGBattingBall* FindNext(int32_t kind, const MGBattingBall* after) const;
    int32_t Count(int32_t kind) const;
    MGBattingBall* FindNewest(int32_t kind) const;
    void RemoveKind(int32_t kind);
    void KeepNewest(int32_t kind, int32_t n);
    void Remove(MGBattingBall* ball);
    MGBattingBall* FindFirstAny() const { return m_head; }
    void Clear();

    // One ball's step (exposed for the game's own re-send).
    static void StepPath(MGBattingBall& ball, float step);
    static void StepFree(MGBattingBall& ball, float step);

private:
    MGBattingBall* m_head = nullptr;
    MGBattingBall* m_tail = nullptr;
};

// The first pitched ball with at least 0.1 s left on its path (the swing candidate), or null.
MGBattingBall* FindSwingBall(const MGBattingBallList& list);
// Whether a swing now meets the candidate inside its timing window (frame multiplier m).
bool SwingInContact(const MGBattingBall& ball, float frameMultiplier);

// The swing speed-up when the ball is b seconds from its end: start rate and acceleration per step.
struct MGBattingSwingRate {
    float start;
    float accel;
    float stepsToContact;
};
MGBattingSwingRate SwingRateFor(float b);
