// The end of an oichokabu round: paying the human's result, playing again or leaving, the story goals.
#include "src/cse/layout.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/mission/mission_command.h"
#include "src/save_data/achievements.h"
#include "src/snd_stream_port_adx2/snd_stream.h"

namespace {
constexpr int32_t kOichokabuPlayedFlag = 966;
}  // namespace

// minimal for now: the payment, the four results' count-down and the round-end window come with the round
// end; the human plays again at once while points are held.
void CActionMini25Oichokabu::RoundEndExec() {
    roundOver = 1;
    roundEndCursor = 0;
    FinishRound();
    if (leaving != 0) {
        CMissionCommand(nullptr).FadeScreen(1, float(kOichokabuFadeFrames), 0, 0);
        if (ambience != -1) snd_stream::Stop(uint32_t(ambience), kOichokabuFadeFrames);
        leaveCountdown = 0;
        transition.Push(this, &CActionMini25Oichokabu::UpdateLeaveCountdown);
    }
}

// minimal for now: the window's input comes with the round end.
void CActionMini25Oichokabu::UpdateRoundEndWindow() {}

void CActionMini25Oichokabu::FinishRound() {
    if (roundEndCursor == 0) {
        currentPlayer = nullptr;
        if (COichokabuPlayerBase* old = Dealer()) old->dealer = 0;
        nextStep = 3;
        dealerSeat = (dealerSeat + 1) & 3;
        table.Clear();
        cards.Shuffle(table.deckPosition);
        cards.FinishAllMotions();
        transition.Push(this, &CActionMini25Oichokabu::ClearRound);
        roundEndCursor = 2;
        greetingCounter = 0;
        greetingDone = 0;
        for (CSEObj* marker : playerMarkers)
            if (marker != nullptr) marker->SetHidden(1);
        if (PointsHeld() <= 0) {
            outOfPoints = 1;
            leaving = 1;
            nextStep = 17;
        }
    } else {
        transition.Push(this, &CActionMini25Oichokabu::ClearRound);
        nextStep = 17;
        roundEndCursor = 2;
    }
    if (nextStep == 17) {
        leaving = 1;
        if (outOfPoints != 0) ShowHelpText();
        SetGamblerGroupFlag(kOichokabuPlayedFlag);
        viewerBlocked = 1;
    }
    for (int32_t n : {13, 14})
        if (CSEObj* o = mainLayout != nullptr ? mainLayout->GetObj(n) : nullptr) o->SetHidden(1);
    pass22.Remove(this, &CActionMini25Oichokabu::DrawRoundEndWindow);
}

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

// minimal for now: the story goals' answer comes with the round end.
void CActionMini25Oichokabu::SettleStoryGoals() {}
