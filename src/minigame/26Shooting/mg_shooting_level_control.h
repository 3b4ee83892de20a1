// One game of the first gallery: the set-up, then level after level, each an enemy block built out of
// sight at the view's edge, introduced by a banner and an enemy camera, played against the clock, and
// ended by its destruction (time bonus, explosions, next level) or by time up.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_level_shapes.h"
#include "src/minigame/26Shooting/shooting_score.h"

class CCameraBase;

namespace MGShooting {

class MGShootingCamGame;

constexpr uint32_t kShootingMaxLevel = 9999;
constexpr int32_t kShootingLevelNoRequest = 15;
constexpr int32_t kShootingStartTime = 9000;  // 30 s in 1/300 s
constexpr int32_t kShootingLevelPause = 600;  // 2 s

// The per-level choices; L is the 0-based level.
int32_t ShootingLevelStream(uint32_t level);
ShootingBlockShape ShootingLevelShape(uint32_t level);
int32_t ShootingLevelPieceKind(uint32_t level);
int32_t ShootingLevelColour(uint32_t level);
int32_t ShootingShotWait(uint32_t level);
int32_t ShootingClearWait(uint32_t level);
int32_t ShootingBurstFrames(int32_t alive);
// The level banner, "Level %d" with the level the player sees, cut to the text field.
void ShootingLevelBannerText(uint32_t level, char (&out)[64]);

class MGShootingLevelControl {
public:
    MGShootingLevelControl();
    ~MGShootingLevelControl();
    MGShootingLevelControl(const MGShootingLevelControl&) = delete;
    MGShootingLevelControl& operator=(const MGShootingLevelControl&) = delete;

    static MGShootingLevelControl* Create();
    static MGShootingLevelControl* Instance();

    void Update();
    // Places the game camera behind the player, when both exist.
    void UpdateGameCamera();
    // Makes the camera the shot camera, removing the one before.
    void SetShotCamera(CCameraBase* camera);

    int32_t m_state = 0;  // 12 or more: the run is over
    int32_t m_request = 1;
    uint32_t m_wait = 0;
    uint32_t m_level = 0;
    MGShootingCamGame* m_gameCamera = nullptr;
    CCameraBase* m_shotCamera = nullptr;
    MGShootingClock m_clock;
    MGShootingScore m_score;

private:
    int32_t RunState();
    // Counting down: 1 while frames were left (one was taken), 0 once the wait is over.
    int32_t CountDown();
    void StartEnemyCamera(int32_t aimMode, float aimBlend, int32_t motionMode, float rollRate);
    void AddTimeBonus();
    void BurstAtCore(float strength, float radius);
};

// Builds the level's enemy block at the edge of the view; 0 when its grid cannot be allocated.
int32_t MGShootingSpawnLevelEnemy(uint32_t level);

}  // namespace MGShooting
