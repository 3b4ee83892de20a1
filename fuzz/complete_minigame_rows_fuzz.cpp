// Lays arbitrary bytes over the minigame records of the game data and uses the first bytes as the fish
// record format the string table would bind, then fills every line of every completion row and runs every
// completion test: a read outside the record, an unchecked format or a text past its field is a finding.
#include <cstdint>
#include <cstring>
#include <string>

#include "src/pause/complete_minigame_rows/minigame_rows.h"
#include "src/pause/pause_complete_minigame.h"
#include "src/save_data/save_data.h"
#include "src/string_tbl/text_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSaveData* save = new CSaveData();
    g_pSaveData = save;
    std::memset(save->Record(), 0, game_data::kRecordSize);
    const size_t formatBytes = size < 24 ? size : 24;
    const std::string format(reinterpret_cast<const char*>(data), formatBytes);
    const char* const boundFormat = FishRecordFormatText;
    FishRecordFormatText = format.c_str();
    // The records the rows read lie between the completion word and the last table-tennis field.
    constexpr uint32_t kFirst = 40236;
    constexpr uint32_t kLast = 79536;
    const size_t rest = size - formatBytes;
    std::memcpy(save->Record() + kFirst, data + formatBytes, rest < kLast - kFirst ? rest : kLast - kFirst);
    CPauseCompleteMinigame page;
    volatile uint32_t sink = 0;
    for (int32_t row = -1; row <= kMinigameRows; ++row) {
        for (int32_t line = -1; line < 25; ++line) {
            page.FillRow(row, line);
            if (std::memchr(page.m_lineText, 0, sizeof page.m_lineText) == nullptr ||
                std::memchr(page.m_extraText, 0, sizeof page.m_extraText) == nullptr)
                __builtin_trap();
            sink = sink + page.m_achievedCount + page.m_goalCount;
        }
        sink = sink + uint32_t(TestMinigameRow(row));
    }
    FishRecordFormatText = boundFormat;
    return 0;
}
