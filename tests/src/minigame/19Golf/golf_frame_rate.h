// The display's frame-rate state for a golf test: the 30-fps mode (or a slow display) halves the frame rate
// the action manager answers, the 60-fps mode keeps it whole. An action manager is put in place while none
// exists, and the settings are put back afterwards.
#pragma once

#include <memory>

#include "engine/gs/display_manager.h"
#include "port/graphics_settings.h"
#include "src/action/action_manager.h"
#include "tests/support/frame_rate_ratio_scope.h"

namespace golf_test {

class GolfFrameRate {
public:
    // fpsMode 0 is the 30-fps display mode, 1 the 60-fps one.
    explicit GolfFrameRate(int32_t fpsMode, bool slowDisplay = false)
        : m_savedFps(Brix::graphics_settings::instance().get_fps_mode(false)),
          m_savedSlow(get_display_info().is_slow_frame()) {
        if (g_pActionManager == nullptr) {
            m_own = std::make_unique<CActionManager>();
            g_pActionManager = m_own.get();
        }
        Brix::graphics_settings::instance().set_fps_mode(fpsMode, false);
        get_display_info().set_slow_frame(slowDisplay ? 1 : 0);
    }
    ~GolfFrameRate() {
        Brix::graphics_settings::instance().set_fps_mode(m_savedFps, false);
        get_display_info().set_slow_frame(m_savedSlow ? 1 : 0);
        if (m_own != nullptr) {
            m_own->DestroyAll();
            g_pActionManager = nullptr;
        }
    }
    GolfFrameRate(const GolfFrameRate&) = delete;
    GolfFrameRate& operator=(const GolfFrameRate&) = delete;
    CActionManager* Manager() const { return g_pActionManager; }

private:
    // The managers run at the mode's rate publish their timing; the ratio goes back with the mode.
    zelk_test::FrameRateRatioScope m_savedRate;
    int32_t m_savedFps;
    bool m_savedSlow;
    std::unique_ptr<CActionManager> m_own;
};

}  // namespace golf_test
