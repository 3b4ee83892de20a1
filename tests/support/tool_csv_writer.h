// Writes the placement tool's comma-separated text for tests: rows of cells joined by commas, each row
// ended by the given line end (CR LF by default; the last row only when asked), so that tests can vary the
// line ends the reader counts rows by.
#pragma once

#include <string>
#include <vector>

namespace zelk_test {

inline std::string tool_csv_text(const std::vector<std::vector<std::string>>& rows, const std::string& lineEnd = "\r\n",
                                 bool endLastRow = false) {
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            if (c != 0) text += ',';
            text += rows[r][c];
        }
        if (r + 1 < rows.size() || endLastRow) text += lineEnd;
    }
    return text;
}

}  // namespace zelk_test
