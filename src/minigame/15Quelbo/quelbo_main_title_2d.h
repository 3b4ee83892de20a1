// The quiz machine's title screen: one layout, drawn in front of the booths until the player starts.
#pragma once

#include <cstdint>

#include "src/cse/layout.h"
#include "src/minigame/15Quelbo/quelbo_2d.h"

namespace mng_quelbo {

constexpr const char* kMainTitleProject = "q2_quiz_title";

class CMainTitle2D : public CSimple2D {
public:
    CMainTitle2D() : CSimple2D(kMainTitleProject, 0x9000) {}
    // The title comes in and then stays on its held pose.
    void Open() { ShowAnim(Obj(0), 0, 1); }
};

}  // namespace mng_quelbo
