#include "src/file/file_human_model.h"

#include <strings.h>

#include "src/fighter/fighter_kind_table.h"
#include "src/mission/scenario_state.h"

CFileHumanModel::CFileHumanModel(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileHumanModel::OnLoaded(uint32_t, int32_t, uint32_t) {
    void* prepared = PrepareTable();
    // Every row has at least one byte in the file: a larger row count is a broken table, whose stage look-ups
    // would walk billions of rows.
    if (prepared != nullptr && BinaryTableRowCount(prepared) <= size) table = prepared;
}

int32_t CFileHumanModel::FindStageRow(int32_t stage) const {
    if (table == nullptr || stage < 0) return -1;
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row)
        if (BinaryTableGetStageIndex(table, kColStage, row) == stage) return int32_t(row);
    return -1;
}

const char* CFileHumanModel::GetModelName(int32_t column, int32_t stage) const {
    if (!CScenarioState::Exists() || column < 0) return nullptr;
    int32_t row = FindStageRow(stage);
    if (row < 0) return nullptr;
    // An empty cell reads as none: the rows above give theirs.
    const auto text = [this, column](int32_t r) {
        const char* cell = BinaryTableGetCell(table, uint32_t(column), uint32_t(r));
        return cell != nullptr && cell[0] != 0 ? cell : nullptr;
    };
    const char* cell = text(row);
    while (cell == nullptr && row > 0) cell = text(--row);
    return cell;
}

int32_t CFileHumanModel::GetStageProtagonist(int32_t stage) const {
    const int32_t row = FindStageRow(stage);
    if (row < 0) return -1;
    const char* name = BinaryTableGetCell(table, kColProtagonist, uint32_t(row));
    if (name == nullptr || name[0] == 0) return -1;
    for (int32_t p = 0; p < 4; ++p)
        if (const FighterKindEntry* e = GetFighterKindEntry(uint32_t(p)))
            if (strcasecmp(e->kindName, name) == 0) return p;
    return -1;
}
