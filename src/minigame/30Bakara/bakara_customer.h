// The bettors at the baccarat table: the protagonist's customer and the CPU customers. A customer has a name,
// a seat, the bet of the current coup and its result and payout, a score sheet of every coup, and a chip
// stack that shows the bet on the table.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_record_sheet.h"

namespace mng_bakara {

struct ChipStackRecord;
struct CBakaraCpuRow;

constexpr int32_t kCustomerNameBytes = 256;
enum : int32_t { kResultWon = 0, kResultLost = 1, kResultNone = 2 };
constexpr int32_t kNoProtagonist = 4;

// Remark columns of a CPU personality.
enum : int32_t {
    kRemarkProtagonistWins = 1,
    kRemarkProtagonistLosses = 2,
    kRemarkGoodRatio = 3,
    kRemarkOwnWins = 4,
    kRemarkOwnLosses = 5,
    kRemarkOwnLongLosses = 6,
    kRemarkGeneralA = 7,
    kRemarkGeneralB = 8,
};

class CCustomer {
public:
    CCustomer() = default;
    virtual ~CCustomer() = default;
    virtual void ClearBet();

    void Back(int32_t kind) { side = kind; }
    // The stake on the table: the bet kind is set first, the stack is laid on its spot.
    void PlaceBet(int32_t amount);
    // The coup's outcome: won when it is what the customer backed (a tie loses banker and player bets);
    // the pair goes on the sheet.
    void Record(int32_t outcome);
    void SetName(const char* text);

    char name[kCustomerNameBytes] = {};
    int32_t side = kSideNone;  // bet kind: 0 tie, 1 banker, 2 player, 3 no bet
    int32_t result = kResultNone;
    int32_t lost = 0;  // 1 once the coup's result is a loss
    int32_t stake = 0;
    int32_t payout = 0;
    int32_t paidTotal = 0;
    int32_t chipsAtStart = 0;
    int32_t seat = kNotSeated;
    ChipStackRecord* chips = nullptr;
    CRecordSheet sheet;
};

class CCustomerPlayer final : public CCustomer {
public:
    // The protagonist's index (0-3) and display name.
    void SetProtagonist(int32_t index);
    int32_t protagonist = kNoProtagonist;
    int32_t voiceSet = 0;
};

class CCustomerCPU final : public CCustomer {
public:
    void ClearBet() override {
        CCustomer::ClearBet();
        talkPending = 1;
    }
    // The personality row and its number in the list; no row changes nothing.
    void SetRow(const CBakaraCpuRow* r, int32_t index);
    // The row's text of a column (0 name, 1-8 remarks); null without a row or past column 8.
    const char* GetRemark(int32_t column) const;
    // The remark column the customer would make now, or -1 for none; draws from the game's generator.
    int32_t ChooseRemark(const CScoreSheet* protagonist) const;

    const CBakaraCpuRow* row = nullptr;
    int32_t rowIndex = -1;
    int32_t talkPending = 1;
    // The last remark made: its column (-1 none), text and the seat whose balloon shows it.
    int32_t remark = -1;
    const char* remarkText = nullptr;
    int32_t remarkSeat = kNotSeated;
};

}  // namespace mng_bakara
