// What the oichokabu player sees besides the cards: help line, balloons, badges, markers and banners.
#include "src/cse/layout.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"

namespace {
constexpr int32_t kHelpPanel = 15;
}  // namespace

void CActionMini25Oichokabu::ShowHelpText() {
    if (CSEObj* help = mainLayout != nullptr ? mainLayout->GetObj(kHelpPanel) : nullptr) help->Restart(0);
    helpShown = 1;
}

void CActionMini25Oichokabu::HideHelpText() {
    if (CSEObj* help = mainLayout != nullptr ? mainLayout->GetObj(kHelpPanel) : nullptr) help->SetAnim(2, 4);
    helpShown = 0;
}

// minimal for now: the help texts, balloons, badges, markers, banners, labels and the background come with
// the game's screens.
void CActionMini25Oichokabu::DrawHelpText() {}
void CActionMini25Oichokabu::AddBalloon(int32_t seat, const char* text) {
    (void)seat;
    (void)text;
}
void CActionMini25Oichokabu::ShowSeatBadges() {}
void CActionMini25Oichokabu::ShowSeatMarker() {}
void CActionMini25Oichokabu::StartResultBanner(int32_t won, int32_t withVoice) {
    (void)won;
    (void)withVoice;
}
bool CActionMini25Oichokabu::UpdateResultBanner() { return false; }
void CActionMini25Oichokabu::DrawBackground() {}
void CActionMini25Oichokabu::DrawNamePlates() {}
void CActionMini25Oichokabu::DrawPointsLabel() {}
void CActionMini25Oichokabu::DrawRoundEndWindow() {}
