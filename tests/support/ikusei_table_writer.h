// Builds the dojo's tables for tests: the fighter table, the comment tables, the facility-upgrade table and
// the six message tables are binary tables of text cells, written from rows of cells in either byte order. A
// row shorter than the column count leaves its remaining cells absent; any cell may hold bad text (not
// decimal, overflowing) as the test gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

using IkuseiRows = std::vector<std::vector<std::string>>;

// A table of `columns` text columns and one row per entry of rows.
std::string write_ikusei_table(const IkuseiRows& rows, uint32_t columns, bool big_endian = true);

// The Shift-JIS star sign before a number: a "below" condition of a comment table.
std::string ikusei_star(const std::string& number);

// One opponent row of the fighter table (columns 0-7; column 0 is the row's own label).
struct IkuseiFighterCells {
    std::string vitality, value1, value2, value3, value4, name, key;
};
std::string write_ikusei_fighter(const std::vector<IkuseiFighterCells>& rows, bool big_endian = true);

// One comment row: the text and the nine condition cells ("" = absent).
struct IkuseiCommentCells {
    std::string text;
    std::vector<std::string> conditions;  // up to nine, columns 1-9
};
std::string write_ikusei_comment(const std::vector<IkuseiCommentCells>& rows, bool big_endian = true);

}  // namespace zelk_test
