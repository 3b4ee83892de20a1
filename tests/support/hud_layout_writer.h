// The HUD's layout projects built in code, for the HUD tests and the generated data tree: every layout the
// HUD actions load, each object a group (top-level sibling 0) holding the text node number 1, with
// animations 0-3.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

// `objects` objects, object i's text node at (100, 50 + 40 i), animations 0-3 of `length` frames.
CsbProjectSpec hud_csb(int objects, uint16_t length = 10);
// Every HUD layout by the name the HUD loads it under.
std::vector<std::pair<std::string, CsbProjectSpec>> HudProjectSpecs(uint16_t length = 10);

}  // namespace zelk_test
