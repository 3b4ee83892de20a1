// Feeds arbitrary bytes to the blackjack CPU strategy tables, each delivered as the file manager delivers a
// file, then reads every hand and dealer card the CPU players can ask about, and plays CPU turns against
// them. The data sits in an allocation of exactly its size: a read outside it, a leak, a crash or a turn
// that never ends is a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/13BlackJack/blackjack_card.h"
#include "src/minigame/13BlackJack/blackjack_computer.h"
#include "src/minigame/13BlackJack/blackjack_cpu_file.h"
#include "src/minigame/13BlackJack/blackjack_dealer.h"
#include "src/minigame/13BlackJack/blackjack_seats.h"
#include "src/minigame/13BlackJack/blackjack_shoe.h"
// The fuzz targets are built without the test libraries; the writer is compiled in directly.
#include "tests/support/bj_strategy_writer.cpp"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_bjStrategySink = 0;

std::vector<std::string> Seeds() {
    return {zelk_test::write_bj_strategy(17, 'H', {{8, 5, 'S'}, {3, 9, 'D'}}), zelk_test::write_bj_strategy(9, 'P'),
            zelk_test::write_bj_strategy_offsets(10), std::string("HSD")};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One input feeds the three files: the same bytes, then its two tails, so each table sees other sizes.
    std::vector<uint8_t> hard(data, data + size);
    std::vector<uint8_t> soft(data + size / 3, data + size);
    std::vector<uint8_t> split(data + (2 * size) / 3, data + size);
    mng_blackjack::CCPUFile tables("ai_headhand.bin", "ai_softhand.bin", "ai_splithand.bin", 2);
    DeliverLoadedBytes(tables.hard, hard);
    DeliverLoadedBytes(tables.soft, soft);
    DeliverLoadedBytes(tables.split, split);

    mng_blackjack::CCard cards[14];
    for (int32_t r = 0; r < 13; ++r) cards[r].SetNumber(r);
    cards[13].MakeCutCard();
    uint32_t sum = 0;
    for (int32_t up = 0; up < 14; ++up) {
        for (int32_t t = -2; t < 40; ++t) sum += tables.LookupHard(t, &cards[up]);
        for (int32_t r = 0; r < 14; ++r) sum += tables.LookupSoft(&cards[r], &cards[up]) + tables.LookupSplit(&cards[r], &cards[up]);
    }
    sum += tables.LookupHard(12, nullptr) + tables.LookupSoft(nullptr, nullptr) + tables.LookupSplit(nullptr, nullptr);

    // Turns with the tables: every one must end.
    mng_blackjack::CSeatRing ring;
    if (ring.Build() != 1) return 0;
    mng_blackjack::CBJShoe shoe;
    if (shoe.Allocate(1) != 1) return 0;
    shoe.Fill(0);
    mng_blackjack::CDealer dealer;
    dealer.CreateHand();
    dealer.SetLayout(ring.Layout(mng_blackjack::kDealerLayout));
    dealer.SetShoe(&shoe);
    const uint8_t pick = size > 0 ? data[0] : 0;
    for (int32_t round = 0; round < 6; ++round) {
        mng_blackjack::CComputer cpu;
        cpu.SetSeatLayout(ring.Layout(0));
        cpu.SetStrategyTables(&tables);
        cpu.ResetRound();
        cpu.PlaceBet(100);
        dealer.hand->Clear();
        dealer.hand->AddCard(&cards[(pick + round) % 13]);
        cpu.ReceiveCard(&cards[(pick >> 4) % 13]);
        cpu.ReceiveCard(&cards[(pick + 3 * round) % 13]);
        cpu.UpdateTotal();
        int32_t steps = 0;
        for (; steps < 200; ++steps) {
            if (cpu.TestRequest(mng_blackjack::kReqSecondHandBegins) != 0) {
                cpu.ClearRequest(mng_blackjack::kReqSecondHandBegins);
                cpu.ReceiveCard(dealer.Draw());
            }
            if (cpu.PlayTurn(&dealer) != 0) break;
        }
        if (steps == 200) __builtin_trap();
        if (shoe.next + 40 > shoe.count) shoe.next = 0;
    }
    g_bjStrategySink = g_bjStrategySink + sum;
    return 0;
}
