// The full-screen fade-out mask: while on it darkens the picture to black over a second (blue first, then
// green, then red), and while off it lightens it again and removes itself once clear.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_obj.h"

namespace MGShooting {

class MGShooting2BGMask final : public MGShooting2Obj {
public:
    static constexpr int32_t kDrawLayer = 4;

    MGShooting2BGMask();
    ~MGShooting2BGMask() override;
    static MGShooting2BGMask* Instance();

    // Switches the mask on, creating it when there is none (false when it cannot be made).
    static bool Show();
    static void Hide();
    // True with no mask at all, or when it is on and the picture fully darkened.
    static bool IsDark();
    void Rearm();

    int32_t Update(const MGShooting2UpdateContext& context) override;
    void Draw(int32_t pass) override;
    // The colour word of the quad subtracted from the picture at the current level.
    uint32_t Colour() const;

    int32_t m_on = 1;
    float m_level = 0.0f;
};

}  // namespace MGShooting
