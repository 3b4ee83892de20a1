// The end of an oichokabu round: paying the human's result, playing again or leaving, the story goals.
#include "engine/input/input_keyboard.h"
#include "engine/input/input_mouse.h"
#include "port/button_assignment.h"
#include "src/action/action_manager.h"
#include "src/action/action_pause.h"
#include "src/cse/layout.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/mission/mission_command.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/achievements.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_listener.h"
#include "src/sixaxis_slot.h"
#include "src/snd_stream_port_adx2/snd_stream.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/wanderer/random15.h"

namespace oichokabu_round_end {
constexpr int32_t kPaidCounter = 2;
constexpr int32_t kPaidProtagonist = 4;
constexpr uint32_t kResultCue = 0x10027;
constexpr uint32_t kRoundEndCue = 0x10028;
constexpr uint32_t kCursorCue = 0x10001;
constexpr uint32_t kDecideCue = 0x10003;
constexpr int32_t kWindowRepeatDelay = 30;
constexpr int32_t kWindowRepeatInterval = 2;
// The window's two entries for the mouse, in the 1280 x 720 reference.
constexpr int32_t kEntriesTop = 317;
constexpr int32_t kEntriesLeft = 462;
constexpr int32_t kEntryWidth = 356;
constexpr int32_t kEntryHeight = 42;
constexpr int32_t kPlayAgain = 0;
constexpr int32_t kQuit = 1;
// Not a menu entry: FinishRound stores this in roundEndCursor once a choice has been carried out,
// and UpdateRoundEndWindow then stops reading input and only closes down.
constexpr int32_t kDecided = 2;
constexpr int32_t kWinBanner = 13;
constexpr int32_t kLoseBanner = 14;
constexpr int32_t kGoal300 = 300;
constexpr int32_t kGoal600 = 600;

// Null unless keyboard and mouse are the active device, so a pointer left lying over an entry does
// not move the cursor while another device is in use. Callers must test the result.
InputMouse* ActiveMouse() {
    const InputKeyboard* keyboard = g_pInputKeyboard.load();
    return keyboard != nullptr && keyboard->GetActiveDevice() == kInputDeviceKeyboardMouse ? g_pInputMouse.load()
                                                                                           : nullptr;
}

bool IsPlaying(int32_t handle) {
    if (handle == -1) return false;
    const uint32_t h = uint32_t(handle);
    return snd_cue::IsPlaying(&h) != 0;
}

// The handle starts as 0xFFFFFFFF, which converts to -1. If Play leaves it unwritten, IsPlaying
// and the stop in UpdateRoundEndDisplay see it as no sound.
int32_t PlayCue(uint32_t cue) {
    uint32_t handle = 0xFFFFFFFFu;
    snd_cue::Play(cue, &handle, 0, 0);
    return int32_t(handle);
}
}  // namespace oichokabu_round_end

using namespace oichokabu_round_end;

// Handles go round the slots by modulo. The settle delay is armed only when the count reaches
// kOichokabuResultVoices exactly, so a further voice does not restart it. RoundEndExec sets the
// count back to 0 for the next round.
void CActionMini25Oichokabu::PlayResultVoice(uint32_t cue) {
    const int32_t slot = resultVoicesPlayed % kOichokabuResultVoices;
    resultVoices[slot] = PlayCue(cue);
    if (++resultVoicesPlayed == kOichokabuResultVoices) settleDelay = kOichokabuSettleDelayFrames;
}

void CActionMini25Oichokabu::RoundEndExec() {
    COichokabuPlayerBase* human = Seat(0);
    // With the human as dealer, payment waits until the full number of result voices has been
    // started and none of them is still playing. Otherwise only the settle delay holds it back.
    if (human != nullptr && human->dealer != 0) {
        for (int32_t handle : resultVoices)
            if (oichokabu_round_end::IsPlaying(handle)) return;
        if (resultVoicesPlayed < kOichokabuResultVoices) return;
    }
    if (settleDelay > 0) {
        --settleDelay;
        return;
    }
    if (human != nullptr) {
        const int32_t v = SharedRandom15();
        const int32_t result = human->roundResult;
        const bool odd = (v & 1) != 0;
        // The low bit of one random draw picks between two voices per outcome. A result of 0 falls
        // on the losing side, here and in humanWon.
        const int32_t voice = result > 0 ? (odd ? 2 : 3) : (odd ? 6 : 5);
        snd_cue::Play(human->GetVoiceCue(voice), nullptr, 0, 0);
        humanWon = result > 0 ? 1 : 0;
        resultSound = PlayCue(kResultCue);
        if (g_pSaveData != nullptr) {
            g_pSaveData->AddCounter(kPaidProtagonist, kPaidCounter, result);
            // Only a positive result is added: a negative one converted to uint64_t would become
            // huge and push the total straight to the cap. The counter above takes the result with
            // its sign.
            if (result > 0) {
                // An unsigned total that stops at the cap instead of wrapping.
                const uint64_t total = uint64_t(uint32_t(g_pSaveData->ReadS32(kOichokabuWinningsAt))) + uint64_t(result);
                g_pSaveData->WriteS32(kOichokabuWinningsAt,
                                      int32_t(uint32_t(total > kOichokabuWinningsCap ? kOichokabuWinningsCap : total)));
            }
        }
    }
    transition.Push(this, &CActionMini25Oichokabu::UpdateRoundEndDisplay);
    resultFrames = 0;
    resultVoicesPlayed = 0;
    // UpdateRoundEndDisplay overwrites roundResult while counting down, so the starting amounts
    // are kept here. An empty seat stores 0.
    for (int32_t i = 0; i < 4; ++i) storedResults[i] = seats[i] != nullptr ? seats[i]->roundResult : 0;
    nextStep = 3;
}

// Counts the shown results down to zero, then hands over to the choice window. Each frame is
// worked out from the stored amount, not from the previous frame, so truncation does not add up: a
// stored 300 shows about 150 halfway.
void CActionMini25Oichokabu::UpdateRoundEndDisplay() {
    ++resultFrames;
    for (int32_t i = 0; i < 4; ++i)
        if (seats[i] != nullptr)
            seats[i]->roundResult =
                storedResults[i] - int32_t(float(storedResults[i]) / float(kOichokabuResultCountFrames) * float(resultFrames));
    if (resultFrames < kOichokabuResultCountFrames) return;
    transition.Remove(this, &CActionMini25Oichokabu::UpdateRoundEndDisplay);
    transition.Push(this, &CActionMini25Oichokabu::UpdateRoundEndWindow);
    pass22.Push(this, &CActionMini25Oichokabu::DrawRoundEndWindow);
    roundOver = 1;
    roundEndDeciding = 0;
    roundEndBlink = 0;
    // The cursor must not enter the window phase as kDecided, or UpdateRoundEndWindow would skip
    // the choice.
    roundEndCursor = kPlayAgain;
    if (resultSound != -1) snd_cue::Stop(uint32_t(resultSound), 0);
    resultSound = -1;
    snd_cue::Play(kRoundEndCue, nullptr, 0, 0);
    for (int32_t i = 0; i < 4; ++i) {
        storedResults[i] = 0;
        // Set outright because float rounding can leave a small remainder on the last counted
        // frame.
        if (seats[i] != nullptr) seats[i]->roundResult = 0;
    }
    if (auto* select = dynamic_cast<CActionSelectPause*>(GetActionById(kSelectPauseActionId))) {
        select->m_menuKind = 1;
        select->m_menuFlag = 1;
    }
}

// Runs in three phases, tested latest first: closing down after FinishRound, counting the decision
// blink, and reading input. The first two return early, so a choice cannot be changed once made.
void CActionMini25Oichokabu::UpdateRoundEndWindow() {
    if (roundEndCursor == kDecided) {
        if (leaving != 0) {
            CMissionCommand(nullptr).FadeScreen(1, float(kOichokabuFadeFrames), 0, 0);
            if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kOichokabuFadeFrames);
            leaveCountdown = 0;
            transition.Push(this, &CActionMini25Oichokabu::UpdateLeaveCountdown);
            // Removing itself here makes the fade and the ambience stop start only once.
            transition.Remove(this, &CActionMini25Oichokabu::UpdateRoundEndWindow);
        } else if (cards.AreAllIdle()) {
            // After a play-again choice the window step stays alive until the reshuffled cards
            // have come to rest.
            transition.Remove(this, &CActionMini25Oichokabu::UpdateRoundEndWindow);
            roundEndCursor = kPlayAgain;
        }
        return;
    }
    if (roundEndDeciding != 0) {
        // The window's own blink is counted by its draw; the decision waits on the table's count so that it
        // lands on the same frame whether the window is drawn or not.
        if (--roundEndBlink > 0) return;
        // A count of 3 returns on two calls and gets here on the third.
        roundEndDeciding = 0;
        FinishRound();
        return;
    }
    const PadButtonState* pad = listener != nullptr ? listener->GetInputState() : nullptr;
    InputMouse* mouse = oichokabu_round_end::ActiveMouse();
    int32_t pointed = -1;
    // True only with a non-null mouse, which the click test below relies on when it dereferences
    // the pointer.
    const bool overEntry = mouse != nullptr &&
                           mouse->HitTestList(kEntriesTop, kEntriesLeft, kEntryWidth, kEntryHeight, 0, 2, &pointed) &&
                           pointed >= 0 && pointed < 2;
    int32_t cursor = roundEndCursor;
    if (overEntry) cursor = pointed;
    // Read after the mouse, so a pad press wins when both point at different entries in the same
    // frame.
    if (pad != nullptr) {
        const uint32_t repeat = pad->GetRepeat(kPadMenuUp | kPadMenuDown, kWindowRepeatDelay, kWindowRepeatInterval);
        if ((repeat & kPadMenuUp) != 0) cursor = kPlayAgain;
        else if ((repeat & kPadMenuDown) != 0) cursor = kQuit;
    }
    if (cursor != roundEndCursor) {
        roundEndCursor = cursor;
        if (roundEndWindow != nullptr) roundEndWindow->SetCursor(cursor);
        snd_cue::Play(kCursorCue, nullptr, 0, 0);
    }
    // The mask keeps the shift count within 0 to 31, since shifting a 32-bit value further is
    // undefined. A click counts only over an entry.
    const bool decide = (pad != nullptr && PadTestButtons(pad, 1u << (ConfirmButtonIndex & 31)) != 0) ||
                        (overEntry && mouse->GetButtonTrigger(0) != 0);
    if (!decide) return;
    roundEndDeciding = 1;
    roundEndBlink = kOichokabuDecisionBlinkFrames;
    if (roundEndWindow != nullptr) roundEndWindow->StartBlink(kOichokabuDecisionBlinkFrames);
    snd_cue::Play(kDecideCue, nullptr, 0, 0);
}

// Called from both branches of FinishRound, so a won round counts even when the player quits. A
// level outside 0 to 2 uses the first counter.
void CActionMini25Oichokabu::AdvanceWonRounds() {
    if (humanWon == 0) return;
    const int32_t level = opponentsLevel >= 0 && opponentsLevel < 3 ? opponentsLevel : 0;
    CScenarioState::AddNamedCounter(kOichokabuWonRoundsCounters[level], 1);
}

void CActionMini25Oichokabu::FinishRound() {
    if (roundEndCursor == kPlayAgain) {
        currentPlayer = nullptr;
        if (COichokabuPlayerBase* old = Dealer()) old->dealer = 0;
        nextStep = 3;
        // The deal passes to the next seat and wraps: (3 + 1) & 3 is 0.
        dealerSeat = (dealerSeat + 1) & 3;
        table.Clear();
        cards.Shuffle(table.deckPosition);
        cards.FinishAllMotions();
        transition.Push(this, &CActionMini25Oichokabu::ClearRound);
        roundEndCursor = kDecided;
        greetingCounter = 0;
        greetingDone = 0;
        for (CSEObj* marker : playerMarkers)
            if (marker != nullptr) marker->SetHidden(1);
        AdvanceWonRounds();
        if (PointsHeld() <= 0) {
            // No points to stake: the game ends whichever entry was chosen.
            outOfPoints = 1;
            leaving = 1;
            // Replaces the 3 set above, so the shared leaving block below also runs for a
            // play-again choice.
            nextStep = 17;
        }
    } else {
        transition.Push(this, &CActionMini25Oichokabu::ClearRound);
        nextStep = 17;
        roundEndCursor = kDecided;
        AdvanceWonRounds();
    }
    if (nextStep == 17) {
        leaving = 1;
        // Shown only when the points ran out, not when the player chose to quit.
        if (outOfPoints != 0) ShowHelpText();
        SetGamblerGroupFlag(kOichokabuPlayedFlag);
        viewerBlocked = 1;
    }
    for (int32_t n : {kWinBanner, kLoseBanner})
        if (CSEObj* o = mainLayout != nullptr ? mainLayout->GetObj(n) : nullptr) o->SetHidden(1);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawRoundEndWindow);
}

// Takes itself off the transition list, so one push clears the round once. The seats are reset
// last, through their own StartTurn overrides, with announce at 0.
void CActionMini25Oichokabu::ClearRound() {
    pass22.Remove(this, &CActionMini25Oichokabu::DrawRoundEndWindow);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawCurrentDrawWindow);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawTotals);
    for (int32_t n : {0, 2, 4, 6})
        if (CSEObj* o = mainLayout != nullptr ? mainLayout->GetObj(n) : nullptr) o->SetHidden(1);
    transition.Remove(this, &CActionMini25Oichokabu::ClearRound);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawStakeLabels);
    for (COichokabuPlayerBase* seat : seats)
        if (seat != nullptr) seat->StartTurn(0);
}

void CActionMini25Oichokabu::SettleStoryGoals() {
    // A visit that went before its set-up ran has no points at entry to gain over: it settles nothing.
    if (entryPointsKept == 0) return;
    if (goal300 == 0 && goal600 == 0) return;
    const int32_t gain = PointsHeld() - pointsAtEntry;
    // If both goals are set, the 300 one decides. Entering with 1000 points, 1300 meets it and
    // 1299 misses it.
    const int32_t goal = goal300 != 0 ? kGoal300 : kGoal600;
    CScenarioState::SetNamedFlag(gain > 0 && gain >= goal ? kOichokabuGoalMetFlag : kOichokabuGoalMissedFlag, 1);
}
