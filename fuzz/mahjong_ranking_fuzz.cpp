// Feeds arbitrary bytes to the mahjong ranking ladder as the saved game data holds it (the streaks, the best
// places and the four ladders), then plays a match on the loaded ladder and a reshuffle. A character outside
// the opponent table, a character twice, a number out of its range, an award loop that does not end or a
// read outside the record is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "src/minigame/17Mahjong/mj_ranking.h"
#include "src/save_data/save_data.h"
#include "fuzz/fuzz_seeds.h"

namespace {

// The ladder block: 20 bytes in, the three numbers of four protagonists and four ladders of 30 pairs.
constexpr uint32_t kBlockAt = 20, kBlockBytes = 288;

class CountingLadder : public mng_mahjong::CMjRanking {
public:
    int32_t given = 0;

protected:
    void GiveItem(uint16_t) override { ++given; }
};

std::vector<std::string> Seeds() {
    std::string zero(kBlockBytes, '\0');
    std::string full(kBlockBytes, '\xFF');
    std::string valid(kBlockBytes, '\0');
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t i = 0; i < 30; ++i) valid[48 + 60 * p + 2 * i] = char((i * 7 + 3) % 30);
    return {zero, full, valid};
}

void Check(const mng_mahjong::CMjRanking& ladder) {
    bool seen[52] = {};
    for (int32_t i = 0; i < 30; ++i) {
        const int32_t c = ladder.CharacterAt(i);
        if (c < 0 || c >= 52 || seen[c]) std::abort();
        seen[c] = true;
    }
    if (ladder.streak < 0 || ladder.streak > 100 || ladder.bestPlace < 0 || ladder.bestPlace > 30) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* save = new CSaveData();
    g_pSaveData = save;
    uint8_t* block = save->Section(32) + kBlockAt;
    std::memset(block, 0, kBlockBytes);
    std::memcpy(block, data, size < kBlockBytes ? size : kBlockBytes);
    CountingLadder ladder;
    Check(ladder);
    const int32_t window = ladder.WindowStart(0);
    if (window < 0 || window > 26) std::abort();
    ladder.ClearTrends();
    for (int32_t k = 0; k < 4; ++k) ladder.UpdateEntry(ladder.CharacterAt(window + k), window + (k + 1) % 4);
    ladder.SortAndSave();
    Check(ladder);
    if (ladder.given > 7) std::abort();
    ladder.Reshuffle();
    Check(ladder);
    return 0;
}
