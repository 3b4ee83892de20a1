// The chapter explanation table "data/boot/explanation.bin": per chapter a title, an explanation and a short
// form of it, in rows keyed by the chapter's story flag group; the last row of a chapter whose condition holds
// applies. Screens ask for the chapter the story is in now.
#pragma once

#include <cstdint>

#include "src/file/file_csv.h"

// The texts answered when a chapter has no applying row.
inline constexpr const char* kExplanationNoTitleText = "章タイトル：ファイルに記述なし";
inline constexpr const char* kExplanationNoText = "章説明：ファイルに記述なし";

class CFileExplanation : public CFileCSV {
public:
    // Note the order: the list mode comes before the heap category. The game passes list mode 0; the
    // per-chapter lists of the other modes are never built.
    CFileExplanation(const char* path, int32_t listMode, uint32_t heapCategory, uint32_t loadMode);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;

    // The last row whose chapter key equals the chapter and whose condition holds; -1 when none or no table.
    int32_t FindChapterRow(int32_t chapter) const;
    // The chapter's title (a row without one takes the nearest earlier title); null without a table.
    const char* GetChapterTitle(int32_t chapter) const;
    // The chapter's explanation, or its short form when asked and present.
    const char* GetChapterText(int32_t chapter, int32_t shortForm) const;
    // The title and explanation of the chapter the story is in now; null when there is none.
    const char* GetCurrentTitle() const;
    const char* GetCurrentText(int32_t shortForm) const;

    // Lookups the screens do not use: a cell of the chapter's applying row, and the first row of a chapter key
    // whatever its condition.
    const char* GetChapterCell(int32_t chapter, uint32_t column) const;
    int32_t FindFirstChapterRow(int32_t chapter) const;
    const char* GetCell(uint32_t column, uint32_t row) const { return BinaryTableGetCell(table, column, row); }
    uint32_t GetColumnType(uint32_t column) const { return BinaryTableColumnType(table, column); }

    void* table = nullptr;
    int32_t listMode = 0;

private:
    const char* Current(bool title, int32_t shortForm) const;
};

// The explanation table the boot load keeps; null until then.
inline CFileExplanation* g_pFileExplanation = nullptr;
