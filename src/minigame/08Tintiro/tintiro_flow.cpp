/*
 * Runs a dice table for the player and three opponents as a state machine. RunState hands the
 * current state to a handler, which returns early until its wait is over and then sets the next
 * state. A round goes from the stakes to the banker's throw and, unless that roll decides
 * everything, to the players' throws, then to payout and settlement. The handlers share timer,
 * throws and roundFlags, so a handler must leave timer at 0 for the one that follows. Leaving goes
 * through a fade before the mission is told to finish.
 */
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/action/screen_fade.h"
#include "src/cse/layout.h"
#include "src/minigame/08Tintiro/tintiro_manager.h"
#include "src/minigame/08Tintiro/tintiro_records.h"
#include "src/minigame/08Tintiro/tintiro_rules.h"
#include "src/mission/mission.h"
#include "src/mission/mission_flags.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/util/pad_vibration.h"
#include "src/wanderer/random15.h"

using namespace tintiro;

namespace {

// Timers that add kFrame count seconds on the footing of 60 calls a second, not measured time: a
// wait of 2.0f is about 120 frames, and it stands still on a frame where RunState is not called.
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kAmbienceStream = "data/sound/stream/amb_toba.aix";
constexpr int32_t kAmbienceFadeFrames = 120;
constexpr int32_t kLeaveFadeFrames = 300;
constexpr uint32_t kCueCountEnd = 0x950022;
constexpr uint32_t kCueCountSeat = 0x950023;
constexpr uint32_t kCueBigResult = 0x950014;
constexpr uint32_t kCuePointResult = 0x950015;
constexpr uint32_t kCueNoResult = 0x950016;
constexpr uint32_t kCuePlayerPrompt = 0x950013;
constexpr uint32_t kButtonItems = 1u << 3;

// The mask with 31 keeps the shift below the width of the 32-bit value; a longer shift would be
// undefined.
bool Confirmed(CSIXAXISListener* listener) { return ListenerPressed(listener, 1u << (ConfirmButtonIndex & 31)) != 0; }

}  // namespace

// Returns 1 when it has taken over the state, and the caller must then do nothing more with the
// table that frame. Update calls it too, because RunState is not reached in kStateStart until both
// layouts are built.
int32_t CTintiroManager::LeaveIfLoadFailed() {
    bool failed = dice.HasFailed();
    for (int32_t i = 0; i < 2; ++i)
        if (!layoutsBuilt[i] && layouts[i] != nullptr && layouts[i]->HasFailed()) failed = true;
    if (!failed) return 0;
    // Nothing of the table can run: say so and leave through the mission end rather than wait for ever.
    message.ShowLoadError();
    ScreenFadeReset();
    ScreenFadeStart(kLeaveFadeFrames, 1.0f, -1);
    // Goes straight to the fade and past kStateLeaving, which would record a story goal for a
    // visit that never began.
    state = kStateFadingOut;
    return 1;
}

// Runs once, when kStateStart has found the dice, the sound and both layouts ready, and hands
// layouts[0] to every seat.
void CTintiroManager::SetupVisit() {
    // Cleared before ReadStoryGoal because the same word carries the goal bits that the destructor
    // tests; clearing it afterwards would wipe them.
    roundFlags = 0;
    ReadStoryGoal();
    itemFlags = 0;
    dice.LinkSound(&sound);
    SetDiceModel(TintiroDiceModel::kOrdinary);
    for (CDiceEntity* d : diceEntities)
        if (d != nullptr) d->MoveTo(10.0f, 20.0f, 10.0f);
    payoutRate = ChoosePayoutRate(TintiroPlayCount());
    if (auto* hodan = dynamic_cast<CTintiroHodan*>(player)) {
        hodan->SetupPlayer(layouts[0]);
        hodan->seatId = kPlayerSeat;
        hodan->SetProtagonist();
    }
    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
        if (s != nullptr) s->layout = layouts[0];
    if (sound.IsEmpty()) {
        // Three different opponents out of rows 1-9 of the opponent table, each holding what the player
        // holds rounded up to a hundred, at most 10,000.
        const int32_t held = player != nullptr ? player->holdings : 0;
        // Holdings of 1,250 give 1249 / 100 + 1 = 13, so 1,300, while an exact 1,200 stays 1,200.
        // Holdings of 0 give -1 / 100 = 0 and so 100, because integer division drops towards zero.
        int32_t rounded = (held - 1) / 100 + 1;
        if (rounded > 100) rounded = 100;
        int32_t rows[3] = {};
        int32_t kinds[3] = {};
        for (int32_t i = 0; i < 3; ++i) {
            bool taken;
            do {
                // Row 0 can be drawn but is refused. The comparison goes by talkId and not by row,
                // so two rows that share a talkId cannot sit at one table; rows 1-9 must hold at
                // least three different talkIds or this loop would not end.
                rows[i] = Random15() % 10;
                taken = rows[i] == 0;
                for (int32_t j = 0; j < i; ++j)
                    taken = taken || kTintiroOpponents[rows[j]].talkId == kTintiroOpponents[rows[i]].talkId;
            } while (taken);
            kinds[i] = kTintiroOpponents[rows[i]].kind;
            if (auto* enemy = dynamic_cast<CTintiroEnemy*>(opponents[i])) {
                enemy->SetupOpponent(layouts[0]);
                enemy->seatId = i + 1;
                enemy->Fill(rows[i], rounded * 100);
            }
        }
        sound.Fill(kinds);
    }
    holdingsAtStart = player != nullptr ? player->holdings : 0;
    message.Reset();
    state = kStateStart;
    throws = 0;
    currentPlayer = 0;
    payoutIndex = 0;
    timer = 0.0f;
    bankerTarget = 0.0f;
    bankerColour = 0;
    for (int32_t i = 0; i < 3; ++i) {
        playerTargets[i] = 0.0f;
        playerColours[i] = 0;
    }
    SetChosen(1, 1, 1);
    resultDelay = 1.0f;
    tickCue = 0x950020;
    returnState = 0;
}

// A case that changes the state returns, so the new state first runs on the next frame. talking is
// sampled before anything is said in this frame.
void CTintiroManager::RunState() {
    const bool talking = message.IsTalkRunning();
    switch (state) {
    case kStateStart: {
        // One value is drawn and dropped on every frame spent waiting here, so the draws that
        // follow depend on how long the loading took.
        Random15();
        if (LeaveIfLoadFailed()) return;
        if (!dice.IsReady() || !sound.IsReady() || !layoutsBuilt[0] || !layoutsBuilt[1]) return;
        SetupVisit();
        for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
            if (s != nullptr) s->SetRollCode(0);
        // Both conditions are needed: a player whose last money is already in bet may still play.
        if (player == nullptr || (player->holdings < 1 && player->bet <= 0.0f)) {
            message.Say(opponents[0], 15);
            state = kStateBroke;
            return;
        }
        ambience = static_cast<int32_t>(snd_stream::PlayAixFade(kAmbienceStream, 0, 100, 1, 0, 0, 0));
        CountTintiroVisit();
        message.Say(player, 1);
        state = 3;
        return;
    }
    case 3: case 4: case 5: case 6: UpdateBankerDraw(); return;
    case 7: case 8: case 9: UpdateBetting(); return;
    case 10: UpdateCpuThrow(banker); return;
    case 11: case 12: case 13: case 15: case 16: case 17: UpdateThrowResult(); return;
    case kStateCpuThrow: UpdateCpuThrow(players[currentPlayer]); return;
    case kStatePlayerThrow: case 20: UpdatePlayerThrow(); return;
    case 21: NextPlayer(); return;
    case kStatePayout: case 23:
        // The payout is called on talking frames too and is told so, where the next states simply
        // wait for the talk to end.
        if (UpdatePayout(!talking) != 0) state = 24;
        return;
    case 24: {
        if (talking) return;
        // A timer of exactly 0 marks the first frame in this state, so the settlement is applied
        // once. Arriving here with any other value would skip it.
        if (timer == 0.0f) {
            for (CTintiroEntity* s : {banker, players[0], players[1], players[2]})
                if (s != nullptr) s->ApplySettlement();
        }
        timer += kFrame;
        if (timer < 2.0f) return;
        // If EndRound leaves the state at 24 it is called again on the next frame; the timer then
        // stays above 2, so the settlement is not repeated.
        EndRound();
        // The next state counts its own time from 0.
        if (state != 24) timer = 0.0f;
        return;
    }
    case kStateBankPasses:
        if (talking) return;
        PassBank();
        ResetPanelsAfterPass();
        PrepareThrow(banker);
        state = 7;
        return;
    case kStateGoOnOrLeave: {
        // choice is 0 until an answer is given; 1 leaves and any other value plays on. It is
        // zeroed as it is taken, so an old answer cannot settle the next question.
        if (talking || message.choice == 0) return;
        const int32_t choice = message.choice;
        message.choice = 0;
        if (choice == 1) {
            message.Close();
            state = kStateLeaving;
        } else {
            PassBank();
            ResetPanelsAfterPass();
            PrepareThrow(banker);
            message.Close();
            state = 7;
        }
        return;
    }
    case kStateLeaving:
        // -1 stands for no stream. The stop is thus asked for once although this state lasts two
        // seconds, and the destructor then leaves the stream alone.
        if (ambience != -1) {
            snd_stream::Stop(uint32_t(ambience), kAmbienceFadeFrames);
            ambience = -1;
        }
        RecordStoryGoal(player != nullptr ? player->holdings : 0);
        // The destructor answers "not met" only while a goal bit is set, so clearing the bits
        // leaves the answer to RecordStoryGoal.
        roundFlags = 0;
        timer += kFrame;
        if (timer < 2.0f) return;
        timer = 0.0f;
        message.Close();
        ScreenFadeReset();
        ScreenFadeStart(kLeaveFadeFrames, 1.0f, -1);
        state = kStateFadingOut;
        return;
    case kStateFadingOut:
        // The fade is moved on from here, so RunState has to be called in this state even when a
        // layout was never built.
        ScreenFadeUpdate();
        if (!ScreenFadeIsDone()) return;
        // A table that leaves while its mission still starts (its files could not be read) waits until the
        // mission can take the end: asked during the switch, the request for the field would be dropped and
        // the player left at a table that has gone.
        if (!CanRequestMission()) return;
        if (CMission* mission = GetCurrentMission()) mission->Finish(true);
        state = kStateLeft;
        return;
    case kStateBroke:
        RecordStoryGoal(player != nullptr ? player->holdings : 0);
        roundFlags = 0;
        if (talking) return;
        timer += kFrame;
        if (timer < 0.8f) return;
        // kStateLeaving counts two seconds on the same timer; without this reset its wait would be
        // 0.8 seconds short.
        timer = 0.0f;
        state = kStateLeaving;
        return;
    // A shared wait: whoever enters it must also set returnState, where the table goes on once the
    // talk has ended.
    case kStateWait:
        if (!talking) state = returnState;
        return;
    default:
        return;
    }
}

// Labels the seats by the banker and players of the moment, so it has to run after PassBank.
void CTintiroManager::ResetPanelsAfterPass() {
    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]}) {
        if (s == nullptr) continue;
        s->SetRollCode(0);
        s->isDone = false;
    }
    if (banker != nullptr) banker->SetPanelLabel(CTintiroEntity::kPanelBanker);
    for (CTintiroEntity* p : players)
        if (p != nullptr) p->SetPanelLabel(CTintiroEntity::kPanelPlayer);
}

// Draws the first banker in four steps: 3 rolls faces and starts the player's throw, 4 waits for
// the dice and gives out the roles, 5 counts round the table, 6 waits for the banker's line. The
// outcome is fixed beforehand in throwerPlan[1]; the faces are only made to agree with it.
void CTintiroManager::UpdateBankerDraw() {
    const auto rollFaces = [this] {
        for (int32_t& f : chosenFaces) f = Random15() % 6 + 1;
    };
    // The draw reads the seat as (sum - 1) % 4. For a planned seat 1 it accepts the sums 6, 10, 14
    // and 18 and rolls again on the others.
    const auto faceSum = [this] { return chosenFaces[0] + chosenFaces[1] + chosenFaces[2]; };
    const bool talking = message.IsTalkRunning();
    switch (state) {
    case 3:
        rollFaces();
        if (talking) return;
        if (player != nullptr) sound.PlayFlowCall(player->kind, TintiroCall::kDraw, Random15() % 2);
        // The count lands on the planned first banker.
        while ((faceSum() - 1) % 4 != throwerPlan[1]) rollFaces();
        StartPlannedThrow();
        // The dice have to show the same faces that step 5 counts down, so the chosen ones become
        // the targets of the throw.
        for (int32_t i = 0; i < 3; ++i) dice.targetFaces[i] = chosenFaces[i];
        state = 4;
        return;
    case 4: {
        if (!dice.IsFinished()) return;
        const int32_t b = throwerPlan[1];
        banker = FindEntity(b);
        if (banker == nullptr) return;
        banker->isBanker = true;
        // The players are the three seats after the banker, going round: with b = 2 they are seats
        // 3, 0 and 1. The reactions to a result follow this order too.
        for (int32_t i = 0; i < 3; ++i) players[i] = FindEntity((b + 1 + i) % 4);
        firstBanker = b;
        countAroundTimer = 0.0f;
        state = 5;
        return;
    }
    case 5: {
        bool finish = Confirmed(listener);
        if (!finish) {
            // This timer counts frames, not seconds. A step sets it to 15 and the next fifteen
            // frames each take 1 off, so the count moves every sixteenth frame. Confirm skips the
            // rest, since step 4 has already settled the banker.
            if (countAroundTimer <= 0.0f) {
                countAroundTimer = 15.0f;
                const int32_t sum = faceSum();
                if (sum < 1) {
                    sound.Play(kCueCountEnd);
                    finish = true;
                } else {
                    sound.Play(kCueCountSeat);
                    for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
                        if (s != nullptr) s->HidePanelLabel();
                    // Turns the falling sum into a rising seat number. With banker 1 and a sum of
                    // 10, m is 12 % 4 = 0 and the count starts at seat 0; sums 9, 8 and 7 give m =
                    // 3, 2 and 1, which the swap makes seats 1, 2 and 3. At sum 1, m is 3 again
                    // and the count ends on seat 1, the banker.
                    const int32_t m = (sum - banker->seatId + 3) % 4;
                    const int32_t seat = m == 1 ? 3 : m == 3 ? 1 : m;
                    if (CTintiroEntity* s = FindEntity(seat)) s->SetPanelLabel(CTintiroEntity::kPanelBanker);
                    // Takes one off the first face that has something left, so the sum falls by
                    // exactly one a step. This uses up chosenFaces, which no longer holds the roll
                    // afterwards.
                    for (int32_t& f : chosenFaces) {
                        if (f > 0) {
                            --f;
                            break;
                        }
                    }
                }
            } else {
                countAroundTimer -= 1.0f;
            }
        }
        if (!finish) return;
        message.Say(banker, 2);
        for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
            if (s != nullptr) s->HidePanelLabel();
        banker->SetPanelLabel(CTintiroEntity::kPanelBanker);
        for (CTintiroEntity* p : players)
            if (p != nullptr) p->SetPanelLabel(CTintiroEntity::kPanelPlayer);
        state = 6;
        return;
    }
    case 6:
        if (talking) return;
        PrepareThrow(banker);
        state = 7;
        return;
    default:
        return;
    }
}

// Takes the stakes before the banker throws. The banker stakes nothing: step 7 leaves it out among
// the opponents and, when the player holds the bank, goes past the stake window to step 9.
void CTintiroManager::UpdateBetting() {
    auto* selectPause = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId));
    const bool playerIsBanker = banker != nullptr && banker == player;
    switch (state) {
    case 7:
        if (selectPause != nullptr) SetActionPauseMenu(selectPause, selectPause->m_menuKind);
        for (CTintiroEntity* o : opponents)
            if (auto* enemy = dynamic_cast<CTintiroEnemy*>(o); enemy != nullptr && o != banker) enemy->ChooseBet(playerIsBanker);
        if (playerIsBanker) {
            state = 9;
        } else {
            message.Say(banker, 3);
            state = kStateBetting;
        }
        return;
    case kStateBetting: {
        // The select pause keeps its two menu words raised while the stake window is up.
        if (selectPause != nullptr) {
            selectPause->m_karaokeFlags[0] = 1;
            selectPause->m_karaokeFlags[1] = 1;
        }
        auto* hodan = dynamic_cast<CTintiroHodan*>(player);
        if (hodan != nullptr && hodan->UpdateBet(payoutRate) == 0) return;
        if (selectPause != nullptr) SetActionPauseMenu(selectPause, selectPause->m_menuKind);
        message.Say(banker, 4);
        state = 9;
        return;
    }
    case 9:
        if (message.IsTalkRunning() || banker == nullptr) return;
        // States 6, kStateBankPasses and kStateGoOnOrLeave call PrepareThrow(banker) before they
        // enter 7, so this step only marks the seat and picks the handler for the throw.
        banker->isThrowing = true;
        if (playerIsBanker) {
            message.Say(player, 7);
            returnState = kStatePlayerThrow;
            state = kStateWait;
        } else {
            state = 10;
        }
        return;
    default:
        return;
    }
}

// Drives an opponent's throw, as banker in state 10 or as a player in kStateCpuThrow. throws holds
// the misses so far and is not raised by a throw that scores: after two misses it is 2, and the
// third try goes on to the result whatever it shows.
void CTintiroManager::UpdateCpuThrow(CTintiroEntity* thrower) {
    if (thrower == nullptr) return;
    SetDiceModel(TintiroDiceModel::kOrdinary);
    UpdateDiceCamera(kCameraFollow);
    if (timer > 0.0f) {
        // A throw that scored nothing has just ended: the table waits before the seat throws again.
        timer += kFrame;
        if (timer > 4.0f) {
            timer = 0.0f;
            cameraHold = 0;
        }
        return;
    }
    if (message.IsTalkRunning()) return;
    // The method runs every frame, so this flag limits the call to one per throw; it is cleared
    // when the throw ends.
    if ((roundFlags & kRoundCallPlayed) == 0) {
        sound.PlayFlowCall(thrower->kind, TintiroCall::kThrow, 0);
        roundFlags |= kRoundCallPlayed;
    }
    if (Confirmed(listener)) {
        dice.FastForward();
        ++dice.fastForwards;
    }
    if (!dice.IsFinished()) return;
    const int32_t before = throws++;
    if (GetThrowCode() != kCodeNoScore) {
        throws = before;
    } else if (before != 2) {
        // A timer above 0 is the only sign of the rest after a miss, so it starts at 1 and not at
        // 0. It runs until it passes 4, about three seconds.
        timer = 1.0f;
        if (!message.IsTalkRunning()) {
            PrepareThrow(thrower);
            roundFlags &= ~kRoundCallPlayed;
        }
        return;
    } else {
        throws = 2;
    }
    roundFlags &= ~kRoundCallPlayed;
    state = state == 10 ? 11 : 15;
}

// Shows a finished throw in three steps, 11-13 for the banker and 15-17 for a player. ++state
// moves along either row, so each row must keep consecutive numbers.
void CTintiroManager::UpdateThrowResult() {
    const bool bankers = state <= 13;
    CTintiroEntity* thrower = bankers ? banker : players[currentPlayer];
    if (thrower == nullptr || banker == nullptr) return;
    switch (state) {
    case 11: case 15:
        timer += kFrame;
        if (timer <= 1.7f) return;
        timer = 0.0f;
        UpdateDiceCamera(kCameraReset);
        for (CTintiroEntity* s : {player, opponents[0], opponents[1], opponents[2]})
            if (s != nullptr) s->SlideResultPanelIn();
        ++state;
        return;
    case 12: case 16: {
        // This part is repeated every frame until UpdateDiceCamera returns nonzero; the cue and
        // the step onward then happen once.
        int32_t code = GetThrowCode();
        // Replaces an opponent's result whatever the dice show, and does so before the code is
        // stored, so that later comparisons of rollCode see the replacement.
        if ((itemFlags & kItemOpponentsOutOfBowl) != 0 && thrower != player) {
            code = kCodeOutOfBowl;
            roundFlags |= kRoundOutOfBowl;
        }
        thrower->SetRollCode(code);
        if (UpdateDiceCamera(kCameraFollow) == 0) return;
        // The next thrower starts its three tries from 0; both throw handlers count on this.
        throws = 0;
        timer = 0.0f;
        // Codes from 17 up get the big cue, 2 to 16 the point cue and the rest the last one. 1-2-3
        // and point 1 are named apart so that they get the last cue whatever their codes are.
        if (code >= 17 && code != kCodeOneTwoThree) {
            sound.Play(kCueBigResult);
            RequestPadVibration(8, 2, 1, 0, 0);
        } else if (code >= 2 && code <= 16 && code != kCodePoint1) {
            sound.Play(kCuePointResult);
        } else {
            sound.Play(kCueNoResult);
        }
        ++state;
        return;
    }
    default:
        break;
    }
    // 13 and 17: the thrower calls its result and the others react, one after another.
    UpdateDiceCamera(kCameraFollow);
    // The old and new time together catch the one frame on which timer passes resultDelay, so the
    // call is played once.
    const float before = timer;
    timer += kFrame;
    if (before < resultDelay && timer >= resultDelay) {
        reactionStep = 0.8f;
        reactionIndex = -1;
        const int32_t code = thrower->rollCode;
        // A player's open point is measured against the banker's: higher calls a win, lower a
        // loss, and an equal one stays silent. Other rolls, and the banker's own, are called by
        // their code.
        if (!bankers && IsOpenPoint(code)) {
            if (code > banker->rollCode) sound.PlaySeatCall(thrower->kind, kCallWin);
            else if (code < banker->rollCode) sound.PlaySeatCall(thrower->kind, kCallLose);
        } else {
            sound.PlayFlowCall(thrower->kind, TintiroCall::kResult, code);
        }
    }
    // With resultDelay at 1.0 the first reaction comes at 1.8 seconds and the others follow 0.8 to
    // 1.8 seconds apart. The third is thus due by about 5.4 seconds, before the display ends by
    // itself at 7.0.
    if (reactionIndex != kReactionsDone && timer >= resultDelay + reactionStep &&
        timer < resultDelay + reactionStep + reactionGap) {
        ++reactionIndex;
        CTintiroEntity* reacting = nullptr;
        // The thrower does not react to itself; the banker speaks in its place. With currentPlayer
        // 1 the order is players[0], the banker, players[2].
        if (!bankers && reactionIndex == currentPlayer) reacting = banker;
        else if (reactionIndex >= 0 && reactionIndex <= 2) reacting = players[reactionIndex];
        if (reacting != nullptr) sound.PlayFlowCall(reacting->kind, TintiroCall::kReaction, thrower->rollCode);
        if (reactionIndex > 1) reactionIndex = kReactionsDone;
        reactionStep += reactionGap;
        reactionGap = DrawReactionGap();
    }
    // Confirm counts from one second after the call and can cut off reactions still to come.
    const bool ended = (Confirmed(listener) && timer >= resultDelay + 1.0f) || timer >= resultDelay + 6.0f;
    if (!ended) return;
    FinishResult(bankers);
}

void CTintiroManager::FinishResult(bool bankers) {
    // The result's count is done: the next throw's wait and the payout's hold count from 0, not from here.
    timer = 0.0f;
    reactionGap = DrawReactionGap();
    reactionStep = 0.8f;
    reactionIndex = -1;
    roundFlags &= ~kRoundOutOfBowl;
    UpdateDiceCamera(kCameraReset);
    ResetPanels();
    if (bankers) {
        banker->isThrowing = false;
        banker->isDone = true;
        if (!IsOpenPoint(banker->rollCode)) {
            // The banker's roll decides the round for every player at once.
            message.Say(banker, 10);
            ComputePayout();
            state = 23;
            return;
        }
        StartPlayersThrow(players[currentPlayer]);
        return;
    }
    CTintiroEntity* p = players[currentPlayer];
    p->isThrowing = false;
    p->isDone = true;
    // The banker's rollCode has to last through all the players' throws, since each is judged
    // against it here and in the result call.
    p->label = PlayerLabelAgainstPoint(banker->rollCode, p->rollCode);
    state = 21;
}

// The throw is prepared before the line is spoken, but both throw handlers hold it until the talk
// has ended.
void CTintiroManager::StartPlayersThrow(CTintiroEntity* seat) {
    if (seat == nullptr) return;
    seat->isThrowing = true;
    PrepareThrow(seat);
    if (seat == player) {
        message.Say(seat, 7);
        state = kStatePlayerThrow;
    } else {
        message.Say(seat, 5);
        state = kStateCpuThrow;
    }
}

// Handles the player's own throw, as banker or as player: kStatePlayerThrow keeps the dice in the
// hand until the talk ends, then 20 watches them come to rest. Unlike in UpdateCpuThrow, throws is
// raised as a throw starts, so it is 1 to 3 in state 20.
void CTintiroManager::UpdatePlayerThrow() {
    if (player == nullptr) return;
    // The prompt flag is dropped on every call and set again only while the hand waits, so the
    // item prompt drawn by Update goes away without further care.
    roundFlags &= ~(0x80000000u | kRoundPrompt);
    const bool playerIsBanker = banker == player;
    if (state == kStatePlayerThrow) {
        // A miss sets timer to 3, and it gains 4 / 60 a frame, so this pause lasts about a quarter
        // of a second.
        if (timer > 0.0f) {
            timer += 4.0f * kFrame;
            if (timer > 4.0f) timer = 0.0f;
            return;
        }
        roundFlags |= kRoundPrompt;
        dice.HideDice();
        // The dice shaken in the hand, started again whenever it has played out.
        if (!sound.IsPlaying()) sound.PlayIntoHandle(kCuePlayerPrompt);
        if (ListenerPressed(listener, kButtonItems) != 0 && (itemFlags & kItemUsed) == 0 && !message.HasItemChoice()) {
            message.OpenItemWindow();
            for (CTintiroEntity* s : {opponents[0], opponents[1], opponents[2], player})
                if (s != nullptr) s->IdleUpdate();
        }
        if (message.IsTalkRunning()) return;
        // The item takes effect as the throw leaves the hand. Once kItemUsed is set, later throws
        // apply none.
        if ((itemFlags & kItemUsed) == 0) ApplyItem(message.chosenItem);
        roundFlags &= ~kRoundPrompt;
        ++throws;
        sound.StopHandle();
        sound.PlayFlowCall(player->kind, TintiroCall::kThrow, 0);
        state = 20;
        return;
    }
    // The player's throw in flight is watched from the rest view, as the seats' throws are.
    UpdateDiceCamera(kCameraFollow);
    if (!dice.IsFinished()) {
        // The dice were hidden in the hand and appear from playback frame 4 on. The call after
        // this block shows them even if the playback ended before that frame was seen here.
        if (dice.playbackFrame >= 4) dice.ShowDice();
        return;
    }
    dice.ShowDice();
    if (GetThrowCode() != kCodeNoScore || throws == 3) {
        state = playerIsBanker ? 11 : 15;
        return;
    }
    if (message.IsTalkRunning()) return;
    PrepareThrow(player);
    timer = 3.0f;
    sound.PlayFlowCall(player->kind, TintiroCall::kAgain, 0);
    message.Say(player, 8);
    state = kStatePlayerThrow;
}
