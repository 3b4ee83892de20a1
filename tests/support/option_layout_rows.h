// The options page's layout project "pjs_option": eight objects, each with animations 0-3 of ten frames;
// object 0 holds the row nodes 42-115 under a top-level group, node n at (OptionNodeX(n), OptionNodeY(n)),
// and every other object the nodes 1-4.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/csb_writer.h"

namespace zelk_test {

inline float OptionNodeX(int node) { return 4.0f * float(node); }
inline float OptionNodeY(int node) { return 6.0f * float(node); }

inline CsbProjectSpec OptionLayoutSpec() {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0.0f, 0.0f, 1.0f, 1.0f}}};
    for (int object = 0; object < 8; ++object) {
        std::vector<int> numbers;
        for (int n = object == 0 ? 42 : 1; n <= (object == 0 ? 115 : 4); ++n) numbers.push_back(n);
        CsbObjectSpec o = csb_tree(numbers, kCsbNodeText);
        for (CsbNodeSpec& node : o.nodes)
            if (node.parent >= 0) {
                node.x = OptionNodeX(node.number);
                node.y = OptionNodeY(node.number);
            }
        o.anims.clear();
        for (uint8_t id = 0; id < 4; ++id) {
            CsbAnimSpec a;
            a.id = id;
            a.end = 10;
            o.anims.push_back(a);
        }
        p.objects.push_back(o);
    }
    return p;
}

}  // namespace zelk_test
