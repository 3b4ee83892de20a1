// Composes enemy texts for tests: the version line, the file number and "ENEMY_DATA {" blocks of key and value
// lines, with a chosen line ending (the writer of the product writes only the newest version; this one also
// writes older versions, odd layouts and broken lines).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zelk_test {

struct EnemyTextSpec {
    std::string version = "EnemyVersion 1.12";  // empty: no version line
    bool fileNo = true;
    int fileNumber = 0;
    // Each block: (key, value text) lines, written as "\tKEY\tVALUE"; a key alone is written without a value.
    std::vector<std::vector<std::pair<std::string, std::string>>> blocks;
    std::string eol = "\r\n";
};

std::string write_enemy_text(const EnemyTextSpec& spec);

}  // namespace zelk_test
