// Feeds arbitrary bytes to the golf save block as the saved record's golf region: every reader is asked,
// the gear levels index a table of the five levels as the club tables do, and the counters are advanced.
// A level outside the table, a read outside the region or a counter past its cap is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/19Golf/golf_save_block.h"
#include "fuzz/fuzz_seeds.h"

namespace {

volatile float g_golfSaveSink = 0.0f;
constexpr float kLevelTable[mng_golf::kGolfGearLevels] = {1.0f, 0.95f, 0.9f, 0.85f, 0.8f};

std::vector<std::string> Seeds() {
    std::string fresh(mng_golf::kGolfSaveRegionBytes, '\0');
    mng_golf::ResetGolfSaveRegion(reinterpret_cast<uint8_t*>(fresh.data()));
    std::string full(mng_golf::kGolfSaveBlockBytes, '\xFF');
    std::string levels = fresh.substr(0, mng_golf::kGolfSaveBlockBytes);
    levels[mng_golf::kGolfClubLevelAt] = 4;
    levels[mng_golf::kGolfSpinLevelAt] = 5;
    levels[mng_golf::kGolfLieLevelAt] = char(200);
    return {fresh, full, levels};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> region(mng_golf::kGolfSaveRegionBytes, 0);
    std::memcpy(region.data(), data, size < region.size() ? size : region.size());
    mng_golf::GolfSaveBlock block(region.data());
    for (int32_t level : {block.ClubLevel(), block.SpinLevel(), block.LieLevel()}) {
        if (level < 0 || level >= mng_golf::kGolfGearLevels) std::abort();
        g_golfSaveSink = g_golfSaveSink + kLevelTable[level];
    }
    for (int32_t n = 0; n < 3; ++n) g_golfSaveSink = g_golfSaveSink + block.DistanceRecord(n) + float(block.DistanceHolder(n));
    for (int32_t v : {block.BestScore(), block.BestPoints(), block.ClubSetItem(), block.BallItem()})
        g_golfSaveSink = g_golfSaveSink + float(v);
    for (uint32_t at : {mng_golf::kGolfHoleInOneAt, mng_golf::kGolfAlbatrossAt, mng_golf::kGolfEagleAt, mng_golf::kGolfBirdieAt}) {
        const int32_t before = block.Counter(at);
        block.CountHole(at);
        if (before <= mng_golf::kGolfCounterCap && block.Counter(at) > mng_golf::kGolfCounterCap) std::abort();
    }
    if (block.CountGame() > mng_golf::kGolfPlayCountCap) std::abort();
    return 0;
}
