// The fishing spot's snapshot fields: the game's phase and the tackle's, the bite, the fight's depth and
// tension, the talks, their choices and the bait list, and the fishing record and the bait of the game data.
#include "src/action/action_manager.h"
#include "src/minigame/27Fishing/fishing_fish_ctrl.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_choice.h"
#include "src/msg/msg_shop.h"
#include "src/item_inventory.h"
#include "src/minigame/27Fishing/fishing_layout.h"
#include "src/minigame/27Fishing/fishing_line.h"
#include "src/minigame/27Fishing/fishing_manager.h"
#include "src/minigame/27Fishing/fishing_tables.h"
#include "src/minigame/27Fishing/mini27_fishing.h"
#include "src/save_data/save_data.h"
#include "tests/e2e/minigame_fields.h"
#include "tests/support/boot_data_minigames_fishing.h"

namespace e2e {

// Puts two independent groups: the live game's fields, present only while the action and its
// manager exist, and the records, which need only the save data. Author's play takes a
// "fishing.phase" of -1, its default for an absent field, to mean that no fishing is running, so
// the first group must stay out then.
void PutFishingFields(const std::function<void(const char*, int64_t)>& put) {
    if (auto* fishing = dynamic_cast<CActionMini27Fishing*>(GetActionById(kFishingActionId)); fishing != nullptr && fishing->GetManager() != nullptr) {
        const CFishingManager& spot = *fishing->GetManager();
        put("fishing.phase", spot.phase);
        put("fishing.failed", spot.failed);
        put("fishing.finished", spot.missionFinished);
        put("fishing.frames", spot.frameCounter);
        // A table that isn't there gives -1, which keeps it apart from a table with 0 rows.
        put("fishing.fishRows", spot.fishTable != nullptr ? int64_t(spot.fishTable->rowCount) : -1);
        put("fishing.treasureRows", spot.treasureTable != nullptr ? int64_t(spot.treasureTable->rowCount) : -1);
        put("fishing.hud", spot.layout != nullptr && spot.layout->IsReady() ? 1 : 0);
        put("fishing.sheets", spot.sheetsRequested);
        // The id 0xFFFFFFFF is reported as -1; widened as an unsigned value it would read
        // 4294967295.
        put("fishing.ambience", spot.ambienceStream == 0xFFFFFFFFu ? -1 : int64_t(spot.ambienceStream));
        put("fishing.sea", spot.seaStream == 0xFFFFFFFFu ? -1 : int64_t(spot.seaStream));
        put("fishing.choice", FishingLastChoice());
        put("fishing.talking", FishingTalkRunning() ? 1 : 0);
        const CCCC* talk = GetCCCC();
        put("fishing.choiceOpen", talk != nullptr && talk->m_choice != nullptr ? 1 : 0);
        // With no choice open the cursor is -1, since 0 and 1 are real positions and FishingPlay
        // compares against 1 to leave.
        put("fishing.choiceCursor", talk != nullptr && talk->m_choice != nullptr ? talk->m_choice->m_cursor : -1);
        // These two fields exist only while the window does. FishingPlay reads the state with a
        // default of -1, which can't match kFishingListQuestion (8).
        if (CMsgShopBase* w = FishingItemWindow()) {
            put("fishing.listState", w->state);
            put("fishing.listYes", w->choice);
        }
        put("fishing.itemWindow", FishingItemWindow() != nullptr ? 1 : 0);
        put("fishing.baitChosen", spot.baitChosen);
        put("fishing.hasFished", spot.hasFished);
        put("fishing.result", spot.resultCode);
        put("fishing.kindsCaught", spot.kindsCaught);
        if (spot.tackle != nullptr) {
            put("fishing.tackle", spot.tackle->state);
            put("fishing.castPower", spot.tackle->castPower);
        }
        if (spot.fishCtrl != nullptr) {
            // FishingPlay strikes only when this is 3 and "fishing.bitten" is 1 in the same
            // snapshot.
            put("fishing.bite", spot.fishCtrl->biteState);
            put("fishing.bitten", spot.fishCtrl->bitFlag);
            put("fishing.chosen", spot.fishCtrl->chosen);
            put("fishing.size", spot.fishCtrl->CatchSize());
        }
        if (spot.layout != nullptr) {
            put("fishing.depth", spot.layout->depthShown);
            // The cast drops any fraction, so a tension of 69.9 reads 69 and still counts as below
            // the reel limit of 70, while a meter of 59.9 reads 59 and doesn't yet trigger the
            // cast at 60.
            put("fishing.tension", int64_t(spot.layout->tension));
            put("fishing.meter", int64_t(spot.layout->meterValue));
        }
    }
    if (g_pSaveData != nullptr) {
        put("fishing.caught", fishing_record::CaughtMask());
        put("fishing.casts", fishing_record::CastCounter());
        put("fishing.best0", fishing_record::BestSize(0));
        put("fishing.catcher0", fishing_record::Catcher(0));
        put("fishing.bait", CountItemHeld(zelk_test::kFishingBait));
    }
}

}  // namespace e2e
