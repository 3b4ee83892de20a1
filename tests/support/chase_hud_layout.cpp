/*
 * Generates the test layout from loops instead of listing nodes, taking absolute positions from
 * the header's formulas so that tests can compute the same values.
 */
#include "tests/support/chase_hud_layout.h"

namespace zelk_test {

CsbProjectSpec ChaseHudProjectSpec() {
    CsbProjectSpec p;
    p.textures = {{CsbRect{0, 0, 1, 1}}};
    for (int k = 0; k < 14; ++k) {
        CsbObjectSpec o;
        for (int s = 0; s < 4; ++s) {
            // Taken before the group is pushed, so it is the group's own index, which its children
            // name as parent. With 15 nodes per group the tops are 0, 15, 30 and 45.
            const int16_t top = int16_t(o.nodes.size());
            CsbNodeSpec group;
            group.kind = kCsbNodeGroup;
            group.x = ChaseHudNodeX(k, 0);
            group.y = ChaseHudNodeY(s, 0);
            o.nodes.push_back(group);
            for (int n = 1; n <= 14; ++n) {
                CsbNodeSpec node;
                node.parent = top;
                node.number = uint8_t(n);
                node.kind = kCsbNodeText;
                // Children are placed relative to their group.
                node.x = ChaseHudNodeX(k, n) - group.x;
                // Sibling 2, number 3 stands at 86 in the object and its group at 80, so 6 is
                // stored.
                node.y = ChaseHudNodeY(s, n) - group.y;
                o.nodes.push_back(node);
            }
        }
        for (uint8_t a = 0; a <= 8; ++a) {
            CsbAnimSpec anim;
            anim.id = a;
            anim.end = 10;
            o.anims.push_back(anim);
        }
        p.objects.push_back(o);
    }
    return p;
}

std::vector<std::pair<std::string, CsbProjectSpec>> ChaseHudProjects() { return {{"pjs_chase", ChaseHudProjectSpec()}}; }

}  // namespace zelk_test
