/*
 * Packs one member per name, in the order of the names, taking its text from pages or else a
 * default; a page whose name is not listed is left out.
 */
#include "tests/support/darts_led_writer.h"

#include <cstdio>
#include <vector>

#include "tests/support/par_writer.h"

namespace zelk_test {

std::string darts_led_default_page(int index) {
    char text[32];
    // Index 7 gives (01A007O) and a line feed.
    std::snprintf(text, sizeof text, "(01A%03dO)\n", index);
    return text;
}

std::string write_darts_led_par(const std::vector<std::string>& names, const std::map<std::string, std::string>& pages,
                                bool big_endian) {
    std::vector<ParMember> members;
    for (size_t i = 0; i < names.size(); ++i) {
        const auto it = pages.find(names[i]);
        // Numbering starts at 1, so the first name's default holds 001.
        members.push_back({names[i], it != pages.end() ? it->second : darts_led_default_page(int(i) + 1)});
    }
    ParOptions options;
    options.big_endian = big_endian;
    return write_par(members, options);
}

}  // namespace zelk_test
