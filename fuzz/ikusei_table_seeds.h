// Seeds for the dojo table targets: binary tables of text cells made by the dojo's table writer, in both
// byte orders, shaped like the game's (numeric parameter rows, message rows, fighter rows, comment rows with
// their conditions), so that a first run starts past the header and the column descriptors.
#pragma once

#include <string>
#include <vector>

// The fuzz targets are built without the test libraries; the writers are compiled in directly.
#include "tests/support/bin_table_writer.cpp"
#include "tests/support/ikusei_table_writer.cpp"

inline std::vector<std::string> IkuseiTableSeeds() {
    std::vector<std::string> out;
    const zelk_test::IkuseiRows numbers = {{"0", "10", "-5", "3", "200", "1", "0", "7", "2"},
                                           {"1", "4", "6", "x", "", "99999999999", "2", "1", "0"},
                                           {"2", "0", "1"}};
    const zelk_test::IkuseiRows texts = {{"help", "prize", "1500"}, {"second", "", "20"}, {"third", "row", "x"}};
    std::vector<zelk_test::IkuseiFighterCells> fighters(2);
    fighters[0] = {"100", "1", "2", "3", "4", "fighter", "KEY_A"};
    fighters[1] = {"7", "", "x", "5", "6", "", "KEY_B"};
    const std::vector<zelk_test::IkuseiCommentCells> comments = {
        {"good", {"10", zelk_test::ikusei_star("5"), "", "0"}}, {"bad", {zelk_test::ikusei_star("30")}}, {"any", {}}};
    for (bool big : {true, false}) {
        out.push_back(zelk_test::write_ikusei_table(numbers, 9, big));
        out.push_back(zelk_test::write_ikusei_table(texts, 3, big));
        out.push_back(zelk_test::write_ikusei_fighter(fighters, big));
        out.push_back(zelk_test::write_ikusei_comment(comments, big));
    }
    return out;
}
