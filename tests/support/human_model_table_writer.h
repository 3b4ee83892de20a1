// Writer of the human model table ("human_model.bin"), a binary table: per row the stage-id text in column
// 0, the protagonist's model in column 5, the partner's in column 6 and the protagonist's name in column 8
// (the other columns empty), in either byte order.
#pragma once

#include <string>
#include <vector>

namespace zelk_test {

struct HumanModelRow {
    std::string stage;        // a stage-id text ("STID_..."), or any text for a row no stage matches
    std::string playerModel;  // "" leaves the cell empty
    std::string partnerModel;
    std::string protagonist;  // a protagonist's name ("HODAN"), any case
};

std::string write_human_model_table(const std::vector<HumanModelRow>& rows, bool big_endian = true);

}  // namespace zelk_test
