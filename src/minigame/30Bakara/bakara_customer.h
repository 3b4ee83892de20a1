// The bettors at the baccarat table: the protagonist's customer and the CPU customers.
// Minimal for now: a customer keeps its seat, side, stake and sheet; chips on the table, voices and the CPU
// customers' characters come with the customers' own code.
#pragma once

#include <cstdint>

#include "src/minigame/30Bakara/bakara_players.h"
#include "src/minigame/30Bakara/bakara_record_sheet.h"

namespace mng_bakara {

struct ChipStackRecord;

class CCustomer {
public:
    virtual ~CCustomer() = default;
    void ClearBet() {
        side = kSideNone;
        stake = 0;
        resultKnown = 0;
        lost = 0;
    }
    void Back(int32_t s) { side = s; }
    void PlaceBet(int32_t amount) { stake = amount; }
    void Record(int32_t result) {
        lost = side != result ? 1 : 0;
        resultKnown = 1;
        sheet.Record(result, lost);
    }
    int32_t seat = kNotSeated;
    int32_t side = kSideNone;
    int32_t stake = 0;
    int32_t resultKnown = 0;
    int32_t lost = 0;
    ChipStackRecord* chips = nullptr;
    CRecordSheet sheet;
};

class CCustomerPlayer final : public CCustomer {
public:
    int32_t voiceSet = 0;
    int32_t chipsAtStart = 0;
    int32_t paidTotal = 0;
    int32_t payout = 0;
};

class CCustomerCPU final : public CCustomer {
public:
    void SetRow(int32_t r) { row = r; }
    int32_t row = -1;
    int32_t betKind = 0;
    int32_t remark = -1;
};

}  // namespace mng_bakara
