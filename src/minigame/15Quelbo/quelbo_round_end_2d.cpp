/*
 * Reports a round's points with one of two layout objects: object 0 with an animation for the
 * highest target reached, or object 1 when none was. IsReady is polled until the layout has
 * loaded; Show then latches, and only Hide releases it for another Show.
 */
#include "src/minigame/15Quelbo/quelbo_round_end_2d.h"

#include "src/cse/layout.h"

namespace mng_quelbo {

namespace {
// The targets the mark can name, highest first, with the animation of each.
constexpr int32_t kRoundEndTargets[4] = {60, 50, 40, 30};
constexpr int32_t kRoundEndTargetAnims[4] = {6, 5, 4, 3};
}  // namespace

CStoreFightingRoundEnd2D::CStoreFightingRoundEnd2D() { Layout = new CCSEObjAll(kProject, 0); }

CStoreFightingRoundEnd2D::~CStoreFightingRoundEnd2D() { delete Layout; }

bool CStoreFightingRoundEnd2D::IsReady() {
    if (Ready != 0) return true;
    if (!PollLayoutReady(Layout)) return false;
    Ready = 1;
    SetLayoutPriority(Layout, 0x9000);
    return true;
}

void CStoreFightingRoundEnd2D::Show(int32_t points) {
    if (Shown >= 0) return;
    // Negative points are stored as 0, because a value below 0 means hidden.
    Shown = points > 0 ? points : 0;
    int32_t target = -1;
    // The table descends, so the first match is the highest: 55 points skip 60 and stop at index
    // 1, animation 5.
    if (points > 0)
        for (int32_t i = 0; i < 4 && target < 0; ++i)
            if (points >= kRoundEndTargets[i]) target = i;
    ShownObject = Layout != nullptr ? Layout->GetObj(target >= 0 ? 0 : 1) : nullptr;
    // Shown is already set by now, so a missing object still counts as shown until Hide.
    if (ShownObject == nullptr) return;
    if (target >= 0) {
        StampFrame(ShownObject, kRoundEndTargetAnims[target], 0.0f);
        DesignMove(ShownObject, 0.0f, -151.0f);
    } else {
        DesignMove(ShownObject, 0.0f, -145.0f);
    }
    StampFrame(ShownObject, 2, 0.0f);
    ShowAnim(ShownObject, 0, 2);
}

void CStoreFightingRoundEnd2D::Hide() {
    if (Shown < 0) return;
    if (ShownObject != nullptr) ShownObject->SetAnim(1, 0);
    Shown = -1;
}

}  // namespace mng_quelbo
