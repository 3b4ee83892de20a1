// The cabaret profile table ("data/pause/caba_profile.bin", "data/pause/caba_tsuku_profile.bin"): a completion
// table with one entry per hostess (name column 0, condition column 11, text column 12). The hostesses raised
// in the club-training game carry name placeholders, replaced by their current names when a name or a text is
// handed out. The table itself is never rewritten: a text with a placeholder comes back as a copy, kept in the
// loader until the next call of the same accessor.
#pragma once

#include <cstdint>

#include "src/file/file_complete.h"

constexpr uint32_t kCabaProfileTextBytes = 2048;
constexpr uint32_t kCabaProfileFirstColumn = 1;
constexpr uint32_t kCabaProfileLastColumn = 10;

class CFileCabaProfile : public CFileComplete {
public:
    CFileCabaProfile(const char* path, uint32_t heapCategory, uint32_t loadMode);

    // The hostess's name: the name cell, or the raised hostess's current name when the cell is her placeholder.
    const char* GetEntryName(uint32_t index) const override;
    // The applying profile text, with a raised hostess's placeholder replaced by her current name.
    const char* GetEntryText(uint32_t index) const override;
    // Column 13 of the entry's first row, null when empty, with the same replacement.
    const char* GetEntryColumn13Text(uint32_t index) const;
    // Column 1-10 of the entry's first row: "" when empty (null for column 10, and for a column outside 1-10).
    const char* GetEntryColumnText(uint32_t index, uint32_t column) const;

private:
    // The text with every occurrence of the first placeholder it holds replaced by that hostess's name, in
    // `out`; the text itself when it holds none; null when the result does not fit (reported).
    const char* Substitute(const char* text, char* out) const;

    mutable char m_text[kCabaProfileTextBytes] = {};
    mutable char m_column13[kCabaProfileTextBytes] = {};
};
