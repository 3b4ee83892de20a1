/*
 * Joins the lines in a fixed order and checks nothing, so malformed keys and values reach the text
 * unchanged.
 */
#include "tests/support/enemy_text_writer.h"

namespace zelk_test {

std::string write_enemy_text(const EnemyTextSpec& spec) {
    std::string t;
    if (!spec.version.empty()) t += "EnemyVersion\t" + spec.version + spec.eol;
    if (spec.fileNo) t += "FILE_NO\t" + std::to_string(spec.fileNumber) + spec.eol;
    for (const auto& block : spec.blocks) {
        t += "ENEMY_DATA {" + spec.eol;
        // An empty value drops its tab too.
        for (const auto& [key, value] : block) t += "\t" + key + (value.empty() ? "" : "\t" + value) + spec.eol;
        t += "}" + spec.eol;
    }
    return t;
}

}  // namespace zelk_test
