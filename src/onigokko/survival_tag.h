// What other subsystems reach of the survival tag game: the manager action (212) with its hunter table, the
// search-point manager (213, kept with the story state) and the protagonist action (218), whose alert word
// the hunters' chips raise.
#pragma once

#include <cstdint>

#include "src/action/action_manager.h"
#include "src/minigame/survival_tag/tag_help.h"
#include "src/minigame/survival_tag/tag_hunters.h"
#include "src/minigame/survival_tag/tag_manager.h"
#include "src/msg/search_point.h"

constexpr int32_t kSurvivalTagActionId = survival_tag::kTagActionId;
constexpr int32_t kSearchPointManagerActionId = 213;
constexpr int32_t kTagAlertActionId = survival_tag::kProtagonistActionId;
constexpr uint32_t kSurvivalTagHunters = uint32_t(survival_tag::kHunterSlots);
// Flag bits of the hunter table.
constexpr uint32_t kSurvivalTagPlayerHidden = survival_tag::kHunterFlagBonus;
constexpr uint32_t kSurvivalTagHuntersFrozen = survival_tag::kHunterFlagFrozen;

inline CActionSurvivalTagManager* GetSurvivalTagAction() {
    return dynamic_cast<CActionSurvivalTagManager*>(GetActionById(kSurvivalTagActionId));
}
inline survival_tag::CSurvivalTagManager* GetSurvivalTagManager() {
    CActionSurvivalTagManager* a = GetSurvivalTagAction();
    return a != nullptr ? a->GetManager() : nullptr;
}
// The hunter table the chips report to, null without the game.
inline survival_tag::CHunterManager* GetSurvivalTagHunters() {
    survival_tag::CSurvivalTagManager* m = GetSurvivalTagManager();
    return m != nullptr ? m->hunters : nullptr;
}
using TagAlertAction = CActionSurvivalTagHodan;
inline TagAlertAction* GetTagAlertAction() { return dynamic_cast<TagAlertAction*>(GetActionById(kTagAlertActionId)); }
