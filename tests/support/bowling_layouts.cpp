/*
 * Generates regular layout data for the bowling screen: one object pattern of three node groups
 * and sixteen animations, repeated for the whole main project, next to a simple ranking project.
 * animFrames reaches both projects, so their animations are given the same length setting.
 */
#include "tests/support/bowling_layouts.h"

namespace zelk_test {

CsbObjectSpec bowling_screen_object(uint16_t animFrames) {
    CsbObjectSpec object;
    const int32_t children[3] = {60, 34, 34};
    for (int32_t s = 0; s < 3; ++s) {
        CsbNodeSpec top;
        top.number = 0;
        top.kind = kCsbNodeText;
        top.x = 20.0f * float(s);
        top.y = 10.0f;
        // Taken before the push, so it is the index the sibling is about to get: 0, 61 and 96 for
        // the three groups.
        const int16_t parent = int16_t(object.nodes.size());
        object.nodes.push_back(top);
        for (int32_t n = 1; n <= children[s]; ++n) {
            CsbNodeSpec node;
            node.parent = parent;
            node.number = uint8_t(n);
            node.kind = kCsbNodeText;
            node.x = 20.0f * float(s) + float(n);
            node.y = 10.0f + float(n);
            object.nodes.push_back(node);
        }
    }
    for (uint8_t a = 0; a < 16; ++a) {
        CsbAnimSpec anim;
        anim.id = a;
        anim.end = animFrames;
        object.anims.push_back(anim);
    }
    return object;
}

std::vector<std::pair<std::string, CsbProjectSpec>> bowling_screen_projects(uint16_t animFrames) {
    CsbProjectSpec screen;
    screen.textures = {{CsbRect{}}};
    const CsbObjectSpec object = bowling_screen_object(animFrames);
    // Forty identical copies, so a test can address object indexes 0-39 alike.
    screen.objects.assign(40, object);
    return {{"pjs_mg_bowling", screen}, {"pjs_mg_net_ranking", simple_csb(3, 12, animFrames)}};
}

}  // namespace zelk_test
