/*
 * Generates uniform projects from a few numbers, so that the table of pages only has to give each
 * one its object count and last node.
 */
#include "tests/support/pause_layouts.h"

namespace zelk_test {

CsbProjectSpec PausePageProjectSpec(int objects, int lastNode, uint16_t length) {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0, 0, 1, 1}}};
    std::vector<int> numbers;
    for (int n = 1; n <= lastNode; ++n) numbers.push_back(n);
    for (int k = 0; k < objects; ++k) {
        CsbObjectSpec o = csb_tree(numbers, kCsbNodePicture, length);
        // Whatever animations the tree came with are dropped, so the ids are exactly 0 to 13 and
        // each ends at `length`.
        o.anims.clear();
        for (uint8_t a = 0; a <= 13; ++a) {
            CsbAnimSpec anim;
            anim.id = a;
            anim.end = length;
            o.anims.push_back(anim);
        }
        p.objects.push_back(o);
    }
    return p;
}

std::vector<std::pair<std::string, CsbProjectSpec>> PausePageProjects() {
    return {
        {"pjs_pause", PausePageProjectSpec(4, 12)},
        {"pjs_pause_item", PausePageProjectSpec(11, 50)},
        {"pjs_pause_keitai", PausePageProjectSpec(10, 53)},
        {"pjs_pause_map", PausePageProjectSpec(12, 8)},
        {"pjs_pause_substory", PausePageProjectSpec(6, 57)},
        {"pjs_pause_tips", PausePageProjectSpec(9, 68)},
    };
}

}  // namespace zelk_test
