/*
 * Answers which weather and time-of-day text applies now by scanning the condition column from the
 * bottom up. Nothing is cached: each getter call tests the conditions again through CurrentText,
 * so two calls can settle on different rows if the state changes in between.
 */
#include "src/file/file_environment.h"

#include "src/mission/scenario_state.h"

namespace {
namespace environment_table {

enum : uint32_t { kColCondition = 0, kColWeather = 1, kColTime = 2 };

}  // namespace environment_table
}  // namespace

CFileEnvironment::CFileEnvironment(const char* path, uint32_t category, uint32_t mode) : CFileCSV(path, category, mode) {}

void CFileEnvironment::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

int32_t CFileEnvironment::FindLastTrueRow(const void* table, uint32_t column) {
    // Counting down makes the lowest row in the table win when several conditions hold. The bound
    // keeps the row number representable in the signed result, where -1 means none.
    for (uint32_t row = BinaryTableRowCount(table); row-- > 0;)
        if (row < 0x7FFFFFFFu && BinaryTableTestCondition(table, column, row, 0) != 0) return static_cast<int32_t>(row);
    return -1;
}

const char* CFileEnvironment::CurrentText(uint32_t column) const {
    if (!CScenarioState::Exists()) return nullptr;
    int32_t row = FindLastTrueRow(table, environment_table::kColCondition);
    if (row < 0) return nullptr;
    // A row without the text takes it from the rows above, whatever their conditions.
    const char* cell = GetCell(column, static_cast<uint32_t>(row));
    while (cell == nullptr && row > 0) cell = GetCell(column, static_cast<uint32_t>(--row));
    return cell;
}

const char* CFileEnvironment::GetWeatherName() const { return CurrentText(environment_table::kColWeather); }
const char* CFileEnvironment::GetTimeName() const { return CurrentText(environment_table::kColTime); }
