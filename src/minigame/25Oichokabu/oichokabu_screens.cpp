// What the oichokabu player sees besides the cards: help line, balloons, badges, markers and banners.
#include "src/cse/layout.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/minigame/25Oichokabu/oichokabu_player.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {
constexpr int32_t kHelpPanel = 15;
constexpr int32_t kWinBannerObject = 13;
constexpr int32_t kLoseBannerObject = 14;
constexpr int32_t kResultLayoutObjects = 14;
constexpr int32_t kBannerLeaveAnim = 2;
constexpr uint32_t kBannerLeaveOptions = 4;
constexpr int32_t kBannerWithoutVoiceFrames = 50;
constexpr int32_t kBannerVoiceDelayFrames = 60;
constexpr int32_t kBannerHoldFrames = 120;
constexpr uint32_t kWinCue = 0x28B0018;
constexpr uint32_t kSpecialWinCue = 0x28B0019;
constexpr uint32_t kLoseCue = 0x28B001B;
constexpr int32_t kWinVoice = 8;
constexpr int32_t kLoseVoice = 9;

CSEObj* ScreenObj(CCSEObjAll* layout, int32_t n) { return layout != nullptr ? layout->GetObj(n) : nullptr; }

void StartShown(CSEObj* o) {
    if (o == nullptr) return;
    o->Restart(0);
    o->m_flags &= ~kCseRunPaused;
    o->SetHidden(0);
}

void PlayBannerLeave(CSEObj* o) {
    if (o == nullptr) return;
    o->SetAnim(kBannerLeaveAnim, kBannerLeaveOptions);
    o->SetHidden(0);
}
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
    // A settlement that follows before the last one's voice came out: that voice is not lost, it plays now.
    if (bannerVoicePending != 0 && withVoice != 0 && resultVoicesPlayed < kOichokabuResultVoices)
        if (COichokabuPlayerBase* human = Seat(0)) PlayResultVoice(human->GetVoiceCue(bannerWon != 0 ? kWinVoice : kLoseVoice));
    bannerWon = won;
    bannerFrames = 0;
    if (withVoice != 0) {
        bannerCountdown = 1;
        bannerVoicePending = 1;
        bannerVoiceDelay = kBannerVoiceDelayFrames;
    } else {
        bannerCountdown = kBannerWithoutVoiceFrames;
        bannerVoicePending = 0;
    }
}

void CActionMini25Oichokabu::UpdateBannerCountdown() {
    if (bannerCountdown <= 0 || --bannerCountdown > 0) return;
    const COichokabuPlayerBase* human = Seat(0);
    if (bannerWon != 0) {
        StartShown(ScreenObj(mainLayout, kWinBannerObject));
        const bool special = human != nullptr && OichokabuRules::IsSpecialHand(int32_t(human->handKind));
        snd_cue::Play(special ? kSpecialWinCue : kWinCue, nullptr, 0, 0);
    } else {
        StartShown(ScreenObj(mainLayout, kLoseBannerObject));
        snd_cue::Play(kLoseCue, nullptr, 0, 0);
    }
    bannerArmed = 1;
}

bool CActionMini25Oichokabu::UpdateResultBanner() {
    bool busy = false;
    for (int32_t n = 0; n < kResultLayoutObjects; ++n) {
        CSEObj* o = ScreenObj(resultLayout, n);
        if (o == nullptr) continue;
        if (o->HasReachedEnd()) {
            o->SetHidden(1);
            o->Stop();
        } else if (o->IsPlaying()) {
            busy = true;
            break;
        }
    }
    COichokabuPlayerBase* human = Seat(0);
    const bool humanDeals = human != nullptr && human->dealer != 0;
    if (bannerArmed != 0) {
        ++bannerFrames;
        if (!humanDeals && bannerFrames > kBannerHoldFrames) {
            if (roundOver == 0) {
                PlayBannerLeave(ScreenObj(mainLayout, bannerWon != 0 ? kWinBannerObject : kLoseBannerObject));
                bannerKind = bannerWon != 0 ? 1 : 2;
                if (human != nullptr) snd_cue::Play(human->GetVoiceCue(bannerWon != 0 ? kWinVoice : kLoseVoice), nullptr, 0, 0);
            }
            bannerArmed = 0;
            bannerShown = 1;
        }
    }
    if (bannerKind != 0 && bannerVoicePending == 0) {
        CSEObj* banner = ScreenObj(mainLayout, bannerKind == 1 ? kWinBannerObject : kLoseBannerObject);
        if (bannerShown != 0 && banner != nullptr && banner->HasReachedEnd()) {
            banner->SetHidden(1);
            bannerKind = 0;
        }
        bannerShown = 0;
    }
    if (bannerVoicePending != 0 && roundOver == 0) {
        // The voice comes out on the 60th frame after the settlement.
        if (bannerVoiceDelay > 0 && --bannerVoiceDelay > 0) return busy;
        PlayBannerLeave(ScreenObj(mainLayout, bannerWon != 0 ? kWinBannerObject : kLoseBannerObject));
        bannerKind = bannerWon != 0 ? 1 : 2;
        if (resultVoicesPlayed < kOichokabuResultVoices && human != nullptr)
            PlayResultVoice(human->GetVoiceCue(bannerWon != 0 ? kWinVoice : kLoseVoice));
        bannerVoicePending = 0;
    }
    return busy;
}
void CActionMini25Oichokabu::DrawBackground() {}
void CActionMini25Oichokabu::DrawNamePlates() {}
void CActionMini25Oichokabu::DrawPointsLabel() {}
void CActionMini25Oichokabu::DrawRoundEndWindow() {}
