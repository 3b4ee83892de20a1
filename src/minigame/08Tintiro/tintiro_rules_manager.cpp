/*
 * Decides what the dice will show before they move, and settles the round afterwards. ChooseFaces
 * and ApplyItem write chosenFaces, while GetThrowCode judges dice.targetFaces, so a choice counts
 * once it has been copied there. ComputePayout must run before UpdatePayout: it stores the targets
 * and colours that UpdatePayout moves the chips towards and finally books. EndRound then reads the
 * booked bets and picks the next state.
 */
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

CTintiroEntity* CTintiroManager::FindEntity(int32_t seatId) const {
    if (player != nullptr && player->seatId == seatId) return player;
    for (int32_t i = 2; i >= 0; --i)
        if (opponents[i] != nullptr && opponents[i]->seatId == seatId) return opponents[i];
    return nullptr;
}

int32_t CTintiroManager::GetThrowCode() const {
    // The flag outranks the faces, because a throw out of the bowl still carries three ordinary
    // faces.
    if (roundFlags & kRoundOutOfBowl) return kCodeOutOfBowl;
    return RollCode(dice.targetFaces[0], dice.targetFaces[1], dice.targetFaces[2]);
}

int32_t CTintiroManager::GetChosenCode() const { return RollCode(chosenFaces[0], chosenFaces[1], chosenFaces[2]); }

void CTintiroManager::SetChosen(int32_t a, int32_t b, int32_t c) {
    chosenFaces[0] = a;
    chosenFaces[1] = b;
    chosenFaces[2] = c;
}

void CTintiroManager::RollChosen() {
    // Three separate draws, in die order.
    const int32_t a = RollDie();
    const int32_t b = RollDie();
    const int32_t c = RollDie();
    // The draws are not written as arguments of this call, since C++ leaves the order of
    // evaluating arguments open.
    SetChosen(a, b, c);
}

void CTintiroManager::RollChosenUntil(int32_t code) {
    // The code must be one that faces can form (0, 11-16, 21-28); kCodeOutOfBowl would loop for
    // ever. Rerolling whole throws leaves it to chance which die shows the point.
    do RollChosen(); while (GetChosenCode() != code);
}

void CTintiroManager::RollChosenUntilScoring() {
    do RollChosen(); while (GetChosenCode() == kCodeNoScore);
}

void CTintiroManager::ChooseFaces(int32_t thrower, int32_t next) {
    // This test precedes the item effects, so an opponent due to throw again scores nothing even
    // while an item is active.
    if (thrower == next) {
        // The same seat throws again: this throw must score nothing.
        RollChosenUntil(kCodeNoScore);
        return;
    }
    if ((itemFlags & kItemOpponentsOneTwoThree) && thrower != kPlayerSeat) {
        SetChosen(1, 2, 3);
        return;
    }
    if ((itemFlags & kItemOpponentsOutOfBowl) && thrower != kPlayerSeat) {
        RollChosen();
        dice.StartOutOfBowl(thrower);
        // RollCode cannot yield kCodeOutOfBowl from faces, so this flag is what makes GetThrowCode
        // report it.
        roundFlags |= kRoundOutOfBowl;
        return;
    }
    RollChosen();
    const CTintiroEntity* seat = FindEntity(thrower);
    int32_t kind = seat ? seat->kind : 0;
    if (kind < 0 || kind >= kOddsKinds) kind = 0;  // an unknown kind throws unsteered
    const int32_t* row = kOddsTable[kind];

    const bool third = throws >= 2;
    int32_t h;
    if (third) {
        h = Random15() % 216;
    } else if (row[0] == kOddsNone) {
        // A first threshold of 999 needs its own case: the loop below draws at most 215 and would
        // never reach it.
        h = kOddsNone;
    } else if (row[0] > 0) {
        // The seat does not throw again, so draws in the no-score share are rejected. With a first
        // threshold of 27, h ends up between 27 and 215.
        do h = Random15() % 216; while (h < row[0]);
    } else {
        h = 0;
    }

    // For kind 8, h = 180 is not below 180 but is below 181, which gives class 23 and the faces 3,
    // 3, 3.
    const int32_t cls = ClassifyOdds(row, h);
    if (cls >= 21 && cls <= 26) {
        const int32_t f = cls - 20;
        SetChosen(f, f, f);
    } else if (cls == kCodeOneTwoThree) {
        SetChosen(1, 2, 3);
    } else if (cls == kCodeFourFiveSix) {
        SetChosen(4, 5, 6);
    } else if (cls == kClassFreeRoll) {
        if (third) RollChosen();
        else RollChosenUntilScoring();
    } else {
        RollChosenUntil(cls);
    }
}

int32_t CTintiroManager::PopPlannedThrower() {
    const int32_t seat = throwerPlan[planRead];
    // The entry comes round again twelve throws later: plan it from the three before it.
    const auto at = [this](int32_t back) { return throwerPlan[(planRead - back + kPlanSlots) % kPlanSlots]; };
    // These slots were replanned on the latest pops, so they hold the newest end of the plan. At
    // planRead 0 they are slots 11, 10 and 9.
    const int32_t p1 = at(1), p2 = at(2), p3 = at(3);
    // Three equal seats force a change, which caps a run at three: after 3, 3, 3 comes seat 0.
    // Otherwise the last seat repeats about half the time.
    if (p1 == p2 && p2 == p3) throwerPlan[planRead] = (p1 + 1) % 4;
    else throwerPlan[planRead] = Random15() % 100 < 50 ? (p1 + 1) % 4 : p1;
    planRead = (planRead + 1) % kPlanSlots;
    return seat;
}

void CTintiroManager::SkipPlayersPlannedThrows() {
    // Bounded by the ring's size, so a plan that holds only the player cannot loop for ever.
    for (int32_t n = 0; n < kPlanSlots && throwerPlan[planRead] == kPlayerSeat; ++n) {
        // The slot at the cursor is checked again after each start, so skipping stops at the first
        // one planned for an opponent.
        StartPlannedThrow();
    }
}

void CTintiroManager::ApplyItem(int32_t value) {
    const bool playerIsBanker = banker != nullptr && banker == player;
    switch (value) {
    case 466:
        itemFlags |= kItemUsed | kItemTripleOnesDice;
        SetDiceModel(TintiroDiceModel::kTripleOnes);
        SkipPlayersPlannedThrows();
        SetChosen(1, 1, 1);
        break;
    case 483:
        // The effect needs the player to hold the bank, but the item counts as used either way.
        // Returning here leaves the dice's faces alone.
        if (playerIsBanker) itemFlags |= kItemOpponentsOneTwoThree;
        itemFlags |= kItemUsed;
        return;
    case 484: {
        itemFlags |= kItemUsed | kItemPlayerTriple;
        SkipPlayersPlannedThrows();
        // Gives 2 to 6, so this item cannot produce triple ones.
        const int32_t a = Random15() % 5 + 2;
        SetChosen(a, a, a);
        break;
    }
    case 485:
        if (playerIsBanker) itemFlags |= kItemOpponentsOutOfBowl;
        itemFlags |= kItemUsed;
        return;
    default:
        return;
    }
    // Reached by the two items that fix the player's faces; without the copy GetThrowCode would
    // still judge the old ones.
    for (int32_t i = 0; i < 3; ++i) dice.targetFaces[i] = chosenFaces[i];
}

void CTintiroManager::ComputePayout() {
    if (banker == nullptr) return;
    const int32_t bankerCode = banker->rollCode;
    const bool open = IsOpenPoint(bankerCode);
    int32_t s = 0;
    for (int32_t i = 0; i < 3; ++i) {
        CTintiroEntity* p = players[i];
        if (p == nullptr) continue;
        // The stake is cut to whole units before it is multiplied, while the target below starts
        // from the uncut bet.
        const int32_t e = static_cast<int32_t>(p->bet);
        const Settlement st = Settle(bankerCode, p->rollCode, e);
        s += st.bankerShare;
        playerTargets[i] = p->bet + static_cast<float>(st.change);
        playerColours[i] = ColourOf(st.change);
        if (open) p->label = PlayerLabelAgainstPoint(bankerCode, p->rollCode);
        else p->label = BankerWinsOutright(bankerCode) ? kLabelLost : kLabelWon;
    }
    // With an open point the banker can beat one player and lose to another, so its label is left
    // as it was.
    if (!open) banker->label = BankerWinsOutright(bankerCode) ? kLabelWon : kLabelLost;
    bankerTarget = banker->bet + static_cast<float>(s);
    bankerColour = ColourOf(s);
}

void CTintiroManager::SetSeatsFromTargets() {
    // Needs a banker; UpdatePayout returns early without one. Setting shown and real bets together
    // ends the movement on the exact targets.
    banker->shownBet = banker->bet = bankerTarget;
    banker->colour = bankerColour;
    for (int32_t i = 0; i < 3; ++i) {
        if (players[i] == nullptr) continue;
        players[i]->shownBet = players[i]->bet = playerTargets[i];
        players[i]->colour = playerColours[i];
    }
}

int32_t CTintiroManager::UpdatePayout(bool skip) {
    if (banker == nullptr) return 1;
    constexpr float kFrame = 1.0f / 60.0f;
    if (skip) {
        SetSeatsFromTargets();
        timer += kFrame;
        // The targets are written again on each frame of this wait, which lasts about four seconds
        // at 60 frames a second.
        if (timer <= 4.0f) return 0;
        // The timer starts the next state's count at 0, which books the settlement on its first frame.
        timer = 0.0f;
        payoutWaits = 0;
        payoutIndex = 0;
        return 1;
    }
    int32_t done = 0;
    bool moving = false;
    if (IsOpenPoint(banker->rollCode)) {
        // Player by player, with a hold after each transfer.
        if (payoutIndex < 0 || payoutIndex > 2) payoutIndex = 0;
        CTintiroEntity* p = players[payoutIndex];
        const float d = p ? static_cast<float>(static_cast<int32_t>(playerTargets[payoutIndex] - p->bet)) : 0.0f;
        // An empty seat counts as arrived with a change of 0, so its turn passes after the usual
        // hold.
        const int32_t playerArrived = p ? p->MoveShownBet(d) : 1;
        const int32_t bankerArrived = banker->MoveShownBet(-d);
        if (playerArrived && bankerArrived) {
            timer += kFrame;
            if (timer > 0.5f) {
                timer = 0.0f;
                // Each transfer is booked before the next begins, so the banker's next move starts
                // from the new bet.
                banker->shownBet = banker->bet = banker->bet - d;
                if (p) p->shownBet = p->bet = p->bet + d;
                if (++payoutIndex > 2) {
                    payoutIndex = 0;
                    // Puts the seats on their exact targets and hands out the colours after the
                    // last transfer.
                    SetSeatsFromTargets();
                    done = 1;
                }
            }
        } else {
            moving = true;
        }
    } else {
        int32_t arrived = banker->MoveShownBet(bankerTarget);
        // The &= calls MoveShownBet for each seated player on every frame; a short-circuiting &&
        // would hold the others back until the earlier ones had arrived.
        for (int32_t i = 0; i < 3; ++i)
            if (players[i]) arrived &= players[i]->MoveShownBet(playerTargets[i] - players[i]->bet);
        if (arrived) {
            SetSeatsFromTargets();
            done = 1;
        } else {
            moving = true;
        }
    }
    if (moving) {
        // The tick sounds on every third moving frame, and a frame without movement restarts the
        // count.
        if (++payoutWaits > 2) {
            payoutWaits = 0;
            sound.Play(tickCue);
        }
    } else {
        payoutWaits = 0;
    }
    return done;
}

namespace {

// Chips still on the table keep a seat in the game, so both amounts must be used up.
bool IsBroke(const CTintiroEntity* seat) { return seat->holdings <= 0 && seat->bet <= 0.0f; }

}  // namespace

void CTintiroManager::EndRound() {
    // The round's effects end; the used bit stays, so no second item this visit.
    itemFlags &= ~kItemRoundEffects;
    if (banker == nullptr || player == nullptr) return;
    const bool playerIsBanker = banker == player;
    // The player is checked before the opponents, so its loss is the one announced when several
    // seats are broke.
    if (IsBroke(player)) {
        // The state changes whether or not the talk can start, unlike the bank pass and the
        // question below.
        state = kStateBroke;
        message.Say(playerIsBanker ? opponents[0] : banker, 15);
        sound.PlaySeatCall(player->kind, kCallLose);
        return;
    }
    for (CTintiroEntity* o : opponents) {
        if (o != nullptr && IsBroke(o)) {
            state = kStateBroke;
            message.Say(o, 14);
            sound.PlaySeatCall(o->kind, kCallLose);
            return;
        }
    }
    const CTintiroEntity* first = players[0];
    // The bank moves to players[0], so it has been round the table once that seat is the first
    // banker again. With firstBanker 2 and players 3, 0, 1, it passes to 3, 0 and 1 before the
    // question comes.
    if (first != nullptr && first->seatId != firstBanker) {
        int32_t started;
        if (first == player) {
            started = message.Say(banker, 11);
            if (started) sound.PlaySeatCall(banker->kind, kCallBankPasses);
        } else {
            started = message.Say(banker, 12);
        }
        // A talk that cannot start yet is tried again on the next frame.
        if (started) state = kStateBankPasses;
        return;
    }
    const CTintiroEntity* speaker = playerIsBanker ? opponents[0] : banker;
    // The choice opens with its question: asked again next frame when no talk can start yet, since the
    // go-on-or-leave state waits for the choice and would wait for ever.
    if (message.Say(speaker, 13) == 0) return;
    if (speaker != nullptr) sound.PlaySeatCall(speaker->kind, kCallGoOn);
    state = kStateGoOnOrLeave;
}
