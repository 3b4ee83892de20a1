// Factory, adapters and outputs of the display profile: descriptions, mode lists and gamma.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "platform/gpu/display_registry.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/os/system_allocator.h"

namespace plat::gpu {
namespace {

// Builds the factory, adapter and output objects from the display profile of the control side. An
// adapter copies its adapter_profile when enumerated and an output copies its output_profile from
// that adapter, so descriptions and mode lists stay as they were at enumeration. A child holds its
// parent from constructor to destructor. Full-screen counts and gamma ramps live outside the
// objects, in one locked registry keyed by adapter and output index, so separate output objects
// for the same indices share them. output_fullscreen must have counted a holder before
// set_gamma_control accepts a ramp.
template <size_t N>
void copy_text(char16_t (&dst)[N], const std::u16string& src) {
    // One unit is kept back for the terminator: with N = 32, a 40-unit source is cut to 31 units.
    const size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n * sizeof(char16_t));
    dst[n] = 0;
}

// Map key ordered by adapter first, then output: (0, 5) sorts before (1, 0).
struct output_key {
    uint32_t adapter, output;
    bool operator<(const output_key& o) const {
        return adapter != o.adapter ? adapter < o.adapter : output < o.output;
    }
};
struct output_runtime {
    int fullscreen_holders = 0;
    bool has_ramp = false;
    gamma_control ramp;
};

// Guards the map and the entries in it; take it before calling registry() and keep it while using
// a reference or iterator from there.
std::mutex& registry_lock() {
    static std::mutex m;
    return m;
}
// Lives until the process ends, past the game heap: its nodes come from the C runtime.
os::SystemMap<output_key, output_runtime, std::less<output_key>>& registry() {
    static os::SystemMap<output_key, output_runtime, std::less<output_key>> r;
    return r;
}

}  // namespace

namespace detail {
void output_fullscreen(uint32_t adapter_index, uint32_t output_index, bool on) {
    std::lock_guard<std::mutex> g(registry_lock());
    // The first call for a pair of indices creates its entry, with no holders and no ramp.
    output_runtime& r = registry()[{adapter_index, output_index}];
    r.fullscreen_holders += on ? 1 : -1;
    // An off without a matching on leaves the count at 0 rather than -1, so the next on still
    // counts as one holder.
    if (r.fullscreen_holders < 0) r.fullscreen_holders = 0;
}
}  // namespace detail

// ---- factory ----

factory::factory() = default;
factory::~factory() = default;

result create_factory(factory** out) {
    if (!out) return e_invalidarg;
    *out = new factory;
    return ok;
}

result factory::enum_adapters(uint32_t index, adapter** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    // The profile is copied once per call, so the range check and the element read below see the
    // same list.
    const display_profile p = control().profile();
    if (index >= p.adapters.size()) return error_not_found;
    *out = new adapter(this, index, p.adapters[index]);
    return ok;
}

// Only records the two values, which associated_window and association_flags hand back.
result factory::make_window_association(uint64_t window, uint32_t flags) {
    window_ = window;
    association_flags_ = flags;
    return ok;
}

// ---- adapter ----

adapter::adapter(factory* parent, uint32_t index, const adapter_profile& profile)
    : factory_(parent), index_(index), profile_(new adapter_profile(profile)) {
    // Keeps the factory alive for get_parent; the destructor gives this hold back.
    factory_->hold();
}

adapter::~adapter() {
    delete profile_;
    factory_->unhold();
}

result adapter::get_desc(adapter_desc* desc) const {
    if (!desc) return e_invalidarg;
    *desc = adapter_desc{};
    copy_text(desc->description, profile_->description);
    desc->vendor_id = profile_->vendor_id;
    desc->device_id = profile_->device_id;
    desc->dedicated_video_memory = profile_->video_memory;
    desc->shared_system_memory = profile_->video_memory;
    desc->adapter_luid = profile_->adapter_luid;
    return ok;
}

result adapter::enum_outputs(uint32_t index, output** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (index >= profile_->outputs.size()) return error_not_found;
    *out = new output(this, index_, index, profile_->outputs[index]);
    return ok;
}

result adapter::get_parent(factory** out) {
    if (!out) return e_invalidarg;
    factory_->add_ref();
    *out = factory_;
    return ok;
}

// ---- output ----

output::output(adapter* parent, uint32_t adapter_index, uint32_t index, const output_profile& profile)
    : adapter_(parent), adapter_index_(adapter_index), index_(index), profile_(new output_profile(profile)) {
    adapter_->hold();
}

output::~output() {
    delete profile_;
    adapter_->unhold();
}

result output::get_desc(output_desc* desc) const {
    if (!desc) return e_invalidarg;
    *desc = output_desc{};
    copy_text(desc->device_name, profile_->device_name);
    desc->desktop_coordinates = profile_->desktop;
    desc->attached_to_desktop = profile_->attached;
    desc->rotation = profile_->rotation;
    desc->monitor = profile_->monitor;
    return ok;
}

result output::get_display_mode_list(gpu::format fmt, uint32_t /*flags*/, uint32_t* count, mode_desc* modes) {
    if (!count) return e_invalidarg;
    // Tested before the count is written, so the size query fails too and *count keeps the
    // caller's value.
    if (control().mode_list_fails()) return error_not_currently_available;
    const bool listed = fmt == format::b8g8r8a8_unorm || fmt == format::r8g8b8a8_unorm;
    // Other formats are not an error: they report an empty list with ok.
    const uint32_t total = listed ? static_cast<uint32_t>(profile_->modes.size()) : 0;
    if (!modes) {
        *count = total;
        return ok;
    }
    // With 10 modes and *count = 4, modes 0 to 3 are filled, *count stays 4 and error_more_data is
    // returned.
    const uint32_t n = std::min(*count, total);
    for (uint32_t i = 0; i < n; ++i) {
        modes[i] = profile_->modes[i];
        // The profile's modes serve both listed formats, so the requested one is stamped on each
        // copy.
        modes[i].format = fmt;
    }
    if (*count < total) return error_more_data;
    *count = total;
    return ok;
}

result output::get_gamma_control_capabilities(gamma_control_capabilities* caps) const {
    if (!caps) return e_invalidarg;
    *caps = gamma_control_capabilities{};
    const uint32_t n = std::min(profile_->gamma_points, kGammaControlPoints);
    caps->scale_and_offset_supported = false;
    caps->min_converted_value = 0.0f;
    caps->max_converted_value = 1.0f;
    caps->num_gamma_control_points = n;
    // Positions are spread evenly over 0 to 1: n = 5 gives 0, 0.25, 0.5, 0.75 and 1. A single
    // point gets 0, which avoids dividing by zero.
    for (uint32_t i = 0; i < n; ++i)
        caps->control_point_positions[i] = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
    return ok;
}

result output::set_gamma_control(const gamma_control* ramp) {
    if (!ramp) return e_invalidarg;
    std::lock_guard<std::mutex> g(registry_lock());
    output_runtime& r = registry()[{adapter_index_, index_}];
    // The holder count is read under the same lock that output_fullscreen takes, so it cannot
    // change between this test and storing the ramp.
    if (r.fullscreen_holders == 0) return error_not_currently_available;
    r.ramp = *ramp;
    r.has_ramp = true;
    return ok;
}

// Needs a stored ramp but no current holder: output_fullscreen leaves the ramp in place when the
// count drops to 0, so the last one stays readable.
result output::get_gamma_control(gamma_control* ramp) const {
    if (!ramp) return e_invalidarg;
    std::lock_guard<std::mutex> g(registry_lock());
    auto it = registry().find({adapter_index_, index_});
    if (it == registry().end() || !it->second.has_ramp) return error_not_currently_available;
    *ramp = it->second.ramp;
    return ok;
}

result output::get_parent(adapter** out) {
    if (!out) return e_invalidarg;
    adapter_->add_ref();
    *out = adapter_;
    return ok;
}

}  // namespace plat::gpu
