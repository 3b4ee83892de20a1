// The table operations the coup sequence asks of the manager: the coup's set-up, the CPU bets, the
// settlement and payouts, the camera's places and the item window.
#include "src/minigame/30Bakara/bakara_manager.h"

#include <cmath>

#include "src/action/action_manager.h"
#include "src/minigame/30Bakara/bakara_hud.h"
#include "src/minigame/30Bakara/bakara_resource_mng.h"
#include "src/minigame/30Bakara/cpu_message.h"
#include "src/minigame/30Bakara/cpu_rows.h"
#include "src/minigame/30Bakara/table_marks.h"
#include "src/mission/mt_random.h"
#include "src/msg/ccc.h"
#include "src/msg/msg_shop.h"
#include "src/msg/msg_shop_windows.h"

namespace mng_bakara {

namespace {

constexpr int32_t kItemWindowLayer = 0x3000;

// Without a generator every draw is 0, so each CPU customer then backs kind 0 and stakes 100.
uint32_t TableRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

// Banker's rate: the single-precision value with bits 0x3F733344, a little above 0.95.
constexpr float kBankerRate = 0.950001f;
constexpr float kTieRate = 8.0f;
constexpr float kPlayerRate = 1.0f;
constexpr int32_t kItemWindowKind = 4;
constexpr int32_t kItemWindowParameter = 0x4B0001;

}  // namespace

// Gives back the stake plus the win, with the fraction of the win cut off: 1000 on the banker
// earns 950.001, cut to 950, and returns 1950; 100 on a tie returns 900. A lost bet or a stake of
// zero or less returns 0.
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

// The CPU customers in seat order, the protagonist's seat and empty seats skipped.
template <typename F>
void CBakaraManager::ForEachCpuSeat(int32_t first, int32_t end, F&& f) {
    // The range is half-open and clamped to the table, so any first and end are accepted; f is
    // called only with a seated customer, never null.
    if (playTable == nullptr) return;
    for (int32_t seat = first < 0 ? 0 : first; seat < end && seat < kSeatCount; ++seat) {
        if (seat == kProtagonistSeat) continue;
        if (CCustomer* c = playTable->GetOccupant(seat)) f(seat, *c);
    }
}

void CBakaraManager::ChooseCpuBetKinds() {
    ForEachCpuSeat(0, kSeatCount, [](int32_t, CCustomer& c) { c.Back(int32_t(TableRandom() % 3u)); });
}

void CBakaraManager::PlaceCpuBets() {
    ForEachCpuSeat(0, kSeatCount,
                   [](int32_t, CCustomer& c) { c.PlaceBet((int32_t(TableRandom() % 100u) + 1) * 100); });
}

void CBakaraManager::ChooseCpuRemarks() {
    const CScoreSheet* mine = playerCustomer != nullptr ? &playerCustomer->sheet : nullptr;
    ForEachCpuSeat(0, kSeatCount, [&](int32_t seat, CCustomer& c) {
        // The unchecked cast relies on every occupant outside the protagonist's seat being a
        // CCustomerCPU; seating another type there would break it.
        auto& cpu = static_cast<CCustomerCPU&>(c);
        if (cpu.talkPending == 0) return;
        const int32_t column = cpu.ChooseRemark(mine);
        cpu.remark = column;
        // A negative column means the customer has nothing to say; the text is then null and no
        // balloon is shown.
        cpu.remarkText = column >= 0 ? cpu.GetRemark(column) : nullptr;
        cpu.remarkSeat = seat;
        // The balloon of the customer's seat shows it.
        if (cpu.remarkText != nullptr && resources != nullptr && resources->cpuMessage != nullptr)
            resources->cpuMessage->Show(seat, cpu.remarkText);
        // Cleared even when no remark was found, so a customer is asked once for each time the
        // flag is set.
        cpu.talkPending = 0;
    });
}

void CBakaraManager::ShowCpuPanels(int32_t firstSeat, int32_t endSeat) {
    CBakaraHud* hud = resources != nullptr ? resources->hud : nullptr;
    if (hud == nullptr) return;
    ForEachCpuSeat(firstSeat, endSeat, [&](int32_t, CCustomer& c) { hud->ShowSeatPanel(&c); });
}

void CBakaraManager::HideCpuPanels(int32_t firstSeat, int32_t endSeat) {
    CBakaraHud* hud = resources != nullptr ? resources->hud : nullptr;
    if (hud == nullptr) return;
    ForEachCpuSeat(firstSeat, endSeat, [&](int32_t, CCustomer& c) { hud->HideSeatPanel(&c); });
}

int32_t CBakaraManager::CpuPanelsShown() const {
    const CBakaraHud* hud = resources != nullptr ? resources->hud : nullptr;
    int32_t bits = 0;
    // Bit n stands for seat n: panels at CPU seats 1 and 3 alone give 2 + 8 = 10. The
    // protagonist's bit stays 0, and without a HUD the whole mask is 0.
    for (int32_t seat = 0; hud != nullptr && seat < kSeatCount; ++seat)
        if (seat != kProtagonistSeat && hud->SeatPanelShown(seat)) bits |= 1 << seat;
    return bits;
}

void CBakaraManager::SettleCoup() {
    if (playTable == nullptr) return;
    // Goes over all seats, the protagonist's included, unlike ForEachCpuSeat. The coup's result
    // must be set before this, since it is what each customer records.
    for (int32_t seat = 0; seat < kSeatCount; ++seat)
        if (CCustomer* c = playTable->GetOccupant(seat)) c->Record(result);
    // The score list shows the newest ten coups.
    const int32_t n = playerCustomer != nullptr ? playerCustomer->sheet.Count() : 0;
    // A list of exactly kSheetRows coups scrolls to 0, and one with two more scrolls to 2; a
    // shorter list leaves the scroll as it was.
    if (n > kSheetRows - 1) sheetScroll = n - kSheetRows;
}

int32_t CBakaraManager::GetPayout(const CCustomer* customer) const {
    // The customer's recorded result decides, so SettleCoup must have run for this coup; that is
    // why Winnings can be told that nothing was lost.
    if (customer == nullptr || customer->result != kResultWon) return 0;
    return Winnings(customer->side, customer->stake, 0);
}

void CBakaraManager::HideHands() {
    // The cards stay in their hands and are only made invisible; the shadow has a switch of its
    // own and must go too.
    for (CPlayerBase* hand : {static_cast<CPlayerBase*>(playerSide), static_cast<CPlayerBase*>(bankerSide)}) {
        if (hand == nullptr) continue;
        for (int32_t i = 0; i < hand->CardCount(); ++i)
            if (CBKCard* card = hand->Card(i)) {
                card->SetShown(0);
                card->SetShadow(0);
            }
    }
}

// Judges the player's hand as it stands: 0 undecided, 1 ahead, 2 behind, 3 level or not to be
// judged. With two cards only a natural counts as ahead. With three, it stays undecided while the
// banker would still draw against the third card's rank; after that the totals are compared, so 7
// against 5 gives 1.
int32_t CBakaraManager::GetPlayerOutlook() const {
    if (playerSide == nullptr || bankerSide == nullptr) return 3;
    const int32_t n = playerSide->CardCount();
    if (n == 2) return playerSide->TwoCardClass() == kClassNatural ? 1 : 0;
    if (n != 3) return 3;
    const CBKCard* third = playerSide->Card(2);
    if (third != nullptr && bankerSide->DrawsThirdCard(third->rank)) return 0;
    const int32_t p = playerSide->Total(), b = bankerSide->Total();
    return b < p ? 1 : p < b ? 2 : 3;
}

// The banker's counterpart, with the same codes except that level totals give 2 here; 3 is left
// for missing hands and odd card counts.
int32_t CBakaraManager::GetBankerOutlook() const {
    if (playerSide == nullptr || bankerSide == nullptr) return 3;
    const int32_t n = bankerSide->CardCount();
    const int32_t p = playerSide->Total(), b = bankerSide->Total();
    const int32_t compared = p < b ? 1 : 2;
    if (n == 3) return compared;
    if (n != 2) return 3;
    const int32_t bs = bankerSide->TwoCardClass(), ps = playerSide->TwoCardClass();
    // Naturals end the coup at once, so they are tested before the drawing classes: a natural
    // beats any other hand, and two naturals are compared by total, 9 against 8 giving 1.
    if (bs == kClassNatural) return ps != kClassNatural ? 1 : compared;
    if (ps == kClassNatural) return 2;
    // Either side still having a card to draw keeps the outcome open, whatever the totals say now.
    if (ps == kClassDraw) return 0;
    if (playerSide->CardCount() == 2 && ps == kClassStand && bs != kClassStand) return 0;
    return compared;
}

// Finds the zero-based rank that would bring the hand's open total to target, or kNoRank if there
// is none. This counts on both totals lying between 0 and 9.
int32_t CBakaraManager::GetRankForTotal(const CPlayerBase* hand, int32_t target) const {
    if (hand == nullptr) return CardGame::kNoRank;
    const int32_t t = hand->openTotal;
    if (t != target) {
        // Totals wrap at ten: from 3 to 7 needs 4 points, rank 3; from 7 to 2 needs 2 - 7 + 10 = 5
        // points, rank 4. The shoe is not consulted in this case.
        const int32_t d = target - t + (target < t ? 10 : 0);
        return d - 1;
    }
    // A card worth nothing keeps the total: the highest face rank still in the shoe.
    const CBKCardManager* cards = resources != nullptr ? resources->cards : nullptr;
    if (cards == nullptr) return CardGame::kNoRank;
    // Rank is the outer loop, so a rank 12 card at the very end of the shoe is preferred to a rank
    // 9 card lying next. Cards before the next position are already dealt and are not looked at.
    for (int32_t rank = 12; rank >= 9; --rank)
        for (int32_t p = cards->GetNextPosition(); p < kShoeCards; ++p) {
            const CBKCard* c = cards->At(p);
            if (c != nullptr && c->rank == rank) return rank;
        }
    return CardGame::kNoRank;
}

namespace {

// Looking down at a card: 10 degrees from straight up towards +Z.
const BkVec4 kCardViewOffset{0.0f, std::cos(0.17453292f), std::sin(0.17453292f), 0.0f};

void CameraToPoints(CBakaraResourceMng* resources, const BkVec4& eye, const BkVec4& look) {
    if (resources == nullptr || resources->camera == nullptr) return;
    const float e[4] = {eye.x, eye.y, eye.z, 0.0f};
    const float l[4] = {look.x, look.y, look.z, 0.0f};
    resources->camera->MoveTo(e, l);
}

void CameraToCameraMark(CBakaraResourceMng* resources, int32_t i) {
    const CCameraMark* mark = resources != nullptr && resources->marks != nullptr ? resources->marks->GetCameraMark(i)
                                                                                  : nullptr;
    // A missing mark leaves the camera where it is.
    if (mark != nullptr) CameraToPoints(resources, mark->GetPosition(), mark->LookAt());
}

void CameraToPlaceMark(CBakaraResourceMng* resources, int32_t i) {
    const CMoveMark* mark = resources != nullptr && resources->marks != nullptr ? resources->marks->GetPlaceMark(i)
                                                                                : nullptr;
    if (mark == nullptr) return;
    // The eye stands one unit from the mark, since the offset is a unit vector: a mark at (0, 1,
    // 0) is seen from about (0, 1.985, 0.174).
    const BkVec4 at = mark->GetPosition();
    CameraToPoints(resources, BkVec4{at.x + kCardViewOffset.x, at.y + kCardViewOffset.y, at.z + kCardViewOffset.z, 0.0f},
                   at);
}

}  // namespace

BkVec4 BakaraCardViewOffset() { return kCardViewOffset; }

void CBakaraManager::CameraToBetView() { CameraToCameraMark(resources, kCameraBetView); }
void CBakaraManager::CameraToTableView() { CameraToCameraMark(resources, kCameraTableView); }
// The place mark of a hand's card n: the first two cards have their own, every later one the third's.
int32_t PlayerPlaceMark(int32_t n) { return n == 0 || n == 1 ? 1 + n : 3; }
// The banker's marks follow the player's 1-3: cards 0, 1 and 2 use 4, 5 and 6, and any other
// number falls to 6.
int32_t BankerPlaceMark(int32_t n) { return n == 0 || n == 1 ? 4 + n : 6; }

void CBakaraManager::CameraToPlayerPlace(int32_t card) { CameraToPlaceMark(resources, PlayerPlaceMark(card)); }
void CBakaraManager::CameraToBankerPlace(int32_t card) { CameraToPlaceMark(resources, BankerPlaceMark(card)); }

bool CBakaraManager::OpenItemWindow() {
    CCCC* talk = GetCCCC();
    if (talk == nullptr) return false;
    // The count must be taken before the window opens, because GetChosenItem recognises a choice
    // by the count having grown past it. A negative count is taken as 0 to keep the later index
    // valid.
    itemResultsBefore = talk->m_shopItemCount < 0 ? 0 : talk->m_shopItemCount;
    if (CMsgShopBase* window = talk->OpenShop(kItemWindowKind, kItemWindowParameter)) {
        // Over the table's screens, with the item-use prompts once its layout has come.
        window->drawOrder = kItemWindowLayer;
        window->onLoaded = &CBakaraManager::SetItemWindowTexts;
    }
    return true;
}

// The window's prompts 4-6: nothing usable, which item, and the confirmation.
void CBakaraManager::SetItemWindowTexts() {
    if (g_pActionManager == nullptr || GetCCCC() == nullptr) return;
    SetItemUseTexts();
}

bool CBakaraManager::IsItemWindowClosed() const {
    const CCCC* talk = GetCCCC();
    // With no message system the window counts as closed, so a caller waiting for it is not held
    // up.
    return talk == nullptr || talk->shopWindow == nullptr;
}

int32_t CBakaraManager::GetChosenItem() const {
    const CCCC* talk = GetCCCC();
    // Returns the first entry added since OpenItemWindow: with 2 results before and 3 now, it is
    // m_shopItems[2]. No new entry, or a starting count of 64 or more, gives 0, meaning nothing
    // was chosen.
    if (talk == nullptr || talk->m_shopItemCount <= itemResultsBefore || itemResultsBefore >= 64) return 0;
    return talk->m_shopItems[itemResultsBefore];
}

}  // namespace mng_bakara
