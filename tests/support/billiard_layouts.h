// The three layout projects of the billiards screens ("pjs_mg_billiards01", "pjs_mg_billiards02", "pjs_win"),
// built with the csb writer: every object has six animations (ids 0-5) of a few frames and the nodes the
// screens address, each at its top-level sibling and number.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

// An object holding the nodes whose ids (object << 16 | sibling << 8 | number; the object half is ignored)
// are given: sibling s is a top-level node numbered 0 at (20 s, 10); number n > 0 is a child of it at
// (20 s + n, 10 + n).
CsbObjectSpec billiard_screen_object(const std::vector<uint32_t>& nodes, uint16_t animFrames = 4);

std::vector<std::pair<std::string, CsbProjectSpec>> billiard_screen_projects(uint16_t animFrames = 4);

}  // namespace zelk_test
