// Writes the placement tool's particle list for tests: a header row, then one row per particle with the
// columns code, name, comment, (unused), group text, (unused), each quoted when asked, rows ended by CR LF.
#pragma once

#include <string>
#include <vector>

#include "tests/support/tool_csv_writer.h"

namespace zelk_test {

struct PtcRowSpec {
    std::string code, name, comment, group;
    bool quoted = false;
    int cells = 6;  // cells written (fewer drop columns from the right)
};

inline std::string ptc_list_text(const std::vector<PtcRowSpec>& rows) {
    std::vector<std::vector<std::string>> table = {{"code", "name", "comment", "kind", "group", "note"}};
    for (const PtcRowSpec& r : rows) {
        const auto q = [&](const std::string& s) { return r.quoted ? "\"" + s + "\"" : s; };
        std::vector<std::string> cells = {q(r.code), q(r.name), q(r.comment), "0", q(r.group), "-"};
        cells.resize(size_t(r.cells));
        table.push_back(cells);
    }
    return tool_csv_text(table, "\r\n", true);
}

}  // namespace zelk_test
