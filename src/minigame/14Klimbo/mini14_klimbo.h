// The crane game (action id 264) as the rest of the game sees it: whether a game is in its play phases.
// Minimal for now: the crane game has no code; the active word is what the caller that drives it stored.
#pragma once

#include <cstdint>

#include "src/minigame/minigame_base.h"
#include "src/otl/trackable.h"

constexpr int32_t kCraneGameActionId = 264;

class CActionMini14Klimbo final : public CActionMinigame, public otl::trackable<CActionMini14Klimbo> {
public:
    using CActionMinigame::CActionMinigame;
    // 1 while the crane game is in its play phases.
    int32_t IsGameActive() const { return m_gameActive != 0 ? 1 : 0; }
    // Hide or show the game's HUD parts (a screen in front of the game takes them away while it is open).
    void HideHud() { m_hudHidden = 1; }
    void ShowHud() { m_hudHidden = 0; }
    int32_t IsHudHidden() const { return m_hudHidden; }

    int32_t m_gameActive = 0;
    int32_t m_hudHidden = 0;
};
