// "pjs_window_talk" for the tests of the talk window and its users: every object a group at (100 o, 0) with
// the text nodes 4, 5, 7-12 and 18-21 at (10 n, 5 n) inside it, and animations 0 to 3 of 10 frames each.
#pragma once

#include <cstdint>

#include "src/action/action_message.h"
#include "tests/support/csb_writer.h"

namespace zelk_test {

inline CsbProjectSpec TalkWindowLayout() {
    CsbProjectSpec p = simple_csb(0);
    for (int32_t o = 0; o < kMessageObjects; ++o) {
        CsbObjectSpec object = csb_tree({4, 5, 7, 8, 9, 10, 11, 12, 18, 19, 20, 21}, kCsbNodeText, 10);
        object.nodes[0].x = 100.0f * float(o);
        object.anims.clear();
        for (uint8_t a = 0; a < 4; ++a) {
            CsbAnimSpec anim;
            anim.id = a;
            anim.end = 10;
            object.anims.push_back(anim);
        }
        p.objects.push_back(object);
    }
    return p;
}

}  // namespace zelk_test
