// The darts manager: the one owner of everything darts builds for a visit (camera, sound, listener, LED
// scoreboard, common screen and the current sequence), made by the darts action once the motion archive
// it needs is idle and destroyed with it.
#pragma once

#include <cstdint>

#include "src/minigame/04Darts/darts_dart.h"
#include "src/minigame/04Darts/darts_figure.h"
#include "src/minigame/04Darts/darts_movie.h"
#include "src/minigame/04Darts/darts_sound.h"

class CSIXAXISListener;
class IStagePartMesh;

namespace MGDarts {

class Sequence;
class DartsLedBoard;
class MGDartsCseCommon;
class MGDartsCamera;

constexpr int32_t kDartsMotionArchive = 12;
constexpr int32_t kDartsHactArchive = 21900;
constexpr int32_t kDartsListenerRow = 7;
constexpr int32_t kDartsBoardAngle = 0xC000;
constexpr float kDartsBoardPosition[3] = {3.6114f, 1.7301f, -2.9448f};
// Story and event games start at once when any of these named flags is set.
constexpr int32_t kDartsEventFlags[14] = {623, 463, 464, 465, 466, 437, 999, 1000, 1001, 998, 1048, 1357, 1358, 1389};

class DartsManager {
public:
    DartsManager();
    ~DartsManager();
    DartsManager(const DartsManager&) = delete;
    DartsManager& operator=(const DartsManager&) = delete;

    void Update();
    void Draw3D();

    // Puts the board frame back to the darts board.
    void ResetBoardFrame();
    // The board point (x, y) in world space.
    void BoardToWorld(float x, float y, float out[4]) const;
    void SetCameraMode(int32_t mode);
    Sequence* GetSequence() const { return m_sequence; }
    // Replaces the current sequence by the one of a next code; false (no sequence) for any other code, or
    // when it cannot be made (reported).
    bool SwitchSequence(int32_t next);

    // ---- settings the menu writes and the game reads
    int32_t m_gameType = 0;
    int32_t m_solo = 0;
    int32_t m_zeroOneVariant = 0;
    int32_t m_cricketVariant = 0;
    int32_t m_opponent = 0;

    MGDartsCamera* m_camera = nullptr;
    int32_t m_cameraId = -1;
    DartsAwardMoviePlayer m_moviePlayer;
    MGDartsSound m_sound;
    CSIXAXISListener* m_listener = nullptr;
    DartsMatrix m_boardFrame = DartsMatrix::Identity();
    int32_t m_boardAngle = kDartsBoardAngle;
    float m_aimCentre[4] = {};
    float m_aimPoint[4] = {};
    IStagePartMesh* m_dartMeshFirst = nullptr;
    IStagePartMesh* m_dartMeshOpponent = nullptr;
    IStagePartMesh* m_dartMeshPlain = nullptr;
    IStagePartMesh* m_rouletteMeshes[3] = {};
    IStagePartMesh* m_awardCountMeshes[9] = {};
    Sequence* m_sequence = nullptr;
    DartsLedBoard* m_scoreboard = nullptr;
    MGDartsCseCommon* m_commonScreen = nullptr;

private:
    void RegisterCamera();
};

}  // namespace MGDarts
