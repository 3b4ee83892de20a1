/*
 * Turns the text cells of the dojo's tables into numbers, opponent rows and prices, and picks the
 * comment that fits a disciple. The number readers go through IkuseiCellText, which reduces an
 * unready table, an absent cell and an empty cell to null. GetCommentValues fills nine values in
 * the order in which SelectComment compares them with columns 1-9, so the two must change
 * together. Texts are handed out as the table's own cell pointers, not as copies.
 */
#include "src/colosseum/ikusei_tables.h"

#include <cstring>

#include "engine/base/number_parse.h"
#include "src/save_data/farm_save_block.h"

namespace {
namespace ikusei_tables {

constexpr uint8_t kItStarLead = 0x81, kItStarTrail = 0x9A;
constexpr const char* kItDiscipleCodes[farm_block::kDisciples] = {"qar", "vel", "nib", "fup", "zem"};
constexpr uint32_t kItCommentConditions = 9;

}  // namespace ikusei_tables
}  // namespace

using namespace ikusei_tables;

const char* GetDiscipleFileCode(int32_t disciple) {
    return disciple >= 0 && disciple < farm_block::kDisciples ? kItDiscipleCodes[disciple] : nullptr;
}

const char* IkuseiCellText(const CFileTougijyoTable* table, uint32_t column, uint32_t row) {
    if (table == nullptr || !table->IsReady()) return nullptr;
    const char* cell = table->GetCell(column, row);
    return cell != nullptr && cell[0] != '\0' ? cell : nullptr;
}

uint32_t IkuseiCellUint(const CFileTougijyoTable* table, uint32_t column, uint32_t row) {
    const char* cell = IkuseiCellText(table, column, row);
    return cell != nullptr ? vqd::str_to_uint(cell) : 0;
}

IkuseiFighterRow CFileIkuseiFighter::GetFighter(uint32_t row) const {
    IkuseiFighterRow r;
    r.vitality = IkuseiCellUint(this, 1, row);
    for (uint32_t i = 0; i < 4; ++i) r.values[i] = IkuseiCellUint(this, 2 + i, row);
    r.name = IkuseiCellText(this, 6, row);
    r.key = IkuseiCellText(this, 7, row);
    return r;
}

// The star is looked for along the whole cell, not just at its start. A plain "50" holds for 50
// and fails for 49; with the star before the 50, 49 holds and 50 fails.
bool MatchCommentCondition(const char* cell, uint32_t value) {
    if (cell == nullptr || cell[0] == '\0') return true;
    const char* star = nullptr;
    for (const char* p = cell; p[0] != '\0'; ++p)
        if (uint8_t(p[0]) == kItStarLead && uint8_t(p[1]) == kItStarTrail) {
            star = p;
            break;
        }
    if (star == nullptr) return value >= vqd::str_to_uint(cell);
    // After the star's lead byte, its trail byte (and any further trail bytes) are skipped.
    const char* number = star + 1;
    while (uint8_t(*number) >= 0x80 && uint8_t(*number) <= 0xBF) ++number;
    return value < vqd::str_to_uint(number);
}

const char* CFileIkuseiComment::SelectComment(const uint32_t values[9]) const {
    if (!IsReady()) return nullptr;
    const uint32_t rows = GetRowCount();
    // Row order is priority: a row whose conditions are all empty matches everything and hides the
    // rows below it. A matching row with an empty text ends the search with null.
    for (uint32_t row = 0; row < rows; ++row) {
        bool all = true;
        for (uint32_t c = 0; c < kItCommentConditions && all; ++c) all = MatchCommentCondition(GetCell(1 + c, row), values[c]);
        if (all) return IkuseiCellText(this, 0, row);
    }
    return nullptr;
}

void GetCommentValues(const FarmSaveBlock& block, int32_t disciple, uint32_t out[9]) {
    out[0] = uint32_t(block.GetWord(disciple, kFdHpMax));
    out[1] = uint32_t(block.GetWord(disciple, kFdStatA));
    out[2] = uint32_t(block.GetWord(disciple, kFdStatB));
    out[3] = uint32_t(block.GetWord(disciple, kFdStatC));
    out[4] = uint32_t(block.GetWord(disciple, kFdCondition));
    out[5] = uint32_t(block.GetWord(disciple, kFdMorale));
    out[6] = uint32_t(block.CountLearnedSpecialMoves(disciple));
    out[7] = uint32_t(block.CountLearnedSkills(disciple));
    out[8] = uint32_t(block.GetWord(disciple, kFdTurnsUsed));
}

uint32_t CFileIkuseiFarmUpdate::GetPrice(int32_t facility, int32_t level) const {
    if (facility < 0 || facility >= farm_block::kFacilities || (level != 1 && level != 2)) return 0;
    // Raising facility 3 to level 2 reads column 3 of row 3. A missing price also reads as 0,
    // which callers can't tell from a refused level.
    return IkuseiCellUint(this, uint32_t(level) + 1, uint32_t(facility));
}
