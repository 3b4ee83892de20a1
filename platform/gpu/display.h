// The display side of the headless device: the factory that lists adapters and their outputs (from the
// display profile of the control side), display modes, gamma, and the swap chain that presents frames.
#pragma once

#include <cstdint>

#include "platform/gpu/device.h"

namespace plat::gpu {

class factory;
class output;
struct adapter_profile;
struct output_profile;

class adapter : public object {
public:
    adapter(factory* parent, uint32_t index, const adapter_profile& profile);
    ~adapter() override;
    result get_desc(adapter_desc* desc) const;
    // error_not_found past the last output.
    result enum_outputs(uint32_t index, output** out);
    // Adds a reference.
    result get_parent(factory** out);
    uint32_t index() const { return index_; }

private:
    factory* factory_;
    uint32_t index_;
    adapter_profile* profile_;  // as listed when the adapter was enumerated
};

class output : public object {
public:
    output(adapter* parent, uint32_t adapter_index, uint32_t index, const output_profile& profile);
    ~output() override;
    result get_desc(output_desc* desc) const;
    // Count first (modes null), then fill: error_more_data when *count is smaller than the list (the
    // first *count modes are filled). Modes are listed for the B8G8R8A8 and R8G8B8A8 formats.
    result get_display_mode_list(gpu::format fmt, uint32_t flags, uint32_t* count, mode_desc* modes);
    result get_gamma_control_capabilities(gamma_control_capabilities* caps) const;
    // Only while a swap chain holds this output in full screen (else error_not_currently_available).
    result set_gamma_control(const gamma_control* ramp);
    result get_gamma_control(gamma_control* ramp) const;
    // Adds a reference.
    result get_parent(adapter** out);
    uint32_t adapter_index() const { return adapter_index_; }
    uint32_t index() const { return index_; }

private:
    adapter* adapter_;
    uint32_t adapter_index_;
    uint32_t index_;
    output_profile* profile_;  // as listed when the output was enumerated
};

class swap_chain : public object {
public:
    swap_chain(device* dev, factory* parent, const swap_chain_desc& desc);
    ~swap_chain() override;

    // Sync interval 0-4. Counts the frame, keeps a copy of the back buffer as presented and advances
    // the device's frame number.
    result present(uint32_t sync_interval, uint32_t flags);
    // Buffer 0 is the back buffer that is drawn into (adds a reference).
    result get_buffer(uint32_t index, texture2d** out);
    // Refused (error_invalid_call) while the caller still holds the back buffer or a view of it.
    // Zero width or height keep the current size; unknown format keeps the format; count 0 keeps it.
    result resize_buffers(uint32_t count, uint32_t width, uint32_t height, gpu::format fmt, uint32_t flags);
    result resize_target(const mode_desc* mode);
    result set_fullscreen_state(bool fullscreen, output* target);
    // Adds a reference to the output when one is returned.
    result get_fullscreen_state(bool* fullscreen, output** target);
    result get_containing_output(output** out);
    result get_desc(swap_chain_desc* desc) const;

    uint64_t present_count() const;
    // The image of the last present: its bytes, row pitch, width and height. Null before the first present.
    const uint8_t* presented_image(uint32_t* row_pitch, uint32_t* width, uint32_t* height) const;
    uint32_t last_sync_interval() const;

private:
    friend class factory;
    struct impl;
    impl* impl_;
};

class factory : public object {
public:
    factory();
    ~factory() override;
    // error_not_found past the last adapter.
    result enum_adapters(uint32_t index, adapter** out);
    result create_swap_chain(device* dev, const swap_chain_desc* desc, swap_chain** out);
    result make_window_association(uint64_t window, uint32_t flags);
    uint64_t associated_window() const { return window_; }
    uint32_t association_flags() const { return association_flags_; }

private:
    uint64_t window_ = 0;
    uint32_t association_flags_ = 0;
};

result create_factory(factory** out);

// Device, immediate context and swap chain in one call (the swap chain on the first output of the adapter).
result create_device_and_swap_chain(adapter* on_adapter, driver_type type, uint32_t flags,
                                    const feature_level* levels, uint32_t level_count,
                                    const swap_chain_desc* desc, swap_chain** out_swap_chain,
                                    device** out_device, feature_level* out_level, context** out_context);

}  // namespace plat::gpu
