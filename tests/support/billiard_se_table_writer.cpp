#include "tests/support/billiard_se_table_writer.h"

namespace zelk_test {

std::string write_billiard_se_table(const std::vector<BilliardVoiceTable>& sets, size_t trailing) {
    std::string out(16, '\0');
    for (const BilliardVoiceTable& table : sets)
        for (uint32_t v : table) {
            out.push_back(char(v >> 24));
            out.push_back(char(v >> 16));
            out.push_back(char(v >> 8));
            out.push_back(char(v));
        }
    out.append(trailing, '\x7f');
    return out;
}

}  // namespace zelk_test
