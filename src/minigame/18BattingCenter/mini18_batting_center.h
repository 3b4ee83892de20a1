// The batting centre minigame (action id 269): it embeds the one batting game, runs it in its post-update,
// tells the mission once when the game has returned to its idle state, and draws it by scene pass.
#pragma once

#include <cstdint>

#include "src/minigame/18BattingCenter/batting_game.h"
#include "src/minigame/minigame_base.h"

constexpr int32_t kBattingCenterActionId = 269;
constexpr uint32_t kBattingDrawPassMask = 0x10281E;  // passes 1, 2, 3, 4, 11, 13 and 20

class CActionMini18BattingCenter final : public CActionMinigame {
public:
    CActionMini18BattingCenter(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini18BattingCenter() override;

    void PostUpdate() override;
    void LateUpdate() override;
    void Draw() override;
    void DrawPass(int32_t scenePass);
    void CreateDrawNode() override;
    bool IsReady() override { return game.state > 3; }

    // A shop window opening during the game hides the pitch-information panel.
    void ResetLayoutIndicator() {
        ++m_indicatorResets;
        game.HideResultPanel();
    }

    uint32_t finished = 0;
    MGBattingGame game;
    int32_t m_indicatorResets = 0;
};
