// The crane game (action id 264): a booth with two prize machines. The action owns the game's organizer and
// loading queue and hands its frame passes to the organizer as task commands.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/otl/trackable.h"

namespace mg_ufo {
class organizer;
class loading_queue;
}  // namespace mg_ufo

constexpr int32_t kCraneGameActionId = 264;
constexpr int32_t kCraneSelectorActionId = 265;
constexpr uint32_t kCranePassMask = 0x44343A;

class CActionMini14Klimbo final : public CActionMinigame, public otl::trackable<CActionMini14Klimbo> {
public:
    CActionMini14Klimbo(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMini14Klimbo() override;

    void Update() override;
    void PostUpdate() override;
    void LateUpdate() override {}
    void Draw() override;
    void CreateDrawNode() override;
    bool IsReady() override;

    // 1 while the player is at a machine (the phases from entering through a win), else 0.
    int32_t IsGameActive() const;
    // Hide or show the game's HUD elements (a screen in front of the game takes them away while it is open).
    void HideHud();
    void ShowHud();
    int32_t IsHudHidden() const { return m_hudHidden; }

    mg_ufo::organizer* organizer = nullptr;
    mg_ufo::loading_queue* queue = nullptr;

private:
    int32_t m_hudHidden = 0;
};

// The crane-game mission's own action. The game itself belongs to the booth's machine (the stage part that
// starts action 264), so this one does nothing: no frame work, no draw node, and it is ready at once, so the
// mission hands control over without waiting.
class CActionMini14Klimbo_selector final : public CActionMinigame {
public:
    using CActionMinigame::CActionMinigame;
    void Update() override {}
    void PostUpdate() override {}
    void LateUpdate() override {}
    void Draw() override {}
    void CreateDrawNode() override {}
    bool IsReady() override { return true; }
};
