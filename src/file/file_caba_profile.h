// The cabaret profile table ("data/pause/caba_profile.bin", "data/pause/caba_tsuku_profile.bin"): a completion
// table with one entry per hostess (name column 0, condition column 11, text column 12). The hostesses raised
// in the club-training game carry name placeholders, replaced by their current names when a name or a text is
// handed out. The table itself is never rewritten: a text with a placeholder comes back as a copy that the
// table owns, one for each text, valid as long as the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "src/file/file_complete.h"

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
    // The text with every occurrence of the first placeholder it holds replaced by that hostess's current
    // name, in the text's own copy; the text itself when it holds none; null when it has no name.
    const char* Substitute(const char* text) const;

    // One substituted text: the table's cell it comes from and the copy handed out. A later call for the
    // same cell writes the current name into that copy when it has room, else into a new one; copies handed
    // out earlier stay until the table goes.
    struct SubstitutedText {
        const char* source;
        size_t capacity;
        std::unique_ptr<char[]> text;
    };
    mutable std::vector<SubstitutedText> m_texts;
};
