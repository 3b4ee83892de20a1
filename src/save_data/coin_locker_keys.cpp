#include "src/save_data/coin_locker_keys.h"

#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

int32_t GetCoinLockerKeyOwner() {
    if (CScenarioState::TestNamedFlag(kCoinLockerSharedKeysFlag, 1) != 0) return kCoinLockerAnyOwner;
    if (CScenarioState::TestNamedFlag(kCoinLockerOwnKeysFlag, 1) == 0) return GetCurrentProtagonist();
    return kCoinLockerAnyOwner;
}

void SyncCoinLockerKeys() {
    CSaveData* data = g_pSaveData;
    // Only the loaded scenario state has groups wide enough for the hundred key flags.
    if (data == nullptr || CScenarioState::Get() == nullptr || !CScenarioState::IsReady()) return;
    const ScenarioFlagRef keys = CScenarioState::GetNamedFlag(kCoinLockerKeyGroupFlag);
    if (keys.group < 0) return;
    // Setting a key bit may apply flags again; one pass at a time is enough.
    static bool running = false;
    if (running) return;
    running = true;
    const int32_t owner = GetCoinLockerKeyOwner();
    for (int32_t n = 0; n < kCoinLockerKeyLockers; ++n) {
        const bool held = data->TestProtagonistFlag(n, owner) != 0;
        const bool opened = data->TestBit(n) != 0;
        if (CScenarioState::TestFlag(keys.group, n, 1) != 0) {
            if (!held && !opened) data->SetCoinLockerBit(n, 0, true);
        } else if (held || opened) {
            data->SetCoinLockerBit(n, 0, false);
            data->SetCoinLockerBit(n, 1, false);
        }
    }
    running = false;
}
