// The visit's context and opponent from the named story flags.
#include "src/minigame/05Billiard/billiard_context.h"

#include "src/minigame/01Cabaret/cabaret_records.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"

namespace {
namespace billiard_context {

bool Flag(int32_t slot) { return CScenarioState::TestNamedFlag(slot, 1) != 0; }

// The opponent ids of the ten club hostesses.
constexpr int32_t kHostessOpponents[10] = {5, 7, 6, 1, 2, 3, 4, 9, 8, 10};
// Story opponent flags in the order they are tested, with the opponent each gives.
struct StoryOpponent {
    int32_t slot;
    int32_t opponent;
};
constexpr StoryOpponent kStoryOpponents[] = {{426, 12}, {425, 13}, {424, 14}, {423, 15},
                                             {1247, 1}, {1248, 4}, {1249, 2}, {1250, 3}};

}  // namespace billiard_context
}  // namespace

namespace mng_billiard {

int32_t GetPlayContext() {
    using billiard_context::Flag;
    if (Flag(622)) return kBilliardTwoPlayer;
    for (int32_t slot = 1247; slot <= 1250; ++slot)
        if (Flag(slot)) return kBilliardStoryMatch;
    if (Flag(103)) return kBilliardHostess;
    if (Flag(1361)) return kBilliardChallengeA;
    if (Flag(1362)) return kBilliardChallengeB;
    return kBilliardFreePlay;
}

int32_t GetGameTypeFromStory() {
    using billiard_context::Flag;
    if (Flag(420)) return 2;
    if (Flag(421)) return 0;
    if (Flag(422)) return 1;
    return 4;
}

int32_t GetOpponentNumber() {
    const int32_t context = GetPlayContext();
    if (context == kBilliardTwoPlayer) return 0;
    if (context == kBilliardChallengeA) return 15;
    // The companion hostess decides only on a hostess visit; a story match keeps its own opponent even while
    // a hostess is active.
    if (IsHostessMatch()) {
        const int32_t hostess = GetBilliardCompanionHostess();
        if (hostess >= 0 && hostess < 10) return billiard_context::kHostessOpponents[hostess];
    }
    for (const auto& s : billiard_context::kStoryOpponents)
        if (billiard_context::Flag(s.slot)) return s.opponent;
    return 0;
}

bool HasOpponentNumber() {
    const int32_t n = GetOpponentNumber();
    return n != 0 && n != 20;
}

bool IsCpuNumber(int32_t n) { return n >= 1 && n <= 10; }

bool IsHostessMatch() { return billiard_context::Flag(103); }

void RecordHostessResult(int32_t won) {
    if (!IsHostessMatch()) return;
    CScenarioState::SetNamedFlag(104, won != 0 ? 1 : 0);
    CScenarioState::SetNamedFlag(105, won != 0 ? 0 : 1);
    CScenarioState::SetNamedFlag(106, 0);
}

void CountBilliardsGame() {
    // The counter's reactions belong to the story's own pass, not to this write.
    CScenarioState* state = CScenarioState::Get();
    if (state != nullptr) state->hooksEnabled = 0;
    CScenarioState::AddNamedCounter(12, 1);
    if (state != nullptr) state->hooksEnabled = 1;
}

}  // namespace mng_billiard

// The hostess the story has put forward as companion; -1 without one.
int32_t GetBilliardCompanionHostess() {
    const int32_t h = GetActiveHostessIndex();
    return h >= 0 && h < kCabaretHostesses ? h : -1;
}

uint8_t* GetBilliardRecord() {
    return g_pSaveData != nullptr ? g_pSaveData->Record() + kBilliardRecordAt : nullptr;
}

void SetBilliardRecordBit(int32_t opponent, int32_t bit) {
    uint8_t* record = GetBilliardRecord();
    if (record == nullptr || opponent < 0 || opponent >= kBilliardRecordOpponents || bit < 0 || bit > 7) return;
    record[kBilliardRecordOpponentsAt + uint32_t(opponent)] |= uint8_t(1u << bit);
}
