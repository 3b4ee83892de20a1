// The shogi manager: owns the game's steps (CPU set-up, toss, match), the board camera, the input listener,
// the two layouts, the popup window and the ambience; chooses the position file and the rank title from the
// story flags and forwards the game's draw, update and pause question to the current step.
#pragma once

#include <cstdint>

#include "src/minigame/16Shogi/action_shogi_base.h"

class CCSEObjAll;
class CSEObj;
class CSIXAXISListener;
class CSprPopupWindow;
class IStagePartMesh;

namespace mng_shogi {

class CActionShogiFurigoma;
class CActionShogiSetCpuData;
class CActionShogiTaikyoku;

constexpr int32_t kFirstMoverPlayer = 16;
constexpr int32_t kFirstMoverCpu = 32;
constexpr int32_t kShogiMatchFlag = 393;
constexpr int32_t kShogiPuzzleFlag = 394;
constexpr int32_t kShogiFirstOpponentFlag = 340;
constexpr int32_t kShogiFirstPuzzleFlag = 382;
constexpr int32_t kShogiOpponents = 31;
constexpr int32_t kShogiPuzzles = 11;
constexpr int32_t kShogiListenerRow = 7;
constexpr const char* kShogiLayout1 = "pjs_mg_shougi";
constexpr const char* kShogiLayout2 = "pjs_mg_shougi02";
constexpr const char* kShogiAmbience = "data/sound/stream/amb_shogi.aix";
constexpr const char* kShogiCameraName = "CCameraShogi";

// The position file the story flags choose, and the moves-left a move-limited puzzle starts with (-1: none).
struct ShogiPositionChoice {
    char path[64] = {};
    int32_t movesLeft = -1;
};
ShogiPositionChoice ChoosePositionFile();
// The rank title the story flags give the player.
const char* ChooseRankTitle();

class CActionShogiManager : public CActionShogiBase {
public:
    CActionShogiManager();
    ~CActionShogiManager() override;
    void Draw() override;
    void Update() override;
    int32_t QueryPauseMode() override;

    void BindBoardMeshes();
    void SetRankTitle();
    void SelectPositionFile();
    int32_t PrepareMatch();
    void ApplyMatchOptions();
    void StartToss();
    void SetPlayerFirst();
    void SetCpuFirst();
    void OnFirstMoverDecided();
    void StartMatch();
    void ShowTossBanner();

    CActionShogiBase* current = nullptr;
    CActionShogiFurigoma* toss = nullptr;
    CActionShogiSetCpuData* cpuSetup = nullptr;
    CActionShogiTaikyoku* match = nullptr;
    IStagePartMesh* boardMeshes[12] = {};
    int32_t cameraId = -1;
    CSIXAXISListener* listener = nullptr;
    CCSEObjAll* layout1 = nullptr;
    CCSEObjAll* layout2 = nullptr;
    CSEObj* handBadges[14] = {};
    CSprPopupWindow* popup = nullptr;
    int32_t ambience = -1;
    int32_t movesLeft = -1;
    int32_t movesLimited = 0;
};

}  // namespace mng_shogi
