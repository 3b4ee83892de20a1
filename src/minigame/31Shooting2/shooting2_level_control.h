// The run's level controller: 100 levels in three phases, each a formation placed out of view, announced,
// approached by the cameras and fought against the clock; clears with a time bonus and a burst, a fade to
// black and a new background between phases, and at the end the run end, the ranking and the closing
// layout. One numbered state machine stepped once a frame by the game core.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_game.h"
#include "src/minigame/31Shooting2/shooting2_score.h"
#include "src/minigame/31Shooting2/shooting2_view_frustum.h"

class CCameraBase;

namespace MGShooting {

class MGShooting2Player;
class MGShooting2CamGame;

class MGShooting2LevelControl {
public:
    static constexpr int32_t kStateOver = 23;
    static constexpr int32_t kNoRequest = 26;
    static constexpr int32_t kLastLevel = 99;
    static constexpr int32_t kStartTime = 9000;

    MGShooting2LevelControl();
    virtual ~MGShooting2LevelControl();
    MGShooting2LevelControl(const MGShooting2LevelControl&) = delete;
    MGShooting2LevelControl& operator=(const MGShooting2LevelControl&) = delete;
    static MGShooting2LevelControl* Instance();

    // Made under the 2-D heap category and set up with the title player's frame (four rows); null when
    // either fails.
    static MGShooting2LevelControl* Create(const float* startFrame);
    int32_t Setup(const float* startFrame);
    // The clock, the state loop, then the view record from the game camera.
    virtual void Update();
    // Removes the previous shot camera and takes the new one (null: none, no switch requested).
    void SetShotCamera(CCameraBase* camera);

    int32_t m_state = 0;
    int32_t m_request = kNoRequest;
    uint32_t m_wait = 0;
    uint32_t m_level = 0;
    int32_t m_bannerShown = 0;
    uint32_t m_burstFrames = 0;
    int32_t m_clearKind = 0;
    MGShooting2ViewFrustum m_frustum;
    MGShooting2CubeFormGridTable* m_shapes = nullptr;
    MGShooting2Player* m_player = nullptr;
    MGShooting2CamGame* m_gameCamera = nullptr;
    CCameraBase* m_shotCamera = nullptr;
    MGShooting2Clock m_clock;
    MGShooting2PhaseInfo m_phase;
    MGShooting2RunEnd* m_runEnd = nullptr;

private:
    int32_t RunState();
    // When the wait is not over: one frame less and true.
    bool CountDown();
    void ShowBanner(uint32_t level, uint32_t position);
    void NextLevelStep();
    void AddTimeBonus();
};

// The banner text "ENEMY:%dx%dx%d" of a shape, cut to the buffer.
void Shooting2EnemyBannerText(int32_t width, int32_t height, int32_t depth, char* out, uint32_t size);
// Places and spawns level L's formation; 1 when the core was made.
int32_t MGShooting2SpawnLevelEnemy(uint32_t level, const MGShooting2CubeFormGridTable::Entry& shape);
// The side of the view (0 right, 1 left, 2 top, 3 bottom) a formation heading along `direction` enters
// from: the side plane whose inward normal has the smallest dot product with it (the later on a tie).
int32_t MGShooting2ChooseSide(const float (*planes)[4], const float* direction);
// The four inward side planes (world space) of a view through the eye and the corners of its view
// rectangle at depth 1, in the order right, left, top, bottom.
void Shooting2ViewSidePlanes(const float* view, const float* projection, float (*out)[4]);
// Where the spawn anchors a block: 16 ahead of the eye, or where the view meets y = 0 before that.
void Shooting2SpawnAnchor(const float* eye, const float* forward, float* out);
// Pulls a point farther than 1024 from the eye back to that distance along the same line.
void Shooting2ClampToReach(const float* eye, float* a);

}  // namespace MGShooting
