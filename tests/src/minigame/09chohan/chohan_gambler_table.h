// The gambler file the chohan tests give the table: row k holds "won k", "lost k", "dwon k", "dlost k",
// "cho k" and "han k".
#pragma once

#include <string>
#include <vector>

#include "tests/support/bin_table_writer.h"

namespace chohan_test {

inline std::string GamblerTable(uint32_t rowsWritten = 9) {
    std::vector<std::vector<std::string>> rows;
    for (uint32_t k = 0; k < rowsWritten; ++k) {
        const std::string n = std::to_string(k);
        rows.push_back({"won " + n, "lost " + n, "dwon " + n, "dlost " + n, "cho " + n, "han " + n});
    }
    return zelk_test::write_bin_table(zelk_test::bin_text_grid(rows, 6), rowsWritten);
}

}  // namespace chohan_test
