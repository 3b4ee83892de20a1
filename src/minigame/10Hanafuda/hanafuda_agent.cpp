#include "src/minigame/10Hanafuda/hanafuda_agent.h"

#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace mngHanafuda {

namespace {

constexpr uint32_t kAgentKoiKoiCue = 0;
constexpr uint32_t kAgentRoundWonCue = 2;
constexpr uint32_t kAgentRoundLostCue = 3;
constexpr uint32_t kFirstYakuBit = 0x40000000;
constexpr uint32_t kLastYakuBit = 0x00020000;

CCardTable* Table() {
    CHanafudaGame* game = GetHanafudaGame();
    return game != nullptr ? game->table : nullptr;
}

uint32_t VoiceSheet(int32_t level) { return kAgentVoiceSheet + uint32_t(level < 0 ? 0 : level > 3 ? 3 : level); }

}  // namespace

uint64_t CHanafudaAgent::CollectCaptured(int32_t owner) {
    const CHanafudaGame* game = GetHanafudaGame();
    if (game == nullptr || game->deck == nullptr) return 0;
    const int32_t who = owner == 0 || owner == 1 ? owner : kNobody;
    uint64_t mask = 0;
    for (int32_t i = 0; i < kCardCount; ++i)
        if (game->deck->cards[i].owner == who) mask |= uint64_t{1} << i;
    return mask;
}

void CHanafudaAgent::BeginTurn() {
    chosenHandCard = nullptr;
    decided = 0;
    newCombination = 0;
    fieldCursorSide = 0;
    if (CHanafudaGame* game = GetHanafudaGame(); game != nullptr && game->judge != nullptr) {
        ownOneAway = game->judge->OneAway(captured);
        opponentOneAway = game->judge->OneAway(CollectCaptured(0));
    }
}

// minimal for now: the first card of the hand; the CPU's rules come with the CPU opponent.
void CHanafudaAgent::ChooseHandCard() {
    chosenHandCard = nullptr;
    CCardTable* table = Table();
    for (int32_t i = 0; table != nullptr && i < kHandSlots; ++i) {
        if (table->HandSlot(player, i)->card == nullptr) continue;
        chosenHandCard = table->HandSlot(player, i)->card;
        chosenHandSlot = i;
        break;
    }
    decided = 1;
}

void CHanafudaAgent::PrepareFieldChoice() {
    decided = 0;
    chosenFieldSlot = 0;
    CCardTable* table = Table();
    if (table == nullptr || chosenHandCard == nullptr) return;
    for (int32_t i = 0; i < kFieldSlots; ++i) {
        CCard* card = table->field[i].card;
        if (card == nullptr || card->month != chosenHandCard->month) continue;
        chosenFieldSlot = i;
        chosenFieldCard = card;
        return;
    }
}

void CHanafudaAgent::ChooseFieldCard() {
    CCardTable* table = Table();
    if (table == nullptr || chosenHandCard == nullptr) return;
    int32_t best = 0;
    for (int32_t i = 0; i < kFieldSlots; ++i) {
        CCard* card = table->field[i].card;
        if (card == nullptr || card->month != chosenHandCard->month || card->points < best) continue;
        chosenFieldCard = card;
        chosenFieldSlot = i;
        best = card->points;
        decided = 1;
    }
}

void CHanafudaAgent::UpdateCaptures() {
    captured = CollectCaptured(player);
    CHanafudaGame* game = GetHanafudaGame();
    if (game == nullptr || game->judge == nullptr) return;
    CYakuJudge& judge = *game->judge;
    combinations = judge.Completed(captured);
    // A count that has grown past its best is a new combination again, worth more.
    const struct {
        int32_t count;
        int32_t* best;
        uint32_t bit;
    } grown[3] = {{judge.CountAnimals(captured), &bestAnimals, kYakuAnimals},
                  {judge.CountRibbons(captured), &bestRibbons, kYakuRibbons},
                  {judge.CountChaff(captured), &bestChaff, kYakuChaff}};
    for (const auto& g : grown) {
        if (g.count <= *g.best) continue;
        *g.best = g.count;
        announced &= ~g.bit;
    }
}

uint32_t CHanafudaAgent::TakeNewCombinations(int32_t record) {
    uint32_t fresh = 0;
    for (uint32_t bit = kFirstYakuBit; bit >= kLastYakuBit; bit >>= 1) {
        if ((combinations & bit) == 0 || (announced & bit) != 0) continue;
        fresh |= bit;
        if (record == 1) announced |= bit;
    }
    if (fresh != 0) newCombination = 1;
    return fresh;
}

void CHanafudaAgent::ResetRound() {
    chosenHandCard = nullptr;
    chosenFieldCard = nullptr;
    decided = 0;
    captured = 0;
    chosenHandSlot = 0;
    chosenFieldSlot = 0;
    fieldCursorSide = 0;
    combinations = 0;
    announced = 0;
    newCombination = 0;
    bestAnimals = bestRibbons = bestChaff = 0;
}

// minimal for now: the CPU stops at its first combination; its judgement comes with the CPU opponent.
int32_t CHanafudaAgent::DecideStop(int32_t difficulty, int32_t score0, int32_t total0, int32_t total1) {
    (void)difficulty, (void)score0, (void)total0, (void)total1;
    if (decisionCache < 0) decisionCache = 1;
    return decisionCache;
}

void CHanafudaAgent::KoiKoiCue() { snd_cue::Play(VoiceSheet(level) << 16 | kAgentKoiKoiCue, nullptr, 0, 0); }

void CHanafudaAgent::ArmDelayedCue(uint32_t cue) {
    CHanafudaGame* game = GetHanafudaGame();
    if (game == nullptr) return;
    game->delayedCue = VoiceSheet(level) << 16 | cue;
    game->delayedCueArmed = 1;
    game->delayedCueTimer = 0;
}

void CHanafudaAgent::RoundStartCue() { ArmDelayedCue(kAgentRoundStartCue); }
void CHanafudaAgent::RoundWonCue() { ArmDelayedCue(kAgentRoundWonCue); }
void CHanafudaAgent::RoundLostCue() { ArmDelayedCue(kAgentRoundLostCue); }

// minimal for now: the card in the chosen hand slot (or the first one held) at the confirm button.
void CHanafudaPlayer::ChooseHandCard() {
    CHanafudaGame* game = GetHanafudaGame();
    CCardTable* table = Table();
    if (game == nullptr || table == nullptr || !ConfirmPressed(game->listener)) return;
    CardHandSlot* slot = table->HandSlot(0, chosenHandSlot);
    if (slot == nullptr || slot->card == nullptr) {
        CHanafudaAgent::ChooseHandCard();
        return;
    }
    chosenHandCard = slot->card;
    decided = 1;
}

// minimal for now: the field card chosen so far (the first match) at the confirm button.
void CHanafudaPlayer::ChooseFieldCard() {
    CHanafudaGame* game = GetHanafudaGame();
    if (game != nullptr && ConfirmPressed(game->listener)) decided = 1;
}

}  // namespace mngHanafuda
