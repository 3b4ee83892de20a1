// The process-wide display description. Minimal for now: only the two frame-pacing bytes, the
// slow-frame flag that present pacing sets and the skip toggle that the game's frame writes.
#pragma once

#include <atomic>
#include <cstdint>

namespace Brix {

class display_info {
public:
    static void set_slow_frame(uint8_t value) { s_slow_frame.exchange(value); }
    static bool is_slow_frame() { return s_slow_frame.load() != 0; }
    static void set_skip_draw(uint8_t value) { s_skip_draw = value; }
    static uint8_t get_skip_draw() { return s_skip_draw; }

private:
    static inline std::atomic<uint8_t> s_slow_frame{0};
    static inline uint8_t s_skip_draw = 0;
};

}  // namespace Brix
