// The title screen's two layout projects and the special-games menu's, with the objects, nodes and
// animation ids the screens address: every object has animations with ids 0-7 of `length` frames, and
// nodes numbered 1-44 under a top-level group numbered 0. Node n of object o lies at
// (1000 o + 10 n, 5 n), so that a position tells which object and node it came from.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

inline CsbObjectSpec TitleLayoutObject(int object, uint16_t length) {
    std::vector<int> numbers;
    for (int n = 1; n <= 44; ++n) numbers.push_back(n);
    CsbObjectSpec o = csb_tree(numbers, kCsbNodeText);
    for (CsbNodeSpec& node : o.nodes)
        if (node.parent >= 0) node.x += 1000.0f * static_cast<float>(object);
    o.anims.clear();
    for (int id = 0; id < 8; ++id) {
        CsbAnimSpec a;
        a.id = static_cast<uint8_t>(id);
        a.end = length;
        o.anims.push_back(a);
    }
    return o;
}

inline CsbProjectSpec TitleLayoutProject(int objects, uint16_t length) {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int o = 0; o < objects; ++o) p.objects.push_back(TitleLayoutObject(o, length));
    return p;
}

// "pjs_title" (2 objects), "pjs_title_sel" (23) and "pjs_dlc_extra" (8), animations of `length` frames.
inline std::vector<std::pair<std::string, CsbProjectSpec>> TitleLayoutProjects(uint16_t length = 10) {
    return {{"pjs_title", TitleLayoutProject(2, length)},
            {"pjs_title_sel", TitleLayoutProject(23, length)},
            {"pjs_dlc_extra", TitleLayoutProject(8, length)}};
}

}  // namespace zelk_test
