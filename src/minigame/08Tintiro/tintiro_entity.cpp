#include "src/minigame/08Tintiro/tintiro_entity.h"

#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/mission/mission_flags.h"
#include "src/save_data/save_data.h"

namespace {

constexpr int32_t kPointsCounter = 2;

int32_t SignColour(float v) { return v > 0.0f ? 15 : v < 0.0f ? 5 : 0; }

}  // namespace

int32_t CTintiroEntity::MoveShownBet(float d) {
    const float target = bet + d;
    bool arrived;
    if (d > 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet >= target;
    } else if (d < 0.0f) {
        shownBet += d / (60.0f * kTransferSeconds);
        arrived = shownBet <= target;
    } else {
        // Nothing to move: a shown bet left below its bet would otherwise never arrive.
        arrived = true;
    }
    if (arrived) shownBet = target;
    colour = isBanker ? SignColour(shownBet) : SignColour(d);
    return arrived ? 1 : 0;
}

void CTintiroEntity::ApplySettlement() {
    holdings += static_cast<int32_t>(bet);
    bet = 0.0f;
    shownBet = 0.0f;
}

void CTintiroHodan::SetProtagonist() {
    talkId = GetCurrentProtagonist();
    holdings = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kPointsCounter) : 0;
}

int32_t CTintiroHodan::UpdateBet(float payoutRate) {
    (void)payoutRate;
    int32_t amount = betChoice < holdings ? betChoice : holdings;
    if (amount < 0) amount = 0;
    holdings -= amount;
    bet = shownBet = static_cast<float>(amount);
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kPointsCounter, -amount, 0x80000000u, 0, 4);
    return 1;
}

void CTintiroHodan::ApplySettlement() {
    const int32_t back = static_cast<int32_t>(bet);
    CTintiroEntity::ApplySettlement();
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kPointsCounter, back, 0x80000000u, 0, 4);
    // What the player takes back from the table counts towards the points won at it.
    AddTintiroPointsWon(back);
}

void CTintiroEnemy::ChooseBet(bool playerIsBanker) {
    (void)playerIsBanker;
    int32_t amount = holdings < 100 ? holdings : 100;
    if (amount < 0) amount = 0;
    holdings -= amount;
    bet = shownBet = static_cast<float>(amount);
}
