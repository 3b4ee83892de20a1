// The training-menu icon project "pjs_t_ikusei_icon": 36 objects (slot and list size, regular and special
// menus 0-8), each a top-level group with the marks 1-3 under it and animations 0-5.
#pragma once

#include "src/cse/layout.h"
#include "tests/support/csb_writer.h"

namespace zelk_test {

inline CsbProjectSpec TrainingIconLayoutSpec() {
    CsbProjectSpec p = simple_csb(36, 6);
    for (CsbObjectSpec& o : p.objects) {
        std::vector<CsbAnimSpec> anims = o.anims;
        o = csb_tree({1, 2, 3});
        o.anims = anims;
    }
    return p;
}

// The marks 1-3 an icon draws at its current pose, as bits 1 << (mark - 1); -1 without an icon.
inline int ShownTrainingIconMarks(CSEPlayState* icon) {
    if (icon == nullptr) return -1;
    icon->Evaluate();
    int shown = 0;
    // csb_tree puts the group first and mark n at index n.
    for (size_t n = 1; n <= 3 && n < icon->Nodes().size(); ++n)
        if (icon->Nodes()[n].visible != 0) shown |= 1 << (n - 1);
    return shown;
}

}  // namespace zelk_test
