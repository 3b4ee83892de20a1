// All the people of one batting game, updated together each frame. The set only links them: each is
// destroyed by its owner (the game owns the batter and the cheering humans, the pitcher its character).
#pragma once

#include <cstdint>
#include <list>

#include "src/minigame/18BattingCenter/batting_human.h"

class MGBattingHumanSet {
public:
    MGBattingHumanSet();
    ~MGBattingHumanSet();
    MGBattingHumanSet(const MGBattingHumanSet&) = delete;
    MGBattingHumanSet& operator=(const MGBattingHumanSet&) = delete;

    // Null when the wrapper cannot be had or its human cannot be made (the caller retries later).
    MGBattingHumanBatter* AddBatter(const MGBattingHumanDesc& desc);
    MGBattingHumanPitcher* AddPitcher(const MGBattingHumanDesc& desc);
    MGBattingHumanCheerTamsel* AddCheerTamsel(const MGBattingHumanDesc& desc);

    void Update(float step);
    void UpdateHeldObjects();
    void LateUpdate() { UpdateHeldObjects(); }
    void Unlink(MGBattingHuman* human);
    int32_t Count() const { return static_cast<int32_t>(m_members.size()); }

private:
    void Link(MGBattingHuman* human);
    std::list<MGBattingHuman*> m_members;
};
