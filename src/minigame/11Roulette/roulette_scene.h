// CRouletteScene: everything one visit to the roulette table holds (the table entities, the task list, the
// pad, the collision world, the sound sets, the camera, the windows, the layouts and 2-D objects, the pack
// and the ball path), reached by every roulette task through CRouletteScene::Instance. The roulette action
// builds it and destroys it.
#pragma once

#include <cstdint>

#include "src/minigame/05Billiard/billiard_camera.h"
#include "src/mission/mt_random.h"

class CBilliardTaskList;
class CBilliardWindowSet;
class CCameraBase;
class CFileArchive;

namespace mng_billiard {
class CBilliardCSEProject;
class CBilliardInputPad;
}  // namespace mng_billiard

namespace mng_roulette {

class CRouletteCollision;
class CRouletteCSEManager;
class CRouletteEntityBall;
class CRouletteEntityChip;
class CRouletteEntityCursor;
class CRouletteEntityWheel;
class CRouletteEntityWinMarker;
class CRouletteFileLocus;
class CRouletteSECommon;
class CRouletteSEHodan;

constexpr const char* kRoulettePackPath = "data/minigame/roulette/roulette.par";
constexpr const char* kRouletteMountName = "data/minigame/roulette";
constexpr const char* kRouletteLayoutNames[2] = {"pjs_mg_roulette", "pjs_mg_casino_winlose"};
constexpr float kRouletteCameraFov = 0.87266463f;  // 50 degrees
// The story flag that puts the game task into event mode; the table clears it whenever the visit ends.
constexpr int32_t kRouletteEventFlag = 596;

// The option bytes of a visit (bytes 0 and 5 are not read).
constexpr int32_t kRouletteOptionEventMode = 1;
constexpr int32_t kRouletteOptionEventRoundsLeft = 2;
constexpr int32_t kRouletteOptionUsePatterns = 3;
constexpr int32_t kRouletteOptionForcedOutcome = 4;
constexpr int32_t kRouletteOptionCount = 8;

// The table's view: the billiards camera with its eye at the origin and a 50-degree field of view.
class CRouletteCamera final : public mng_billiard::CBilliardCamera {
public:
    CRouletteCamera();
    ~CRouletteCamera() override;
};

class CRouletteScene {
public:
    CRouletteScene();
    ~CRouletteScene();
    CRouletteScene(const CRouletteScene&) = delete;
    CRouletteScene& operator=(const CRouletteScene&) = delete;

    // The single live scene, or null.
    static CRouletteScene* Instance();

    // The ball path has loaded, both sound sets and both layouts are ready. After a failed load: only once
    // the visit's leave has run, so that the mission neither uncovers the screen nor gives control before.
    bool IsReady() const;
    // The pack or the ball path has arrived without what the table needs (a failed pack, a missing or short
    // path): the visit cannot be played. False while either is still loading.
    bool HasLoadFailed() const;
    // Tells on the debug output why the visit cannot be played (what HasLoadFailed found).
    void ReportLoadFailure() const;

    CRouletteEntityWheel* wheel = nullptr;
    CRouletteEntityBall* ball = nullptr;
    CRouletteEntityCursor* cursor = nullptr;
    CRouletteEntityWinMarker* winMarker = nullptr;
    CRouletteEntityChip* chips[4] = {};
    int32_t bettingActive = 0;
    int32_t totalBet = 0;
    int32_t totalPayout = 0;
    uint8_t options[kRouletteOptionCount] = {};
    CMtRandom random;
    CBilliardTaskList* taskList = nullptr;
    mng_billiard::CBilliardInputPad* input = nullptr;
    CRouletteCollision* collision = nullptr;
    CRouletteSECommon* seCommon = nullptr;
    CRouletteSEHodan* seHodan = nullptr;
    CCameraBase* camera = nullptr;
    CBilliardWindowSet* msgWindows = nullptr;
    mng_billiard::CBilliardCSEProject* layouts[2] = {};
    CRouletteCSEManager* cse = nullptr;
    CRouletteFileLocus* locus = nullptr;
    int32_t cameraId = 0;
    CFileArchive* archive = nullptr;
    // Set by the main task when a visit whose load failed has faded out and stopped its streams.
    bool failedLeaveDone = false;

private:
    void CreateCamera();
    void CreateEntities();
    void DestroyEntities();
};

}  // namespace mng_roulette
