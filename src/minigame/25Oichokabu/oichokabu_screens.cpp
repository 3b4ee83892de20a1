// What the oichokabu player sees besides the cards: help line, balloons, badges, markers and banners.
#include "src/cse/font.h"
#include "src/cse/layout.h"
#include "src/cse/sprite.h"
#include "src/cse/sprite_window.h"
#include "src/minigame/25Oichokabu/mini25_oichokabu.h"
#include "src/msg/language_index.h"
#include "src/save_data/save_data.h"
#include "src/util/number_text.h"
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

constexpr uint32_t kHelpTextNode = 257;
constexpr int32_t kSeparatedNumbersLanguage = 3;
constexpr int32_t kPointsObject = 9;
constexpr uint32_t kPointsCaptionNode = 257;
constexpr uint32_t kPointsValueNode = 258;
constexpr int32_t kPointsCounterId = 2;
constexpr float kTextPriority = 45056.0f;
constexpr int32_t kBadgeTemplateNode = 5;
constexpr int32_t kBadgeShowAnim = 3;
constexpr int32_t kMarkerTemplateObject = 12;
constexpr uint32_t kBalloonColour = 0xFF323232u;
constexpr int32_t kBalloonMoveFrames = 45;
constexpr int32_t kBalloonHoldFrames = 30;
// Where each CPU seat's balloon flies from and to.
constexpr float kBalloonPaths[4][4] = {{0, 0, 0, 0}, {0, 384, 400, 300}, {640, 0, 640, 200}, {1280, 700, 880, 600}};

// The screen position of a layout node; false without the object.
bool ScreenNode(CCSEObjAll* layout, int32_t object, uint32_t node, float at[2]) {
    CSEObj* o = ScreenObj(layout, object);
    if (o == nullptr) return false;
    o->AttachNodePosition(node, at, 1);
    o->Evaluate();
    return true;
}

void PrintScreenText(CActionMini25Oichokabu& game, int32_t object, uint32_t node, const char* text) {
    if (text != nullptr && game.SetUpTextAt(object, node)) g_pFont->Printf("%s", text);
}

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

bool CActionMini25Oichokabu::SetUpTextAt(int32_t object, uint32_t node) {
    CSEObj* o = ScreenObj(mainLayout, object);
    if (o == nullptr || g_pFont == nullptr) return false;
    g_pFont->m_z = kTextPriority;
    o->SetupFontFromNode(node, 0);
    return true;
}

void CActionMini25Oichokabu::ShowHelpText() {
    if (CSEObj* help = mainLayout != nullptr ? mainLayout->GetObj(kHelpPanel) : nullptr) help->Restart(0);
    helpShown = 1;
}

void CActionMini25Oichokabu::HideHelpText() {
    if (CSEObj* help = mainLayout != nullptr ? mainLayout->GetObj(kHelpPanel) : nullptr) help->SetAnim(2, 4);
    helpShown = 0;
}

const char* CActionMini25Oichokabu::HelpText() const {
    const bool cpuTurn = currentPlayer != nullptr && !currentPlayer->IsHuman();
    const COichokabuPlayerBase* dealer = Dealer();
    const bool humanDeals = dealer != nullptr && dealer->IsHuman();
    switch (currentStep) {
    case 3:
        return "プレイヤーが親です。";
    case 4:
    case 5:
    case 6:
        if (currentPlayer == nullptr) return nullptr;
        if (cpuTurn) return "他のプレイヤーが賭ける場所を選択しています。";
        return betWindowOpen != 0 ? "賭け点を決定してください。" : "賭ける場所を選択してください。";
    case 13:
        if (dealer == nullptr) return nullptr;
        return humanDeals ? "この手で勝負します。" : "親が勝負しています。";
    case 14:
        return currentPlayer != nullptr && currentPlayer->IsHuman() ? "勝負する相手を選択してください。" : nullptr;
    case 15:
        return dealer != nullptr && !humanDeals ? "親が勝負しています。" : nullptr;
    case 16:
        return outOfPoints != 0 ? "持ち点がないので、終了します。" : nullptr;
    default:
        return nullptr;
    }
}

void CActionMini25Oichokabu::DrawHelpText() {
    if (helpShown == 0) return;
    PrintScreenText(*this, kHelpPanel, kHelpTextNode, HelpText());
}

void CActionMini25Oichokabu::AddBalloon(int32_t seat, const char* text) {
    if (balloons == nullptr || seat < 1 || seat > 3) return;
    const float* path = kBalloonPaths[seat];
    balloons->Add(path[0], path[1], path[2], path[3], text, kBalloonColour, kBalloonMoveFrames, kBalloonHoldFrames);
}

void CActionMini25Oichokabu::ShowSeatBadges() {
    for (int32_t i = 0; i < 4; ++i) {
        CSEObj* badge = seatBadges[i];
        if (badge == nullptr) continue;
        badge->SetNodeTime(kBadgeTemplateNode, i == dealerSeat ? 0.0f : 1.0f);
        badge->SetAnim(kBadgeShowAnim, 0);
        badge->m_flags &= ~kCseRunPaused;
        badge->SetHidden(0);
        const int32_t plate = 2 * i + 1;
        float at[2] = {badge->m_x, badge->m_y};
        if (ScreenNode(mainLayout, plate, (uint32_t(plate) << 16) | 7u, at)) badge->SetPosition(at[0], at[1]);
    }
}

void CActionMini25Oichokabu::ShowSeatMarker() {
    COichokabuPlayerBase* player = currentPlayer;
    if (player == nullptr || player->chosen == 0 || player->seat < 0 || player->seat > 3) return;
    CSEObj* marker = playerMarkers[player->seat];
    if (marker == nullptr) return;
    marker->SetNodeTime(2, float(player->seat));
    const uint32_t place = player->dealer != 0 || player->box < 0 ? 8u : uint32_t(4 + player->box);
    float at[2] = {marker->m_x, marker->m_y};
    if (ScreenNode(mainLayout, kMarkerTemplateObject, place, at)) marker->SetPosition(at[0], at[1]);
    marker->SetHidden(0);
}

void CActionMini25Oichokabu::DrawBackground() {
    if (backgroundTexture < 0) return;
    CSprite background;
    background.SetTextureHandle(backgroundTexture);
    background.SetUvMode(0);
    background.SetSize(1280.0f, 720.0f);
    background.SetPosition(0.0f, 0.0f, 0);
    background.Draw();
}

void CActionMini25Oichokabu::DrawNamePlates() {
    for (COichokabuPlayerBase* seat : seats)
        if (seat != nullptr) seat->DrawNamePlate();
}

void CActionMini25Oichokabu::DrawPointsLabel() {
    if (labelsOn == 0 || mainLayoutReady == 0) return;
    PrintScreenText(*this, kPointsObject, kPointsCaptionNode, "持ち点");
    if (!SetUpTextAt(kPointsObject, kPointsValueNode)) return;
    const int32_t points = g_pSaveData != nullptr ? g_pSaveData->GetCounter(kPointsCounterId) : 0;
    if (GetLanguageIndex() == kSeparatedNumbersLanguage) g_pFont->Printf("%s", FormatWithCommas(points));
    else g_pFont->Printf("%d", points);
}

void CActionMini25Oichokabu::DrawRoundEndWindow() {
    // The out-of-points line is seen alone before the game leaves.
    if (helpShown != 0 || roundEndWindow == nullptr) return;
    roundEndWindow->SetPosition(640.0f, 360.0f);
    roundEndWindow->SetSize(300.0f, 116.0f);
    for (int32_t i = 0; i < 15; ++i) roundEndWindow->ClearItem(i);
    roundEndWindow->SetItem(0, 0.0f, -20.0f, 4, "もう一度勝負", -1);
    roundEndWindow->SetItem(1, 0.0f, 20.0f, 4, "やめる", -1);
    roundEndWindow->SetCursor(roundEndCursor);
    roundEndWindow->DrawBlink();
}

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
