// Layout projects of the pause pages for tests: every object holds, under one top-level group, the nodes
// numbered 1 to `lastNode` (node n at (10 n, 5 n), 16 x 16 pixels) and animations 0-13 of `length` frames,
// so that a page can place, show, hide and fix any node its layout contract names and tests can tell where
// an instance was put by the position of its node.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

CsbProjectSpec PausePageProjectSpec(int objects, int lastNode, uint16_t length = 10);
// Where node n of an object stands within it.
inline float PausePageNodeX(int number) { return 10.0f * float(number); }
inline float PausePageNodeY(int number) { return 5.0f * float(number); }
// The pause root's "pjs_pause" and the pages' projects ("pjs_pause_item", "pjs_pause_keitai", ...), by name.
std::vector<std::pair<std::string, CsbProjectSpec>> PausePageProjects();

}  // namespace zelk_test
