// The display information: the adapter, outputs and display modes the machine offers, the window sizes
// derived from them, the queries of the options pages and of device creation, the application of the
// requested window kind, size and position, and four flags that frame pacing shares across threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <utility>

#include "platform/gpu/gpu_types.h"

namespace vqd {
struct cgs_swap_chain;
}

namespace Brix {

// A growable array: element pointer, capacity, count. Grows by half (rounded up per element kind).
template <typename T>
struct display_array {
    T* elements = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;

    display_array() = default;
    display_array(const display_array& o) { copy_from(o); }
    display_array& operator=(const display_array& o) {
        if (this == &o) return *this;
        if (capacity != o.capacity) {
            clear();
            copy_from(o);
            return *this;
        }
        destroy_elements();
        for (uint32_t i = 0; i < o.count; ++i) new (&elements[i]) T(o.elements[i]);
        count = o.count;
        return *this;
    }
    ~display_array() { clear(); }

    static uint32_t grown(uint32_t cap) {
        uint32_t n = cap + (cap + 1) / 2;
        if constexpr (sizeof(T) == 8) {
            n = (n + 7) & ~7u;
            if (n == 0) n = 8;
        } else if constexpr (sizeof(T) == 28) {
            n = (n + 1) & ~1u;
            if (n == 0) n = 2;
        } else if (n == 0) {
            n = 1;
        }
        return n;
    }
    void push_back(const T& value) {
        if (count == capacity) {
            const uint32_t cap = grown(capacity);
            T* block = static_cast<T*>(::operator new(sizeof(T) * cap));
            for (uint32_t i = 0; i < count; ++i) new (&block[i]) T(elements[i]);
            const uint32_t n = count;
            clear();
            elements = block;
            capacity = cap;
            count = n;
        }
        new (&elements[count++]) T(value);
    }
    // Moves the entries behind i down one place and destroys the last.
    void erase(uint32_t i) {
        if (i >= count) return;
        for (uint32_t k = i; k + 1 < count; ++k) elements[k] = elements[k + 1];
        elements[--count].~T();
    }
    void clear() {
        destroy_elements();
        ::operator delete(elements);
        elements = nullptr;
        capacity = count = 0;
    }
    T& operator[](uint32_t i) { return elements[i]; }
    const T& operator[](uint32_t i) const { return elements[i]; }
    T* begin() { return elements; }
    T* end() { return elements + count; }

private:
    void copy_from(const display_array& o) {
        elements = o.capacity ? static_cast<T*>(::operator new(sizeof(T) * o.capacity)) : nullptr;
        capacity = o.capacity;
        for (uint32_t i = 0; i < o.count; ++i) new (&elements[i]) T(o.elements[i]);
        count = o.count;
    }
    void destroy_elements() {
        for (uint32_t i = 0; i < count; ++i) elements[i].~T();
        count = 0;
    }
};

enum window_kind : uint32_t { kFullScreen = 0, kWindowed = 1, kBorderless = 2 };

struct display_mode {
    uint32_t width, height;
    uint32_t refresh_numerator, refresh_denominator;
    uint32_t kind;
    uint32_t adapter, output;
    float rate() const { return static_cast<float>(refresh_numerator) / static_cast<float>(refresh_denominator); }
    bool operator==(const display_mode&) const = default;
};
static_assert(sizeof(display_mode) == 28);

struct u32_pair {
    uint32_t first, second;
    bool operator==(const u32_pair&) const = default;
};

struct display_output {
    display_array<display_mode> fullscreen;
    display_array<display_mode> windowed;
    display_array<display_mode> borderless;
    display_array<display_mode> borderless_sized;
    display_array<u32_pair> resolution_index;
    uint32_t output_index = 0;
    uint32_t ordinal = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    char16_t device_name[32] = {};
    uint64_t monitor = 0;
    plat::gpu::output_desc desc;
    uint8_t synthesised = 0;
    uint8_t second_flag = 0;
};

struct display_adapter {
    plat::gpu::adapter_desc desc;
    display_array<display_output> outputs;
    uint32_t index = 0;
};

// An entry of the adapter list a caller asks for: the adapter and a second copy of its outputs.
struct adapter_list_entry {
    display_adapter adapter;
    display_array<display_output> outputs;
};

struct display_params {
    int32_t v[26];
};

// Number of outputs DXGI reported for the last adapter enumerated (attached or not).
extern uint32_t g_display_output_count;

class display_info {
public:
    display_info();

    uint32_t enumerate(const uint64_t* init_record);
    uint32_t enumerate_into(display_array<display_adapter>* list);
    uint32_t apply_window_mode();
    // Sizes the window so its client area is width x height for its style, menu and extended style, and
    // moves it to (x, y), shown. The window system's answer (1 done, 0 for no live window).
    static int32_t set_window_client_rect(uint64_t window, int32_t x, int32_t y, int32_t width, int32_t height);
    static int32_t place_window(uint64_t window, int32_t left, int32_t top, int32_t width, int32_t height);
    // Takes the requested parameters from the graphics settings (when published) and applies them to the
    // game window: 0 when done, 1 when a mode list cannot be fetched.
    uint32_t prepare_window();
    void reset();
    uint32_t reenumerate();
    uint32_t display_changed();

    uint32_t has_adapter(uint32_t adapter) const;
    uint32_t has_output(uint32_t adapter, uint32_t output) const;
    uint32_t get_adapter(uint32_t adapter, display_adapter* out) const;
    // The adapter's description (dedicated video memory, vendor, device, subsystem and revision): 0, or 1
    // when there is no such adapter.
    uint32_t get_adapter_description(uint32_t adapter, plat::gpu::adapter_desc* out) const;
    display_output& get_output(uint32_t adapter, uint32_t output) { return adapters[adapter].outputs[output]; }
    uint32_t get_mode_list(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const;
    uint32_t get_windowed_modes(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const;
    uint32_t get_fallback_mode_list(uint32_t adapter, uint32_t output, display_array<display_mode>* out) const;
    uint32_t select_output(uint32_t adapter, uint32_t output);
    uint32_t find_exact_mode(uint32_t adapter, uint32_t output, const display_mode& request, display_mode* out) const;
    uint32_t find_closest_mode(uint32_t adapter, uint32_t output, const display_mode& request, display_mode* out) const;
    uint32_t find_mode(uint32_t adapter, uint32_t output, const display_mode& request, display_mode* out) const;
    uint32_t is_closest_mode(uint32_t adapter, uint32_t output, const display_mode& mode) const;
    int32_t is_current_mode(const display_mode& mode) const;
    uint32_t list_resolutions(uint32_t adapter, uint32_t output, display_array<u32_pair>* resolutions);
    uint32_t list_refresh_rates(uint32_t adapter, uint32_t output, uint32_t width, uint32_t height,
                                display_array<u32_pair>* rates) const;
    uint32_t list_adapters(display_array<adapter_list_entry>* list) const;
    uint32_t get_current_output(uint32_t* out_index) const;

    void set_slow_frame(uint8_t value);
    void set_skip_frame(uint8_t value);
    // Read atomically: the render thread's present sets and clears it.
    bool is_slow_frame() const { return std::atomic_ref<uint8_t>(const_cast<uint8_t&>(slow_frame)).load() != 0; }
    bool is_skip_frame() const { return skip_frame != 0; }
    void set_spare_flag(uint8_t value) { spare_flag = value; }
    uint8_t get_spare_flag() const { return spare_flag; }

    uint8_t mode_applied = 0;
    uint8_t slow_frame = 0;
    uint8_t skip_frame = 0;
    uint8_t spare_flag = 0;
    display_array<display_adapter> adapters;
    display_mode modes[3] = {};  // [1] is the current mode
    uint32_t selected_adapter = 0;
    uint32_t selected_output = 0;
    uint64_t window = 0;
    display_params params = {};
    uint32_t zero_word = 0;
    uint32_t remote_desktop = 0;
    uint32_t mode_update_flag = 0;
    uint64_t init_record[4] = {};

    display_mode& current_mode() { return modes[1]; }

private:
    uint32_t enumerate_adapters(display_array<display_adapter>* list);
    uint32_t enumerate_outputs(display_adapter* adapter);
    int32_t enumerate_modes(display_adapter* adapter);
    uint32_t synthesize_desktop_modes(display_adapter* adapter);
    static void derive_window_modes(display_output* output);
    const display_output* output_at(uint32_t adapter, uint32_t output) const;
};

// Sorting and filtering of mode lists.
void sort_modes_by_size_and_rate(display_mode* modes, uint32_t count);
void sort_modes_by_size(display_mode* modes, uint32_t count);
void sort_modes_by_closeness(display_mode* modes, uint32_t count, const display_mode& target, display_mode* scratch);
bool display_mode_closer(const display_mode& target, const display_mode& a, const display_mode& b);
void unique_modes(display_array<display_mode>* list);
void drop_slow_modes(display_array<display_mode>* list);

uint32_t profile_w64_exists();

}  // namespace Brix

// The single display information, built on first use.
Brix::display_info& get_display_info();

namespace vqd {
// Applies a display mode to the swap chain and records the new back-buffer size.
int32_t gs_set_display_mode(const Brix::display_mode* mode, uint32_t flag);
// Alt+Enter: switches between a window and full screen on the output, recording the new size.
int32_t gs_toggle_fullscreen(uint32_t output_id);
}  // namespace vqd
