// The chase HUD's layout project "pjs_chase" for tests: fourteen objects, each with four top-level groups
// (siblings 0-3) holding nodes numbered 1-14, and animations 0-8 of ten frames. Node (sibling s, number n)
// of object k stands at (100 k + 10 n, 40 s + 2 n), so tests can tell where an object was moved to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

CsbProjectSpec ChaseHudProjectSpec();
// The position a node of the test project has within its object.
inline float ChaseHudNodeX(int object, int number) { return 100.0f * float(object) + 10.0f * float(number); }
inline float ChaseHudNodeY(int sibling, int number) { return 40.0f * float(sibling) + 2.0f * float(number); }
// The chase layouts by name, for CseProjects.
std::vector<std::pair<std::string, CsbProjectSpec>> ChaseHudProjects();

}  // namespace zelk_test
