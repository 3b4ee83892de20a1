// Control side of the headless device: the display profile (adapters, outputs, modes), failure knobs,
// the recorded validation errors and process-wide counters, for tests and the headless run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gpu/gpu_types.h"

namespace plat::gpu {

class context;

struct output_profile {
    std::u16string device_name = u"\\\\.\\DISPLAY1";
    rect desktop{0, 0, 1920, 1080};
    bool attached = true;
    mode_rotation rotation = mode_rotation::identity;
    uint64_t monitor = 0x10001;
    std::vector<mode_desc> modes;  // listed for B8G8R8A8 and R8G8B8A8 (the format field is filled in)
    uint32_t gamma_points = kGammaControlPoints;
};

struct adapter_profile {
    std::u16string description = u"Headless Graphics Adapter";
    uint32_t vendor_id = 0x1414;
    uint32_t device_id = 0x8C;
    uint64_t video_memory = 4ull << 30;
    luid adapter_luid{0x1234, 0};
    std::vector<output_profile> outputs;
};

struct display_profile {
    std::vector<adapter_profile> adapters;
};

// One adapter with one attached 1920 x 1080 output and the usual modes at 60 Hz and 59.94 Hz.
display_profile default_display_profile();
// The modes of a w x h desktop: common sizes up to that size at 60/1 and 60000/1001.
std::vector<mode_desc> usual_modes(uint32_t width, uint32_t height);

struct validation_error {
    std::string call;
    std::string message;
};

class gpu_control {
public:
    // Back to the default profile, no knobs set, no errors, counters zero, no present observer.
    void reset();

    void set_profile(const display_profile& profile);
    display_profile profile() const;

    // Failure knobs.
    void fail_device_creation(bool on, result code = e_fail);
    // The next `count` device creations fail with the code; the ones after succeed again.
    void fail_next_device_creations(uint32_t count, result code = e_fail);
    void fail_swap_chain_creation(bool on, result code = e_fail);
    // While on, every present of a swap chain fails with the code and presents nothing.
    void fail_presents(bool on, result code = e_fail);
    void fail_next_map();
    // The query (or predicate) creation after the next `made` ones fails once with the code.
    void fail_query_creation_after(uint32_t made, result code = e_fail);
    void set_format_unsupported(format fmt, bool unsupported = true);
    void fail_mode_list(bool on);
    void set_query_never_completes(bool on);
    // Results of event, occlusion and timestamp queries become ready after this many polls (0: at once).
    void set_query_latency(uint32_t polls);

    result device_creation_failure() const;
    // ok, or the code of a creation fail_next_device_creations refuses (counting this one).
    result take_device_creation_failure();
    result swap_chain_creation_failure() const;
    result present_failure() const;
    bool take_map_failure();
    // ok, or the code of the creation fail_query_creation_after chose (counting this one).
    result take_query_creation_failure();
    bool format_unsupported(format fmt) const;
    bool mode_list_fails() const;
    bool query_never_completes() const;
    uint32_t query_latency() const;

    // The vendor-extension path: 0 reports "unavailable"; otherwise that vendor's GPU is reported.
    void set_extension_vendor(uint32_t vendor_id);
    uint32_t extension_vendor() const;
    void fail_extension_device_creation(bool on);
    bool extension_device_creation_fails() const;
    // Quality levels offered for 2, 4 and 8 samples of a format that can be multisampled (1 by default;
    // 0 makes those counts unsupported). Textures accept a quality below the level count.
    void set_multisample_quality_levels(uint32_t levels);
    uint32_t multisample_quality_levels() const;
    // Application name handed to the last extension device creation.
    std::string extension_app_name() const;
    void set_extension_app_name(const std::string& name);

    // Validation errors (a draw without a vertex shader, an out-of-range index, ...). In debug builds an
    // error also stops at an assertion unless break_on_error is switched off. errors() keeps the first 4,096
    // reports, error_count() counts them all, and each kind of report is printed once.
    void report_error(const char* call, std::string_view message);
    std::vector<validation_error> errors() const;
    size_t error_count() const;
    bool has_error(const std::string& fragment) const;
    void clear_errors();
    void set_break_on_error(bool on);

    // Process-wide counters.
    uint64_t presents() const;
    // Counts a present and tells the present observer, if one is set, the new count.
    void count_present();
    // Called on the presenting thread after each present (for measuring a running program); null stops.
    void set_present_observer(void (*observer)(uint64_t presents));
    // Called on the drawing thread before each draw an immediate context executes, with that context (for
    // tests that look at what a pass draws into); null stops. Draws skipped by predication are not seen.
    void set_draw_observer(void (*observer)(context& c));
    void observe_draw(context& c);
    // The same for each dispatch (direct or indirect) an immediate context executes.
    void set_dispatch_observer(void (*observer)(context& c));
    void observe_dispatch(context& c);
    uint64_t devices_created() const;
    void count_device();
    int64_t live_objects() const;
    void count_object(int delta);
};

gpu_control& control();

}  // namespace plat::gpu
