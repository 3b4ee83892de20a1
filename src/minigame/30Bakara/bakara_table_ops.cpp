// The table operations the coup sequence asks of the manager: the coup's set-up, the CPU bets, the
// settlement and payouts, the camera's places and the item window.
// Minimal for now: the CPU customers' remarks and panels, the outlooks and the camera's marks come with the
// table operations' own code; what the sequence's own rules fix is built here.
#include "src/minigame/30Bakara/bakara_manager.h"

#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"

namespace mng_bakara {

namespace {

uint32_t TableRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

// Banker's rate: the single-precision value with bits 0x3F733344, a little above 0.95.
constexpr float kBankerRate = 0.950001f;
constexpr float kTieRate = 8.0f;
constexpr float kPlayerRate = 1.0f;
constexpr int32_t kItemWindowKind = 4;
constexpr int32_t kItemWindowParameter = 0x4B0001;

}  // namespace

int32_t Winnings(int32_t side, int32_t stake, int32_t lost) {
    if (lost != 0 || stake <= 0) return 0;
    const float rate = side == kSideTie ? kTieRate : side == kSideBanker ? kBankerRate : kPlayerRate;
    const float won = float(uint32_t(stake)) * rate;
    return stake + int32_t(won);
}

void CBakaraManager::NewCoup() {
    if (playTable != nullptr) playTable->ResetAll();
    if (playerSide != nullptr) playerSide->Clear();
    if (bankerSide != nullptr) bankerSide->Clear();
    result = kSideNone;
    rigMode = kRigNone;
}

void CBakaraManager::ChooseCpuBetKinds() {
    for (int32_t i = 0; i < cpuCount; ++i) cpuCustomers[i].betKind = int32_t(TableRandom() % 3u);
}

void CBakaraManager::PlaceCpuBets() {
    for (int32_t i = 0; i < cpuCount; ++i) {
        CCustomerCPU& c = cpuCustomers[i];
        if (c.seat == kNotSeated) continue;
        c.Back(int32_t(TableRandom() % 3u));
        c.PlaceBet(int32_t(TableRandom() % 100u) * 100 + 100);
    }
}

void CBakaraManager::ShowCpuPanels(int32_t firstSeat, int32_t lastSeat) {
    for (int32_t s = firstSeat; s <= lastSeat && s < kSeatCount; ++s)
        if (s >= 0) cpuPanelsShown |= 1 << s;
}

void CBakaraManager::HideCpuPanels() { cpuPanelsShown = 0; }

void CBakaraManager::SettleCoup() {
    if (playTable == nullptr) return;
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
        if (CCustomer* c = playTable->GetOccupant(seat)) c->Record(result);
}

int32_t CBakaraManager::GetPayout(const CCustomer* customer) const {
    return customer != nullptr ? Winnings(customer->side, customer->stake, customer->lost) : 0;
}

void CBakaraManager::HideHands() {
    for (CPlayerBase* hand : {static_cast<CPlayerBase*>(playerSide), static_cast<CPlayerBase*>(bankerSide)}) {
        if (hand == nullptr) continue;
        for (int32_t i = 0; i < hand->CardCount(); ++i)
            if (CardGame::CCard* card = hand->Card(i)) card->hidden = 1;
    }
}

void CBakaraManager::CameraToBetView() {
    if (resources != nullptr && resources->camera != nullptr) resources->camera->MoveTo(BakaraView::kBet, 0);
}
void CBakaraManager::CameraToTableView() {
    if (resources != nullptr && resources->camera != nullptr) resources->camera->MoveTo(BakaraView::kTable, 0);
}
void CBakaraManager::CameraToPlayerPlace(int32_t card) {
    if (resources != nullptr && resources->camera != nullptr) resources->camera->MoveTo(BakaraView::kPlayerPlace, card);
}
void CBakaraManager::CameraToBankerPlace(int32_t card) {
    if (resources != nullptr && resources->camera != nullptr) resources->camera->MoveTo(BakaraView::kBankerPlace, card);
}

bool CBakaraManager::OpenItemWindow() {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return false;
    itemResultsBefore = talk->m_shopItemCount < 0 ? 0 : talk->m_shopItemCount;
    return talk->OpenShop(kItemWindowKind, kItemWindowParameter) != nullptr;
}

bool CBakaraManager::IsItemWindowClosed() const {
    const CCCC* talk = GetCCCC();
    return talk == nullptr || talk->shopWindow == nullptr;
}

int32_t CBakaraManager::GetChosenItem() const {
    const CCCC* talk = GetCCCC();
    if (talk == nullptr || talk->m_shopItemCount <= itemResultsBefore || itemResultsBefore >= 64) return 0;
    return talk->m_shopItems[itemResultsBefore];
}

}  // namespace mng_bakara
