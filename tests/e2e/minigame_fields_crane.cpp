#include "tests/e2e/minigame_fields.h"

#include "src/action/action_manager.h"
#include "src/minigame/14Klimbo/mini14_klimbo.h"
#include "src/minigame/14Klimbo/organizer.h"
#include "src/msg/scenario_state.h"
#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "tests/support/boot_data_minigames_crane.h"

namespace e2e {

// The crane booth: whether its game lives, its phase and the machine played, the credits and prizes of
// that machine, the claw's state, the prizes handed out; the game's named flags and prizes in the game data.
void PutCraneFields(const std::function<void(const char*, int64_t)>& put) {
    put("crane.entryRequest", CScenarioState::TestNamedFlag(zelk_test::kCraneEntryRequestFlag, 1));
    put("crane.atMachineMark", CScenarioState::TestNamedFlag(zelk_test::kCraneAtMachineFlag, 1));
    put("crane.firstSeating", CScenarioState::TestNamedFlag(zelk_test::kCraneFirstSeatingFlag, 1));
    int64_t prizes = 0;
    for (int32_t kind = 0; kind < 23; ++kind) prizes += IsCranePrizeObtained(kind) ? 1 : 0;
    put("crane.prizeKinds", prizes);
    const auto* game = dynamic_cast<const CActionMini14Klimbo*>(GetActionById(kCraneGameActionId));
    if (game == nullptr || game->organizer == nullptr) return;
    const mg_ufo::organizer& booth = *game->organizer;
    const int32_t m = booth.machine == 1 ? 1 : 0;
    put("crane.loaded", (booth.flags & mg_ufo::kUfoLoaded) != 0 ? 1 : 0);
    put("crane.standAlone", (booth.flags & mg_ufo::kUfoStandAlone) != 0 ? 1 : 0);
    put("crane.phase", booth.phase);
    put("crane.active", game->IsGameActive());
    put("crane.machine", m);
    put("crane.credits", booth.credits[m]);
    put("crane.prizesLeft", booth.prizesLeft[m]);
    put("crane.claw", int64_t(booth.claws[m].GetState()));
    put("crane.clawHome", booth.claws[m].GetState() == mg_ufo::ClawState::ReturnHome && booth.claws[m].IsArrived() ? 1 : 0);
    put("crane.awarded", booth.awardedPrizes);
    put("crane.played", booth.playFinished);
    const mg_ufo::ufo2d_element* leave = booth.hudElements[mg_ufo::kHudLeave];
    put("crane.leavePrompt", leave != nullptr && leave->IsVisible() ? 1 : 0);
}

}  // namespace e2e
