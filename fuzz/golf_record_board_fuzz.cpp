// Feeds arbitrary bytes to the golf record board as the saved golf region: every board text is built from
// them. A holder byte that picks anything but one of the four protagonists' names or the no-record text, a
// text outside the board's nodes, or a value text longer than its buffer is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "src/minigame/19Golf/golf_record.h"
#include "src/minigame/19Golf/golf_save_block.h"
#include "src/string_tbl/text_tables.h"

namespace {

std::vector<std::string> Seeds() {
    std::string fresh(mng_golf::kGolfSaveRegionBytes, '\0');
    mng_golf::ResetGolfSaveRegion(reinterpret_cast<uint8_t*>(fresh.data()));
    std::string records = fresh;
    mng_golf::GolfSaveBlock block(reinterpret_cast<uint8_t*>(records.data()));
    block.SetBestScore(-5, 1);
    block.SetDistanceRecord(0, 250.5f, 2);
    block.SetBestPoints(120, 3);
    std::string holders = records;
    holders[mng_golf::kGolfBestScoreHolderAt] = char(200);
    holders[mng_golf::kGolfBestPointsHolderAt] = char(4);
    return {fresh, records, holders, std::string(mng_golf::kGolfSaveBlockBytes, '\xFF')};
}

bool IsHolderText(const std::string& text) {
    if (text == (GolfNoValueText != nullptr ? GolfNoValueText : "")) return true;
    for (const char* name : ProtagonistNameTexts)
        if (name != nullptr && text == name) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    WriteSeedsIntoEmptyCorpora(*argc, *argv, Seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> region(mng_golf::kGolfSaveRegionBytes, 0);
    std::memcpy(region.data(), data, size < region.size() ? size : region.size());
    const std::vector<GolfRecordText> board = GolfRecordBoardTexts(mng_golf::GolfSaveBlock(region.data()));
    if (board.size() != 14) std::abort();
    for (const GolfRecordText& t : board) {
        if (t.node < 77 || t.node > 90) std::abort();
        if (t.text.size() > 64) std::abort();
        const bool holder = t.node >= 82 && t.node <= 86;
        if (holder && !IsHolderText(t.text)) std::abort();
    }
    return 0;
}
