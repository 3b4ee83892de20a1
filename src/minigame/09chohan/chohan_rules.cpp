/*
 * Decides what each throw yields: the dice, the companion's hint, the payout, the stake and the
 * bets unlocked. DrawDice fixes the faces and the parity first, and DrawHint and ComputePayout
 * then read that parity, so they must come after it. Reveal works the parity out again from the
 * dice before calling the pair. AfterSettleState reads the win and the money left by the
 * settlement to choose the next state.
 */
#include "src/minigame/09chohan/chohan_game.h"

#include "src/msg/scenario_state.h"
#include "src/save_data/save_data.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

namespace {

int32_t Percent() { return Random15() % 100; }

}  // namespace

void CChohanGame::StepHouseMode() {
    // Modes are drawn only when this count is 0. After a successful draw the next kHouseModeThrows
    // calls merely count down; after a failed one the old mode stays and the next throw tries
    // again.
    if (houseThrowsLeft > 0) {
        --houseThrowsLeft;
        return;
    }
    // A finished mode stays in force until a new one is drawn.
    if (Percent() < kHouseModeChance) {
        houseThrowsLeft = kHouseModeThrows;
        houseMode = Random15() % 5;
    }
}

void CChohanGame::DrawDice() {
    StepHouseMode();
    // Dropping the last decimal digit before taking the remainder gives 0 to 5, and adding 1 gives
    // a face: 1234 becomes 123, remainder 3, face 4.
    die1 = (Random15() / 10) % 6 + 1;
    die2 = (Random15() / 10) % 6 + 1;
    const int32_t sum = die1 + die2;
    // Mode 1 leans towards even sums and mode 2 towards odd ones, by flipping some throws of the
    // other kind. Mode 3 puts a 1 on one of the dice, and mode 4 makes some doubles.
    switch (houseMode) {
    case 1:
        if ((sum & 1) && Percent() < kHouseTiltChance) FlipParity();
        break;
    case 2:
        if (!(sum & 1) && Percent() < kHouseTiltChance) FlipParity();
        break;
    case 3:
        if (Percent() < kHouseTiltChance) {
            if ((Random15() & 1) == 0) die1 = 1;
            else die2 = 1;
        }
        break;
    case 4:
        if (Percent() < kHouseDoubleChance * biasFactor) die1 = die2;
        break;
    default:
        break;
    }
    // Taken after the house mode has had its way, since the mode may have changed either die.
    parity = (die1 + die2) & 1;
    if (shaker != nullptr) shaker->ShowFaces(die1, die2);
}

void CChohanGame::DrawHint() {
    if (!companionPresent || !CScenarioState::TestNamedFlag(kFlagCompanionHints, 1)) return;
    hintParity = Percent() < kHintTrueChance ? parity : 1 - parity;
    hintEvent = Percent() < kHintEventChance ? 1 : 0;
}

void CChohanGame::SetStakeFromRecords(int32_t recordedThrows) {
    choices = 2;
    if (CScenarioState::TestNamedFlag(kFlagOneNumberBet, 1)) choices = 3;
    if (CScenarioState::TestNamedFlag(kFlagTwoNumberBet, 1)) choices = 4;
    doubleUpUnlocked = CScenarioState::TestNamedFlag(kFlagDoubleUp, 1) ? 1 : 0;
    stake = recordedThrows < 10 ? 200 : recordedThrows < 20 ? 500 : recordedThrows < 30 ? 800 : 1000;
}

int32_t CChohanGame::CheckUnlock(int32_t recordedThrows) {
    // The throw just played is not in the record yet, so 4 recorded throws make this the fifth.
    // The else-chain grants at most one unlock per call; a player due several gets them on
    // successive calls.
    const int32_t n = recordedThrows + 1;
    lastUnlock = -1;
    if (n >= 5 && choices < 3) {
        choices = 3;
        CScenarioState::SetNamedFlag(kFlagOneNumberBet, 1);
        lastUnlock = 0;
    } else if (n >= 15 && choices < 4) {
        choices = 4;
        CScenarioState::SetNamedFlag(kFlagTwoNumberBet, 1);
        lastUnlock = 1;
    } else if (n >= 25 && !doubleUpUnlocked) {
        doubleUpUnlocked = 1;
        CScenarioState::SetNamedFlag(kFlagDoubleUp, 1);
        lastUnlock = 2;
    }
    return lastUnlock;
}

// With 3000 on the losing side and 2000 on the winning one, a stake of 100 returns (1.5 *
// kHouseCut + 1) * 100, stake included. A one-number hit adds 2 in place of 1, a two-number hit
// takes both pools whole, and a won double-up returns twice the amount.
void CChohanGame::ComputePayout() {
    const float cho = static_cast<float>(totalCho);
    const float han = static_cast<float>(totalHan);
    const float winning = parity == kCho ? cho : han;
    const float losing = parity == kCho ? han : cho;
    const float stakeF = static_cast<float>(amount);
    payout = 0;
    if (specialKind == kSpecialNone) {
        if (side == parity) {
            payout = doubleUpCount > 0 ? amount * 2
                                       : static_cast<int32_t>((losing / winning * kHouseCut + 1.0f) * stakeF);
        }
    } else if (specialKind == kSpecialOneNumber) {
        if (die1 == pickedNumbers[0] || die2 == pickedNumbers[0]) {
            payout = static_cast<int32_t>((losing / winning * kHouseCut + 2.0f) * stakeF);
            suspicionDelta += 5;
        }
    } else if (specialKind == kSpecialTwoNumbers) {
        const int32_t a = pickedNumbers[0];
        const int32_t b = pickedNumbers[1];
        if ((die1 == a && die2 == b) || (die1 == b && die2 == a)) {
            payout = static_cast<int32_t>(totalCho + totalHan);
            suspicionDelta += 30;
        }
    }
    won = payout > 0 ? 1 : 0;
    // The stake left the money when it was placed: after a loss the money shown is what remains.
    if (!won && g_pSaveData != nullptr) moneyShown = g_pSaveData->GetCounter(kMoneyCounter);
    net = won ? payout - amount : -amount;
}

int32_t CChohanGame::Reveal() {
    const int32_t lo = die1 < die2 ? die1 : die2;
    const int32_t hi = die1 < die2 ? die2 : die1;
    parity = (die1 + die2) & 1;
    // Numbers the 21 unordered pairs from 0 to 20, row by row from the lower die. For 2 and 5 the
    // rows before give 12 * 1 / 2 = 6, and 5 - 2 adds 3, so the pair is 9; 6 and 6 give 20.
    const int32_t pair = (13 - (lo - 1)) * (lo - 1) / 2 + hi - lo;
    talk.Show(kTalkPairCall, pair);
    if (history != nullptr) history->Add(die1, die2);
    return pair;
}

ChohanItemEffect CChohanGame::ApplyItemToThrow(int32_t itemId) {
    switch (itemId) {
    case 1:
        if (!((die1 + die2) & 1)) FlipParity();
        parity = kHan;
        return {true, 1};
    case 4:
        return {true, -1};
    case 466:
        die1 = 1;
        die2 = 1;
        parity = kCho;
        return {true, 2};
    case 467:
        if ((die1 + die2) & 1) FlipParity();
        parity = kCho;
        return {true, 0};
    case 468:
        itemBonusThrows = 8;
        return {true, 3};
    default:
        return {false, 5};
    }
}

int32_t CChohanGame::TwoNumberRefusalEntry() const {
    switch (stake) {
    case 200: return 6;
    case 500: return 7;
    case 800: return 8;
    default: return 9;
    }
}

}  // namespace NameChohan

namespace NameChohan {

void CChohanGame::SetUpMoney() {
    if (g_pSaveData == nullptr) return;
    moneyShown = g_pSaveData->GetCounter(kMoneyCounter);
    if (moneyShown < 1) {
        g_pSaveData->AddCounter(kMoneyCounter, kStartingGift, 0xF0000000u, 0, 4);
        // Read again so that the money shown includes the gift.
        moneyShown = g_pSaveData->GetCounter(kMoneyCounter);
    }
}

int32_t CChohanGame::AfterSettleState(bool levelChanged) const {
    // The order is the priority: a change of suspicion level comes before the double-up offer,
    // even after a win.
    if (levelChanged) return kStateSuspicionTalk;
    if (won && doubleUpUnlocked) return kStateDoubleUpOffer;
    // A lost last coin ends the visit instead of offering another throw.
    if (won || moneyShown > 0) return kStateUnlock;
    return kStateBroke;
}

}  // namespace NameChohan
