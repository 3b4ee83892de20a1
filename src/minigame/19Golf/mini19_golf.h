// The golf game's action (id 270): it keeps the golf motions and voices resident for the whole game, owns
// the golf manager that runs it, forwards the frame's update, late update and draws to the manager, and on
// its deletion puts back the flags, pause screens and ambience it changed and counts the game.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/scene/draw_node.h"

namespace mng_golf {
class CGolfManager;
}

constexpr int32_t kMini19GolfActionId = 270;
constexpr int32_t kGolfMotionArchive = 18;
constexpr uint32_t kGolfCueSheets[2] = {632, 1};
constexpr uint32_t kGolfScenePassMask = 0x1000;   // pass 12
constexpr uint32_t kGolfScreenPassMask = 0x400000;  // pass 22
constexpr uint32_t kGolfPauseFlags = 6;
constexpr int32_t kGolfAmbienceStopFrames = 30;

// Named flags the action reads and writes.
constexpr int32_t kGolfRunningFlag = 499;
constexpr int32_t kGolfVisitedFlag = 583;
constexpr int32_t kGolfPauseSetFlag = 615;
constexpr int32_t kGolfTwoPlayerFlag = 625;
constexpr int32_t kGolfClearedOnExitFlag = 940;
constexpr int32_t kGolfPlayedFiveFlag = 968;
constexpr int32_t kGolfPlayedFiveCount = 5;

// The two voice sheets of a golfer number (1-3; any other number the default pair).
void GolfPlayerSheets(int32_t golfer, uint32_t out[2]);
// The three voice sheets of the hostess flag index 0-9.
constexpr uint32_t kGolfHostessSheets[10][3] = {
    {1199, 1406, 1426}, {1209, 1208, 1657}, {1371, 1401, 1419}, {1207, 1206, 1424}, {1376, 1407, 1427},
    {1372, 1402, 1420}, {1200, 1409, 1658}, {1373, 1403, 1421}, {1374, 1404, 1423}, {1375, 1405, 1425}};

class CActionMini19Golf final : public CActionMinigame {
public:
    using Handler = void (CActionMini19Golf::*)();

    CActionMini19Golf(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini19Golf() override;

    int32_t QueryPauseMode() override;
    void Update() override;
    void LateUpdate() override { (this->*m_lateUpdateHandler)(); }
    void Draw() override { (this->*m_drawHandler)(); }
    void CreateDrawNode() override;

    void LateUpdateBind();
    void LateUpdateForward();
    void DrawBlank();
    void DrawForward();

    static void LoadPlayerSheets(int32_t golfer);
    static void ReleasePlayerSheets(int32_t golfer);

    mng_golf::CGolfManager* m_manager = nullptr;
    Handler m_lateUpdateHandler = nullptr;
    Handler m_drawHandler = nullptr;

private:
    // The golfer voices and the hostess voices, by the same flag tests on creation and deletion.
    void ForEachGolferSheets(void (*fn)(int32_t));
    static void ForEachHostessSheet(void (*fn)(uint32_t));
};

// The 2-D pass of the golf action: the manager's score card or the round's late screens.
class CGolfDraw2D final : public CDrawBase {
public:
    CGolfDraw2D(CActionMini19Golf* owner, uint32_t passMask) : CDrawBase(owner, nullptr, passMask, 1), m_golf(owner) {}
    ~CGolfDraw2D() override = default;
    void Draw() override;

private:
    CActionMini19Golf* m_golf;
};
