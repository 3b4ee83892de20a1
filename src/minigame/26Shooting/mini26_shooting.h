// The first shooting gallery (action id 273): a thin action around the gallery's game core, which it
// builds when made and destroys when it goes; it tells the mission once when the core has come to rest.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_game.h"
#include "src/minigame/minigame_base.h"

constexpr int32_t kMini26ShootingActionId = 273;
// Scene passes 12 (the world) and 18 (the overlay).
constexpr uint32_t kShootingPassMask = 0x41000u;

class CActionMini26Shooting final : public CActionMinigame {
public:
    CActionMini26Shooting(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini26Shooting() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override { return m_game.m_state > 3; }

    MGShooting::MGShootingGame& GetGame() { return m_game; }
    int32_t m_notified = 0;

private:
    MGShooting::MGShootingGame m_game;
};
