// Builds the darts machine's LED page pack for tests: every page of the board's list, each a small text
// of frames, with chosen pages replaced; either byte order.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zelk_test {

// The text each page gets unless replaced: one base-like frame naming the page's position.
std::string darts_led_default_page(int index);

// The pack's bytes: a member for each page name (page n is names[n - 1]), with the given texts in place of the
// defaults.
std::string write_darts_led_par(const std::vector<std::string>& names,
                                const std::map<std::string, std::string>& pages = {}, bool big_endian = false);

}  // namespace zelk_test
