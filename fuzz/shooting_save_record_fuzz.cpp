// Feeds arbitrary bytes to the first gallery's 788-byte ranking record as a save slot would hold it, then
// validates it, places and inserts runs and reads every field back. The record sits in an allocation of
// exactly its size: a read or write outside it is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/minigame/26Shooting/shooting_save_record.h"

namespace {
volatile uint32_t g_shootingSink = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using MGShooting::MGShootingSaveRecord;
    std::vector<uint8_t> record(MGShootingSaveRecord::kSize, 0);
    std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    uint8_t* r = record.data();
    MGShootingSaveRecord::Validate(r);
    MGShooting::MGShootingRankEntry run;
    run.kind = 1;
    for (uint32_t d = 0; d < 4; ++d)
        if (size > MGShootingSaveRecord::kSize + 4 * d + 3)
            std::memcpy(&run.score.m_digit[d], data + MGShootingSaveRecord::kSize + 4 * d, 4);
    const int32_t place = MGShootingSaveRecord::FindPlace(run.score, r);
    MGShootingSaveRecord::InsertEntry(place, run, r);
    MGShootingSaveRecord::NoteBestPlace(place, r);
    // One level past the stored one, wrapping as the stored word may already be the largest.
    MGShootingSaveRecord::NoteLevel(int32_t(uint32_t(MGShootingSaveRecord::GetHighestLevel(r)) + 1u), r);
    MGShootingSaveRecord::CountPlay(r);
    for (int32_t i = -1; i <= 32; ++i) {
        const MGShooting::MGShootingRankEntry e = MGShootingSaveRecord::GetEntry(i, r);
        char text[48];
        e.score.ToText(text);
        g_shootingSink = g_shootingSink + uint32_t(e.kind) + uint32_t(e.level) + uint32_t(text[0]);
    }
    g_shootingSink = g_shootingSink + uint32_t(MGShootingSaveRecord::GetBestPlace(r)) +
                     uint32_t(MGShootingSaveRecord::GetPlayCount(r)) + uint32_t(MGShootingSaveRecord::GetRunCount(r));
    return 0;
}
