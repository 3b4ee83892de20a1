/*
 * Forwards the start of play and the start, end and win of battles to other subsystems, through
 * free functions that hold no state and find the actions they need by id at the time of the call.
 */
#include "src/mission/mission_play_links.h"

#include "src/action/action_manager.h"
#include "src/action/action_survival_battle_manager.h"
#include "src/cloth_action.h"
#include "src/msg/ccc.h"
#include "src/msg/wanderer_talk_db.h"
#include "src/stage_parts/stage_parts_car.h"

void EnableClothForPlay() {
    if (auto* cloth = dynamic_cast<CActionCloth*>(GetActionById(kClothActionId))) cloth->RequestWarmupAll(1);
}

void TellStreetTrafficBattleStarts() {
    ClearStreetBattleStops();
    if (g_StreetTraffic.carPart != nullptr) g_StreetTraffic.battleFlag = 1;
}

void TellStreetTrafficBattleEnds() {
    EndStreetBattle();
    ResolveStreetBattleStops();
}

void RestoreWandererTalkLists() {
    if (CCCC* talk = GetCCCC()) DespawnSweep(*talk);
}

void NoteSurvivalBattleWon() {
    auto* survival = dynamic_cast<CActionSurvivalBattleManager*>(GetActionById(kSurvivalBattleManagerId));
    if (survival == nullptr) return;
    // UpdateFlags runs first, while battleWon still holds its earlier value.
    survival->UpdateFlags();
    survival->battleWon = 1;
}
