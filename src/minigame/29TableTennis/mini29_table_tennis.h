// The table-tennis minigame (action id 276): it embeds the one game object, runs it in its post-update,
// tells the mission once when the game has returned to its idle state, and draws it by scene pass.
#pragma once

#include <cstdint>

#include "src/minigame/29TableTennis/tt_match.h"
#include "src/minigame/minigame_base.h"

constexpr int32_t kTableTennisActionId = 276;
constexpr uint32_t kTableTennisDrawPassMask = 0x64041E;  // passes 1, 2, 3, 4, 10, 18, 21 and 22

class CActionMini29TableTennis final : public CActionMinigame {
public:
    CActionMini29TableTennis(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini29TableTennis() override;

    void PostUpdate() override;
    void LateUpdate() override;
    void Draw() override;
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;
    bool IsReady() override { return game.state > 6; }

    int32_t endReported = 0;
    MGTTennisGame game;
};
