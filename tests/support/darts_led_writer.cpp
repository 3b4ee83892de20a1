#include "tests/support/darts_led_writer.h"

#include <cstdio>
#include <vector>

#include "src/minigame/04Darts/darts_led.h"
#include "tests/support/par_writer.h"

namespace zelk_test {

std::string darts_led_default_page(int index) {
    char text[32];
    std::snprintf(text, sizeof text, "(01A%03dO)\n", index);
    return text;
}

std::string write_darts_led_par(const std::map<std::string, std::string>& pages, bool big_endian) {
    std::vector<ParMember> members;
    for (int i = 1; i <= MGDarts::kLedPageCount; ++i) {
        const std::string name = MGDarts::LedPageName(i);
        const auto it = pages.find(name);
        members.push_back({name, it != pages.end() ? it->second : darts_led_default_page(i)});
    }
    ParOptions options;
    options.big_endian = big_endian;
    return write_par(members, options);
}

}  // namespace zelk_test
