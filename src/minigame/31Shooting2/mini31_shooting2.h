// The second shooting gallery (action id 278): a thin action around the gallery's game core, which it
// builds when made and destroys when it goes; it tells the mission once when the core has come to rest.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_game.h"
#include "src/minigame/minigame_base.h"

constexpr int32_t kMini31Shooting2ActionId = 278;
// Scene passes 1 (the world) and 18 (the overlay).
constexpr uint32_t kShooting2PassMask = 0x40002u;

class CActionMini31Shooting2 final : public CActionMinigame {
public:
    CActionMini31Shooting2(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini31Shooting2() override;

    void PostUpdate() override;
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override { return m_game.m_state > 3; }

    MGShooting::MGShooting2Game& GetGame() { return m_game; }
    int32_t m_notified = 0;

private:
    MGShooting::MGShooting2Game m_game;
};
