// The sequences a game runs inside itself: the award cut-in (the third dart replayed in a close camera while
// the machine's screen plays the award movie) and a heat-action scene.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_award.h"
#include "src/minigame/04Darts/darts_dart.h"
#include "src/minigame/04Darts/darts_hact.h"
#include "src/minigame/04Darts/darts_sequence.h"

class CSIXAXISListener;
class IStagePartMesh;

namespace MGDarts {

class DartsManager;
class DartsFigure;
class DartsAwardMoviePlayer;
class MGDartsCamera;
class DartsLedBoard;

// The cut-in's frames: the replayed dart leaves, hits, and the camera blends back.
constexpr int32_t kAwardLaunchFrame = 90;
constexpr int32_t kAwardHitFrame = 110;
constexpr int32_t kAwardFinishFrame = 150;
constexpr int32_t kAwardBlendFrames = 20;
constexpr int32_t kAwardCutInFigure = 4;
constexpr uint32_t kAwardHitCue = 0x2770003;
constexpr float kAwardFigurePoint[3] = {0.0f, -1.73f, 2.61f};

class AwardSequence : public Sequence {
public:
    // Without a figure the cut-in makes (and owns) a hostess thrower at the line.
    AwardSequence(DartsManager* manager, int32_t award, DartsFigure* figure, CSIXAXISListener* listener,
                  const float landing[4], uint32_t hitCue, IStagePartMesh* dartMesh, int32_t count);
    ~AwardSequence() override;
    void Update() override;
    void Draw3D() override;
    int32_t IsFinished() override { return m_finished; }
    int32_t GetNextSequence() override { return kNextSelect; }
    int32_t GetPauseMode() override { return kPauseBlocked; }

    DartsManager* m_owner = nullptr;
    int32_t m_finished = 0;
    int32_t m_award = 0;
    int32_t m_ownsFigure = 0;
    float m_landing[4] = {};
    uint32_t m_hitCue = 0;
    int32_t m_frame = 0;
    int32_t m_thrown = 0;
    DartsFigure* m_figure = nullptr;
    DartsDart m_dart;
    DartsAwardMoviePlayer* m_moviePlayer = nullptr;
    MGDartsCamera* m_camera = nullptr;
    CSIXAXISListener* m_listener = nullptr;
    DartsLedBoard* m_scoreboard = nullptr;
    int32_t m_count = 0;
};

}  // namespace MGDarts
