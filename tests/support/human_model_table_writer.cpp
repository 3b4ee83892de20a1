/*
 * Turns named row fields into a nine-column grid of texts and hands it to the shared binary-table
 * writer.
 */
#include "tests/support/human_model_table_writer.h"

#include <cstdint>

#include "tests/support/bin_table_writer.h"

namespace zelk_test {

std::string write_human_model_table(const std::vector<HumanModelRow>& rows, bool big_endian) {
    constexpr uint32_t kColumns = 9;
    constexpr uint32_t kStageIdColumn = 8;  // the column type of stage-id texts
    std::vector<std::vector<std::string>> cells;
    for (const HumanModelRow& r : rows) {
        std::vector<std::string> row(kColumns);
        row[0] = r.stage;
        row[5] = r.playerModel;
        row[6] = r.partnerModel;
        row[8] = r.protagonist;
        cells.push_back(row);
    }
    std::vector<BinColumn> columns = bin_text_grid(cells, kColumns);
    // The grid is built from texts alone, so column 0's type is set afterwards; this 8 is a type,
    // unrelated to cell index 8 above.
    columns[0].type = kStageIdColumn;
    return write_bin_table(columns, uint32_t(rows.size()), big_endian);
}

}  // namespace zelk_test
