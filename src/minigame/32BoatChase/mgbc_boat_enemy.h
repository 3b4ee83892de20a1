// The CPU's boat of the chase. Two guide points run along the course route at the boat's speed and the
// boat is pulled onto the point between them every frame, turned toward the route and rolled by its
// sideways error. Its rider turns toward a chaser close behind, strikes after a random 60 to 180 frames,
// reels when hit or rammed and taunts when the player strikes an obstacle; its sight wobbles over it on the
// screen and locks while it lies on the boat's projected outline.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_boat_base.h"

class CMgBcSight;

// Flag bits of the CPU boat.
constexpr uint32_t kBcEnemyAttack = 0x1;
constexpr uint32_t kBcEnemyHitFromIdle = 0x2;
constexpr uint32_t kBcEnemyHit = 0x4;
constexpr uint32_t kBcEnemyRammed = 0x8;
constexpr uint32_t kBcEnemyLocked = 0x10;
constexpr uint32_t kBcEnemyRaceOver = 0x20;
constexpr uint32_t kBcEnemyTurnVoice = 0x40;

constexpr float kBcGuideAhead = 5.0f;
constexpr float kBcGuideBehind = 15.0f;
constexpr float kBcSpeedFactorMin = 0.25f;
constexpr float kBcSpeedFactorHit = 0.1f;
constexpr float kBcSpeedFactorRecovery = 0.005f;
constexpr uint32_t kBcEnemyHitEffect = 112520001;
constexpr uint32_t kBcEnemyWake0 = 112520005;
constexpr uint32_t kBcEnemyWake1 = 112520006;
constexpr int32_t kBcEnemyStartMotion = 6682;
// The CPU rider's character model: content of the chase's data, set by whoever holds it (none until then).
inline const char* BcEnemyRiderModelName = "";

// Rider motions of the CPU boat.
enum BcEnemyMotion : int32_t {
    eBcEnemySettle = 6700,
    eBcEnemyIdle = 6701,
    eBcEnemyTurn = 6702,
    eBcEnemyReady = 6698,
    eBcEnemyStrike = 6699,
    eBcEnemyHitA = 6703,
    eBcEnemyHitB = 6704,
    eBcEnemyHitIdle = 6705,
};

class CMgBcBoatEnemy : public CMgBcBoatBase {
public:
    CMgBcBoatEnemy();
    ~CMgBcBoatEnemy() override;

    void SetPose(const float* position, int32_t heading) override;
    void Update(const BcRoute* route) override;
    void UpdateVisibility(const BcBoatModelBinding* models, bool enabled) override;
    void DrawOpaque(const BcBoatModelBinding* models) override;
    bool TakeHit() override;
    void OnRaceEnd(bool won) override;
    void LoadParameters() override;
    void CreateRider() override;

    // True once when the attack countdown reaches 0 (which then raises the attack request); a countdown
    // below 0 is off.
    bool TickFireTimer();
    // The player's boat ran into this one (strong while it boosts); offset is a boat-frame point.
    void OnRammed(bool strong, const float* offset);
    void OnPlayerHitObstacle() { Taunt(); }
    void ShowSight(bool playerAiming);

    void FollowRoute(const BcRoute& route);
    void AdvanceGuide(const BcRoute& route, int32_t k);
    void UpdateRiderMotion();
    void UpdateSight();
    void UpdateLockOn();
    void Taunt();
    void CreateSight();
    CMgBcSight* GetSight() const { return m_sight; }

    // The screen rectangle (min x, min y, max x, max y, 1280 × 720 units truncated) of the projected corners
    // that lie in front (depth below 0); the point (0, 0) when none does.
    static void OutlineRectangle(const float (*projected)[3], int32_t count, int32_t* rect);
    // The sight at (x, y) is on the rectangle, edges included.
    static bool IsOnRectangle(float x, float y, const int32_t* rect);

    uint32_t m_enemyFlags = 0;
    int32_t m_attackCountdown = -1;
    CMgBcSight* m_sight = nullptr;
    float m_sightWobble = 0.0f;
    float m_sightOffset[2] = {};
    // Where the lock-on test last put the sight (1280 x 720 units).
    float m_sightPosition[2] = {};
    int32_t m_ramDamage = 0;
    int32_t m_boostRamDamage = 0;
    float m_speedFactor = 1.0f;
    float m_guides[2][4] = {};
    int32_t m_guideIndices[2] = {};
    uint32_t m_voice = 0xFFFFFFFFu;

private:
    int32_t CurrentMotion() const;
    void SetMotion(int32_t id);
    bool MotionEnded() const;
    // Projects a world point to the 1280 × 720 screen: x, y and the projected depth.
    static void ProjectTo720(const float* world, float* out);
};
