// A string table bound for a shogi test's length, with some of its strings replaced, and the texts a font
// printed since a mark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "src/cse/font.h"
#include "src/string_tbl/file_string_tbl.h"
#include "src/string_tbl/string_tbl_binding.h"
#include "src/string_tbl/text_catalogue.h"
#include "tests/support/string_tbl_writer.h"

namespace shogi_test {

// String `row` of file table `table` replaced by `text`.
struct TableRowText {
    uint32_t table;
    uint32_t row;
    const char* text;
};

// Binds a string table of the program's shape carrying `texts`; the built-in texts come back afterwards.
class BoundShogiTexts {
public:
    explicit BoundShogiTexts(const std::vector<TableRowText>& texts) {
        for (const TextTableInfo& t : TextTableCatalogue()) saved_.emplace_back(t.elements, t.elements + t.count);
        zelk_test::StringTableTexts tables = zelk_test::full_string_table_texts();
        for (const TableRowText& t : texts) tables[t.table][t.row] = t.text;
        const std::string bytes = zelk_test::write_string_table(tables);
        image_.assign(bytes.begin(), bytes.end());
        bound_ = FixUpStringTableImage(image_.data(), uint32_t(image_.size())) && BindStringTable(image_.data()) > 0;
    }
    ~BoundShogiTexts() {
        ReleaseStringTable();
        size_t i = 0;
        for (const TextTableInfo& t : TextTableCatalogue()) std::copy(saved_[i].begin(), saved_[i].end(), t.elements), ++i;
    }
    BoundShogiTexts(const BoundShogiTexts&) = delete;
    BoundShogiTexts& operator=(const BoundShogiTexts&) = delete;
    bool Bound() const { return bound_; }

private:
    std::vector<std::vector<const char*>> saved_;
    std::vector<uint8_t> image_;
    bool bound_ = false;
};

// The texts `font` printed since its print count was `before` (the font keeps the last eight).
inline std::vector<std::string> PrintedSince(const CFont& font, int32_t before) {
    std::vector<std::string> out;
    for (int32_t n = std::max(before, font.m_prints - 8); n < font.m_prints; ++n) out.emplace_back(font.m_recent[n % 8].text);
    return out;
}

inline bool Printed(const std::vector<std::string>& printed, const char* text) {
    return std::find(printed.begin(), printed.end(), text) != printed.end();
}

}  // namespace shogi_test
