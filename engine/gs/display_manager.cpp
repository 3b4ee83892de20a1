/*
 * Builds the list of adapters, outputs and display modes from the graphics factory, and uses it to
 * place the game window and to answer mode queries. Enumeration runs adapters, then outputs, then
 * modes, and derives the windowed and borderless lists from the full-screen list. The window step
 * picks a mode from those lists, records it as the current one and moves the window. Queries look
 * outputs up by their recorded numbers and return 0 for success or yes. The free functions at the
 * end pass mode changes to the swap chain and copy its new size into the graphics context.
 */
#include "engine/gs/display_manager.h"
#include "engine/gs/display_containers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/base/format.h"
#include "engine/base/ini_document.h"
#include "engine/base/library_context.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/frame_pacing.h"
#include "engine/gs/gs_window.h"
#include "engine/system/debug_output.h"
#include "platform/gpu/display.h"

namespace Brix {

// Number of outputs the adapter reported at the last enumeration, detached ones included, so it
// can be larger than the number of entries kept.
uint32_t g_display_output_count = 0;

namespace {

namespace gpu = plat::gpu;

// Releases a device object when leaving scope.
template <typename T>
struct held {
    // Owned reference. Copying a holder would release the same object twice, so it stays a local
    // of one scope.
    T* p = nullptr;
    ~held() {
        if (p != nullptr) p->release();
    }
    // Gives a create call the place to store its pointer. Whatever p held before is overwritten
    // without a release, so it is passed once per holder.
    T** out() { return &p; }
    T* operator->() const { return p; }
};

// Widened to 64 bits before subtracting, since 1280 - 1920 would wrap in unsigned arithmetic; here
// it gives 640.
int64_t distance(uint32_t a, uint32_t b) { return std::llabs(int64_t(a) - int64_t(b)); }

// Frame, caption, system menu, sizing boxes and the child bit.
constexpr uint32_t kPopupClearedStyles = 0x40CF0000u;

int32_t clamp_index(int32_t v, int32_t count) {
    // The upper bound is applied first, so a count of 0 turns v into -1 and the next line brings
    // it back to 0.
    if (v > count - 1) v = count - 1;
    return v < 0 ? 0 : v;
}

// Takes the frame, caption and system boxes off the window and makes it a popup.
void make_popup(uint64_t window) {
    namespace win = plat::window;
    if (win::Window w = vqd::gs_platform_window(window)) {
        const auto style = uint32_t(win::get_window_long(w, win::kGwlStyle));
        // Other style bits survive: 0x10CF0000 is masked to 0x10000000 before the popup bit is
        // added. The new frame takes effect with the set_window_pos call that the callers make
        // afterwards with the frame-changed flag.
        win::set_window_long(w, win::kGwlStyle, intptr_t((style & ~kPopupClearedStyles) | vqd::kWsPopup));
    }
}

}  // namespace

display_info::display_info() = default;

// ---- sorting

void sort_modes_by_size_and_rate(display_mode* m, uint32_t count) {
    // Strict comparison by width, then height, then rate, all ascending. Equal modes compare
    // false, so they are not swapped and the loop below can end.
    auto later_first = [](const display_mode& earlier, const display_mode& later) {
        if (later.width != earlier.width) return later.width < earlier.width;
        if (later.height != earlier.height) return later.height < earlier.height;
        return later.rate() < earlier.rate();
    };
    // Each pass carries the smallest remaining mode to the front, and a pass without a swap ends
    // the sort. The count test also keeps count - 1 from wrapping on an empty list.
    for (bool swapped = true; swapped && count > 1;) {
        swapped = false;
        for (uint32_t i = count - 1; i > 0; --i) {
            if (later_first(m[i - 1], m[i])) {
                std::swap(m[i - 1], m[i]);
                swapped = true;
            }
        }
    }
}

// Ascending by width, then height, ignoring the rate. Modes of equal size are never swapped, so
// they keep their earlier order, which derive_window_modes relies on when it keeps the first of
// each size.
void sort_modes_by_size(display_mode* m, uint32_t count) {
    for (bool swapped = true; swapped && count > 1;) {
        swapped = false;
        for (uint32_t i = count - 1; i > 0; --i) {
            const display_mode& a = m[i - 1];
            const display_mode& b = m[i];
            if (b.width < a.width || (b.width == a.width && b.height < a.height)) {
                std::swap(m[i - 1], m[i]);
                swapped = true;
            }
        }
    }
}

// True when a is strictly closer to t than b. Width decides first, height only on a tie, and the
// rate last: for a 1920x1080 target, 1920x1200 beats 1680x1050 because its width distance is 0
// against 240.
bool display_mode_closer(const display_mode& t, const display_mode& a, const display_mode& b) {
    const int64_t aw = distance(a.width, t.width), bw = distance(b.width, t.width);
    if (aw != bw) return aw < bw;
    const int64_t ah = distance(a.height, t.height), bh = distance(b.height, t.height);
    if (ah != bh) return ah < bh;
    if (t.refresh_numerator != 0 && t.refresh_denominator != 0) {
        const float tr = t.rate();
        return std::fabs(a.rate() - tr) < std::fabs(b.rate() - tr);
    }
    // A target without a usable rate prefers the faster mode.
    return a.rate() > b.rate();
}

// Bottom-up merge sort that puts the closest mode first. A caller's scratch buffer must hold at
// least count modes; with null, a local copy of the list provides the space.
void sort_modes_by_closeness(display_mode* m, uint32_t count, const display_mode& target, display_mode* scratch) {
    if (count < 2) return;
    display_array<display_mode> own;
    if (scratch == nullptr) {
        for (uint32_t i = 0; i < count; ++i) own.push_back(m[i]);
        scratch = own.elements;
    }
    for (uint32_t width = 1; width < count; width *= 2) {
        for (uint32_t lo = 0; lo < count; lo += 2 * width) {
            // Both ends are clipped to count, so a leftover run is merged with a shorter or empty
            // one. With 5 modes and width 4, the runs are 0-3 and 4 alone.
            const uint32_t mid = std::min(lo + width, count), hi = std::min(lo + 2 * width, count);
            uint32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) scratch[k++] = display_mode_closer(target, m[j], m[i]) ? m[j++] : m[i++];
            while (i < mid) scratch[k++] = m[i++];
            while (j < hi) scratch[k++] = m[j++];
            // The merged run goes back into m, because the next, wider pass reads from there. On
            // ties the merge takes the left run, which keeps equally close modes in order.
            for (uint32_t n = lo; n < hi; ++n) m[n] = scratch[n];
        }
    }
}

// Compacts the list in place, keeping the first of each run of neighbours with the same size and a
// rate within 0.0001. The write position never passes the read position, so no unread mode is
// overwritten.
void unique_modes(display_array<display_mode>* list) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < list->count; ++i) {
        const display_mode& m = (*list)[i];
        if (out > 0) {
            const display_mode& kept = (*list)[out - 1];
            if (kept.width == m.width && kept.height == m.height && std::fabs(kept.rate() - m.rate()) < 0.0001f)
                continue;
        }
        (*list)[out++] = m;
    }
    while (list->count > out) list->erase(list->count - 1);
}

void drop_slow_modes(display_array<display_mode>* list) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < list->count; ++i)
        if ((*list)[i].rate() >= 29.9f) (*list)[out++] = (*list)[i];
    while (list->count > out) list->erase(list->count - 1);
}

// ---- enumeration

uint32_t display_info::enumerate_adapters(display_array<display_adapter>* list) {
    list->clear();
    held<gpu::factory> factory;
    if (gpu::failed(gpu::create_factory(factory.out()))) return 1;
    held<gpu::adapter> adapter;
    // Only adapter 0 is asked for, so a successful list holds exactly one entry, with index 0.
    const gpu::result r = factory->enum_adapters(0, adapter.out());
    if (r == gpu::error_not_found) {
        vqd::debug_print("BRIX No connected adapters found.");
        return 1;
    }
    if (gpu::failed(r)) return 1;
    display_adapter entry;
    adapter->get_desc(&entry.desc);
    entry.index = 0;
    list->push_back(entry);
    return list->count != 0 ? 0 : 1;
}

uint32_t display_info::enumerate_outputs(display_adapter* a) {
    a->outputs.clear();
    held<gpu::factory> factory;
    if (gpu::failed(gpu::create_factory(factory.out()))) return 1;
    held<gpu::adapter> adapter;
    if (gpu::failed(factory->enum_adapters(a->index, adapter.out()))) return 0;  // vanished: no outputs
    // n counts every output the adapter reports. A detached one is skipped below but still uses up
    // its number, so output_index matches the number enum_outputs expects.
    uint32_t n = 0;
    for (;; ++n) {
        held<gpu::output> out;
        if (adapter->enum_outputs(n, out.out()) == gpu::error_not_found) break;
        // An error other than not-found leaves no object, and ends the loop as well.
        if (out.p == nullptr) break;
        gpu::output_desc desc;
        out->get_desc(&desc);
        if (!desc.attached_to_desktop) continue;
        display_output entry;
        entry.output_index = n;
        entry.ordinal = n;
        entry.left = desc.desktop_coordinates.left;
        entry.top = desc.desktop_coordinates.top;
        entry.right = desc.desktop_coordinates.right;
        entry.bottom = desc.desktop_coordinates.bottom;
        std::memcpy(entry.device_name, desc.device_name, sizeof entry.device_name);
        // Guarantees that the copied name is terminated even if the source fills the whole array.
        entry.device_name[31] = 0;
        entry.monitor = desc.monitor;
        entry.desc = desc;
        a->outputs.push_back(entry);
    }
    g_display_output_count = n;
    return 0;
}

// Fills each output's full-screen list. A nonzero result makes enumerate_into fall back to modes
// made from the desktop size.
int32_t display_info::enumerate_modes(display_adapter* a) {
    held<gpu::factory> factory;
    if (gpu::failed(gpu::create_factory(factory.out()))) return 1;
    held<gpu::adapter> adapter;
    if (gpu::failed(factory->enum_adapters(a->index, adapter.out()))) return 1;
    int32_t result = 0;
    for (display_output& o : a->outputs) {
        o.fullscreen.clear();
        held<gpu::output> out;
        if (adapter->enum_outputs(o.output_index, out.out()) == gpu::error_not_found) return 1;
        uint32_t count = 0;
        // First of two calls: without a buffer it only reports how many modes there are. The
        // second call fills a block of that size.
        result = out->get_display_mode_list(gpu::format::b8g8r8a8_unorm, 0, &count, nullptr);
        if (gpu::failed(result)) continue;
        gpu::mode_desc* modes = nullptr;
        if (count != 0) {
            modes = static_cast<gpu::mode_desc*>(::operator new(sizeof(gpu::mode_desc) * count));
            for (uint32_t i = 0; i < count; ++i) modes[i] = gpu::mode_desc{};
            result = out->get_display_mode_list(gpu::format::b8g8r8a8_unorm, 0, &count, modes);
        }
        if (gpu::succeeded(result)) {
            for (uint32_t i = 0; i < count; ++i) {
                const gpu::mode_desc& m = modes[i];
                // Modes under 800 wide or under 600 high are never offered, which matches the
                // smallest window apply_window_mode accepts.
                if (m.width < 800 || m.height < 600) continue;
                o.fullscreen.push_back({m.width, m.height, m.refresh_rate.numerator, m.refresh_rate.denominator,
                                        kFullScreen, a->index, o.output_index});
            }
            unique_modes(&o.fullscreen);
            // The ascending order matters later: derive_window_modes takes the first mode of a
            // size as its slowest and the last as its fastest.
            sort_modes_by_size_and_rate(o.fullscreen.elements, o.fullscreen.count);
            drop_slow_modes(&o.fullscreen);
        }
        ::operator delete(modes);
    }
    return result;
}

// Stands in for the mode list when it can't be read: each output gets its desktop size at
// 60000/1000, that is 60 Hz. An output spanning 0 to 1920 and 0 to 1080 gets 1920x1080.
uint32_t display_info::synthesize_desktop_modes(display_adapter* a) {
    held<gpu::factory> factory;
    if (gpu::failed(gpu::create_factory(factory.out()))) return 1;
    held<gpu::adapter> adapter;
    if (gpu::failed(factory->enum_adapters(a->index, adapter.out()))) return 1;
    for (display_output& o : a->outputs) {
        o.fullscreen.clear();
        held<gpu::output> out;
        if (adapter->enum_outputs(o.output_index, out.out()) == gpu::error_not_found || out.p == nullptr) return 1;
        gpu::output_desc desc;
        out->get_desc(&desc);
        // Marks the output as having made-up modes; display_changed treats a difference in this
        // mark as a change.
        o.synthesised = 1;
        const uint32_t w = uint32_t(desc.desktop_coordinates.right - desc.desktop_coordinates.left);
        const uint32_t h = uint32_t(desc.desktop_coordinates.bottom - desc.desktop_coordinates.top);
        const display_mode m{w, h, 60000, 1000, kFullScreen, a->index, o.output_index};
        o.fullscreen.push_back(m);
        // enumerate_into calls derive_window_modes afterwards, which clears and rebuilds the
        // borderless and windowed lists from the full-screen entry.
        o.borderless.push_back({w, h, 60000, 1000, kBorderless, a->index, o.output_index});
        o.windowed.push_back({w, h, 60000, 1000, kWindowed, a->index, o.output_index});
    }
    return 0;
}

// Rebuilds the three window lists from the full-screen list. That list must not be empty, because
// its first entry supplies the adapter and output numbers; enumerate_into removes outputs without
// modes beforehand.
void display_info::derive_window_modes(display_output* o) {
    const uint32_t W = uint32_t(o->right - o->left), H = uint32_t(o->bottom - o->top);
    o->windowed.clear();
    for (const display_mode& m : o->fullscreen) {
        // A window larger than the desktop is not offered.
        if (m.width > W || m.height > H) continue;
        display_mode w = m;
        w.kind = kWindowed;
        o->windowed.push_back(w);
    }
    if (o->windowed.count == 0) {
        const display_mode& f = o->fullscreen[0];
        o->windowed.push_back({1280, 720, 0, 0, kWindowed, f.adapter, f.output});
    }
    sort_modes_by_size(o->windowed.elements, o->windowed.count);
    // One entry per size is enough for a window. The list is sorted, so equal sizes are
    // neighbours, and the first, slowest one stays: of 1920x1080 at 60 and 144 Hz, the 60 Hz entry
    // is kept.
    uint32_t out = 0;
    for (uint32_t i = 0; i < o->windowed.count; ++i) {
        if (out > 0 && o->windowed[out - 1].width == o->windowed[i].width &&
            o->windowed[out - 1].height == o->windowed[i].height)
            continue;
        o->windowed[out++] = o->windowed[i];
    }
    while (o->windowed.count > out) o->windowed.erase(o->windowed.count - 1);

    o->borderless.clear();
    // Ends on the last mode of desktop size, which is the fastest: 144 Hz in a list that has 60
    // and 144. Without a match, the desktop size is used with rate 0/0.
    const display_mode* last = nullptr;
    for (const display_mode& m : o->fullscreen)
        if (m.width == W && m.height == H) last = &m;
    display_mode b = last != nullptr ? *last
                                     : display_mode{W, H, 0, 0, kBorderless, o->fullscreen[0].adapter,
                                                    o->fullscreen[0].output};
    b.kind = kBorderless;
    o->borderless.push_back(b);

    // The same sizes as the windowed list, marked borderless.
    o->borderless_sized.clear();
    for (const display_mode& m : o->windowed) {
        display_mode s = m;
        s.kind = kBorderless;
        o->borderless_sized.push_back(s);
    }
}

uint32_t display_info::enumerate_into(display_array<display_adapter>* list) {
    if (enumerate_adapters(list) != 0) return 1;
    for (display_adapter& a : *list) {
        if (enumerate_outputs(&a) != 0) return 1;
        if (enumerate_modes(&a) != 0) {
            remote_desktop = 1;
            vqd::debug_print("[BRIX] Remote Desktop Connection");
            if (synthesize_desktop_modes(&a) != 0) return 1;
        }
        // Runs backwards so that erasing an entry doesn't shift one that is still to be checked.
        for (uint32_t i = a.outputs.count; i-- > 0;)
            if (a.outputs[i].fullscreen.count == 0) a.outputs.erase(i);
        for (display_output& o : a.outputs) derive_window_modes(&o);
    }
    if (list->count == 0) return 1;
    // Some outputs were left out, so the kept ones are renumbered to their positions: outputs 0
    // and 2 of three become 0 and 1. The ordinal field keeps the number from enumeration.
    if ((*list)[0].outputs.count < g_display_output_count) {
        for (display_adapter& a : *list) {
            uint32_t n = 0;
            for (display_output& o : a.outputs) {
                o.output_index = n;
                // Each mode carries its output's number, and find_exact_mode compares it, so all
                // four lists must follow. This is why the step comes after derive_window_modes.
                for (auto* l : {&o.fullscreen, &o.windowed, &o.borderless, &o.borderless_sized})
                    for (display_mode& m : *l) m.output = n;
                ++n;
            }
        }
    }
    return (*list)[0].outputs.count == 0 ? 1 : 0;
}

uint32_t display_info::enumerate(const uint64_t* init) {
    // The third value of the record is the window handle. A null record leaves the current window
    // in place.
    if (init != nullptr) window = init[2];
    return enumerate_into(&adapters);
}

void display_info::reset() { adapter_list_clear(&adapters); }

// Frees the old lists before building new ones, so pointers obtained from output_at are no longer
// valid after this call.
uint32_t display_info::reenumerate() {
    reset();
    return enumerate(init_record);
}

uint32_t display_info::display_changed() {
    // Blocks the calling thread for half a second before the displays are read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    display_array<display_adapter> fresh;
    // Enumerates into a separate list, leaving the stored adapters alone; a caller that gets 1
    // still has to call reenumerate. A failed enumeration is reported as no change.
    if (enumerate_into(&fresh) != 0) return 0;
    if (adapters.count == 0 || fresh.count == 0) return 1;
    const auto& a = adapters[0].outputs;
    const auto& b = fresh[0].outputs;
    if (a.count != b.count || a.count == 0) return 1;
    for (uint32_t i = 0; i < a.count; ++i) {
        const display_output &x = a[i], &y = b[i];
        // Compares identity, placement, rotation and monitor, but not the mode lists, so a change
        // in modes alone returns 0.
        if (x.synthesised != y.synthesised || x.second_flag != y.second_flag || x.output_index != y.output_index ||
            std::memcmp(x.desc.device_name, y.desc.device_name, sizeof x.desc.device_name) != 0 ||
            x.desc.attached_to_desktop != y.desc.attached_to_desktop ||
            x.desc.desktop_coordinates.left != y.desc.desktop_coordinates.left ||
            x.desc.desktop_coordinates.top != y.desc.desktop_coordinates.top ||
            x.desc.desktop_coordinates.right != y.desc.desktop_coordinates.right ||
            x.desc.desktop_coordinates.bottom != y.desc.desktop_coordinates.bottom ||
            x.desc.rotation != y.desc.rotation || x.desc.monitor != y.desc.monitor)
            return 1;
    }
    return 0;
}

// ---- window

int32_t display_info::set_window_client_rect(uint64_t window, int32_t x, int32_t y, int32_t width, int32_t height) {
    namespace win = plat::window;
    const win::Window w = vqd::gs_platform_window(window);
    if (w == nullptr) return 0;
    win::Rect r{0, 0, width, height};
    // Grows the rectangle by the frame, and by the menu if there is one, so the client area ends
    // up width by height. Its left and top can become negative, hence the differences in the next
    // call; x and y place the outer frame.
    win::adjust_window_rect_ex(&r, uint32_t(win::get_window_long(w, win::kGwlStyle)), win::get_menu(w) != nullptr,
                               uint32_t(win::get_window_long(w, win::kGwlExStyle)));
    return win::set_window_pos(w, win::kHwndTop, x, y, r.right - r.left, r.bottom - r.top,
                               win::kSwpShowWindow | win::kSwpFrameChanged)
               ? 1
               : 0;
}

int32_t display_info::place_window(uint64_t window, int32_t left, int32_t top, int32_t width, int32_t height) {
    return set_window_client_rect(window, left, top, width, height);
}

uint32_t display_info::prepare_window() {
    // The graphics settings in slot order, when they are published, are the requested parameters.
    if (const int32_t* s = vqd::g_gs_applied_settings) {
        int32_t* p = params.v;
        p[0] = s[7];    // window_left
        p[1] = s[8];    // window_top
        p[4] = s[0];    // adapter_id
        p[5] = s[1];    // output_id
        p[6] = s[2];    // resolution_x
        p[7] = s[3];    // resolution_y
        p[8] = s[4];    // window_mode
        p[10] = s[5];   // refresh_rate_num
        p[11] = s[6];   // refresh_rate_denom
        p[12] = s[9];   // window_width
        p[13] = s[10];  // window_height
    }
    return apply_window_mode();
}

// Chooses the mode and places the window for the requested window mode. Each return of 1 comes
// before the window, the selection or the current mode is changed, so a failure leaves them as
// they were.
uint32_t display_info::apply_window_mode() {
    const int32_t* p = params.v;
    if (adapters.count == 0) return 1;
    const uint32_t a = uint32_t(clamp_index(p[4], int32_t(adapters.count)));
    if (adapters[a].outputs.count == 0) return 1;
    const uint32_t o = uint32_t(clamp_index(p[5], int32_t(adapters[a].outputs.count)));
    const uint32_t k = uint32_t(p[8] < 0 ? 0 : (p[8] > 2 ? 2 : p[8]));
    const display_output& out = adapters[a].outputs[o];
    const int32_t W = out.right - out.left, H = out.bottom - out.top;
    // The offset stays within the output. The inner max keeps the upper bound from dropping below
    // 0, which std::clamp requires.
    const int32_t x = std::clamp(p[0], 0, std::max(W, 0)), y = std::clamp(p[1], 0, std::max(H, 0));
    // At least 800x600, but the output size has the last word: on a 1920x1080 output, 640x480
    // becomes 800x600 and 2560x1440 becomes 1920x1080.
    const int32_t ww = std::min(std::max(p[12], 800), W), wh = std::min(std::max(p[13], 600), H);
    // Carries the adapter and output as requested, not clamped. If clamping changed one of them,
    // the exact search finds nothing and the closest mode is used.
    const display_mode request{uint32_t(p[6]), uint32_t(p[7]), uint32_t(p[10]), uint32_t(p[11]), k,
                               uint32_t(p[4]), uint32_t(p[5])};
    display_array<display_mode> list;
    if (k == kFullScreen) {
        display_mode chosen{};
        if (find_exact_mode(a, o, request, &chosen) != 0) {
            if (get_mode_list(a, o, &list) != 0 || list.count == 0) return 1;
            display_mode target = request;
            // A missing size counts as the largest possible, so the closest mode is then the
            // largest one.
            if (target.width == 0) target.width = INT_MAX;
            if (target.height == 0) target.height = INT_MAX;
            sort_modes_by_closeness(list.elements, list.count, target, nullptr);
            chosen = list[0];
        }
        // Refills the list with the borderless mode, whose size the window takes. The chosen mode
        // is already a separate copy and goes into current_mode; no display mode is switched here.
        if (get_fallback_mode_list(a, o, &list) != 0 || list.count == 0) return 1;
        make_popup(window);
        selected_adapter = a;
        selected_output = o;
        current_mode() = chosen;
        set_window_client_rect(window, out.left, out.top, int32_t(list[0].width), int32_t(list[0].height));
    } else if (k == kWindowed) {
        if (get_windowed_modes(a, o, &list) != 0 || list.count == 0) return 1;
        // The largest windowed entry supplies the rate, adapter and output; its size is replaced
        // by the clamped window size.
        display_mode m = list[list.count - 1];
        m.width = uint32_t(ww);
        m.height = uint32_t(wh);
        current_mode() = m;
        selected_adapter = a;
        selected_output = o;
        set_window_client_rect(window, out.left + x, out.top + y, ww, wh);
    } else {
        if (get_fallback_mode_list(a, o, &list) != 0 || list.count == 0) return 1;
        make_popup(window);
        current_mode() = list[0];
        selected_adapter = a;
        selected_output = o;
        set_window_client_rect(window, out.left, out.top, int32_t(list[0].width), int32_t(list[0].height));
    }
    mode_applied = 1;
    return 0;
}

// ---- lookups

const display_output* display_info::output_at(uint32_t adapter, uint32_t output) const {
    for (uint32_t i = 0; i < adapters.count; ++i) {
        if (adapters[i].index != adapter) continue;
        for (uint32_t k = 0; k < adapters[i].outputs.count; ++k)
            if (adapters[i].outputs[k].output_index == output) return &adapters[i].outputs[k];
    }
    return nullptr;
}

uint32_t display_info::has_adapter(uint32_t adapter) const {
    for (uint32_t i = 0; i < adapters.count; ++i)
        if (adapters[i].index == adapter) return 1;
    return 0;
}

uint32_t display_info::has_output(uint32_t adapter, uint32_t output) const {
    return output_at(adapter, output) != nullptr ? 1 : 0;
}

uint32_t display_info::get_adapter(uint32_t adapter, display_adapter* out) const {
    // Here the argument is a position in the list. On failure, out is not written.
    if (adapter >= adapters.count) return 1;
    *out = adapters[adapter];
    return 0;
}

uint32_t display_info::get_adapter_description(uint32_t adapter, gpu::adapter_desc* out) const {
    if (adapter >= adapters.count) return 1;
    *out = adapters[adapter].desc;
    return 0;
}

// Hands out a copy, so callers can sort it without disturbing the stored order. For an unknown
// output, out is left empty.
uint32_t display_info::get_mode_list(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const {
    out->clear();
    const display_output* o = output_at(adapter, output);
    if (o == nullptr) return 1;
    *out = o->fullscreen;
    return 0;
}

uint32_t display_info::get_windowed_modes(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const {
    out->clear();
    const display_output* o = output_at(adapter, output);
    if (o == nullptr) return 1;
    *out = o->windowed;
    return 0;
}

// Returns the borderless list, which derive_window_modes fills with exactly one mode.
uint32_t display_info::get_fallback_mode_list(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const {
    out->clear();
    const display_output* o = output_at(adapter, output);
    if (o == nullptr) return 1;
    *out = o->borderless;
    return 0;
}

uint32_t display_info::select_output(uint32_t adapter, uint32_t output) {
    // An unknown pair leaves the earlier selection in place.
    if (has_output(adapter, output) == 0) return 1;
    selected_adapter = adapter;
    selected_output = output;
    return 0;
}

uint32_t display_info::find_exact_mode(uint32_t adapter, uint32_t output, const display_mode& r,
                                       display_mode* out) const {
    const display_output* o = output_at(adapter, output);
    if (o == nullptr) return 1;
    for (const display_mode& m : const_cast<display_array<display_mode>&>(o->fullscreen)) {
        // Numerator and denominator must match separately, so a request for 60/1 doesn't match a
        // mode stored as 60000/1000.
        if (m.width == r.width && m.height == r.height && m.refresh_numerator == r.refresh_numerator &&
            m.refresh_denominator == r.refresh_denominator && m.adapter == r.adapter && m.output == r.output) {
            *out = m;
            return 0;
        }
    }
    return 1;
}

uint32_t display_info::find_closest_mode(uint32_t adapter, uint32_t output, const display_mode& request,
                                         display_mode* out) const {
    display_array<display_mode> list;
    const uint32_t r = get_mode_list(adapter, output, &list);
    if (r != 0 || list.count == 0) return r != 0 ? r : 1;
    display_mode target = request;
    // With width and height both 0, the widest mode wins, then the tallest among those; a 0 rate
    // then picks the fastest.
    if (target.width == 0) target.width = INT_MAX;
    if (target.height == 0) target.height = INT_MAX;
    sort_modes_by_closeness(list.elements, list.count, target, nullptr);
    *out = list[0];
    return 0;
}

// Prefers the exact mode and otherwise takes the closest, so it fails only when the output is
// unknown or has no modes.
uint32_t display_info::find_mode(uint32_t adapter, uint32_t output, const display_mode& request,
                                 display_mode* out) const {
    if (find_exact_mode(adapter, output, request, out) == 0) return 0;
    return find_closest_mode(adapter, output, request, out);
}

// Returns 0 when the closest listed mode is this very mode, and 1 otherwise or when the search
// fails.
uint32_t display_info::is_closest_mode(uint32_t adapter, uint32_t output, const display_mode& mode) const {
    display_mode found{};
    if (find_closest_mode(adapter, output, mode, &found) != 0) return 1;
    return (found.width == mode.width && found.height == mode.height &&
            found.refresh_numerator == mode.refresh_numerator &&
            found.refresh_denominator == mode.refresh_denominator && found.adapter == mode.adapter &&
            found.output == mode.output)
               ? 0
               : 1;
}

// Returns 0 only if the swap chain's buffers have this size and rate and the mode is also in its
// output's list. It returns 1 if not, or if there is no swap chain, and passes on the error if the
// description can't be read.
int32_t display_info::is_current_mode(const display_mode& mode) const {
    if (vqd::g_gs_context == nullptr || vqd::g_gs_context->swap_chain.chain == nullptr) return 1;
    gpu::swap_chain_desc desc;
    const gpu::result r = vqd::g_gs_context->swap_chain.chain->get_desc(&desc);
    if (gpu::failed(r)) return r;
    const gpu::mode_desc& b = desc.buffer_desc;
    if (b.width != mode.width || b.height != mode.height || b.refresh_rate.numerator != mode.refresh_numerator ||
        b.refresh_rate.denominator != mode.refresh_denominator)
        return 1;
    display_mode found{};
    if (find_mode(mode.adapter, mode.output, mode, &found) == 0 && found == mode) return 0;
    return 1;
}

uint32_t display_info::list_resolutions(uint32_t adapter, uint32_t output, display_array<u32_pair>* resolutions) {
    // Clears the index of every output, so only the output asked for last has one.
    for (display_adapter& a : adapters)
        for (display_output& o : a.outputs) o.resolution_index.clear();
    display_output* o = const_cast<display_output*>(output_at(adapter, output));
    if (o == nullptr) return 1;
    display_array<display_mode> list = o->fullscreen;
    sort_modes_by_size(list.elements, list.count);
    uint32_t counter = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        bool known = false;
        // Sizes already in the caller's list count as known too, since that list is not cleared
        // here.
        for (const u32_pair& r : *resolutions) known |= r.first == list[i].width && r.second == list[i].height;
        if (known) continue;
        resolutions->push_back({list[i].width, list[i].height});
        // Pairs the position in the size-sorted copy with the running number of the resolution.
        // Sizes 1280x720, 1280x720 and 1920x1080 give the pairs 0,0 and 2,1.
        o->resolution_index.push_back({i, counter++});
    }
    return 0;
}

uint32_t display_info::list_refresh_rates(uint32_t adapter, uint32_t output, uint32_t width, uint32_t height,
                                          display_array<u32_pair>* rates) const {
    const display_output* o = output_at(adapter, output);
    if (o == nullptr) return 1;
    for (uint32_t i = 0; i < o->fullscreen.count; ++i) {
        const display_mode& m = o->fullscreen[i];
        // Appends to the caller's list without clearing it, slowest rate first because the
        // full-screen list is sorted that way. A size with no modes adds nothing and still returns
        // 0.
        if (m.width == width && m.height == height) rates->push_back({m.refresh_numerator, m.refresh_denominator});
    }
    return 0;
}

uint32_t display_info::list_adapters(display_array<adapter_list_entry>* list) const {
    list->clear();
    bool any = false;
    // Without a single output on any adapter the call fails and leaves the list empty.
    for (uint32_t i = 0; i < adapters.count; ++i) any |= adapters[i].outputs.count != 0;
    if (!any) return 1;
    for (uint32_t i = 0; i < adapters.count; ++i) {
        if (adapters[i].outputs.count == 0) continue;
        adapter_list_entry e;
        e.adapter = adapters[i];
        e.outputs = adapters[i].outputs;
        list->push_back(e);
    }
    return 0;
}

// Finds the stored output that holds the swap chain's window. The index is written only on
// success.
uint32_t display_info::get_current_output(uint32_t* out_index) const {
    if (vqd::g_gs_context == nullptr || vqd::g_gs_context->swap_chain.chain == nullptr) return 1;
    gpu::swap_chain* chain = vqd::g_gs_context->swap_chain.chain;
    held<gpu::output> out;
    if (gpu::failed(chain->get_containing_output(out.out())) || out.p == nullptr) return 1;
    gpu::output_desc od;
    out->get_desc(&od);
    held<gpu::adapter> adapter;
    if (gpu::failed(out->get_parent(adapter.out())) || adapter.p == nullptr) return 1;
    gpu::adapter_desc ad;
    if (gpu::failed(adapter->get_desc(&ad))) return 1;
    for (uint32_t i = 0; i < adapters.count; ++i) {
        // Adapters are matched by their LUID and outputs by device name, since output_index may
        // have been renumbered and need not equal the system's number.
        if (!(adapters[i].desc.adapter_luid == ad.adapter_luid)) continue;
        for (uint32_t k = 0; k < adapters[i].outputs.count; ++k) {
            const display_output& o = adapters[i].outputs[k];
            if (std::memcmp(o.desc.device_name, od.device_name, sizeof od.device_name) == 0) {
                *out_index = o.output_index;
                return 0;
            }
        }
    }
    return 1;
}

// The old value is discarded. Other accesses to these flags that can run at the same time must be
// atomic as well.
void display_info::set_slow_frame(uint8_t value) { std::atomic_ref<uint8_t>(slow_frame).exchange(value); }
void display_info::set_skip_frame(uint8_t value) { std::atomic_ref<uint8_t>(skip_frame).exchange(value); }

// Tests for the profile by opening it and releasing it at once; a null document counts as absent.
// g_library_context must be set before the call, as its allocator is read without a check.
uint32_t profile_w64_exists() {
    char path[260];
    vqd::snprintf(path, int32_t(sizeof path), "data/profile.w64.ini");
    vqd::ini_document* doc = vqd::ini_document_create(path, 0, vqd::g_library_context->current_allocator);
    if (doc == nullptr) return 0;
    vqd::ini_document_release(doc);
    return 1;
}

}  // namespace Brix

Brix::display_info& get_display_info() {
    // Built on the first call and shared by the whole process; the language makes that first
    // construction thread-safe.
    static Brix::display_info info;
    return info;
}

namespace vqd {

int32_t gs_set_display_mode(const Brix::display_mode* mode, uint32_t flag) {
    gs_context* c = g_gs_context;
    // Without a graphics context or device context nothing happens, and the 0 returned reads as
    // success to a caller that tests for negative values.
    if (c == nullptr || c->device_context == nullptr) return 0;
    // The swap chain works from a copy, so a change to the caller's mode during the call has no
    // effect on it.
    const Brix::display_mode copy = *mode;
    const int32_t r = cgs_swap_chain::set_mode(&c->swap_chain, &copy, flag);
    // The recorded back-buffer size follows the swap chain only on success; after a failure the
    // old size stays.
    if (r >= 0) {
        c->back_buffer_width = c->swap_chain.width;
        c->back_buffer_height = c->swap_chain.height;
    }
    return r;
}

int32_t gs_toggle_fullscreen(uint32_t output_id) {
    gs_context* c = g_gs_context;
    if (c == nullptr || c->device_context == nullptr) return 0;
    // The toggle takes no output argument, so the target is stored in the swap chain first. It
    // stays stored even if the toggle fails.
    c->swap_chain.output = output_id;
    const int32_t r = cgs_swap_chain::toggle_fullscreen(&c->swap_chain);
    if (r >= 0) {
        c->back_buffer_width = c->swap_chain.width;
        c->back_buffer_height = c->swap_chain.height;
    }
    return r;
}

}  // namespace vqd
