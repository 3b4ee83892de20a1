// Layout projects shaped like the golf game's: the play HUD (46 objects), the score screens (21 objects) and
// the result window (3 objects), each object carrying the node numbers its screen addresses, and the
// node records a test reads back (frozen frame, forced-hidden bit, offset). Header-only.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "src/cse/layout.h"
#include "tests/support/csb_writer.h"

namespace zelk_test {

// An object whose node numbers sit under the top-level group 0, with `extraTop` more top-level nodes
// numbered 0 (top-level siblings 1, 2, ...: node ids 0x100, 0x200, ...) at (100 k, 50 k), and animations
// with ids 0 to anims - 1.
inline CsbObjectSpec golf_object(const std::vector<int>& numbers, int extraTop = 0, int anims = 1) {
    CsbObjectSpec o = csb_tree(numbers);
    for (int k = 1; k <= extraTop; ++k) {
        CsbNodeSpec n;
        n.number = 0;
        n.x = 100.0f * float(k);
        n.y = 50.0f * float(k);
        o.nodes.push_back(n);
    }
    for (int a = 1; a < anims; ++a) {
        CsbAnimSpec anim;
        anim.id = uint8_t(a);
        o.anims.push_back(anim);
    }
    return o;
}

inline std::vector<int> golf_range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

inline CsbProjectSpec golf_hud_project() {
    CsbProjectSpec spec = simple_csb(0);
    std::vector<CsbObjectSpec>& o = spec.objects;
    o.resize(46, csb_tree({1}));
    o[1] = golf_object({8, 9, 10, 11, 12});
    o[2] = golf_object({8, 9, 11, 12, 13});
    o[3] = golf_object({7, 8, 9, 11, 13, 14, 15, 40});
    auto lie = golf_range(2, 7);
    for (int n : golf_range(14, 36)) lie.push_back(n);
    for (int n : golf_range(38, 44)) lie.push_back(n);
    o[5] = golf_object(lie);
    o[6] = golf_object(golf_range(5, 11));
    o[7] = golf_object({2, 3, 7, 8, 9, 10});
    o[8] = golf_object({6, 7, 8, 10});
    o[9] = golf_object({5, 6, 7});
    for (int m = 10; m <= 18; ++m) o[size_t(m)] = golf_object({2}, 2);
    o[19] = golf_object({1}, 1);
    o[20] = golf_object({4}, 0, 4);
    o[21] = golf_object(golf_range(1, 8));
    o[33] = golf_object({3, 4, 7, 8});
    o[37] = golf_object({1, 2});
    auto pin = golf_range(6, 7);
    for (int n : golf_range(12, 24)) pin.push_back(n);
    o[39] = golf_object(pin);
    o[41] = golf_object({1, 4});
    o[43] = golf_object({1, 4});
    o[44] = golf_object({11, 12, 13});
    o[45] = golf_object({5});
    return spec;
}

inline CsbProjectSpec golf_score_project() {
    CsbProjectSpec spec = simple_csb(0);
    std::vector<CsbObjectSpec>& o = spec.objects;
    o.resize(21, csb_tree({1}));
    o[1] = golf_object({2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16, 18, 19, 20, 22, 23, 24});
    auto table = golf_range(17, 19);
    for (int n : golf_range(30, 38)) table.push_back(n);
    o[2] = golf_object(table);
    o[3] = golf_object({10, 11, 12, 13});
    o[4] = golf_object(golf_range(8, 12));
    o[5] = golf_object(golf_range(13, 25));
    o[6] = golf_object({7}, 0, 7);
    o[7] = golf_object({5});
    o[10] = golf_object({10, 11, 12, 14});
    o[12] = golf_object(golf_range(16, 22));
    o[13] = golf_object(golf_range(8, 15));
    o[14] = golf_object(golf_range(43, 54));
    o[16] = golf_object({5});
    o[17] = golf_object({1}, 0, 2);
    o[18] = golf_object(golf_range(13, 16));
    o[20] = golf_object({1}, 3);
    return spec;
}

inline CsbProjectSpec golf_window_project() {
    CsbProjectSpec spec = simple_csb(0);
    spec.objects.resize(3, csb_tree({1}));
    return spec;
}

// The node record of a live object (null when the object lacks the node).
inline const CSENodeRecord* golf_node(CSEObj* o, uint32_t node) { return o != nullptr ? o->FindNode(node) : nullptr; }
inline bool golf_node_hidden(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = golf_node(o, node);
    return r != nullptr && (r->flags & kCseNodeForcedHidden) != 0;
}
inline float golf_node_frame(CSEObj* o, uint32_t node) {
    const CSENodeRecord* r = golf_node(o, node);
    return r != nullptr ? r->frame : -1.0f;
}

}  // namespace zelk_test
