// Feeds arbitrary bytes to the fishing game's fish and treasure tables, each delivered as the file manager
// delivers a file in an allocation of exactly its size, then reads every row the tables say they hold. A read
// outside the data, a row count the data cannot hold or a value outside the limits the game indexes with is
// a finding.
#include <cstdint>
#include <string>
#include <vector>

#include "src/minigame/27Fishing/fishing_tables.h"
#include "tests/support/fishing_tables.h"
#include "fuzz/fuzz_file_delivery.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile uint32_t g_fishingTableSink = 0;

std::vector<std::string> Seeds() {
    zelk_test::FishingFishRowSpec row;
    zelk_test::FishingFishRowSpec full;
    full.behaviourCount = 4;
    return {zelk_test::WriteFishingFishTable({row, full}), zelk_test::WriteFishingFishTable({}),
            zelk_test::WriteFishingTreasureTable({{5, 0xFFFF, 10, 0}, {6, 12, 100, 0}}),
            zelk_test::WriteFishingFishTable({row}, 2)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> fishBytes(data, data + size);
    std::vector<uint8_t> treasureBytes(data, data + size);
    CFishingFishFile fish("fishing_fish.bin", 2, kFileLoadAlloc);
    CFishingTreasureFile treasure("fishing_treasure.bin", 2, kFileLoadAlloc);
    DeliverLoadedBytes(fish, fishBytes);
    DeliverLoadedBytes(treasure, treasureBytes);

    uint32_t sum = 0;
    if (fish.rowCount > kFishingKindCount) __builtin_trap();
    for (uint32_t i = 0; i < fish.rowCount; ++i) {
        const FishingFishRow* row = fish.Row(i);
        if (row == nullptr || row->behaviourCount > kFishingBehaviourLimit || row->fightClass > 3 ||
            row->slotMax > kFishingSlotLimit || row->slotMin > row->slotMax)
            __builtin_trap();
        for (uint32_t b = 0; b < row->behaviourCount; ++b) {
            if (row->behaviours[b][0] > 2 || row->behaviours[b][1] > 3) __builtin_trap();
            sum += row->swimRows[row->behaviours[b][1]][b];
        }
        sum += row->id + row->sizeMin;
    }
    if (treasure.rowCount > kFishingTreasureRowLimit) __builtin_trap();
    for (uint32_t i = 0; i < treasure.rowCount; ++i) sum += treasure.Row(i)->item + treasure.Row(i)->weight;
    g_fishingTableSink = g_fishingTableSink + sum;
    return 0;
}
