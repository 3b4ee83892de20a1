// The mark at the end of a round's questions: which target score one contestant reached, or that none was.
#pragma once

#include <cstdint>

#include "src/minigame/15Quelbo/quelbo_2d_base.h"

namespace mng_quelbo {

class CStoreFightingRoundEnd2D : public CQuelbo2DBase {
public:
    static constexpr const char* kProject = "q2_storefighting_roundend";
    CStoreFightingRoundEnd2D();
    ~CStoreFightingRoundEnd2D() override;
    CStoreFightingRoundEnd2D(const CStoreFightingRoundEnd2D&) = delete;
    CStoreFightingRoundEnd2D& operator=(const CStoreFightingRoundEnd2D&) = delete;

    bool IsReady() override;
    void Show(int32_t points);
    void Hide();

    CCSEObjAll* Layout = nullptr;
    CSEObj* ShownObject = nullptr;
    int32_t Shown = -1;  // the points it was shown with, -1 while hidden
};

}  // namespace mng_quelbo
