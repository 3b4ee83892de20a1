// The easy-typing form of a typed answer: per character position four candidate characters, exactly one of
// them the answer's, built from the question's answers and two text tables (candidate pools and
// look-alikes), shown on the typing screen and judged by the slot picked.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_stream.h"

namespace mng_quelbo {

class CQuizQuestion;
struct CQuizAnswer;
class CTyping2D;

constexpr const char* kTypingAnswerTablePath = "data/minigame/quelbo/misc/easytyping_d_anslist.txt";
constexpr const char* kTypingLookAlikeTablePath = "data/minigame/quelbo/misc/easytyping_d_duplicatetbl.txt";
constexpr int32_t kTypingAnswerRows = 10, kTypingAnswerColumns = 256;
constexpr int32_t kTypingLookAlikeRows = 300, kTypingLookAlikeColumns = 24;
constexpr int32_t kTypingMaxLength = 10;
constexpr int32_t kTypingLineBytes = 1024;
// Draws for one wrong candidate before the position is given instead of asked.
constexpr int32_t kTypingDrawLimit = 256;
// Answer groups of the typed form: the answer and its distractors, and the further accepted variants.
constexpr int32_t kTypingGroup = 1, kTypingVariantGroup = 2;

using TypingChar = char[3];

// Both tables read the same way: one row per line, two bytes per character, capped per row.
class CFileTypingTableBase : public CFileStreamEmulate {
public:
    CFileTypingTableBase(const char* path, int32_t rows, int32_t columns, TypingChar* cells, int32_t* counts);
    void OnLoaded(uint32_t size, int32_t result, uint32_t fileHandle) override;
    // Reads the rows from the loaded bytes (what a load delivers).
    void ParseRows();
    const char* Cell(int32_t row, int32_t column) const;

    int32_t RowCapacity;
    int32_t ColumnCapacity;
    int32_t RowsRead = 0;
    TypingChar* Cells;
    int32_t* Counts;
};

class CFileTypingDDuplTable : public CFileTypingTableBase {
public:
    explicit CFileTypingDDuplTable(const char* path = kTypingLookAlikeTablePath);
    // Some row holds both characters.
    bool SameLine(const char* a, const char* b) const;

    TypingChar Table[kTypingLookAlikeRows][kTypingLookAlikeColumns] = {};
    int32_t RowCounts[kTypingLookAlikeRows] = {};
};

class CFileTypingDTable : public CFileTypingTableBase {
public:
    explicit CFileTypingDTable(const char* path = kTypingAnswerTablePath);
    // The cell of the text's character at a position: row -1 when absent.
    void FindInTable(const char* text, int32_t position, int32_t* row, int32_t* column) const;

    TypingChar Table[kTypingAnswerRows][kTypingAnswerColumns] = {};
    int32_t RowCounts[kTypingAnswerRows] = {};
    CFileTypingDDuplTable* LookAlikes = nullptr;
};

// The character at a position of a Shift-JIS text of double-byte characters (the first ten count); false
// past its end.
bool TypingCharAt(const char* text, int32_t position, TypingChar out);
// A character that cannot begin a word.
bool IsForbiddenFirstChar(const char* c);

class CEasyTyping {
public:
    CEasyTyping();
    ~CEasyTyping();
    CEasyTyping(const CEasyTyping&) = delete;
    CEasyTyping& operator=(const CEasyTyping&) = delete;

    bool IsReady();
    void Build(CQuizQuestion* question);
    void SetupScreen();
    void ShowCandidates(int32_t position);
    bool IsCorrectSlot(int32_t slot, int32_t position) const;
    bool IsFixed(int32_t position) const;
    int32_t GetLength() const { return Length; }
    bool IsDistinct(const char* a, const char* b) const;
    // The text a slot shows at a position ("" when none).
    const char* CandidateText(int32_t slot, int32_t position) const;

    void Close();
    void HideCandidates();
    void Draw();
    void UpdateScreen();
    void ClearCells();
    void PickCandidate(int32_t slot);
    void ReleasePick();
    void ShowIndicator(int32_t on);
    void PointAtCandidate(int32_t slot);

    CFileTypingDTable* AnswerTable = nullptr;
    CFileTypingDDuplTable* LookAlikeTable = nullptr;
    CTyping2D* Screen = nullptr;
    CQuizQuestion* Question = nullptr;
    int32_t Length = 0;
    int32_t CorrectSlot[kTypingMaxLength] = {};
    int32_t CandidateColumn[4][kTypingMaxLength] = {};
    int32_t CandidateRow[4][kTypingMaxLength] = {};
    TypingChar Fixed[kTypingMaxLength] = {};
    uint8_t Ready = 0;

private:
    bool Acceptable(const char* c, int32_t position, const int32_t rows[4], const int32_t columns[4], int32_t f,
                    CQuizAnswer* const* variants, int32_t variantCount) const;
};

}  // namespace mng_quelbo
