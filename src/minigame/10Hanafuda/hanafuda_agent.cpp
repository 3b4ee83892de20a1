/*
 * Plays an agent's side of a hanafuda round: it picks a hand card, picks the field card to match,
 * tracks the captures and decides whether to stop. BeginTurn derives the one-away flags of both
 * sides from the captured cards, and several of the rules that ChooseHandCard tries in turn depend
 * on them. The field choice matches by month, so it needs the hand card chosen first.
 * UpdateCaptures has to run before TakeNewCombinations, which reports from the flags stored there.
 */
#include "src/minigame/10Hanafuda/hanafuda_agent.h"

#include "src/minigame/10Hanafuda/hanafuda_card.h"
#include "src/minigame/10Hanafuda/hanafuda_game.h"
#include "src/minigame/10Hanafuda/hanafuda_input.h"
#include "src/minigame/10Hanafuda/hanafuda_judge.h"
#include "src/minigame/10Hanafuda/hanafuda_player.h"
#include "src/minigame/10Hanafuda/hanafuda_table.h"
#include "src/snd_sys_cue/snd_cue.h"

#include <bit>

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

// Levels outside 0 to 3 are clamped, so level 5 uses the sheet of level 3. The cue methods put the
// sheet in the upper 16 bits and the cue number in the lower 16.
uint32_t VoiceSheet(int32_t level) { return kAgentVoiceSheet + uint32_t(level < 0 ? 0 : level > 3 ? 3 : level); }

}  // namespace

// Builds a mask with bit i set for card i of the deck. An owner other than 0 or 1 selects the
// cards nobody owns, and without a game or deck the mask is empty.
uint64_t CHanafudaAgent::CollectCaptured(int32_t owner) {
    const CHanafudaGame* game = GetHanafudaGame();
    if (game == nullptr || game->deck == nullptr) return 0;
    const int32_t who = owner == 0 || owner == 1 ? owner : kNobody;
    uint64_t mask = 0;
    // The shifted one is 64 bits wide because card indices go past 31, where a plain int shift
    // would be undefined.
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
        // This reads the mask stored by the last UpdateCaptures, while the opponent's is collected
        // afresh. The opponent is taken to be owner 0.
        ownOneAway = game->judge->OneAway(captured);
        opponentOneAway = game->judge->OneAway(CollectCaptured(0));
    }
}

CHanafudaAgent::Rule CHanafudaAgent::ruleTable[kAgentRuleCount] = {};

CHanafudaAgent::CHanafudaAgent(int32_t player, int32_t level, uint32_t ruleMask)
    : player(player), level(level), ruleMask(ruleMask) {
    ruleTable[0] = &CHanafudaAgent::RuleSakeCup;
    ruleTable[1] = &CHanafudaAgent::RuleBlockSakeViewing;
    ruleTable[2] = &CHanafudaAgent::RuleBlockOpponent;
    ruleTable[3] = &CHanafudaAgent::RuleCompleteOwn;
    ruleTable[4] = &CHanafudaAgent::RuleTakeChaff;
    ruleTable[5] = &CHanafudaAgent::RuleTakeBestCard;
    ruleTable[6] = &CHanafudaAgent::RulePlayLowestCard;
}

// An empty slot leaves the earlier choice untouched, so callers may try slots without checking
// them first.
void CHanafudaAgent::ChooseHandSlot(int32_t slot) {
    CCardTable* table = Table();
    CardHandSlot* hand = table != nullptr ? table->HandSlot(player, slot) : nullptr;
    if (hand == nullptr || hand->card == nullptr) return;
    chosenHandCard = hand->card;
    chosenHandSlot = slot;
}

// Tries the enabled rules in table order and stops at the first that leaves a hand card chosen.
// The rules' return values are ignored here; only chosenHandCard counts, which is why it is
// cleared first.
void CHanafudaAgent::ChooseHandCard() {
    chosenHandCard = nullptr;
    for (int32_t i = 0; i < kAgentRuleCount; ++i) {
        const Rule rule = ruleTable[i];
        // Rule 0 is switched by the top bit and later rules by the bits below it: rule 6 needs 1
        // << 25, or 0x02000000.
        if ((ruleMask & (1u << (31 - i))) == 0 || rule == nullptr) continue;
        // Called through a copy: g++ 12's bounds check misreads a call straight out of the member-pointer
        // array as an index out of range.
        (this->*rule)();
        if (chosenHandCard != nullptr) {
            decided = 1;
            return;
        }
    }
    // When no rule chose anything, the first occupied slot is played. With an empty hand the card
    // stays null, yet decided is still set.
    CCardTable* table = Table();
    for (int32_t i = 0; table != nullptr && i < kHandSlots; ++i) {
        if (table->HandSlot(player, i) == nullptr || table->HandSlot(player, i)->card == nullptr) continue;
        ChooseHandSlot(i);
        break;
    }
    decided = 1;
}

int32_t CHanafudaAgent::HandCount() const {
    CCardTable* table = Table();
    int32_t n = 0;
    for (int32_t i = 0; table != nullptr && i < kHandSlots; ++i) {
        const CardHandSlot* slot = table->HandSlot(player, i);
        if (slot != nullptr && slot->card != nullptr) ++n;
    }
    return n;
}

// Looks for a hand card that shares its month with a field card carrying one of the given bits.
// The month mask and points filter the hand card, the bits test the field card, and -1 switches
// either filter off. The search goes on after a match, so if slots 1 and 4 both qualify, slot 4 is
// chosen.
bool CHanafudaAgent::CaptureByFlag(int32_t monthMask, uint32_t bits, int32_t points) {
    CCardTable* table = Table();
    if (table == nullptr) return false;
    bool any = false;
    for (int32_t i = 0; i < kHandSlots; ++i) {
        const CardHandSlot* slot = table->HandSlot(player, i);
        if (slot == nullptr || slot->card == nullptr) break;
        const CCard* card = slot->card;
        // The range check keeps the shift within a 32-bit int. With the mask 1 << 5 | 1 << 6 | 1
        // << 9, month 6 passes and month 7 is skipped.
        if (monthMask != -1 && (card->month < 0 || card->month > 30 || (monthMask & (1 << card->month)) == 0)) continue;
        if (points != -1 && card->points != points) continue;
        for (const CardFieldSlot& f : table->field) {
            if (f.card == nullptr || f.card->month != card->month || (f.card->yakuBits & bits) == 0) continue;
            ChooseHandSlot(i);
            any = true;
            break;
        }
    }
    return any;
}

namespace {
constexpr int32_t kSakeCupMonth = 8;
constexpr int32_t kCherryMonth = 2;
constexpr int32_t kMoonMonth = 7;
constexpr int32_t kBoarDeerButterflyMonths = 1 << 5 | 1 << 6 | 1 << 9;
}  // namespace

bool CHanafudaAgent::CaptureBoarDeerButterfly() { return CaptureByFlag(kBoarDeerButterflyMonths, 0x01000000, -1); }

bool CHanafudaAgent::RuleSakeCup() { return CaptureByFlag(1 << kSakeCupMonth, kYakuSakeBits, -1); }

bool CHanafudaAgent::RuleBlockSakeViewing() {
    // Acts only while the opponent's flags from BeginTurn hold a sake combination; otherwise the
    // next rule gets its turn.
    if ((opponentOneAway & kYakuSakeBits) == 0) return false;
    return CaptureByFlag(1 << kCherryMonth | 1 << kMoonMonth, kYakuSakeBits, -1);
}

bool CHanafudaAgent::RuleBlockOpponent() { return CaptureChain(opponentOneAway); }
bool CHanafudaAgent::RuleCompleteOwn() { return CaptureChain(ownOneAway); }
bool CHanafudaAgent::RuleTakeChaff() { return CaptureByFlag(-1, kYakuChaff, 0); }

// Walks the combinations in table order and, for each flagged in oneAway, tries the matching
// capture. A flag whose capture finds no pair falls through to the next entry, so the order sets
// the priority.
bool CHanafudaAgent::CaptureChain(uint32_t oneAway) {
    // The sake combinations have rules of their own and are left out here.
    const struct {
        uint32_t flag;
        bool (CHanafudaAgent::*capture)();
    } chain[] = {{kYakuFiveLights, &CHanafudaAgent::CaptureLight},
                 {kYakuFourLights, &CHanafudaAgent::CaptureLight},
                 {kYakuRainyFourLights, &CHanafudaAgent::CaptureLight},
                 {kYakuThreeLights, &CHanafudaAgent::CaptureLight},
                 {kYakuBoarDeerButterfly, &CHanafudaAgent::CaptureBoarDeerButterfly},
                 {kYakuRedPoems, &CHanafudaAgent::CaptureRedRibbon},
                 {kYakuBlueRibbons, &CHanafudaAgent::CaptureBlueRibbon},
                 {kYakuAnimals, &CHanafudaAgent::CaptureAnimal},
                 {kYakuRibbons, &CHanafudaAgent::CaptureRibbon},
                 {kYakuChaff, &CHanafudaAgent::RuleTakeChaff}};
    for (const auto& step : chain)
        if ((oneAway & step.flag) != 0 && (this->*step.capture)()) return true;
    return false;
}

bool CHanafudaAgent::RuleTakeBestCard() {
    CCardTable* table = Table();
    if (table == nullptr) return false;
    // The best starts at 0, so the first pair met is taken; a later one only by a hand card worth at least
    // the best field card so far.
    int32_t best = 0;
    bool any = false;
    for (int32_t i = 0; i < kHandSlots; ++i) {
        const CardHandSlot* slot = table->HandSlot(player, i);
        if (slot == nullptr || slot->card == nullptr) break;
        for (const CardFieldSlot& f : table->field) {
            if (f.card == nullptr || f.card->month != slot->card->month || slot->card->points < best) continue;
            ChooseHandSlot(i);
            best = f.card->points;
            any = true;
        }
    }
    return any;
}

// The fallback for a hand without a useful capture: it ignores the field and picks the card with
// the fewest points. On equal points the lower slot stays, because only a strictly smaller value
// replaces it.
bool CHanafudaAgent::RulePlayLowestCard() {
    CCardTable* table = Table();
    if (table == nullptr) return false;
    int32_t lowest = -1;
    for (int32_t i = 0; i < kHandSlots; ++i) {
        const CardHandSlot* slot = table->HandSlot(player, i);
        if (slot == nullptr || slot->card == nullptr) continue;
        if (lowest < 0 || slot->card->points < table->HandSlot(player, lowest)->card->points) lowest = i;
    }
    if (lowest < 0) return false;
    ChooseHandSlot(lowest);
    return true;
}

// Preselects the first field card of the hand card's month but leaves decided at 0, so the choice
// is still open.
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
        // A card equal to the best still replaces it, so of two cards worth 10 the one in the
        // later slot is taken. Starting from 0 lets a card worth nothing qualify too.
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
        // Clearing the bit makes TakeNewCombinations report the combination again. If the best
        // chaff count was 10 and is now 11, the flag counts as fresh once more, provided the judge
        // still lists it as completed.
        announced &= ~g.bit;
    }
}

// Returns the completed combinations not yet announced, checking bits 30 down to 17. Only record 1
// marks them as announced; with another value the same flags come back on the next call.
// newCombination is set in both cases.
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
    // The best counts must go back with the announced flags. If 12 chaff were kept from the last
    // round, growth from 10 to 11 in the new one would go unreported.
    bestAnimals = bestRibbons = bestChaff = 0;
}

// Returns 1 to stop and 0 to play on. The first answer is cached, and since 0 is a valid answer,
// only a negative cache leads to a new decision.
int32_t CHanafudaAgent::DecideStop(int32_t difficulty, int32_t score0, int32_t total0, int32_t total1) {
    if (decisionCache >= 0) return decisionCache;
    const CHanafudaGame* game = GetHanafudaGame();
    const int32_t remaining = game != nullptr ? game->rounds - game->round : 0;
    const int32_t hand = HandCount();
    const int32_t own = score;
    int32_t stop = 0;
    if (remaining == 0) {
        // The last round: stop once the match is won, or drawn with nothing left to play for.
        stop = hand < 2 ? total1 + own >= score0 : total1 + own > score0;
    } else {
        const bool late = remaining <= 2;
        switch (difficulty) {
            // At total1 of 7 this stops with two cards in hand and plays on with three.
            case 0: stop = hand < 3 && total1 >= 7; break;
            case 1: stop = hand <= 1 || (late ? own >= score0 : total1 >= 5); break;
            case 2: stop = late ? own >= score0 || total1 >= 7 : total1 >= 7 || total0 >= 5; break;
            case 3:
                // The popcount is the number of flags that differ between the completed
                // combinations and the one-away flags from BeginTurn.
                stop = late ? own >= score0 || total1 >= 7
                            : total0 != 0 || (total1 >= 7 && std::popcount(combinations ^ ownOneAway) <= 3);
                break;
            default: stop = 0; break;
        }
    }
    decisionCache = stop;
    return decisionCache;
}

void CHanafudaAgent::KoiKoiCue() { snd_cue::Play(VoiceSheet(level) << 16 | kAgentKoiKoiCue, nullptr, 0, 0); }

// The game holds a single delayed cue, so arming another replaces the pending one and restarts its
// timer. KoiKoiCue bypasses this and plays at once.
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

}  // namespace mngHanafuda
