/*
 * Polls the cursor and three mouse buttons into a single heap-allocated record. Starting creates
 * the record, each update turns the new sample into movement and button changes against the last
 * one, and stopping frees it. The state is global and takes no lock here.
 */
#include "engine/gs/mouse_state.h"

#include <cstring>

#include "engine/base/heap.h"
#include "platform/window/input.h"

namespace vqd {

namespace {
namespace mouse_state_detail {

mouse_state_record* g_records = nullptr;
uint32_t g_count = 0;
uint32_t g_options = 0;
constexpr int32_t kMouseFail = static_cast<int32_t>(0x80004005u);

// The high bit reports that the key is down at this moment; the other bits are ignored.
bool down(uint32_t virtual_key) { return (plat::window::get_async_key_state(virtual_key) & 0x8000) != 0; }

}  // namespace mouse_state_detail
}  // namespace

int32_t mouse_start(uint32_t options) {
    // Frees the record of an earlier start, so starting twice does not leak.
    mouse_stop();
    mouse_state_detail::g_options = options & 0x7FFFFFFF;
    mouse_state_detail::g_records = static_cast<mouse_state_record*>(heap_alloc_any_thread(sizeof(mouse_state_record)));
    if (mouse_state_detail::g_records == nullptr) return mouse_state_detail::kMouseFail;
    std::memset(mouse_state_detail::g_records, 0, sizeof(mouse_state_record));
    plat::window::Point p{0, 0};
    // Seeding the position keeps the first update from reporting a jump from the origin.
    plat::window::get_cursor_pos(&p);
    mouse_state_detail::g_records[0].cursor_x = static_cast<int16_t>(p.x);
    mouse_state_detail::g_records[0].cursor_y = static_cast<int16_t>(p.y);
    // Set only once the record is filled. After a failed allocation it stays 0, so updates do
    // nothing and look-ups return null.
    mouse_state_detail::g_count = 1;
    return 0;
}

void mouse_update() {
    for (uint32_t i = 0; i < mouse_state_detail::g_count; ++i) {
        mouse_state_record& r = mouse_state_detail::g_records[i];
        // Preloaded with the last position, so a query that leaves p untouched reads as no
        // movement.
        plat::window::Point p{r.cursor_x, r.cursor_y};
        plat::window::get_cursor_pos(&p);
        r.move_x = static_cast<int16_t>(static_cast<int16_t>(p.x) - r.cursor_x);
        r.move_y = static_cast<int16_t>(static_cast<int16_t>(p.y) - r.cursor_y);
        r.cursor_x = static_cast<int16_t>(p.x);
        r.cursor_y = static_cast<int16_t>(p.y);
        // Must precede the new sample, since both edge masks compare the two. Going from 1 to 3
        // gives pressed 2 and released 0.
        r.previous = r.buttons;
        r.buttons = static_cast<uint16_t>((mouse_state_detail::down(plat::window::kVkLButton) ? 1 : 0) |
                                          (mouse_state_detail::down(plat::window::kVkRButton) ? 2 : 0) |
                                          (mouse_state_detail::down(plat::window::kVkMButton) ? 4 : 0));
        r.pressed = static_cast<uint16_t>(r.buttons & ~r.previous);
        r.released = static_cast<uint16_t>(r.previous & ~r.buttons);
    }
}

const mouse_state_record* mouse_record(uint32_t i) {
    return i < mouse_state_detail::g_count ? &mouse_state_detail::g_records[i] : nullptr;
}

uint32_t mouse_record_count() { return mouse_state_detail::g_count; }
uint32_t mouse_options() { return mouse_state_detail::g_options; }

// Pointers obtained from mouse_record are invalid after this, while the options keep their value.
void mouse_stop() {
    heap_free_any_thread(mouse_state_detail::g_records);
    mouse_state_detail::g_records = nullptr;
    mouse_state_detail::g_count = 0;
}

}  // namespace vqd
