// The house's watch on the player: the streak, the suspicion and its level, and the cheat of a double-up
// from its set-up to its reveal.
#include "src/minigame/09chohan/chohan_suspicion.h"

#include "src/effect/effect_event_play.h"
#include "src/hud/press_notice.h"
#include "src/minigame/09chohan/chohan_game.h"
#include "src/minigame/09chohan/chohan_placement.h"
#include "src/save_data/game_records.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/wanderer/random15.h"

namespace NameChohan {

namespace {

constexpr int32_t kReputationSection = 24;
constexpr int32_t kCheatQuestionStart = 60;
constexpr int32_t kCheatQuestionLength = 44;
constexpr int32_t kRevealBase = 1000;
constexpr uint32_t kRevealTalkId = kTalkTable;

uint8_t* ReputationSection() { return g_pSaveData != nullptr ? g_pSaveData->Section(kReputationSection) : nullptr; }

}  // namespace

const CheatButton kCheatButtons[4] = {{2, 0}, {4, 2}, {8, 3}, {1, 1}};

// A value of 210 gives level 2 on its own; level 3 also needs allowThree and net winnings of at
// least kLevelThreeNetWinnings.
int32_t SuspicionLevel(int32_t value, bool allowThree, int64_t net) {
    if (value <= 70) return 0;
    if (value <= 150) return 1;
    if (!allowThree || value <= 200) return 2;
    return net >= kLevelThreeNetWinnings ? 3 : 2;
}

void ChohanReputation::Load() {
    *this = ChohanReputation{};
    int32_t v = GetChohanValue(ReputationSection());
    if (v < kSuspicionLoadMin) v = kSuspicionLoadMin;
    if (v > kSuspicionLoadMax) v = kSuspicionLoadMax;
    value = v;
    leaveCount = ChohanLeaveRecord();
    // Both levels start equal, so loading alone never counts as a change, and level 3 is not
    // reachable here.
    level = previousLevel = SuspicionLevel(value, false, 0);
    // The ring starts with alternating losses and wins, which is why winsInLast10 begins at 5.
    for (int32_t i = 0; i < 10; ++i) history[i] = uint8_t(i & 1);
    historyIndex = 0;
    winsInLast10 = 5;
}

void ChohanReputation::Save() const { SetChohanValue(ReputationSection(), value); }

bool ChohanReputation::Update(int32_t& delta) {
    // The sum is made in 64 bits so it cannot overflow before it is limited. The delta is then set
    // to 0, so each change is applied once.
    const int64_t v = int64_t(value) + delta;
    value = int32_t(v > kSuspicionCap ? kSuspicionCap : v < INT32_MIN ? INT32_MIN : v);
    delta = 0;
    previousLevel = level;
    level = SuspicionLevel(value, true, totalWon - totalStaked);
    return level != previousLevel;
}

void ChohanReputation::PushResult(bool won) {
    // The newest result replaces the oldest of the ten, and the wins are counted afresh from the
    // whole ring.
    history[historyIndex] = won ? 1 : 0;
    historyIndex = (historyIndex + 1) % 10;
    winsInLast10 = 0;
    for (uint8_t h : history) winsInLast10 += h;
}

// ---- the settlement's part

void CChohanGame::UpdateStreak() {
    reputation.PushResult(won != 0);
    int32_t& s = reputation.streak;
    // Wins count up and losses count down, and a change of result starts again at one: a streak of
    // 2 becomes 3 after a win but -1 after a loss.
    s = won ? (s > 0 ? s + 1 : 1) : (s < 0 ? s - 1 : -1);
}

void CChohanGame::AddSuspicionDelta() {
    // A double-up has its own rule and skips the rest: winning at a count of 3 adds 3 + 3 = 6.
    if (doubleUpCount > 0) {
        suspicionDelta += 3;
        if (won) suspicionDelta += doubleUpCount;
        return;
    }
    const uint32_t a = uint32_t(amount);
    // The percentage is a whole number, so with a stake of 200 a bet of 181 gives 90 and does not
    // count as big, while 182 gives 91 and does.
    const bool bigOfStake = stake != 0 && a * 100u / uint32_t(stake) > 90u;
    const bool bigOfMoney = moneyBeforeBet != 0 && a * 100u / uint32_t(moneyBeforeBet) > 90u;
    if (bigOfStake || bigOfMoney) suspicionDelta += 1;
    else if (amount < 100) suspicionDelta -= 3;
    if (won) suspicionDelta += 1;
    else if (Random15() & 1) suspicionDelta -= 1;
    // The streak must already include this throw, so UpdateStreak has to run first. A third
    // straight win with a full-stake bet adds 1 + 1 + 10 = 12.
    if (reputation.streak >= 3) suspicionDelta += 10;
    else if (reputation.streak <= -3) suspicionDelta -= 5;
}

// ---- the house cheat

void CChohanGame::ArmCheatWatch(int32_t button) {
    cheatState = 0;
    cheatWatch = 1;
    cheatResolved = 0;
    promptedButton = button & 3;
}

// Returns 0 while the question runs, 1 for the right button, 2 for a wrong one and 3 when time
// runs out. With start 60 and length 44, presses count from frame 83 to 104.
int32_t CChohanGame::RunCheatQuestion(int32_t start, int32_t length, int32_t button) {
    const CheatButton& want = kCheatButtons[button & 3];
    const float value = float(length) * 0.5f;
    const int32_t half = start + length / 2;
    if (TimerPasses(start)) {
        PlayCue(0x960011);
        AddPressRequest(10, value, want.glyph);
    }
    if (TimerPasses(half)) AddPressRequest(11, value, want.glyph);
    if (timer > half && timer <= start + length) {
        if (ListenerPressed(listener, want.mask) != 0) {
            AddPressRequest(12, 30.0f, want.glyph);
            PlayCue(0x960013);
            return 1;
        }
        // The right button was tested above, so any press found here counts as wrong, though the
        // notice still shows the wanted glyph.
        for (const CheatButton& b : kCheatButtons) {
            if (ListenerPressed(listener, b.mask) == 0) continue;
            AddPressRequest(13, 30.0f, want.glyph);
            PlayCue(0x960012);
            return 2;
        }
    }
    if (TimerPasses(start + length)) return 3;
    return 0;
}

void CChohanGame::UpdateCheatWatch() {
    if (!cheatWatch) return;
    // Entry draws a new button, replacing the one ArmCheatWatch stored, and sets state 2. That
    // state stands unless the right button is pressed; a wrong press or no press leaves it.
    if (entry) {
        cheatState = 2;
        cheatResolved = 0;
        promptedButton = Random15() & 3;
        shaker->ReleaseLook();
    }
    if (cheatResolved) return;
    const int32_t result = RunCheatQuestion(kCheatQuestionStart, kCheatQuestionLength, promptedButton);
    if (result == 1) {
        cheatState = 1;
        cheatExposed = 1;
        cheatResolved = 1;
        cheatResolvedFrame = timer;
    } else if (result == 2) {
        cheatExposed = 0;
        cheatResolved = 1;
        cheatResolvedFrame = timer;
        lookout->ReleaseLook();
    }
}

void CChohanGame::FixDiceBeforeReveal() {
    const int32_t diceParity = (die1 + die2) & 1;
    // State 1 makes the dice agree with the player's side and state 2 makes them disagree, with a
    // flip only when they do not already. Parity and the shown faces are renewed afterwards
    // because the flip changes a die.
    if ((cheatState == 1 && diceParity != side) || (cheatState == 2 && diceParity == side)) FlipParity();
    parity = (die1 + die2) & 1;
    if (shaker != nullptr) shaker->SetDiceFaces(die1, die2);
}

void CChohanGame::StateCheatReveal() {
    if (entry) {
        revealBase = kRevealBase;
        revealTalkPhase = 1;
        camera->ShotCheatReveal();
        RequestDetailFlag(0);
        talk.Show(ProtagonistTalk(), (Random15() >> 3) & 1);
        protagonist->SetExpression(0);
        protagonist->SetTalking();
    }
    if (TimerPasses(2)) PlayCue(0x96000E);
    if (TimerPasses(60)) camera->ShotCheatZoom();
    if (TimerPasses(90) && cheatExposed) lookout->StartMotion(1151);
    if (TimerPasses(100)) protagonist->StopTalking();
    if (TimerPasses(120)) lookout->ReleaseLook();
    // The first phase lasts until the protagonist's talk is idle, and nothing reads revealBase
    // before then. If the talk ends at frame 130, the base becomes 190 and the later steps are
    // timed from it.
    if (revealTalkPhase) {
        if (entry || !talk.Idle()) return;
        revealBase = timer + 60;
        camera->ShotCheatShaker();
        revealTalkPhase = 0;
        if (cheatExposed) {
            shaker->SetExpression(9);
            if (effects != nullptr) effects->Stop(10);
            talk.Show(kRevealTalkId, 24, 1);
            PlayCue(0x960006);
            shaker->ChangeMotionNow(3058);
            shaker->QueueMotion(3060);
        } else {
            shaker->SetExpression(0);
            shaker->SetTalking();
            if (effects != nullptr) effects->Stop(11);
            talk.Show(kRevealTalkId, 25, 1);
            PlayCue(0x960007);
            shaker->ChangeMotionNow(3270);
            shaker->QueueMotion(3269);
        }
        return;
    }
    if (cheatExposed) {
        if (TimerPasses(revealBase)) {
            shaker->SetExpression(3);
            shaker->SetTalking();
        }
        if (TimerPasses(revealBase + 140)) shaker->StopTalking();
        if (TimerPasses(revealBase + 160)) shaker->LookAtPoint(-5.0f, 0.9f, -4.7f);
    } else if (TimerPasses(revealBase + 50)) {
        shaker->StopTalking();
    }
    // Both the time and the talk must be over. New dice are drawn and the bets cleared before the
    // jump, so the double-up starts on a fresh throw.
    if (timer > revealBase + 160 && talk.Finished()) {
        shaker->StopTalking();
        protagonist->StopTalking();
        protagonist->SetExpression(kExpressionRest, true);
        DrawDice();
        cursorMemory = -1;
        ClearBets();
        ForceState(kStateDoubleUpBet);
    }
}

}  // namespace NameChohan
