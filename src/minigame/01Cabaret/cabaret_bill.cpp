// The money of a visit (entry, set fee, orders, payment and refund) and what the end of a visit writes: the
// hostess's record, her keys, the story flags and counters, the protagonist's meter and health.
#include <algorithm>

#include "src/item_inventory.h"
#include "src/minigame/01Cabaret/cabaret_heart.h"
#include "src/minigame/01Cabaret/cabaret_manager.h"
#include "src/mission/mission_flags.h"
#include "src/msg/scenario_state.h"
#include "src/save_data/protagonist_record.h"
#include "src/save_data/save_data.h"
#include "src/snd_sys_cue/snd_cue.h"

namespace {

constexpr uint32_t kPaymentCue = 0x10027;
constexpr uint32_t kVisitCountCap = 999;
constexpr uint32_t kTotalSpentCap = 99999999;
// Key ids run in blocks of seven per hostess, starting at 1: offsets 0 to 4 are the mail keys, 5
// the final key and 6 the free-visit key. Hostess 2 owns ids 15 to 21.
constexpr int32_t kKeysPerHostess = 7;
constexpr uint32_t kMailKeyFlag = 0x4000000;
// Topic groups whose two range bytes are both 0xFF start unlocked and done.
constexpr uint64_t kGroupBits[6] = {0x18, 0xC0, 0x300, 0x1800, 0x6000, 0x30000};
// Exclusive groups of accessory part bits: a present's part replaces the other members of its group.
constexpr uint64_t Bits(std::initializer_list<int> bits) {
    uint64_t m = 0;
    for (int b : bits) m |= uint64_t(1) << b;
    return m;
}
constexpr uint64_t kExclusiveGroups[4] = {Bits({30, 53, 54, 55, 56}), Bits({41, 42, 43, 44, 45, 46}),
                                          Bits({57, 58, 59}), Bits({18, 19, 63})};

// Books one amount in three places together: it raises the bill field and lowers both the running
// money and the player's money. Doing only part of this would let the bill and the money drift
// apart.
void Charge(int32_t& field, int32_t amount) {
    field += amount;
    g_CabaretVisitBill.runningMoney -= amount;
    CabaretAddMoney(-amount, false);
}

// The table entry for these words is a counter slot, not a flag. Resetting before starting makes
// the count begin afresh even if it was already running.
void RestartStoryCounter(int32_t h, int32_t word) {
    const int32_t counter = HostessStoryTable[h][word];
    CScenarioState::ResetCounting(counter);
    CScenarioState::StartCounting(counter);
    SetHostessStory(h, kStoryEventPending, 1);
}

}  // namespace

// Gives the whole total back in one sum. The bill fields keep their values, so a second call would
// give it back again.
void RefundVisitCharges() { CabaretAddMoney(g_CabaretVisitBill.Total(), false); }

void CActCabaretManager::SelectCurrentHostess() {
    const int32_t h = FindFlaggedCurrentHostess();
    if (h == kCabaretNoHostess) return;
    param.currentHostess = h;
    // A change of hostess skips the entry charge. The current hostess is stored first because the
    // set fee is read from her parameters.
    if ((flags & kCabaretHostessChange) == 0) ChargeEntry();
    flags |= kCabaretSeated;
    uint8_t* bytes = GetHostessRecordBytes(h);
    if (bytes == nullptr) return;
    HostessSaveRecord r(bytes);
    if (HostessStoryHolds(h, kStoryFinalReached)) r.Set(kHostessFinalReached);
    const uint8_t* t = param.hostesses[h].talkTable;
    // The range pairs start at byte 1: group 0 uses bytes 1 and 2, group 5 bytes 11 and 12.
    for (int32_t g = 0; g < 6; ++g)
        if (t[1 + 2 * g] == 0xFF && t[2 + 2 * g] == 0xFF) r.Set(kGroupBits[g]);
}

void CActCabaretManager::ChargeEntry() {
    // Cleared because Charge adds to the field. The two fees below are assigned outright instead,
    // so their sum has to be taken from the money by hand.
    g_CabaretVisitBill.setCharge = 0;
    ChargeSetFee();
    g_CabaretVisitBill.serviceCharge = param.club == 2 ? 1000 : 3150;
    // A normal visit pays the fee twice, 2 x 1000 = 2000 in club 2 or 2 x 3150 = 6300 elsewhere,
    // on top of the set fee. A free visit pays it once.
    g_CabaretVisitBill.nominationFee = IsFreeVisit() ? 0 : g_CabaretVisitBill.serviceCharge;
    const int32_t both = g_CabaretVisitBill.serviceCharge + g_CabaretVisitBill.nominationFee;
    g_CabaretVisitBill.runningMoney -= both;
    CabaretAddMoney(-both, false);
}

void CActCabaretManager::ChargeSetFee() {
    const CabaretHostessParam* p = CurrentHostessParam();
    if (p == nullptr) return;
    int32_t price = p->charge;
    // The same flag makes RecordVisitOnLeave remove the ticket from the inventory, so the lower
    // price and the loss of the ticket go together.
    if (CScenarioState::TestNamedFlag(kClubFlagDiscount, 1) != 0) price -= 1000;
    Charge(g_CabaretVisitBill.setCharge, price);
}

void CActCabaretManager::ChargeHostessOrder(int32_t kind) {
    const CabaretHostessParam* p = CurrentHostessParam();
    if (p == nullptr) return;
    // Kinds other than 0 and 1 charge nothing. The choice of field matters beyond the sum: a
    // non-zero food field restores health in RecordVisitOnLeave, foodAndDrink does not.
    if (kind == 0) Charge(g_CabaretVisitBill.foodAndDrink, int32_t(p->moneyB));
    if (kind == 1) Charge(g_CabaretVisitBill.food, int32_t(p->moneyC));
}

void CActCabaretManager::ChargeMenu(int32_t amount, bool foodOnly) {
    Charge(foodOnly ? g_CabaretVisitBill.food : g_CabaretVisitBill.foodAndDrink, amount);
}

void CActCabaretManager::PayBill() {
    // The fields are not cleared on payment, so RecordVisitOnLeave can still read the total and
    // the food charge.
    CabaretAddMoney(-g_CabaretVisitBill.Total(), true);
    flags |= kCabaretBillPaid;
    snd_cue::Play(kPaymentCue, nullptr, 0, 0);
}

bool CActCabaretManager::IsAffectionCapDue() const {
    const uint8_t* bytes = CurrentRecordBytes();
    if (bytes == nullptr) return false;
    const HostessSaveRecord r(const_cast<uint8_t*>(bytes));
    const int32_t h = param.currentHostess;
    return (r.MaxAffection() == 40 && HostessStoryHolds(h, kStoryA1)) ||
           (r.MaxAffection() == 60 && HostessStoryHolds(h, kStoryB1));
}

// Moves the cap up one step, 40 to 60 or 60 to 80, and leaves other values alone. The story
// condition is not tested here; IsAffectionCapDue does that.
void CActCabaretManager::RaiseAffectionCap() {
    uint8_t* bytes = CurrentRecordBytes();
    if (bytes == nullptr) return;
    HostessSaveRecord r(bytes);
    if (r.MaxAffection() == 40)
        r.SetMaxAffection(60);
    else if (r.MaxAffection() == 60)
        r.SetMaxAffection(80);
    else
        return;
    if (CActCabaretHeart* heart = Heart()) heart->SetMaxAffection(r.MaxAffection());
}

void CActCabaretManager::AwardHostessKeys() {
    const int32_t h = param.currentHostess;
    if (h < 0 || h >= kCabaretHostesses || g_pSaveData == nullptr) return;
    if (IsFreeVisit()) {
        for (int32_t i = 1; i < 3; ++i) {
            const int32_t fh = freeCast[i];
            const CabaretHostessParam* p = param.Hostess(fh);
            uint8_t* bytes = GetHostessRecordBytes(fh);
            if (p == nullptr || bytes == nullptr || freeSubstitute[i] != 0 || p->type != GetCurrentProtagonist())
                continue;
            HostessSaveRecord r(bytes);
            if (r.Has(kHostessFreeKey)) continue;
            // For hostess 3 this is 1 + 7 x 3 + 6 = 28. The record bit set below keeps the key
            // from being given twice.
            g_pSaveData->AddProtagonistValue(uint32_t(1 + kKeysPerHostess * fh + 6), 0);
            r.Set(kHostessFreeKey);
        }
        return;
    }
    HostessSaveRecord r(CurrentRecordBytes());
    const uint32_t base = uint32_t(1 + kKeysPerHostess * h);
    for (int32_t t = 0; t < 5; ++t) {
        // The five mail keys use consecutive record bits. The first one not yet held is given and
        // the call ends, so they come in order, one per call.
        if (r.Has(kHostessMailKey0 << t)) continue;
        g_pSaveData->AddProtagonistValue(base + uint32_t(t), kMailKeyFlag);
        r.Set(kHostessMailKey0 << t);
        return;
    }
    // Reached only once all five mail keys are held, so the final key cannot come before them.
    if (HostessStoryHolds(h, kStoryFinalReached) && !r.Has(kHostessFinalKey)) {
        g_pSaveData->AddProtagonistValue(base + 5, 0);
        r.Set(kHostessFinalKey);
    }
}

void CActCabaretManager::RecordVisitOnLeave() {
    const int32_t h = param.currentHostess;
    uint8_t* bytes = CurrentRecordBytes();
    if (bytes == nullptr) return;
    HostessSaveRecord r(bytes);
    const bool free = IsFreeVisit();
    const uint16_t paramFlags = param.hostesses[h].flags;
    if (free) {
        for (int32_t i = 0; i < 3; ++i) {
            const CabaretHostessParam* p = param.Hostess(freeCast[i]);
            if (p != nullptr && p->type == GetCurrentProtagonist() && freeSubstitute[i] == 0)
                SetHostessStory(freeCast[i], kStoryServedFree, 1);
        }
    } else if (r.VisitCount() == 0) {
        // The count is raised further down, so 0 here still means that this is her first visit
        // that was not free.
        SetHostessStory(h, kStoryOwn, 1);
    }
    // The record bit makes this fire once, even if affection later drops and passes 32 again. The
    // event is raised only for hostesses whose parameter flags ask for it.
    if (r.Affection() >= 32 && !r.Has(kHostessAffection32)) {
        r.Set(kHostessAffection32);
        if (paramFlags & 1) SetHostessStory(h, kStoryEventPending, 1);
    }
    // UpdateStoryOnLeave tests this bit before it clears the A words, so it sees this visit's A1
    // only when it runs after this method.
    if (HostessStoryHolds(h, kStoryA1)) r.Set(kHostessStoryADone);
    // 0x200 is the upper bit of the third topic group, 0x300; the 0x4000 below is that of the
    // fifth, 0x6000. Seating sets them too for groups whose range bytes are 0xFF.
    if (r.Has(0x200) && !r.Has(kHostessGroup3Closed)) {
        r.Set(kHostessGroup3Closed);
        if (paramFlags & 2) SetHostessStory(h, kStoryEventPending, 1);
    }
    if (r.Has(0x4000) && !r.Has(kHostessGroup5Closed)) {
        r.Set(kHostessGroup5Closed);
        if (paramFlags & 4) SetHostessStory(h, kStoryEventPending, 1);
    }
    if (HostessStoryHolds(h, kStoryB1)) r.Set(kHostessStoryBDone);
    if (CScenarioState::TestNamedFlag(kClubFlagDiscount, 1) != 0)
        if (InventoryEntry* ticket = FindInventoryItem(0, kClubDiscountTicket, 4)) RemoveInventoryItem(ticket, 0, 0);
    if (!free) {
        r.SetVisitCount(std::min<uint32_t>(r.VisitCount() + 1, kVisitCountCap));
        // Added in 64 bits so that the sum cannot wrap before the cap is applied. A negative total
        // counts as 0.
        const int64_t spent = int64_t(r.TotalSpent()) + int64_t(std::max(g_CabaretVisitBill.Total(), 0));
        r.SetTotalSpent(uint32_t(std::min<int64_t>(spent, kTotalSpentCap)));
        if (presentItem != 0) r.SetLastPresent(presentItem);
        // Cleared first and set again below only if this visit brought a costume or accessory, so
        // the bit speaks for the latest visit alone.
        r.Clear(kHostessDressPending);
        if (costume != 0xFF) {
            r.SetCostume(costume);
            r.SetCostumeColour(colour);
        }
        if (accessoryMask != 0) {
            // Example: with parts 53 and 41 on record, a present of part 30 removes 53, which
            // shares its group, and keeps 41. Parts in no group simply add up.
            uint64_t old = r.AccessoryMask();
            for (uint64_t g : kExclusiveGroups)
                if (accessoryMask & g) old &= ~g;
            r.SetAccessoryMask(old | accessoryMask);
        }
        if (costume != 0xFF || accessoryMask != 0) r.Set(kHostessDressPending);
        r.Clear(kHostessImagePending);
        if (image != 0xFF) {
            r.SetImage(image);
            r.Set(kHostessImagePending);
        }
        if (r.ImageCountdown() != 0) r.SetImageCountdown(uint8_t(r.ImageCountdown() - 1));
    }
    if (meterGain != 0 && g_pSaveData != nullptr) {
        if (CProtagonistRecord* p = g_pSaveData->GetProtagonistRecord(4)) p->AddMeter(meterGain);
        meterGain = 0;
    }
    // Food restores 30% of maximum health, rounded down and capped: with 200 of 250, the gain of
    // 75 stops at 250. This also applies to free visits.
    if (g_CabaretVisitBill.food != 0 && g_pSaveData != nullptr)
        if (CProtagonistRecord* p = g_pSaveData->GetProtagonistRecord(4))
            p->health = uint16_t(std::min<int32_t>(p->health + p->maxHealth * 30 / 100, p->maxHealth));
}

void CActCabaretManager::UpdateStoryOnLeave() {
    const int32_t h = param.currentHostess;
    uint8_t* bytes = CurrentRecordBytes();
    if (bytes == nullptr) return;
    const HostessSaveRecord r(bytes);
    const auto story = [h](int32_t w) { return HostessStoryHolds(h, w); };
    SetHostessStory(h, kStoryCurrent, 0);
    if (IsFreeVisit()) {
        SetHostessStory(freeCast[1], kStoryHelp, 0);
        for (int32_t slot : {kClubFlagFreeVisit, 857, 858, 859}) CScenarioState::SetNamedFlag(slot, 0);
    }
    if (story(kStoryMailWaiting)) SetHostessStory(h, kStoryMailWaiting, 0);
    // An A story that was started and went to A2 or A3 without being done is wiped, so that it can
    // be started again.
    if (story(kStoryAStarted) && (story(kStoryA2) || story(kStoryA3)) && !r.Has(kHostessStoryADone))
        for (int32_t w : {kStoryAStarted, kStoryA2, kStoryA3}) SetHostessStory(h, w, 0);
    if (story(kStoryBStarted) && (story(kStoryB2) || story(kStoryB3)) && !r.Has(kHostessStoryBDone))
        for (int32_t w : {kStoryBStarted, kStoryB2, kStoryB3}) SetHostessStory(h, w, 0);
    // The story words are read afresh here, so an A story wiped just above can have its counter
    // restarted in the same call.
    if (r.Has(0x80) && !story(kStoryAStarted) && !story(kStoryA1) && r.Affection() >= 32)
        RestartStoryCounter(h, kStoryCounterA);
    // The B counter needs affection of at least 56, where the A counter needs 32.
    if (r.Has(0x200 | 0x1000) && !story(kStoryBStarted) && !story(kStoryB1) && r.Affection() > 55)
        RestartStoryCounter(h, kStoryCounterB);
    if (IsSpecialEndingDue(h)) RestartStoryCounter(h, kStoryCounterFinal);
}
