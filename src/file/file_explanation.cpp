/*
 * Finds the title and explanation for the point the story has reached. Current first decides where
 * the text comes from: a scenario record in premium adventure, fixed texts in free roaming,
 * otherwise the table row of the latest chapter whose flag is set. The chapter getters all pick
 * their row through FindChapterRow, so later rows override earlier ones of the same chapter.
 */
#include "src/file/file_explanation.h"

#include <cstring>

#include "engine/base/text_encoding.h"
#include "src/mission/scenario_manager.h"
#include "src/mission/scenario_state.h"
#include "src/msg/caption_lookup.h"
#include "src/string_tbl/text_tables.h"

namespace {
namespace explanation_table {

enum : uint32_t { kColTitle = 0, kColChapter = 1, kColText = 2, kColShortText = 3, kColCondition = 4 };
// Named story flags: premium adventure, free roaming, and the first and last chapter flags.
constexpr int32_t kNamedFlagRoaming = 3;
constexpr int32_t kNamedFlagPremium = 5;
constexpr int32_t kNamedFlagFirstChapter = 20;
constexpr int32_t kNamedFlagLastChapter = 875;
// Scenario data file 4 and the offsets of its current record's title and explanation.
constexpr int kScenarioFileChapter = 4;
constexpr uint32_t kRecordTitle = 48;
constexpr uint32_t kRecordText = 52;
constexpr int32_t kStrTbl4KindChapter = 21;
constexpr size_t kConvertedBytes = 512;

// The text a record's self-relative offset designates, when it lies terminated inside the record's file.
const char* RecordText(const ScenarioRecordView& view, uint32_t field) {
    // The whole record must lie inside the file before any of its fields is read.
    if (view.record == nullptr || view.record < view.fileBegin || view.fileEnd - view.record < int64_t{kScenarioRecordBytes})
        return nullptr;
    int32_t offset;
    std::memcpy(&offset, view.record + field, 4);
    if (offset == 0) return nullptr;
    // The offset counts from the field itself, not from the record or the file: a record at 100
    // with field 48 and offset 200 puts the text at 348. The sum is made in 64 bits and
    // range-checked before it becomes a pointer, since the offset may be negative.
    const int64_t at = (view.record - view.fileBegin) + int64_t{field} + offset;
    const int64_t size = view.fileEnd - view.fileBegin;
    if (at < 0 || at >= size) return nullptr;
    const uint8_t* text = view.fileBegin + at;
    return std::memchr(text, 0, static_cast<size_t>(size - at)) != nullptr ? reinterpret_cast<const char*>(text) : nullptr;
}

}  // namespace explanation_table
}  // namespace

CFileExplanation::CFileExplanation(const char* path, int32_t mode, uint32_t category, uint32_t loadMode)
    : CFileCSV(path, category, loadMode), listMode(mode) {}

void CFileExplanation::OnLoaded(uint32_t, int32_t, uint32_t) {
    if (void* prepared = PrepareTable()) table = prepared;
}

int32_t CFileExplanation::FindChapterRow(int32_t chapter) const {
    using namespace explanation_table;
    for (uint32_t row = BinaryTableRowCount(table); row-- > 0;) {
        // The key is compared first, so conditions are evaluated for rows of this chapter only.
        if (row >= 0x7FFFFFFFu || BinaryTableGetInt(table, kColChapter, row) != chapter) continue;
        if (BinaryTableTestCondition(table, kColCondition, row, 0) != 0) return static_cast<int32_t>(row);
    }
    return -1;
}

int32_t CFileExplanation::FindFirstChapterRow(int32_t chapter) const {
    const uint32_t rows = BinaryTableRowCount(table);
    for (uint32_t row = 0; row < rows && row < 0x7FFFFFFFu; ++row)
        if (BinaryTableGetInt(table, explanation_table::kColChapter, row) == chapter) return static_cast<int32_t>(row);
    return -1;
}

const char* CFileExplanation::GetChapterCell(int32_t chapter, uint32_t column) const {
    const int32_t row = FindChapterRow(chapter);
    return row >= 0 ? GetCell(column, static_cast<uint32_t>(row)) : nullptr;
}

const char* CFileExplanation::GetChapterTitle(int32_t chapter) const {
    // Tested apart from the row search, which answers -1 both without a table and without an
    // applying row; only the latter gets the placeholder title.
    if (table == nullptr) return nullptr;
    int32_t row = FindChapterRow(chapter);
    if (row < 0) return kExplanationNoTitleText;
    // A row without a title takes the nearest earlier one, whatever its chapter and condition.
    for (; row >= 0; --row)
        if (const char* title = GetCell(explanation_table::kColTitle, static_cast<uint32_t>(row))) return title;
    return nullptr;
}

const char* CFileExplanation::GetChapterText(int32_t chapter, int32_t shortForm) const {
    using namespace explanation_table;
    const int32_t row = FindChapterRow(chapter);
    if (row < 0) return kExplanationNoText;
    // An empty short form falls through to the full explanation of the same row. Unlike a title,
    // the text is not taken from rows above.
    if (shortForm != 0)
        if (const char* text = GetCell(kColShortText, static_cast<uint32_t>(row))) return text;
    return GetCell(kColText, static_cast<uint32_t>(row));
}

const char* CFileExplanation::Current(bool title, int32_t shortForm) const {
    using namespace explanation_table;
    if (!CScenarioState::Exists()) return nullptr;
    // Premium adventure is tested before free roaming, so it wins when both flags are set. A
    // missing record or text then ends in null and does not fall back to the chapter table.
    if (CScenarioState::TestNamedFlag(kNamedFlagPremium, 1) != 0) {
        ScenarioRecordView view;
        if (g_pScenarioManager == nullptr || !g_pScenarioManager->GetCurrentRecord(kScenarioFileChapter, &view)) return nullptr;
        const char* text = RecordText(view, title ? kRecordTitle : kRecordText);
        if (text == nullptr) return nullptr;
        char converted[kConvertedBytes];
        vqd::utf8_to_sjis(converted, sizeof converted, text);
        // The converted text serves as the lookup key. Forcing the last byte to zero keeps it
        // terminated even when the conversion fills all 512 bytes.
        converted[sizeof converted - 1] = '\0';
        return FindStrTbl4Text(kStrTbl4KindChapter, converted, 0);
    }
    if (CScenarioState::TestNamedFlag(kNamedFlagRoaming, 1) != 0)
        return title ? PremiumAdventureActiveText : PremiumAdventureGoalText;
    const int32_t last = CScenarioState::GetNamedFlag(kNamedFlagLastChapter).group;
    const int32_t first = CScenarioState::GetNamedFlag(kNamedFlagFirstChapter).group;
    // Walks from the last chapter down, so the latest one reached wins: with bounds 10 and 14 and
    // the flags of 10 and 12 set, 14 and 13 fail and 12 answers. A bound below zero never reaches
    // the flag test.
    for (int32_t group = last; group >= first && group >= 0; --group) {
        if (CScenarioState::TestFlag(group, 0, 1) == 0) continue;
        // Group 0 stands for no chapter here, even when its flag is set.
        if (group == 0) return nullptr;
        return title ? GetChapterTitle(group) : GetChapterText(group, shortForm);
    }
    return nullptr;
}

const char* CFileExplanation::GetCurrentTitle() const { return Current(true, 0); }
const char* CFileExplanation::GetCurrentText(int32_t shortForm) const { return Current(false, shortForm); }
