// The letterbox bars that slide in from the top and the bottom of the screen whenever the gallery leaves
// active play, and out again when play resumes. At most one mask exists; the HUD reads its edges.
#pragma once

#include <cstdint>

#include "src/minigame/26Shooting/shooting_obj.h"

namespace MGShooting {

class MGShootingMask final : public MGShootingObj {
public:
    static constexpr float kBarHeight = 0.2f;
    static constexpr float kOpenStep = 0.083333336f;   // 12 frames to open
    static constexpr float kCloseStep = 0.055555556f;  // 18 frames to close
    static constexpr uint32_t kBarColour = 0xFF0000FFu;

    MGShootingMask();
    ~MGShootingMask() override;
    static MGShootingMask* Instance();

    // Closes the bars, making the mask when there is none; 0 when it cannot be made.
    static int32_t Show();
    // Opens the bars; the mask ends once they are gone.
    static void Hide();
    // The lower edge of the top bar and the upper edge of the bottom bar, as fractions of the screen height.
    static float GetTopEdge();
    static float GetBottomEdge();

    int32_t Update(const MGShootingUpdateContext& context) override;
    void Draw(int32_t pass) override;

    int32_t m_hiding = 1;
    float m_coverage = 0.0f;
};

// One frame of a mask's bars (both galleries): closing while not hiding, opening while hiding; 0 once
// an opening mask has no bars left.
int32_t ShootingMaskStep(int32_t hiding, float& coverage);
// The two bars at the given coverage over the current render target.
void ShootingMaskDraw(float coverage);

}  // namespace MGShooting
