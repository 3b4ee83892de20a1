// The letterbox bars of the second gallery: they slide in from the top and the bottom of the screen when
// play stops (title, level start and end, run end) and out again when it resumes. At most one mask
// exists; the HUD reads its edges.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

class MGShooting2Mask final : public MGShooting2Obj {
public:
    MGShooting2Mask();
    ~MGShooting2Mask() override;
    static MGShooting2Mask* Instance();

    // Closes the bars, making the mask when there is none; 0 when it cannot be made.
    static int32_t Show();
    // Opens the bars; the mask ends once they are gone.
    static void Hide();
    // The lower edge of the top bar and the upper edge of the bottom bar, as fractions of the screen height.
    static float GetTopEdge();
    static float GetBottomEdge();

    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_hiding = 1;
    float m_coverage = 0.0f;
};

}  // namespace MGShooting
