// The player's bet at the chohan table, the items he may use during it, the payment and the records.
#include "src/minigame/09chohan/chohan_game.h"

#include <cstdio>
#include <cstring>

#include "port/button_assignment.h"
#include "src/minigame/minigame_bet.h"
#include "src/mission/mission_flags.h"
#include "src/msg/ccc.h"
#include "src/msg/language_index.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"
#include "src/save_data/save_data.h"
#include "src/sixaxis_slot.h"
#include "src/snd_sys_cue/snd_cue.h"
#include "src/util/number_text.h"

namespace NameChohan {

const uint32_t kChohanWinCues[4][3] = {{0x970002, 0x970003, 0x970008},
                                       {0x55A0002, 0x55A0003, 0x55A0008},
                                       {0x5430002, 0x5430003, 0x5430008},
                                       {0x5440002, 0x5440003, 0x5440008}};
const uint32_t kChohanLossCues[4][3] = {{0x970004, 0x970005, 0x970009},
                                        {0x55A0004, 0x55A0005, 0x55A0009},
                                        {0x5430004, 0x5430005, 0x5430009},
                                        {0x5440004, 0x5440005, 0x5440009}};

namespace {

const char* const kBetKinds[4] = {"丁", "半", "１つの出目予想", "２つの出目予想"};
constexpr uint32_t kDecideCue = 0x10003;
constexpr uint32_t kRefusedCue = 0x960006;
constexpr uint32_t kItemUsedCue = 0x960005;
constexpr uint32_t kPresentShopKind = 4;
constexpr int32_t kPresentShop = 0x490001;
constexpr int32_t kItemWindowDrawOrder = 0x3000;
constexpr int32_t kCurrentProtagonist = 4;

// The chohan records of game-data section 24 (which starts at byte 64404): one uint32 each, shared by the
// protagonists. The total winnings sit at byte 64416, where the pause screen's completion page reads them;
// the throw and leave counts sit beside them at 64408 and 64412.
constexpr uint32_t kChohanSection = 24;
constexpr uint32_t kThrowsAt = 4;
constexpr uint32_t kLeavesAt = 8;
constexpr uint32_t kWinningsAt = 12;

int32_t BetMoney() { return g_pSaveData != nullptr ? g_pSaveData->GetCounter(kMoneyCounter) : 0; }

uint8_t* RecordSlot(uint32_t at) {
    if (g_pSaveData == nullptr) return nullptr;
    uint8_t* s = g_pSaveData->Section(int32_t(kChohanSection));
    return s != nullptr ? s + at : nullptr;
}

uint32_t ReadRecord(uint32_t at) {
    uint32_t v = 0;
    if (const uint8_t* p = RecordSlot(at)) std::memcpy(&v, p, 4);
    return v;
}

void WriteRecord(uint32_t at, uint32_t v) {
    if (uint8_t* p = RecordSlot(at)) std::memcpy(p, &v, 4);
}

// A count grows by one and stays at its cap; a value already past the cap (a damaged save) reads as the cap.
void CountRecord(uint32_t at) {
    const uint32_t n = ReadRecord(at);
    WriteRecord(at, n >= uint32_t(kRecordCap) ? uint32_t(kRecordCap) : n + 1);
}

int32_t CappedRecord(uint32_t at, uint32_t cap) {
    const uint32_t v = ReadRecord(at);
    return int32_t(v > cap ? cap : v);
}

}  // namespace

int32_t ChohanThrowRecord() { return CappedRecord(kThrowsAt, uint32_t(kRecordCap)); }
int32_t ChohanLeaveRecord() { return CappedRecord(kLeavesAt, uint32_t(kRecordCap)); }
int32_t ChohanWinningsRecord() { return CappedRecord(kWinningsAt, uint32_t(kWinningsCap)); }

void CountChohanThrow() { CountRecord(kThrowsAt); }
void CountChohanLeave() { CountRecord(kLeavesAt); }

void AddChohanWinnings(int32_t amount) {
    if (amount <= 0) return;
    const uint64_t total = uint64_t(ReadRecord(kWinningsAt)) + uint64_t(amount);
    WriteRecord(kWinningsAt, total > uint64_t(kWinningsCap) ? uint32_t(kWinningsCap) : uint32_t(total));
}

uint32_t DoubleUpResultCue(bool won, int32_t count) {
    if (!won) return 0x96000D;
    const int32_t c = count < 1 ? 1 : count > 5 ? 5 : count;
    return 0x960008 + uint32_t(c - 1);
}

int32_t StreakCueIndex(int32_t streak) {
    const int32_t s = streak < 0 ? -streak : streak;
    const int32_t k = (s - 1) / 2;
    return k < 0 ? 0 : k > 2 ? 2 : k;
}

int32_t CChohanGame::PlayerMood() const { return 2 - (reputation.winsInLast10 - 5) / 2; }

void CChohanGame::PayOut() {
    if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kMoneyCounter, payout, 0xF0000000u, 0, kCurrentProtagonist);
    reputation.totalWon += payout;
    moneyShown = BetMoney();
    if (moneyWindow != nullptr) moneyWindow->CountTo(moneyShown);
    if (payout > 0) AddChohanWinnings(payout);
}

// ---- the bet

bool CChohanGame::UpdatePlayerBet() {
    if (!sideChosen) {
        if (!ChooseBetKind()) return false;
        sideChosen = 1;
        amountPhase = specialKind == kSpecialNone ? 1 : 0;
    }
    if (!amountPhase) {
        const int32_t picked = PickNumbers();
        if (picked < 0) {
            sideChosen = 0;
            return false;
        }
        if (picked == 0) return false;
        amountPhase = 1;
    }
    const int32_t r = RunStake();
    if (r < 0) {
        // Cancelled: back to the numbers of a special bet, else to the choice of side.
        amountPhase = 0;
        if (specialKind == kSpecialNone) sideChosen = 0;
        return false;
    }
    return r > 0;
}

bool CChohanGame::ChooseBetKind() {
    if (notEnoughMoneyPending) {
        if (!talk.Idle()) return false;
        notEnoughMoneyPending = 0;
    }
    const int32_t d = choiceWindow->ChooseText(kBetKinds, choices, false, cursorMemory);
    betBoard->WithdrawPlayerEntry();
    if (d < 0 || d >= choices) return false;
    cursorMemory = d;
    if (d == 3 && !CanAffordTwoNumbers(BetMoney())) {
        PlayCue(kRefusedCue);
        talk.Show(kTalkItems, TwoNumberRefusalEntry());
        notEnoughMoneyPending = 1;
        return false;
    }
    if (d <= 1) {
        side = d;
        specialKind = kSpecialNone;
        betBoard->AddPlayerEntry(side, 0, PlayerMood());
    } else {
        specialKind = d == 2 ? kSpecialOneNumber : kSpecialTwoNumbers;
    }
    specialBet = specialKind != kSpecialNone ? 1 : 0;
    return true;
}

int32_t CChohanGame::PickNumbers() {
    if (!choiceWindow->active || !choiceWindow->picking) {
        choiceWindow->StartNumbers(specialKind == kSpecialTwoNumbers ? 2 : 1);
        return 0;
    }
    const int32_t d = choiceWindow->TakeDecision();
    if (d == -2) return -1;
    if (d < 0) return 0;
    pickedNumbers[0] = choiceWindow->numbers[0];
    pickedNumbers[1] = specialKind == kSpecialTwoNumbers ? choiceWindow->numbers[1] : 0;
    return 1;
}

std::string CChohanGame::ExpectedPayoutText(int32_t onWindow) const {
    char text[96];
    const float cho = float(totalCho);
    const float han = float(totalHan);
    const float a = float(onWindow);
    if (specialKind == kSpecialNone) {
        const float own = (side == kCho ? cho : han) + a;
        const float other = side == kCho ? han : cho;
        const int32_t expected = own > 0.0f ? int32_t((other / own * kHouseCut + 1.0f) * a) : 0;
        std::snprintf(text, sizeof text, "%d", expected);
    } else if (specialKind == kSpecialOneNumber) {
        const int32_t onCho = cho > 0.0f ? int32_t((han / cho * kHouseCut + 2.0f) * a) : 0;
        const int32_t onHan = han > 0.0f ? int32_t((cho / han * kHouseCut + 2.0f) * a) : 0;
        if (GetLanguageIndex() == 3) {
            // The shared buffer of the separator format is copied before its second use.
            const std::string c = FormatWithCommas(onCho);
            const std::string h = FormatWithCommas(onHan);
            std::snprintf(text, sizeof text, "%s:%5s/%s:%5s", "丁", c.c_str(), "半", h.c_str());
        } else {
            std::snprintf(text, sizeof text, "%s:%4d/%s:%4d", "丁", onCho, "半", onHan);
        }
    } else {
        std::snprintf(text, sizeof text, "%d", int32_t(totalCho + totalHan));
    }
    return text;
}

int32_t CChohanGame::RunStake() {
    CActionMinigameBet* window = StakeWindow();
    if (!stakeOpened) {
        stakeOpened = 1;
        amountTaken = 0;
        betWindow->Open();
        if (window != nullptr) {
            window->Setup(stake, kMoneyCounter, 0);
            // The window lives for the whole visit and Setup keeps its flags: only the two-number bet is locked,
            // so a plain bet after one (or after a two-number bet taken back) can be edited again.
            window->m_betFlags &= ~kMinigameBetLocked;
            if (specialKind == kSpecialTwoNumbers) {
                // The two-number bet stakes a fixed fifth of the table's stake.
                window->m_value = stake / 5;
                window->m_betFlags |= kMinigameBetLocked;
            }
        }
    }
    if (window == nullptr) {
        // Without a stake window the whole stake is bet, so that the table never waits for one.
        stakeOpened = 0;
        betWindow->Close();
        moneyBeforeBet = moneyShown;
        amount = specialKind == kSpecialTwoNumbers ? stake / 5 : stake;
        if (g_pSaveData != nullptr) g_pSaveData->AddCounter(kMoneyCounter, -amount, 0xF0000000u, 0, 4);
        moneyShown = BetMoney();
        reputation.totalStaked += amount;
        return 1;
    }
    const int32_t onWindow = window->m_value;
    if (specialKind == kSpecialNone) betBoard->SetPreview(onWindow);
    betWindow->SetText(ExpectedPayoutText(onWindow).c_str());
    if (!amountTaken && (window->m_betFlags & kMinigameBetConfirmed)) {
        amountTaken = 1;
        moneyWindow->CountTo(moneyShown - onWindow);
    }
    // Cancel takes the bet back while the amount is still open. Under the history, and in the frame the
    // history closes, the window is suspended, so the press that closes the history is not read here.
    const bool cancel = (window->m_betFlags & (kMinigameBetOpen | kMinigameBetConfirmed | kMinigameBetDecided)) ==
                            kMinigameBetOpen &&
                        ListenerButton(listener, CancelButtonIndex) != 0;
    if (cancel) {
        window->Deactivate(0);
        betWindow->Close();
        stakeOpened = 0;
        return -1;
    }
    if (!(window->m_betFlags & kMinigameBetDecided)) return 0;
    window->Deactivate(0);
    betWindow->Close();
    stakeOpened = 0;
    if (onWindow <= 0) return -1;
    moneyBeforeBet = moneyShown;
    moneyShown = window->m_holdings;
    amount = onWindow;
    reputation.totalStaked += amount;
    return 1;
}

// ---- items

void CChohanGame::OpenItemMenu() {
    CCCC* service = GetCCCC();
    if (service == nullptr) return;
    // A result left by an earlier window must not read as this visit's choice.
    service->ResetShopResult();
    // The present window's captions 4-6 become the "use an item" texts of the string table once it loads; it
    // draws at the table's item-window order.
    if (CMsgShopBase* window = service->OpenShop(int32_t(kPresentShopKind), kPresentShop)) {
        window->drawOrder = kItemWindowDrawOrder;
        window->onLoaded = &SetItemUseTexts;
    }
}

int32_t CChohanGame::ChosenItem() const {
    const CCCC* service = GetCCCC();
    if (service == nullptr || service->m_shopItemCount <= 0) return 0;
    return int32_t(service->m_shopItems[0]);
}

bool CChohanGame::UpdateItemMenu() {
    if (choiceWindow->blinking) return itemPhase != 0;
    if ((!sideChosen || state == kStateDoubleUpBet) && !itemPhase) {
        RequestGuide(1);
        if (ListenerPressed(listener, kItemButton) == 0) return false;
        talk.Cancel();
        choiceWindow->ResetCursor();
        itemPhaseFrame = timer;
        itemPhase = 1;
        if (itemUsed) {
            PlayCue(kDecideCue);
            talk.Show(kTalkItems, 4);
        } else {
            itemMenuOpen = 1;
            OpenItemMenu();
        }
        return true;
    }
    if (!itemPhase) return false;
    if (!itemUsed && itemMenuOpen && timer == itemPhaseFrame + 1) {
        const int32_t id = ChosenItem() & 0xFFFF;
        if (id != 0) {
            itemMenuOpen = 0;
            PlayCue(kItemUsedCue);
            const ChohanItemEffect effect = ApplyItemToThrow(id);
            shaker->ShowFaces(die1, die2);
            itemUsed = effect.counted ? 1 : 0;
            itemApplied = itemUsed;
            if (effect.talkEntry >= 0) talk.Show(kTalkItems, effect.talkEntry);
        }
    }
    const bool busy = timer <= itemPhaseFrame + 2 || !talk.Idle();
    if (hintShown || !busy) {
        itemPhase = 0;
        itemMenuOpen = 0;
        return false;
    }
    return true;
}

}  // namespace NameChohan
