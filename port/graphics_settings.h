// The graphics settings. Minimal for now: only "fps_mode" (0 = 30 frames a second, 1 and 2 = 60).
#pragma once

#include <cstdint>

namespace Brix {

class graphics_settings {
public:
    static graphics_settings& instance() {
        static graphics_settings settings;
        return settings;
    }
    int32_t get_fps_mode(bool pending) const { return pending ? m_pending_fps_mode : m_fps_mode; }
    void set_fps_mode(int32_t value, bool pending) { (pending ? m_pending_fps_mode : m_fps_mode) = value; }

private:
    int32_t m_fps_mode = 1;
    int32_t m_pending_fps_mode = 1;
};

}  // namespace Brix
