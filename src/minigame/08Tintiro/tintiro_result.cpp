/*
 * Names a roll on a layout by unhiding the objects that belong to its code, while the state
 * decides whether a call shows, hides or leaves things alone.
 */
#include "src/minigame/08Tintiro/tintiro_result.h"

#include "src/cse/layout.h"

namespace tintiro {

namespace {

constexpr int32_t kBanner = 0;
constexpr int32_t kValueObject = 8;
constexpr uint32_t kValueNodes[2] = {0x001, 0x101};

void Show(CCSEObjAll* layout, int32_t n) {
    if (CSEObj* o = layout->GetObj(n)) o->SetHidden(0);
}

// The point or triple's value on object 8, held on its frame.
void ShowValue(CCSEObjAll* layout, int32_t frame) {
    CSEObj* o = layout->GetObj(kValueObject);
    if (o == nullptr) return;
    o->SetHidden(0);
    for (uint32_t node : kValueNodes) o->SetNodeTime(node, static_cast<float>(frame));
}

}  // namespace

void DrawResult(CCSEObjAll* layout, int32_t state, int32_t code) {
    if (layout == nullptr || !layout->IsBuilt()) return;
    if (state == 14 || (state >= 18 && state <= 23)) {
        for (int32_t n = 0; n < kResultObjects; ++n)
            if (CSEObj* o = layout->GetObj(n)) o->SetHidden(1);
        return;
    }
    // Nothing is hidden on the way to showing, so objects shown for an earlier code stay up until
    // one of the hiding states above has run.
    if (state != 13 && state != 17) return;
    Show(layout, kBanner);
    if (code == 0) Show(layout, 4);
    else if (code == 1) Show(layout, 5);
    else if (code == 21) Show(layout, 1);
    else if (code == 27) Show(layout, 3);
    else if (code == 28) Show(layout, 2);
    else if (code >= 11 && code <= 16) {
        Show(layout, 7);
        // Points count frames from 0: code 14 shows frame 3.
        ShowValue(layout, code - 11);
    } else if (code >= 22 && code <= 26) {
        Show(layout, 6);
        // Triples start at frame 1, since triple ones have object 1 to themselves: code 25 shows
        // frame 4.
        ShowValue(layout, code - 21);
    }
}

}  // namespace tintiro
