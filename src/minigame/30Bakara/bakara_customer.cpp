/*
 * Carries a bettor through a coup: ClearBet empties the last bet, Back sets the side, PlaceBet
 * lays the stake on that side's spot, and Record compares the outcome with the side and adds it to
 * the score sheet. A CPU customer picks its remarks from such sheets, its own first and the
 * protagonist's second.
 */
#include "src/minigame/30Bakara/bakara_customer.h"

#include <cstring>

#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/chip_pool.h"
#include "src/minigame/30Bakara/cpu_rows.h"
#include "src/mission/mt_random.h"
#include "src/string_tbl/text_tables.h"

namespace mng_bakara {

namespace {

uint32_t CustomerRandom() { return g_pMtRandom != nullptr ? g_pMtRandom->Next() : 0u; }

}  // namespace

// paidTotal, chipsAtStart and the sheet are left alone: they outlast the coup.
void CCustomer::ClearBet() {
    side = kSideNone;
    stake = 0;
    payout = 0;
    result = kResultNone;
    lost = 0;
    if (chips != nullptr) chips->Clear();
}

void CCustomer::PlaceBet(int32_t amount) {
    stake = amount;
    if (chips == nullptr) return;
    // The chips lie on the seat's spot for the side backed, turned as that spot faces.
    const BetSpot spot = CPlayTable::GetBetSpot(seat, side);
    const float base[4] = {spot.x, spot.y, spot.z, 0.0f};
    chips->Build(base, amount, CPlayTable::GetBetSpotAngle(seat, side), 1);
}

// Reads side, so it must run before ClearBet. A tie (0) against a Banker bet (1) goes on the sheet
// as outcome 0, lost 1.
void CCustomer::Record(int32_t outcome) {
    result = outcome != side ? kResultLost : kResultWon;
    lost = result == kResultLost ? 1 : 0;
    sheet.Push(outcome, lost);
}

void CCustomer::SetName(const char* text) {
    if (text == nullptr) text = "";
    // Cut at the last whole byte that fits; the name is never left unterminated.
    std::strncpy(name, text, sizeof name - 1);
    name[sizeof name - 1] = '\0';
}

// An index outside 0-3, such as kNoProtagonist, leaves the name empty.
void CCustomerPlayer::SetProtagonist(int32_t index) {
    protagonist = index;
    SetName(index >= 0 && index < 4 ? ProtagonistNameTexts[index] : "");
}

void CCustomerCPU::SetRow(const CBakaraCpuRow* r, int32_t index) {
    if (r == nullptr) return;
    row = r;
    rowIndex = index;
    SetName(CpuRowText(r, 0));
}

const char* CCustomerCPU::GetRemark(int32_t column) const {
    if (row == nullptr || column >= kCpuColumns) return nullptr;
    return CpuRowText(row, column);
}

int32_t CCustomerCPU::ChooseRemark(const CScoreSheet* protagonist) const {
    if (sheet.entryCount >= 3) {
        if (sheet.winRepeat >= 3) return kRemarkOwnWins;
        if (sheet.WinRatio() >= 0.4f) return kRemarkGoodRatio;
        // Five losses are tested before three, or the longer streak would never get its own
        // remark.
        if (sheet.lossRepeat >= 5) return kRemarkOwnLongLosses;
        if (sheet.lossRepeat >= 3) return kRemarkOwnLosses;
    }
    if (CustomerRandom() % 2u == 0u && protagonist != nullptr) {
        if (protagonist->winRepeat >= 3) return kRemarkProtagonistWins;
        if (protagonist->lossRepeat >= 3) return kRemarkProtagonistLosses;
    }
    // Half the time nothing is said; otherwise the two general remarks are equally likely. Without
    // a generator each draw is 0, which ends in kRemarkGeneralA.
    if (CustomerRandom() % 2u != 0u) return -1;
    return CustomerRandom() % 2u != 0u ? kRemarkGeneralB : kRemarkGeneralA;
}

}  // namespace mng_bakara
