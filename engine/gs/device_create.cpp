/*
 * Creates the graphics device with its swap chain and views, changes its display mode and size,
 * and takes it all down again. Initialisation settles the window and mode with the display
 * information, then creation tries several refresh rates, builds the views and publishes the
 * device in the shared globals that other calls look it up from. Every size change goes through
 * one resize routine, which waits for the GPU and lets go of the back buffer first. Mode changes
 * raise a flag in the display information while they run. Most calls check that a swap chain
 * exists, but creating views and associating the window need a live device.
 */
#include "engine/gs/device_create.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_window.h"
#include "engine/gs/present.h"
#include "engine/gs/target_bind.h"
#include "platform/gpu/display.h"
#include "platform/gpu/vendor_ext.h"
#include "platform/window/window.h"

namespace vqd {

namespace gpu = plat::gpu;
namespace win = plat::window;

// Written by gs_device_create and cleared by gs_device_shutdown; gs_device_of finds the device
// through it.
gs_device_globals g_gs_device_globals = {};

namespace {

// Releases until the object's count reaches zero, so references held elsewhere are dropped as
// well. Use it just for objects whose other holders are finished with them; afterwards the pointer
// is null and a repeated call does nothing.
template <typename T>
void release_to_zero(T*& object) {
    if (object == nullptr) return;
    while (object->release() > 0) {
    }
    object = nullptr;
}

// Drops one reference when the scope ends, on early returns too. Its pointer is handed out by
// address to calls that fill it. It must not be copied, or both copies would release the same
// reference.
template <typename T>
struct device_held {
    T* p = nullptr;
    ~device_held() {
        if (p != nullptr) p->release();
    }
};

void release_views(cgs_device* d) {
    release_to_zero(d->back_buffer_view);
    release_to_zero(d->depth_view);
    release_to_zero(d->depth_texture);
}

// The process's own window: the first top-level window of the program (here the window the graphics
// start-up made for the device), else the foreground window.
uint64_t own_window() {
    const uint64_t own = g_gs_context != nullptr ? g_gs_context->swap_chain.window : 0;
    if (own != 0) return own;
    return reinterpret_cast<uint64_t>(win::get_foreground_window());
}

// The flag is a plain integer inside the display information; wrapping it makes the accesses
// through here atomic.
std::atomic_ref<uint32_t> mode_change_flag() { return std::atomic_ref<uint32_t>(get_display_info().mode_update_flag); }

// The bits to clear go first, so a bit named in both masks ends up set. A window that can't be
// resolved is ignored.
void set_window_style(uint64_t window, uint32_t clear, uint32_t set) {
    if (win::Window w = gs_platform_window(window)) {
        const auto style = uint32_t(win::get_window_long(w, win::kGwlStyle));
        win::set_window_long(w, win::kGwlStyle, intptr_t((style & ~clear) | set));
    }
}

void show_window(uint64_t window, int command) {
    if (win::Window w = gs_platform_window(window)) {
        win::show_window(w, command);
        // Just the plain show command also brings the window to the front; a restore does not.
        if (command == win::kSwShow) win::set_foreground_window(w);
    }
}

void save_window_state(uint64_t window) {
    gs_window_record state;
    if (gs_window_read(window, &state)) gs_window_state_save(&state);
}

// The output entry of the display information, or null when it does not list it.
const Brix::display_output* output_entry(uint32_t adapter, uint32_t output) {
    Brix::display_info& info = get_display_info();
    if (info.has_output(adapter, output) == 0) return nullptr;
    for (uint32_t i = 0; i < info.adapters.count; ++i)
        if (info.adapters[i].index == adapter)
            for (uint32_t k = 0; k < info.adapters[i].outputs.count; ++k)
                if (info.adapters[i].outputs[k].output_index == output) return &info.adapters[i].outputs[k];
    return nullptr;
}

// One try at making device, immediate context and swap chain. On a matching GPU the vendor library
// creates them; if that library is absent or fails, the ordinary call is used instead. Feature
// level 11.0 is the single level requested, so a lesser device makes the try fail.
gpu::result attempt(cgs_device* d, const gpu::swap_chain_desc& sd, uint32_t flags, uint32_t adapter_index,
                    gpu::feature_level* got) {
    device_held<gpu::factory> factory;
    gpu::result r = gpu::create_factory(&factory.p);
    if (gpu::failed(r)) return r;
    device_held<gpu::adapter> adapter;
    factory.p->enum_adapters(adapter_index, &adapter.p);
    const gpu::feature_level level = gpu::feature_level::level_11_0;

    gpu::vendor_config config;
    gpu::vendor_gpu_info gpu_info;
    // gs_device_create may come here up to three times, so the vendor context of the previous try
    // is closed before a new one is opened.
    if (d->vendor != nullptr) {
        gpu::vendor_deinit(d->vendor);
        d->vendor = nullptr;
    }
    if (gpu::vendor_init(&config, &d->vendor, &gpu_info) == gpu::vendor_result::success && gpu_info.device_count != 0 &&
        gpu_info.devices[0].vendor_id == 0x1002) {
        gpu::vendor_creation_params params;
        params.on_adapter = nullptr;
        params.type = gpu::driver_type::hardware;
        params.flags = flags;
        params.levels = &level;
        params.level_count = 1;
        params.sdk_version = 7;
        params.desc = &sd;
        gpu::vendor_extension_params ext;
        ext.app_name = kVendorAppName;
        ext.uav_slot = 7;
        gpu::vendor_returned out;
        if (gpu::vendor_create_device(d->vendor, &params, &ext, &out) == gpu::vendor_result::success) {
            d->device = out.dev;
            d->immediate = out.immediate;
            d->chain = out.chain;
            *got = out.level;
            return gpu::ok;
        }
    }
    return gpu::create_device_and_swap_chain(nullptr, gpu::driver_type::hardware, flags, &level, 1, &sd, &d->chain,
                                             &d->device, got, &d->immediate);
}

// Resets the record of bound targets, then gives every colour slot the device's own clear colour,
// which the fresh record would not have.
void device_clear_bound(cgs_device* d) {
    d->bound = gs_target_record{};
    for (auto& c : d->bound.clear_colours) std::memcpy(c, d->clear_colour, sizeof c);
}

}  // namespace

// The object is constructed on the first call and lives until the program ends; creating the
// device itself is a separate step.
cgs_device& gs_device_object() {
    static cgs_device device;
    return device;
}

// The context is just tested for null: the device comes from the globals, whichever context is
// passed. Null means there is no live device yet or any more.
cgs_device* gs_device_of(gs_context* c) {
    cgs_device* d = g_gs_device_globals.swap_chain_owner;
    return c != nullptr && d != nullptr && d->device != nullptr ? d : nullptr;
}

void gs_record_back_buffer_size(gs_context* c) {
    cgs_device* d = gs_device_of(c);
    if (d == nullptr) return;
    c->back_buffer_width = d->back_buffer_desc.width;
    c->back_buffer_height = d->back_buffer_desc.height;
    c->swap_chain.width = d->back_buffer_desc.width;
    c->swap_chain.height = d->back_buffer_desc.height;
}

bool gs_device_is_fullscreen(cgs_device* d) {
    bool full = false;
    if (d->chain != nullptr) d->chain->get_fullscreen_state(&full, nullptr);
    return full;
}

// Prepares the window and mode, then creates the device. A caller's record is changed, since a
// flag is added to it; with no record a default one for the program's own window is used.
int32_t gs_device_init(cgs_device* d, gs_device_description* record) {
    gs_device_description fallback{0, kGsDefaultModeWord, 3, 0x20120, own_window(), 0, 0};
    gs_device_description* r = record != nullptr ? record : &fallback;
    // This bit comes back in gs_device_create as part of the window association flags: 0x20000 >>
    // 16 is 2.
    r->flags |= 0x20000;
    Brix::display_info& info = get_display_info();
    // The game window takes the mode the settings ask for. A display information that was never
    // enumerated (a device made without the application shell) leaves the size to the record.
    if (info.adapters.count != 0) {
        const uint32_t prepared = info.prepare_window();
        // Any value but 0 from the window preparation stops the start-up and is returned as the
        // result.
        if (prepared != 0) return int32_t(prepared);
    }
    if (const Brix::display_output* o = output_entry(info.selected_adapter, info.selected_output)) {
        // Remembered as the window position that gs_device_apply_display_mode uses for windowed
        // mode when it is not told to place at the output's corner.
        d->output_left = o->left;
        d->output_top = o->top;
    }
    // The copy takes as many bytes as init_record has, so the description must be at least that
    // large.
    std::memcpy(info.init_record, r, sizeof info.init_record);
    return gs_device_create(d, r);
}

// Returns the first failure. If no device can be made it stops at once; a later failure is kept in
// the result while the rest of the fields and globals are still filled in, so a caller must check
// the result and not just the device pointer.
int32_t gs_device_create(cgs_device* d, const gs_device_description* record) {
    d->window = record->window;
    d->fallback_width = kFallbackWindowWidth;
    d->fallback_height = kFallbackWindowHeight;
    d->record = *record;

    Brix::display_info& info = get_display_info();
    const Brix::display_mode mode = info.current_mode();
    uint32_t width = mode.width, height = mode.height;
    if (width == 0 || height == 0) {  // no mode prepared: the size the start-up asked for
        // The mode word holds width - 1 in bits 0-11 and height - 1 in bits 12-23, so 1280 x 720
        // is stored as 1279 and 719 and the largest size is 4096 each way.
        width = (record->mode_word & 0xFFF) + 1;
        height = ((record->mode_word >> 12) & 0xFFF) + 1;
    }

    gpu::swap_chain_desc sd;
    sd.buffer_desc.width = width;
    sd.buffer_desc.height = height;
    sd.buffer_desc.format = gpu::format::b8g8r8a8_unorm;
    // At least two buffers, whatever the record asks for.
    sd.buffer_count = std::max(record->buffer_count, 2u);
    sd.output_window = record->window;
    // The chain starts windowed even if full screen is wanted; the switch is made afterwards on
    // the finished chain.
    sd.windowed = true;
    sd.swap_effect = gpu::swap_effect::sequential;
    sd.flags = gpu::swap_chain_flag::allow_mode_switch;
    // The record's flags serve two uses: the low six bits go to device creation and bits 16-18 to
    // the window association. The default 0x20120 gives 0x20 and 2.
    const uint32_t flags = record->flags & 0x3F;

    gpu::result r = gpu::e_fail;
    gpu::feature_level got{};
    // The same rate is tried as given, then with both parts times 1000, then as 0/0, which leaves
    // the choice to the system. For 60/1 that is 60/1, 60000/1000 and 0/0. The first success ends
    // the loop.
    for (uint32_t m : {1u, 1000u, 0u}) {
        sd.buffer_desc.refresh_rate = {mode.refresh_numerator * m, mode.refresh_denominator * m};
        r = attempt(d, sd, flags, info.selected_adapter, &got);
        if (gpu::succeeded(r)) break;
    }
    if (gpu::failed(r)) return r;

    d->feature_level = uint32_t(got);
    g_gs_device_globals.device = d->device;
    gpu::feature_data_threading threading;
    if (gpu::succeeded(d->device->check_feature_support(gpu::feature::threading, &threading, sizeof threading)))
        g_gs_device_globals.capabilities = threading.driver_command_lists != 0 ? 1u : 0u;

    gs_device_associate_window(d, (record->flags >> 16) & 7);
    gpu::info_queue* queue = nullptr;
    // The message queue is there just when the device has its debug layer, so a failure here is
    // normal and is ignored.
    if (gpu::succeeded(d->device->query_info_queue(&queue)) && queue != nullptr) {
        queue->add_storage_deny_ids(&kDeniedDebugMessage, 1);
        queue->release();
    }

    int32_t result = gs_device_create_views(d, width, height, kDepthFormatWord);
    gpu::query_desc qd;
    qd.query = gpu::query_type::event;
    if (gpu::succeeded(result)) result = d->device->create_query(&qd, &d->event_query);

    // Each lane is filled with the bit pattern of a quiet NaN, so a vector nobody has set does not
    // pass for a real value. The copy moves the bits without any float conversion.
    for (uint32_t i = 0; i < kGlobalVectorCount; ++i)
        for (float& lane : d->global_vectors[i]) std::memcpy(&lane, &kQuietNanBits, 4);
    static constexpr float kFirst[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    // The first three vectors get fixed values: zero, (0, 0, 0, 1) and all ones. They are copied
    // in one go over the start of the array.
    std::memcpy(d->global_vectors, kFirst, sizeof kFirst);

    d->buffer_count = uint8_t(sd.buffer_count);
    if (gpu::succeeded(result)) {
        const int32_t c = gs_device_calibrate_timestamps(d, d->buffer_count);
        if (gpu::failed(c)) result = c;
    }
    g_gs_device_globals.present_target = d;
    g_gs_device_globals.swap_chain_owner = d;
    d->back_buffer_index = 0;
    d->swap_chain_kind = 1;
    // The default of 3 stays if the device can't tell its latency or reports 0.
    d->max_frame_latency = 3;
    uint32_t latency = 0;
    if (gpu::succeeded(d->device->get_maximum_frame_latency(&latency)) && latency != 0) d->max_frame_latency = latency;
    gs_attach_target_record(d->immediate, &d->bound);
    gs_device_set_target_descs(d, width, height, kBackBufferFormatWord, kDepthFormatWord);

    if (gpu::succeeded(result)) {
        // Each buffer of the chain is cleared and presented once, so that none is shown later with
        // undefined content. The target record and descriptions are set up before this loop
        // because it binds and clears the back buffer.
        for (uint32_t i = 0; i < d->buffer_count; ++i) {
            gs_set_target(d->immediate, kGsBackBuffer, kGsBackBuffer, nullptr, 0, 0);
            gs_clear_bound_colour_depth(d->immediate, d->clear_colour, 1.0f, 0);
            device_clear_bound(d);
            gs_present(d, 0);
        }
    }
    gs_device_create_timing_queries(d);
    return result;
}

// Makes the colour view of the back buffer and, unless the depth word is 0, a depth texture with
// its view. If a step fails, what was made before it stays in the device and is freed by
// release_views.
int32_t gs_device_create_views(cgs_device* d, uint32_t width, uint32_t height, uint32_t depth_word) {
    // This reference goes at return, but the view keeps its own on the back buffer, which is why
    // the views must be released before a resize.
    device_held<gpu::texture2d> back;
    gpu::result r = d->chain->get_buffer(0, &back.p);
    if (gpu::failed(r)) return r;
    r = d->device->create_render_target_view(back.p, nullptr, &d->back_buffer_view);
    if (gpu::failed(r) || depth_word == 0) return r;
    gpu::texture2d_desc td;
    td.width = width;
    td.height = height;
    td.mip_levels = 1;
    td.array_size = 1;
    // The depth word carries two formats: bits 7-13 for the texture and bits 0-6 for the view. A
    // word of 44 * 128 + 45 = 5677 makes a texture of format 44 seen through a view of format 45.
    td.format = gpu::format((depth_word >> 7) & 0x7F);
    td.bind_flags = 0x40;
    r = d->device->create_texture2d(&td, nullptr, &d->depth_texture);
    if (gpu::failed(r)) return r;
    gpu::depth_stencil_view_desc vd;
    vd.format = gpu::format(depth_word & 0x7F);
    vd.view_dimension = gpu::dsv_dimension::texture2d;
    return d->device->create_depth_stencil_view(d->depth_texture, &vd, &d->depth_view);
}

void gs_device_set_target_descs(cgs_device* d, uint32_t w, uint32_t h, uint32_t colour_word, uint32_t depth_word) {
    auto fill = [&](gs_target_desc& t, uint32_t format, uint32_t flags) {
        // Sizes are packed less one, 14 bits each, so 1920 x 1080 is stored as 1919 and 1079 and
        // 16384 is the limit. A size of 0 would wrap to 16383.
        t.packed = ((w - 1) & 0x3FFF) | ((h - 1) & 0x3FFF) << 14 | 1u << 28;
        t.high_bit &= 0x80000000u;
        t.format = format;
        t.flags = flags;
        t.width = uint16_t(w);
        t.height = uint16_t(h);
        t.image_count = 1;
    };
    fill(d->back_buffer_desc, colour_word, 0x92020);
    if (depth_word != 0) {
        fill(d->depth_desc, depth_word, 0xA4020);
        // Kept because gs_device_resize_buffers rebuilds the depth buffer from it.
        d->depth_word = depth_word;
    }
}

// The order matters: the swap chain refuses to resize while anything still refers to its back
// buffers. So the GPU is waited for, the targets are unbound, and the views are released before
// the call. Returns 1 when there is no chain or immediate context.
int32_t gs_device_resize_buffers(cgs_device* d, uint32_t w, uint32_t h) {
    if (d->chain == nullptr || d->immediate == nullptr) return 1;
    gs_device_wait_idle(d);
    d->immediate->om_set_render_targets(0, nullptr, nullptr);
    release_views(d);
    gpu::texture2d* back = nullptr;
    // Fetching the buffer adds a reference, and releasing down to zero then drops that one
    // together with any left over.
    if (gpu::succeeded(d->chain->get_buffer(0, &back)) && back != nullptr) release_to_zero(back);
    gpu::result r = d->chain->resize_buffers(d->buffer_count, w, h, gpu::format::b8g8r8a8_unorm,
                                             gpu::swap_chain_flag::allow_mode_switch);
    if (gpu::failed(r)) return r;
    gpu::swap_chain_desc sd;
    // The size is read back because a request of 0 x 0 lets the system take it from the window;
    // the views and descriptions need the real numbers.
    d->chain->get_desc(&sd);
    w = sd.buffer_desc.width;
    h = sd.buffer_desc.height;
    r = gs_device_create_views(d, w, h, d->depth_word);
    for (gs_target_desc* t : {&d->back_buffer_desc, &d->depth_desc}) {
        // The top four bits of the packed word are not part of the size and are kept.
        t->packed = (t->packed & 0xF0000000u) | ((w - 1) & 0x3FFF) | ((h - 1) & 0x3FFF) << 14;
        t->width = uint16_t(w);
        t->height = uint16_t(h);
    }
    d->back_buffer_index = 0;
    return r;
}

// Brings the window, output and swap chain to the requested mode. Full screen is left first and
// the buffers resized, so that the style and position changes act on an ordinary window. Then the
// window is styled and placed, the full-screen state set, and target and buffers resized. The
// change flag is raised at the start and has to be lowered on each way out after that.
int32_t gs_device_apply_display_mode(cgs_device* d, const Brix::display_mode* request, bool place_at_origin) {
    if (d->chain == nullptr || d->immediate == nullptr) return 1;
    Brix::display_info& info = get_display_info();
    // Saved before anything moves, while the window still has its present place and style.
    if (request->kind == Brix::kWindowed) save_window_state(d->window);
    mode_change_flag().exchange(1);
    d->chain->set_fullscreen_state(false, nullptr);
    gpu::swap_chain_desc sd;
    d->chain->get_desc(&sd);
    gs_device_resize_buffers(d, sd.buffer_desc.width, sd.buffer_desc.height);
    show_window(d->window, win::kSwRestore);

    const Brix::display_output* entry = output_entry(request->adapter, request->output);
    // An output that is not listed counts as lying at the desktop origin.
    const int32_t ox = entry != nullptr ? entry->left : 0, oy = entry != nullptr ? entry->top : 0;
    uint32_t width = request->width, height = request->height;
    if (request->kind == Brix::kFullScreen || request->kind == Brix::kBorderless) {
        Brix::display_array<Brix::display_mode> fallback;
        if (info.get_fallback_mode_list(request->adapter, request->output, &fallback) != 0 || fallback.count == 0) {
            mode_change_flag().exchange(0);
            return 1;
        }
        set_window_style(d->window, 0x40CF0000u, kWsPopup);
        // Borderless ignores the requested size and takes that of the first fallback mode: a
        // request for 1280 x 720 with a 1920 x 1080 fallback becomes 1920 x 1080. Full screen
        // keeps the requested size for the buffers, though the window is placed at the fallback
        // size.
        if (request->kind == Brix::kBorderless) {
            width = fallback[0].width;
            height = fallback[0].height;
        }
        Brix::display_info::place_window(d->window, ox, oy, int32_t(fallback[0].width), int32_t(fallback[0].height));
    } else {
        // The inverted mask keeps just the style bits within 0x3F30FFFF before the ordinary window
        // style is added.
        set_window_style(d->window, ~0x3F30FFFFu, kWsOverlappedWindow);
        Brix::display_info::place_window(d->window, place_at_origin ? ox : d->output_left,
                                         place_at_origin ? oy : d->output_top, int32_t(width), int32_t(height));
    }

    gpu::mode_desc md;
    md.width = width;
    md.height = height;
    md.refresh_rate = {request->refresh_numerator, request->refresh_denominator};
    md.format = gpu::format::b8g8r8a8_unorm;
    gpu::result r = gpu::ok;
    if (request->kind == Brix::kFullScreen) {
        gpu::output* target = nullptr;
        device_held<gpu::adapter> adapter;
        // The system's own output number: the entry's index may have been renumbered past outputs that
        // are off the desktop.
        if (gpu::succeeded(d->device->get_adapter(&adapter.p)) && entry != nullptr &&
            gpu::succeeded(adapter.p->enum_outputs(entry->ordinal, &target))) {
            r = d->chain->set_fullscreen_state(true, target);
            target->release();
        } else {
            // Without a usable output the system chooses one itself.
            r = d->chain->set_fullscreen_state(true, nullptr);
        }
    } else {
        r = d->chain->set_fullscreen_state(false, nullptr);
    }
    // The target is resized before the buffers, and each step runs just when the one before
    // succeeded.
    if (gpu::succeeded(r)) r = d->chain->resize_target(&md);
    if (gpu::succeeded(r)) r = gs_device_resize_buffers(d, width, height);
    if (gpu::succeeded(r)) {
        // Recorded after everything has worked, so a failed change leaves the earlier mode as the
        // current one. The size is the one in use, which for borderless differs from the request.
        info.current_mode() = {width, height, request->refresh_numerator, request->refresh_denominator,
                               request->kind, request->adapter, request->output};
    }
    show_window(d->window, win::kSwShow);
    mode_change_flag().exchange(0);
    return r;
}

// Going back to a window also resizes the buffers to the fallback size. Going to full screen
// restores the window first and changes the state alone.
int32_t gs_device_toggle_fullscreen(cgs_device* d) {
    if (d->chain == nullptr || d->immediate == nullptr) return 1;
    if (gs_device_is_fullscreen(d)) {
        gpu::result r = d->chain->set_fullscreen_state(false, nullptr);
        if (gpu::failed(r)) return r;
        return gs_device_resize_buffers(d, d->fallback_width, d->fallback_height);
    }
    show_window(d->window, win::kSwRestore);
    return d->chain->set_fullscreen_state(true, nullptr);
}

// After the switch the buffers are rebuilt at the size the chain then describes.
int32_t gs_device_set_fullscreen(cgs_device* d, bool on) {
    if (d->chain == nullptr || d->immediate == nullptr) return 1;
    gpu::result r = d->chain->set_fullscreen_state(on, nullptr);
    if (gpu::failed(r)) return r;
    gpu::swap_chain_desc sd;
    d->chain->get_desc(&sd);
    return gs_device_resize_buffers(d, sd.buffer_desc.width, sd.buffer_desc.height);
}

// Chooses the next mode and leaves the change to gs_device_apply_display_mode. Full screen, or
// borderless when the setting is 1, goes to a window of the fallback size. Otherwise a setting of
// 1 gives borderless, and any other setting gives full screen at the size and rate from the
// settings. Returns 1 if no output can be determined.
int32_t gs_device_toggle_window_mode(cgs_device* d, uint32_t output_id) {
    if (d->chain == nullptr || d->immediate == nullptr) return 1;
    // Lowers the flag on every return, including those made before a mode change begins.
    struct flag_guard {
        flag_guard() { mode_change_flag().exchange(1); }
        ~flag_guard() { mode_change_flag().exchange(0); }
    } guard;
    Brix::display_info& info = get_display_info();
    const bool full = gs_device_is_fullscreen(d);
    device_held<gpu::output> out;
    if (gpu::failed(d->chain->get_containing_output(&out.p)) || out.p == nullptr) return 1;
    gpu::output_desc od;
    out.p->get_desc(&od);
    device_held<gpu::adapter> adapter;
    gpu::adapter_desc ad;
    if (gpu::failed(out.p->get_parent(&adapter.p)) || gpu::failed(adapter.p->get_desc(&ad))) return 1;

    // A 64-bit value, so that -1 can mean not found without clashing with an output index.
    int64_t target = -1;
    for (uint32_t i = 0; i < info.adapters.count && target < 0; ++i) {
        // The adapter is recognised by its identifier and the output by its device name, because
        // the index numbers of the system and of the display information may differ.
        if (!(info.adapters[i].desc.adapter_luid == ad.adapter_luid)) continue;
        for (const Brix::display_output& o : info.adapters[i].outputs)
            if (std::memcmp(o.desc.device_name, od.device_name, sizeof od.device_name) == 0) target = o.output_index;
    }
    // If the window's output is not listed, the caller's number is used, provided the first
    // adapter has it.
    if (target < 0 && info.has_output(0, output_id) != 0) target = output_id;
    if (target < 0) return 1;
    const uint32_t t = uint32_t(target);
    Brix::display_array<Brix::display_mode> list;
    info.get_mode_list(0, t, &list);

    const Brix::display_mode now = info.current_mode();
    const int32_t* s = g_gs_applied_settings;
    const int32_t fullscreen_mode = s != nullptr ? s[31] : 0;
    if (full || (fullscreen_mode == 1 && now.kind == Brix::kBorderless)) {
        d->chain->set_fullscreen_state(false, nullptr);
        const Brix::display_mode m{d->fallback_width, d->fallback_height, now.refresh_numerator,
                                   now.refresh_denominator, Brix::kWindowed, now.adapter, now.output};
        return gs_device_apply_display_mode(d, &m, false);
    }
    if (fullscreen_mode == 1) {
        const Brix::display_mode m{now.width, now.height, now.refresh_numerator, now.refresh_denominator,
                                   Brix::kBorderless, now.adapter, t};
        return gs_device_apply_display_mode(d, &m, false);
    }
    const Brix::display_mode want{uint32_t(s != nullptr ? s[2] : 0), uint32_t(s != nullptr ? s[3] : 0),
                                  uint32_t(s != nullptr ? s[5] : 0), uint32_t(s != nullptr ? s[6] : 0),
                                  Brix::kFullScreen, 0, t};
    Brix::display_mode found{};
    // Both searches return 0 on success. The closest mode is looked for just when there is no
    // exact one.
    if (info.find_exact_mode(0, output_id, want, &found) == 0 || info.find_closest_mode(0, output_id, want, &found) == 0) {
        found.kind = Brix::kFullScreen;
        return gs_device_apply_display_mode(d, &found, false);
    }
    if (list.count == 0) return 1;
    // With neither found, the last mode of the list is taken; an empty list ends the call with 1.
    Brix::display_mode last = list[list.count - 1];
    last.kind = Brix::kFullScreen;
    return gs_device_apply_display_mode(d, &last, false);
}

int32_t gs_device_associate_window(cgs_device* d, uint32_t flags) {
    d->association_flags = flags;
    device_held<gpu::adapter> adapter;
    gpu::result r = d->device->get_adapter(&adapter.p);
    if (gpu::failed(r)) return r;
    device_held<gpu::factory> factory;
    // The factory is reached through the device's adapter because the association has to be made
    // on the factory the swap chain came from; a newly created one would have no effect on it.
    r = adapter.p->get_parent(&factory.p);
    if (gpu::failed(r)) return r;
    return factory.p->make_window_association(d->window, flags);
}

// Blocks until the GPU has finished all work submitted so far. It returns at once without an
// immediate context or event query, so callers can use it on a half-built device.
void gs_device_wait_idle(cgs_device* d) {
    if (d->immediate == nullptr || d->event_query == nullptr) return;
    d->immediate->end(d->event_query);
    // Pushes the query out to the GPU; left in the command buffer, it might not finish and the
    // loop below would go on spinning.
    d->immediate->flush();
    int32_t done = 0;
    // A query that answers with an error instead of "not yet" (a lost device) ends the wait.
    for (;;) {
        const gpu::result r = d->immediate->get_data(d->event_query, &done, sizeof done, 1);
        if (r != gpu::s_false) break;
        std::this_thread::yield();
    }
}

// The views go first because they hold the back buffer. Full screen must be left before the
// release, as a swap chain may not be destroyed in that state. Without a chain just the views are
// released.
void gs_device_release_swap_chain(cgs_device* d) {
    release_views(d);
    if (d->chain == nullptr) return;
    d->chain->set_fullscreen_state(false, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    d->chain->release();
    d->chain = nullptr;
}

// Takes everything down in dependency order: GPU idle, queries, views and swap chain, immediate
// context, device, and the vendor library last. The wait needs the event query, so it comes before
// that query is released. Pointers are nulled along the way, so a second call finds nothing left
// to free.
void gs_device_shutdown(cgs_device* d) {
    if (d->immediate != nullptr) {
        d->immediate->clear_state();
        gs_device_wait_idle(d);
        gs_attach_target_record(d->immediate, nullptr);
    }
    release_to_zero(d->calibration_query);
    d->frequency_invalid = 1;
    release_to_zero(d->event_query);
    for (gs_timer_set& t : d->timers) {
        release_to_zero(t.disjoint);
        release_to_zero(t.begin);
        release_to_zero(t.end);
        t.open = t.ready = 0;
    }
    gs_device_release_swap_chain(d);
    if (d->immediate != nullptr) d->immediate->release();
    if (d->device != nullptr) d->device->release();
    d->immediate = nullptr;
    d->device = nullptr;
    if (d->vendor != nullptr) gpu::vendor_deinit(d->vendor);
    d->vendor = nullptr;
    // The globals are cleared just if they still name this device; another device that has taken
    // its place is left alone.
    if (g_gs_device_globals.swap_chain_owner == d) g_gs_device_globals = {};
}

// Sets the gamma ramp of the output showing the window. It gives kGsAbort in windowed mode, since
// the ramp can be set just for a full-screen chain.
int32_t gs_set_gamma(cgs_device* d, float exponent) {
    if (d->chain == nullptr || !gs_device_is_fullscreen(d)) return kGsAbort;
    gpu::output* out = nullptr;
    if (gpu::failed(d->chain->get_containing_output(&out)) || out == nullptr) return kGsAbort;
    auto* caps = new gpu::gamma_control_capabilities;
    gpu::result r = out->get_gamma_control_capabilities(caps);
    if (gpu::succeeded(r)) {
        // Exponents outside 0.1 to 2 are pulled to the nearer end, so 5 acts as 2.
        const float e = std::clamp(exponent, 0.1f, 2.0f);
        auto* ramp = new gpu::gamma_control;
        ramp->scale = {1, 1, 1};
        ramp->offset = {0, 0, 0};
        const uint32_t n = std::min(caps->num_gamma_control_points, gpu::kGammaControlPoints);
        for (uint32_t i = 0; i < n; ++i) {
            // The curve is position to the power of the exponent, equal for the three channels. At
            // position 0.5 an exponent of 2 gives 0.25, which is darker, and 1 leaves the picture
            // unchanged.
            const float v = std::pow(caps->control_point_positions[i], e);
            ramp->gamma_curve[i] = {v, v, v};
        }
        r = out->set_gamma_control(ramp);
        delete ramp;
    }
    delete caps;
    out->release();
    return r;
}

// An index past the end is ignored; the source must hold four floats.
void gs_device_set_global_vector(cgs_device* d, uint32_t index, const float* v) {
    if (index < kGlobalVectorCount) std::memcpy(d->global_vectors[index], v, 16);
}

void gs_device_get_clear_colour(const cgs_device* d, float* out) { std::memcpy(out, d->clear_colour, 16); }

// Holds a single window state; each save replaces the one before.
gs_window_record g_gs_window_state;
void gs_window_state_save(const gs_window_record* w) { g_gs_window_state = *w; }

// Copies the pointers without adding references, so an imported set is good just as long as the
// device it names. Shutting the device down clears one copy, not those exported earlier.
void gs_device_export_globals(gs_device_globals* out) { *out = g_gs_device_globals; }
void gs_device_import_globals(const gs_device_globals* in) { g_gs_device_globals = *in; }

}  // namespace vqd
