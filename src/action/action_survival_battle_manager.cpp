/*
 * The constructor puts the real save data aside and prepares the run's own; the destructor
 * restores the real data and pays in what the run earned. In between, SetCounter0 books a result's
 * prize and GetResultRank gives the result screen its factor. The win and defeat marks are set
 * from outside and cleared by UpdateFlags.
 */
#include "src/item_inventory.h"
#include "src/action/action_survival_battle_manager.h"

#include "src/action/action_manager.h"
#include "src/action/action_random_encount.h"
#include "src/mission/mission_flags.h"
#include "src/mission/mt_random.h"
#include "src/mission/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
namespace survival_battle {

constexpr int32_t kCounter0 = 0;
constexpr uint8_t kStartItemCount = 4;

// Without a generator the draw is 0, which picks the first entry of either item table.
uint32_t SurvivalDraw() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0; }

int32_t Counter0() {
    return g_pSaveData != nullptr ? g_pSaveData->GetCounter(GetCurrentProtagonist(), kCounter0) : 0;
}

void GiveStartItem(uint16_t item) {
    // A start weapon arrives with its weapon record's full durability and ammunition.
    AddInventoryItem(kInventoryBag, FindEmptyInventorySlot(kInventoryBag, 4), item, 0, 0, kStartItemCount, 4);
}

}  // namespace survival_battle
}  // namespace

CActionSurvivalBattleManager::CActionSurvivalBattleManager(int32_t id, int32_t priority, int32_t heapCategory,
                                                           int32_t parentId)
    : CActionBase(id, priority, heapCategory, parentId) {
    using namespace survival_battle;
    // The counter and the keep flag must be read before the reset below, which would lose them.
    savedCounter0 = Counter0();
    const bool keep = CScenarioState::TestNamedFlag(kSurvivalKeepFlag, 1) != 0;
    if (g_pSaveData != nullptr) {
        g_pSaveData->TakeSnapshot(0);  // the run plays on fresh data; the destructor restores the real one
        g_pSaveData->ResetGameData();
    }
    CScenarioState::SetNamedFlag(kSurvivalRunFlag, 1);
    if (g_pSaveData != nullptr) {
        g_pSaveData->Refresh();
        // The run's counter starts empty: the fresh data's starting money is not the run's to carry over.
        g_pSaveData->SetCounterFor(kCounter0, 0, 4);
    }
    if (keep) CScenarioState::SetNamedFlag(kSurvivalKeepFlag, 1);
    GiveStartItem(kSurvivalFirstItem);
    // Six of the 14 entries are item 2, so it is the most likely second item.
    GiveStartItem(kSurvivalStartItems[SurvivalDraw() % 14]);
    // The run flag is up only while the data is prepared; UpdateFlags raises it again.
    LowerSetupFlag();
}

CActionSurvivalBattleManager::~CActionSurvivalBattleManager() {
    using namespace survival_battle;
    LowerSetupFlag();
    CScenarioState::FlushQueuedFlags();
    // Once SetCounter0 has seeded the run with the saved value, only what lies above it was earned here (the
    // restored data already holds the saved value).
    const int32_t end = Counter0();
    // With 500 saved, a seeded run ending at 700 earned 200. An unseeded run began at 0, so its
    // 700 is all earned.
    const int32_t earned = seeded != 0 ? (end > savedCounter0 ? end - savedCounter0 : 0) : end;
    if (g_pSaveData != nullptr) g_pSaveData->RestoreSnapshot(0);
    if (auto* encount = dynamic_cast<CActionRandomEncount*>(GetActionById(kRandomEncountActionId))) encount->Reset();
    // Paid after the restore, which would otherwise overwrite it.
    if (keepNothing == 0 && earned > 0 && g_pSaveData != nullptr) {
        g_pSaveData->Refresh();
        g_pSaveData->AddCounter(GetCurrentProtagonist(), kCounter0, earned);
    }
    LowerSetupFlag();
}

uint16_t CActionSurvivalBattleManager::DrawRewardItem() { return kSurvivalRewardItems[survival_battle::SurvivalDraw() & 7]; }

void CActionSurvivalBattleManager::SetCounter0(int32_t n) {
    if (n <= 0 || g_pSaveData == nullptr) return;
    const int32_t p = GetCurrentProtagonist();
    // Brings the counter to the saved value first, then adds n. With 500 saved, a prize of 120
    // leaves 620 whatever stood there, so a second call replaces the first prize. Zero or less
    // changes nothing and does not seed.
    g_pSaveData->AddCounter(p, survival_battle::kCounter0, savedCounter0 - g_pSaveData->GetCounter(p, 0));
    g_pSaveData->AddCounter(p, survival_battle::kCounter0, n);
    seeded = 1;
}

void CActionSurvivalBattleManager::UpdateFlags() {
    if (IsMissionFlagBit31() != 0 && IsMissionFlagBit30() == 0 && CScenarioState::TestNamedFlag(kSurvivalRunFlag, 0) != 0)
        CScenarioState::SetNamedFlag(kSurvivalRunFlag, 1);
    battleWon = 0;
    defeated = 0;
}

void CActionSurvivalBattleManager::BeginStretch() {
    UpdateFlags();
    fightFlag = 0;
}

float CActionSurvivalBattleManager::GetResultRank() const {
    const int32_t won = battleWon != 0 ? 1 : 0;
    const int32_t a = won + (CScenarioState::TestNamedFlag(kSurvivalRunFlag, 1) != 0 ? 1 : 0);
    // A defeat gives 1 with the run flag up and 0 without it. Otherwise a win, the flag or both
    // give 2, and neither gives 0.
    if (defeated != 0) return float(a - won);
    return float(a == 1 ? a + 1 : a);
}

void CActionSurvivalBattleManager::LowerSetupFlag() { CScenarioState::SetNamedFlag(kSurvivalRunFlag, 0); }
