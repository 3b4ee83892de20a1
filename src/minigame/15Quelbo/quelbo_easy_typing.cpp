/*
 * Turns the main answer of a quiz question into a typing task: for each character four candidates
 * are offered, one right and three wrong, or the character is shown ready-made. Two tables read
 * from file supply the characters: one the rows that candidates are found in and drawn from, the
 * other the groups that must not appear together. Build fills the per-position state, which
 * SetupScreen and ShowCandidates then pass to the 2D screen. IsReady has to have returned true
 * once before anything draws or updates, and Build has to come before SetupScreen.
 */
#include "src/minigame/15Quelbo/quelbo_easy_typing.h"

#include <cstring>
#include <utility>

#include "engine/base/heap_category.h"
#include "src/minigame/15Quelbo/quelbo_quiz.h"
#include "src/minigame/15Quelbo/quelbo_steps.h"
#include "src/minigame/15Quelbo/quelbo_typing_2d.h"
#include "src/util/text_convert.h"

namespace mng_quelbo {

namespace {

// With the right character, three distractors fill the four candidate slots.
constexpr int32_t kTypingMaxDistractors = 3;
// Correct answers past this number are dropped and no longer bar any candidate.
constexpr int32_t kTypingMaxVariants = 20;
// Kept in UTF-8 here and compared in Shift-JIS, as the tables are.
constexpr const char* kForbiddenFirstUtf8 = "ぁぃぅぇぉっゃゅょゎんァィゥェォッャュョヮンー，．・）］」』】｝〉〕";

// Works on terminated strings, so two empty characters also compare equal; callers that scan a
// table skip its empty cells first.
bool SameTypingChar(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

// Positions count two-byte characters, not bytes: a text of 6 bytes has positions 0 to 2, and
// position 3 gives false. The output is emptied first, so a caller that ignores the result still
// holds a valid empty string.
bool TypingCharAt(const char* text, int32_t position, TypingChar out) {
    out[0] = out[1] = out[2] = '\0';
    if (text == nullptr || position < 0 || position >= kTypingMaxLength) return false;
    const size_t bytes = std::strlen(text);
    if (size_t(position) >= bytes / 2) return false;
    out[0] = text[2 * position];
    out[1] = text[2 * position + 1];
    return true;
}

// The list is converted on the first call and kept for later ones. It is walked in steps of two
// bytes so that the second byte of one character is never paired with the first byte of the next.
bool IsForbiddenFirstChar(const char* c) {
    static char sjis[128] = {};
    static bool converted = false;
    if (!converted) {
        Brix::utf8_to_sjis(sjis, int(sizeof sjis), kForbiddenFirstUtf8);
        converted = true;
    }
    if (c == nullptr || c[0] == '\0') return false;
    for (size_t k = 0; sjis[k] != '\0' && sjis[k + 1] != '\0'; k += 2)
        if (sjis[k] == c[0] && sjis[k + 1] == c[1] && c[2] == '\0') return true;
    return false;
}

// ---- the tables

CFileTypingTableBase::CFileTypingTableBase(const char* path, int32_t rows, int32_t columns, TypingChar* cells,
                                           int32_t* counts)
    : CFileStreamEmulate(path, vqd::eHEAP_CATEGORY_TEMP, kFileLoadAlloc, 0),
      RowCapacity(rows),
      ColumnCapacity(columns),
      Cells(cells),
      Counts(counts) {}

// A failed load leaves the cells and counts as they were; rows are parsed only from a buffer that
// arrived.
void CFileTypingTableBase::OnLoaded(uint32_t, int32_t loadResult, uint32_t) {
    if (loadResult != 1 || buffer == nullptr) return;
    ParseRows();
}

void CFileTypingTableBase::ParseRows() {
    position = 0;
    char line[kTypingLineBytes];
    while (position >= 0 && uint32_t(position) < size) {
        const int32_t before = position;
        const uint32_t n = ReadLine(line, sizeof line);
        // A read that does not move the position would repeat for ever, so it ends the parse.
        if (position <= before) break;
        // Lines past the table's rows have no room; they are read and dropped.
        if (RowsRead >= RowCapacity) continue;
        const int32_t row = RowsRead++;
        // The byte count is halved to characters: 10 bytes give 5 cells, and an odd last byte is
        // dropped. Characters past the last column are cut, and a line too short for one character
        // still takes up a row.
        int32_t c = int32_t(n / 2);
        if (c > ColumnCapacity) c = ColumnCapacity;
        TypingChar* cells = Cells + size_t(row) * size_t(ColumnCapacity);
        for (int32_t k = 0; k < c; ++k) {
            cells[k][0] = line[2 * k];
            cells[k][1] = line[2 * k + 1];
            cells[k][2] = '\0';
        }
        Counts[row] += c;
        if (Counts[row] > ColumnCapacity) Counts[row] = ColumnCapacity;
    }
}

// The cells lie in one flat array, row after row: with 20 columns, row 2 column 3 is cell 43.
// Outside the table the result is an empty string, never null.
const char* CFileTypingTableBase::Cell(int32_t row, int32_t column) const {
    if (row < 0 || row >= RowCapacity || column < 0 || column >= ColumnCapacity) return "";
    return Cells[size_t(row) * size_t(ColumnCapacity) + size_t(column)];
}

CFileTypingDDuplTable::CFileTypingDDuplTable(const char* path)
    : CFileTypingTableBase(path, kTypingLookAlikeRows, kTypingLookAlikeColumns, &Table[0][0], RowCounts) {}

// True when one row holds both characters, in any order. Being in the table is not enough: a in
// row 2 and b in row 5 do not match, while a in rows 2 and 5 and b in row 5 do.
bool CFileTypingDDuplTable::SameLine(const char* a, const char* b) const {
    // Every row and cell is scanned; empty cells match nothing.
    for (int32_t r = 0; r < kTypingLookAlikeRows; ++r) {
        bool hasA = false, hasB = false;
        for (int32_t c = 0; c < kTypingLookAlikeColumns; ++c) {
            const char* cell = Table[r][c];
            if (cell[0] == '\0') continue;
            hasA = hasA || SameTypingChar(cell, a);
            hasB = hasB || SameTypingChar(cell, b);
        }
        if (hasA && hasB) return true;
    }
    return false;
}

CFileTypingDTable::CFileTypingDTable(const char* path)
    : CFileTypingTableBase(path, kTypingAnswerRows, kTypingAnswerColumns, &Table[0][0], RowCounts) {}

// Gives the first match in row order, so a character listed twice is always taken from its earlier
// row. Row and column are both -1 when the text is too short or the table lacks the character.
void CFileTypingDTable::FindInTable(const char* text, int32_t position, int32_t* row, int32_t* column) const {
    *row = -1;
    *column = -1;
    TypingChar c;
    if (!TypingCharAt(text, position, c)) return;
    for (int32_t r = 0; r < kTypingAnswerRows; ++r)
        for (int32_t k = 0; k < kTypingAnswerColumns; ++k)
            if (Table[r][k][0] != '\0' && SameTypingChar(Table[r][k], c)) {
                *row = r;
                *column = k;
                return;
            }
}

// ---- the typed answer

CEasyTyping::CEasyTyping() {
    AnswerTable = new CFileTypingDTable;
    LookAlikeTable = new CFileTypingDDuplTable;
    Screen = new CTyping2D;
}

CEasyTyping::~CEasyTyping() {
    // The answer table goes before the look-alike table its LookAlikes refers to.
    delete Screen;
    delete AnswerTable;
    delete LookAlikeTable;
}

// Meant to be polled: the result is latched in Ready once both tables and the screen have loaded,
// and Draw and UpdateScreen do nothing until then.
bool CEasyTyping::IsReady() {
    if (Ready != 0) return true;
    if (AnswerTable == nullptr || LookAlikeTable == nullptr || Screen == nullptr) return false;
    if (!AnswerTable->IsLoaded() || !LookAlikeTable->IsLoaded() || !Screen->IsReady()) return false;
    AnswerTable->LookAlikes = LookAlikeTable;
    Ready = 1;
    return true;
}

// Distinct means neither the same character nor listed on one look-alike row. Without the
// look-alike table only identity counts.
bool CEasyTyping::IsDistinct(const char* a, const char* b) const {
    if (SameTypingChar(a, b)) return false;
    return LookAlikeTable == nullptr || !LookAlikeTable->SameLine(a, b);
}

// Tests c as choice f at position p; choices 0 to f-1 must already hold valid cells, with the
// right character as choice 0. A character that matches or resembles the one another correct
// answer has at p is refused, since it could be taken as right too. Variants that are too short,
// or whose character is not in the table, set no limit.
bool CEasyTyping::Acceptable(const char* c, int32_t p, const int32_t rows[4], const int32_t columns[4], int32_t f,
                             CQuizAnswer* const* variants, int32_t variantCount) const {
    for (int32_t k = 0; k < f; ++k)
        if (!IsDistinct(c, AnswerTable->Table[rows[k]][columns[k]])) return false;
    for (int32_t v = 0; v < variantCount; ++v) {
        int32_t r, col;
        AnswerTable->FindInTable(variants[v]->GetText(), p, &r, &col);
        if (r >= 0 && !IsDistinct(c, AnswerTable->Table[r][col])) return false;
    }
    return !(p == 0 && IsForbiddenFirstChar(c));
}

void CEasyTyping::Build(CQuizQuestion* question) {
    // The question is kept by pointer and read again in SetupScreen, so it must live that long.
    // All per-position state is reset before the early return, so a null question leaves an empty
    // task of length 0.
    Question = question;
    Length = 0;
    std::memset(Fixed, 0, sizeof Fixed);
    for (int32_t p = 0; p < kTypingMaxLength; ++p) {
        CorrectSlot[p] = 0;
        for (int32_t s = 0; s < 4; ++s) CandidateRow[s][p] = CandidateColumn[s][p] = -1;
    }
    if (question == nullptr || AnswerTable == nullptr) return;
    CQuizAnswer* main = nullptr;
    CQuizAnswer* distractors[kTypingMaxDistractors] = {};
    int32_t distractorCount = 0;
    CQuizAnswer* variants[kTypingMaxVariants] = {};
    int32_t variantCount = 0;
    for (int32_t i = 0; i < question->AnswerCount; ++i) {
        CQuizAnswer& a = question->Answers[i];
        if (a.Group() != kTypingGroup) continue;
        if (a.IsCorrect()) {
            // The first correct answer of the typing group is the one to be typed; further ones
            // only restrict the candidates.
            if (main == nullptr)
                main = &a;
            else if (variantCount < kTypingMaxVariants)
                variants[variantCount++] = &a;
        } else if (distractorCount < kTypingMaxDistractors) {
            distractors[distractorCount++] = &a;
        }
    }
    bool passOver = main == nullptr;
    for (int32_t i = 0; i < question->AnswerCount; ++i) {
        CQuizAnswer& a = question->Answers[i];
        if (a.Group() != kTypingVariantGroup || !a.IsCorrect()) continue;
        if (passOver) {
            passOver = false;
            continue;
        }
        if (variantCount < kTypingMaxVariants) variants[variantCount++] = &a;
    }
    if (main != nullptr) {
        const int32_t chars = int32_t(std::strlen(main->GetText()) / 2);
        Length = chars < kTypingMaxLength ? chars : kTypingMaxLength;
    }
    int32_t firstRow = -1, firstColumn = -1;
    if (main != nullptr) AnswerTable->FindInTable(main->GetText(), 0, &firstRow, &firstColumn);
    if (Screen != nullptr) Screen->SetCompact(Length == 1 || firstRow == 0);

    for (int32_t p = 0; p < Length; ++p) {
        int32_t rows[4] = {-1, -1, -1, -1}, columns[4] = {-1, -1, -1, -1};
        AnswerTable->FindInTable(main->GetText(), p, &rows[0], &columns[0]);
        // A character the table lacks has no row to draw wrong choices from, so it is shown
        // ready-made and its candidates stay at -1.
        if (rows[0] < 0) {
            TypingCharAt(main->GetText(), p, Fixed[p]);
            continue;
        }
        bool given = false;
        for (int32_t f = 1; f <= 3 && !given; ++f) {
            // Choice f first tries the character of distractor f-1 at this position. With one
            // distractor, choice 1 may come from it, while 2 and 3 are drawn at random. A
            // distractor that is too short or refused falls through to the draw as well.
            if (f - 1 < distractorCount) {
                int32_t r, c;
                AnswerTable->FindInTable(distractors[f - 1]->GetText(), p, &r, &c);
                if (r >= 0 && Acceptable(AnswerTable->Table[r][c], p, rows, columns, f, variants, variantCount)) {
                    rows[f] = r;
                    columns[f] = c;
                    continue;
                }
            }
            const int32_t count = AnswerTable->RowCounts[rows[0]];
            bool accepted = false;
            // A row that cannot supply enough distinct characters would draw for ever: after the limit the
            // position is shown ready-made instead of asked.
            for (int32_t tries = 0; tries < kTypingDrawLimit && count > 0; ++tries) {
                // Draws from the right character's own row, below its filled count so no empty
                // cell comes up. Hitting the right character or an earlier choice is refused and
                // uses up a try.
                const int32_t c = int32_t(QuelboRandom() % uint32_t(count));
                if (Acceptable(AnswerTable->Table[rows[0]][c], p, rows, columns, f, variants, variantCount)) {
                    rows[f] = rows[0];
                    columns[f] = c;
                    accepted = true;
                    break;
                }
            }
            if (!accepted) given = true;
        }
        // One choice that cannot be filled gives up the whole position; those already found are
        // discarded.
        if (given) {
            TypingCharAt(main->GetText(), p, Fixed[p]);
            continue;
        }
        int32_t perm[4] = {0, 1, 2, 3};
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t j = int32_t(QuelboRandom() % 4u);
            const int32_t t = perm[i];
            perm[i] = perm[j];
            perm[j] = t;
        }
        // perm[m] is the choice that lands in slot m, and choice 0 is the right one: with perm 2,
        // 0, 3, 1 the right character sits in slot 1.
        for (int32_t m = 0; m < 4; ++m) {
            CandidateRow[m][p] = rows[perm[m]];
            CandidateColumn[m][p] = columns[perm[m]];
            if (perm[m] == 0) CorrectSlot[p] = m;
        }
        if (p == 0 || IsFixed(p - 1)) continue;
        // A character also offered at the previous position keeps its slot. If it was in slot 2
        // there and is in slot 0 here, slots 0 and 2 swap. The four characters of a position
        // differ, so a later swap cannot undo an earlier one.
        for (int32_t s = 0; s < 4; ++s) {
            const char* before = CandidateText(s, p - 1);
            for (int32_t t = 3; t >= 0; --t) {
                if (!SameTypingChar(CandidateText(t, p), before)) continue;
                if (t != s) {
                    std::swap(CandidateRow[s][p], CandidateRow[t][p]);
                    std::swap(CandidateColumn[s][p], CandidateColumn[t][p]);
                    // The right slot follows its character: if it was 2 in that swap it becomes 0,
                    // and if it was 0 it becomes 2.
                    if (CorrectSlot[p] == s)
                        CorrectSlot[p] = t;
                    else if (CorrectSlot[p] == t)
                        CorrectSlot[p] = s;
                }
                break;
            }
        }
    }
}

const char* CEasyTyping::CandidateText(int32_t slot, int32_t position) const {
    if (AnswerTable == nullptr || slot < 0 || slot >= 4 || position < 0 || position >= kTypingMaxLength) return "";
    const int32_t r = CandidateRow[slot][position], c = CandidateColumn[slot][position];
    if (r < 0 || c < 0) return "";
    return AnswerTable->Table[r][c];
}

// A fixed position keeps the reset value, so slot 0 counts as correct there; IsFixed tells such
// positions apart.
bool CEasyTyping::IsCorrectSlot(int32_t slot, int32_t position) const {
    return position >= 0 && position < kTypingMaxLength && slot == CorrectSlot[position];
}

bool CEasyTyping::IsFixed(int32_t position) const {
    return position >= 0 && position < kTypingMaxLength && Fixed[position][0] != '\0';
}

void CEasyTyping::SetupScreen() {
    if (Screen == nullptr) return;
    Screen->Open();
    Screen->ClearCells();
    Screen->SetLength(Length);
    Screen->SetPrefix(Question != nullptr ? Question->GetPrefix() : nullptr);
    Screen->SetSuffix(Question != nullptr ? Question->GetSuffix() : nullptr);
    for (int32_t p = 0; p < Length; ++p)
        if (IsFixed(p)) Screen->SetGivenCharacter(p, Fixed[p]);
    // Layout runs last, once the length, prefix, suffix and given characters are all set.
    Screen->Layout();
}

void CEasyTyping::ShowCandidates(int32_t position) {
    if (Screen == nullptr) return;
    int32_t chosenBefore = 0;
    // Counts the positions before this one that the player had to choose, leaving out fixed ones:
    // at position 3 with position 1 fixed, the count is 2.
    for (int32_t p = 0; p < position && p < Length; ++p) chosenBefore += IsFixed(p) ? 0 : 1;
    Screen->SetCurrentPosition(position, chosenBefore);
    for (int32_t s = 0; s < 4; ++s) Screen->SetCandidate(s, CandidateText(s, position));
    Screen->ShowCandidates();
}

void CEasyTyping::Close() {
    if (Screen == nullptr) return;
    // Slot -1 is no candidate, so the pointer is taken off them before the screen closes.
    Screen->PointAtCandidate(-1);
    Screen->Close();
}

void CEasyTyping::HideCandidates() {
    if (Screen == nullptr) return;
    Screen->PointAtCandidate(-1);
    Screen->HideCandidates();
}

void CEasyTyping::Draw() {
    if (Ready != 0 && Screen != nullptr) Screen->Draw();
}

void CEasyTyping::UpdateScreen() {
    if (Ready != 0 && Screen != nullptr) Screen->Update();
}

void CEasyTyping::ClearCells() {
    if (Screen != nullptr) Screen->ClearCells();
}

// Only passes the pick to the screen; whether the slot is right is answered separately by
// IsCorrectSlot.
void CEasyTyping::PickCandidate(int32_t slot) {
    if (Screen != nullptr) Screen->PickCandidate(slot);
}

void CEasyTyping::ReleasePick() {
    if (Screen != nullptr) Screen->ReleasePick();
}

void CEasyTyping::ShowIndicator(int32_t on) {
    if (Screen != nullptr) Screen->ShowIndicator(on);
}

void CEasyTyping::PointAtCandidate(int32_t slot) {
    if (Screen != nullptr) Screen->PointAtCandidate(slot);
}

}  // namespace mng_quelbo
