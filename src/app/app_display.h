// What 2-D drawing reads of the application shell: the display-flag word, the program's global option
// flags and the system overlay (the dimmed, refreshed screen while the system-state flags ask for it).
// Who sets the two words is not given, so they are plain words the shell (or a test) sets.
#pragma once

#include <cstdint>

#include "engine/gs/immediate_draw.h"
#include "engine/gs/transform_state.h"
#include "engine/system/time.h"
#include "src/cse/font.h"
#include "src/cse/sprite.h"
#include "src/main/system_state.h"
#include "src/mission/mission_flags.h"
#include "src/render_target/render_target.h"

inline uint32_t AppDisplayFlags = 0;
inline uint32_t AppGlobalOptionFlags = 0;

// The system-state bits that ask for the overlay (0x80 drops out in the alternate mode), those that
// refresh the final image from the main target first, and those that leave the screen undimmed.
constexpr uint32_t kSystemOverlayBits = 0x1FE;
constexpr uint32_t kSystemOverlayRefreshBits = 0x17E;
constexpr uint32_t kSystemOverlayUndimmedBits = 0x180;
constexpr uint32_t kSystemOverlayOpaqueBit = 0x4;       // with a mission type other than 104: a black screen
constexpr int32_t kSystemOverlayTranslucentMission = 104;
constexpr uint32_t kSystemOverlayPriority = 0x3000;
constexpr uint32_t kSystemOverlayAlpha = 200;

// Once a frame from the foreground 2-D draw: while the system-state flags ask for it, waits 1 ms,
// refreshes render target 2 from the main target and dims the screen with one black sprite.
inline void DrawSystemOverlay() {
    if (TestSystemStateFlags(kSystemOverlayBits) == 0) return;
    vqd::sleep(1);
    if (TestSystemStateFlags(kSystemOverlayRefreshBits) != 0) {
        CRenderTarget::ClearColour(0);
        CRenderTarget::Copy(40, 2, 0, 0);
        vqd::gs_set_2d_screen_size(1280.0f, 720.0f);
        // The font layer goes over the refreshed picture again: the text lines the paused frame keeps
        // (the after-2-D draw holds them while the system state asks for the overlay) stay readable.
        if (g_pFont != nullptr) g_pFont->DrawDebugLines();
        vqd::gs_draw_batch_list();
        vqd::gs_reset_batch_list();
    }
    if (TestSystemStateFlags(kSystemOverlayUndimmedBits) != 0) return;
    const CMission* mission = GetCurrentMission();
    const bool opaque = TestSystemStateFlags(kSystemOverlayOpaqueBit) != 0 &&
                        (mission == nullptr || mission->m_kind != kSystemOverlayTranslucentMission);
    CSprite sprite;
    sprite.Reset();
    sprite.SetPosition(0.0f, 0.0f, kSystemOverlayPriority);
    sprite.SetSize(CRenderTarget::GetWidth(2), CRenderTarget::GetHeight(2));
    sprite.SetUvMode(0);
    sprite.SetColor((opaque ? 255u : kSystemOverlayAlpha) << 24);
    sprite.SetScreenAdjust(1, 0, 0);
    sprite.DrawDirect(0);
}
