// The swap chain: a B8G8R8A8 back buffer of real memory, present with frame counting and a copy of the
// presented image, buffer and target resizes, full-screen state and the containing output.
#include <cstring>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "platform/gpu/display_registry.h"
#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {

struct swap_chain::impl {
    device* dev = nullptr;
    factory* fac = nullptr;
    swap_chain_desc desc;
    texture2d* back = nullptr;  // held internally
    bool fullscreen = false;
    output* target = nullptr;   // held internally while full screen
    uint64_t presents = 0;
    uint32_t last_sync = 0;
    // The presented image: its bytes, or (while image_pending) one texel that fills it, written out when
    // the image is first read.
    mutable std::vector<uint8_t> image;
    mutable bool image_pending = false;
    detail::pending_fill image_fill;
    uint32_t image_stride = 0;
    size_t image_size = 0;
    bool presented = false;
    uint32_t image_pitch = 0, image_w = 0, image_h = 0;
};

namespace {

bool swap_format_ok(format f) {
    return f == format::b8g8r8a8_unorm || f == format::r8g8b8a8_unorm || f == format::b8g8r8a8_unorm_srgb ||
           f == format::r8g8b8a8_unorm_srgb || f == format::r10g10b10a2_unorm || f == format::r16g16b16a16_float;
}

result make_back_buffer(device* dev, const swap_chain_desc& d, texture2d** out) {
    texture2d_desc t;
    t.width = d.buffer_desc.width;
    t.height = d.buffer_desc.height;
    t.format = d.buffer_desc.format;
    t.sample_desc = d.sample_desc;
    t.bind_flags = bind::render_target | bind::shader_resource;
    texture2d* tex = nullptr;
    const result r = dev->create_texture2d(&t, nullptr, &tex);
    if (failed(r)) return r;
    tex->store().is_back_buffer = true;
    tex->hold();
    tex->release();  // the swap chain keeps it through its internal reference only
    *out = tex;
    return ok;
}

// The output a window is on: the full-screen target, else the first output of the device's adapter.
result first_output(device* dev, output** out) {
    adapter* a = nullptr;
    if (failed(dev->get_adapter(&a))) return error_not_found;
    const result r = a->enum_outputs(0, out);
    a->release();
    return r;
}

}  // namespace

swap_chain::swap_chain(device* dev, factory* parent, const swap_chain_desc& desc) : impl_(new impl) {
    impl_->dev = dev;
    impl_->fac = parent;
    impl_->desc = desc;
    dev->hold();
    parent->hold();
}

swap_chain::~swap_chain() {
    if (impl_->back) impl_->back->unhold();
    if (impl_->target) {
        detail::output_fullscreen(impl_->target->adapter_index(), impl_->target->index(), false);
        impl_->target->unhold();
    }
    impl_->fac->unhold();
    impl_->dev->unhold();
    delete impl_;
}

result factory::create_swap_chain(device* dev, const swap_chain_desc* desc, swap_chain** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (!dev || !desc) return e_invalidarg;
    const result knob = control().swap_chain_creation_failure();
    if (failed(knob)) return knob;
    swap_chain_desc d = *desc;
    if (d.output_window == 0 || d.buffer_count == 0 || d.buffer_count > 16 || !swap_format_ok(d.buffer_desc.format) ||
        d.sample_desc.count == 0)
        return error_invalid_call;
    if (d.buffer_desc.width == 0 || d.buffer_desc.height == 0) {
        // No window to measure: take the desktop of the first output.
        output* o = nullptr;
        output_desc od;
        if (succeeded(first_output(dev, &o))) {
            o->get_desc(&od);
            o->release();
        } else {
            od.desktop_coordinates = {0, 0, 800, 600};
        }
        if (d.buffer_desc.width == 0)
            d.buffer_desc.width = static_cast<uint32_t>(od.desktop_coordinates.right - od.desktop_coordinates.left);
        if (d.buffer_desc.height == 0)
            d.buffer_desc.height = static_cast<uint32_t>(od.desktop_coordinates.bottom - od.desktop_coordinates.top);
    }
    auto* sc = new swap_chain(dev, this, d);
    const result r = make_back_buffer(dev, d, &sc->impl_->back);
    if (failed(r)) {
        sc->release();
        return r;
    }
    if (!d.windowed) {
        const result f = sc->set_fullscreen_state(true, nullptr);
        if (failed(f)) {
            sc->release();
            return f;
        }
    }
    *out = sc;
    return ok;
}

result swap_chain::present(uint32_t sync_interval, uint32_t flags) {
    if (sync_interval > kMaxSyncInterval) return error_invalid_call;
    constexpr uint32_t kPresentTest = 0x1;
    if (flags & kPresentTest) return ok;
    if (const result failure = control().present_failure(); failure != ok) return failure;
    detail::resource_store& s = impl_->back->store();
    const detail::subresource_layout& l = s.subs[0];
    if (s.pending(0)) {
        impl_->image_fill = s.fills[0];
        impl_->image_pending = true;
    } else {
        impl_->image.assign(s.sub_data(0), s.sub_data(0) + l.size);
        impl_->image_pending = false;
    }
    impl_->image_stride = s.stride;
    impl_->image_size = l.size;
    impl_->presented = true;
    impl_->image_pitch = l.row_pitch;
    impl_->image_w = l.width;
    impl_->image_h = l.height;
    impl_->last_sync = sync_interval;
    ++impl_->presents;
    context* immediate = impl_->dev->data().immediate;
    detail::note(*immediate, "present");
    ++immediate->state().counters.presents;
    impl_->dev->advance_frame();
    control().count_present();
    return ok;
}

result swap_chain::get_buffer(uint32_t index, texture2d** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (index >= impl_->desc.buffer_count) return error_invalid_call;
    // Only the buffer being drawn into is reachable; every index names it.
    impl_->back->add_ref();
    *out = impl_->back;
    return ok;
}

result swap_chain::resize_buffers(uint32_t count, uint32_t width, uint32_t height, gpu::format fmt, uint32_t flags) {
    detail::resource_store& s = impl_->back->store();
    if (impl_->back->ref_count() != 0 || s.live_views.load() != 0) return error_invalid_call;
    swap_chain_desc d = impl_->desc;
    if (count) d.buffer_count = count;
    if (d.buffer_count > 16) return error_invalid_call;
    if (width) d.buffer_desc.width = width;
    if (height) d.buffer_desc.height = height;
    if (fmt != format::unknown) {
        if (!swap_format_ok(fmt)) return error_invalid_call;
        d.buffer_desc.format = fmt;
    }
    d.flags = flags;
    texture2d* fresh = nullptr;
    const result r = make_back_buffer(impl_->dev, d, &fresh);
    if (failed(r)) return r;
    impl_->back->unhold();
    impl_->back = fresh;
    impl_->desc = d;
    return ok;
}

result swap_chain::resize_target(const mode_desc* mode) {
    if (!mode || (mode->width == 0) != (mode->height == 0)) return e_invalidarg;
    if (impl_->fullscreen && mode->width) {
        impl_->desc.buffer_desc.refresh_rate = mode->refresh_rate;
    }
    // The target (window or display mode) has no buffers of its own here; resize_buffers follows.
    return ok;
}

result swap_chain::set_fullscreen_state(bool fullscreen, output* target) {
    if (fullscreen == impl_->fullscreen && (!fullscreen || !target || target == impl_->target)) return ok;
    if (impl_->target) {
        detail::output_fullscreen(impl_->target->adapter_index(), impl_->target->index(), false);
        impl_->target->unhold();
        impl_->target = nullptr;
    }
    impl_->fullscreen = false;
    if (!fullscreen) {
        impl_->desc.windowed = true;
        return ok;
    }
    output* o = target;
    if (o) {
        o->add_ref();
    } else if (failed(first_output(impl_->dev, &o))) {
        return error_not_currently_available;
    }
    o->hold();
    o->release();
    impl_->target = o;
    impl_->fullscreen = true;
    impl_->desc.windowed = false;
    detail::output_fullscreen(o->adapter_index(), o->index(), true);
    return ok;
}

result swap_chain::get_fullscreen_state(bool* fullscreen, output** target) {
    if (fullscreen) *fullscreen = impl_->fullscreen;
    if (target) {
        *target = impl_->target;
        if (*target) (*target)->add_ref();
    }
    return ok;
}

result swap_chain::get_containing_output(output** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (impl_->target) {
        impl_->target->add_ref();
        *out = impl_->target;
        return ok;
    }
    return first_output(impl_->dev, out);
}

result swap_chain::get_desc(swap_chain_desc* desc) const {
    if (!desc) return e_invalidarg;
    *desc = impl_->desc;
    return ok;
}

uint64_t swap_chain::present_count() const { return impl_->presents; }
uint32_t swap_chain::last_sync_interval() const { return impl_->last_sync; }

const uint8_t* swap_chain::presented_image(uint32_t* row_pitch, uint32_t* width, uint32_t* height) const {
    if (row_pitch) *row_pitch = impl_->image_pitch;
    if (width) *width = impl_->image_w;
    if (height) *height = impl_->image_h;
    if (!impl_->presented) return nullptr;
    if (impl_->image_pending) {
        impl_->image.resize(impl_->image_size);
        detail::fill_pattern(impl_->image.data(), impl_->image_size, impl_->image_fill.texel, impl_->image_stride);
        impl_->image_pending = false;
    }
    return impl_->image.data();
}

result create_device_and_swap_chain(adapter* on_adapter, driver_type type, uint32_t flags,
                                    const feature_level* levels, uint32_t level_count,
                                    const swap_chain_desc* desc, swap_chain** out_swap_chain,
                                    device** out_device, feature_level* out_level, context** out_context) {
    if (out_swap_chain) *out_swap_chain = nullptr;
    if (out_device) *out_device = nullptr;
    if (out_context) *out_context = nullptr;
    if (out_swap_chain && !desc) return e_invalidarg;
    device* dev = nullptr;
    context* ctx = nullptr;
    result r = create_device(on_adapter, type, flags, levels, level_count, &dev, out_level, &ctx);
    if (failed(r)) return r;
    if (out_swap_chain) {
        factory* f = nullptr;
        adapter* a = nullptr;
        dev->get_adapter(&a);
        a->get_parent(&f);
        a->release();
        r = f->create_swap_chain(dev, desc, out_swap_chain);
        f->release();
        if (failed(r)) {
            ctx->release();
            dev->release();
            return r;
        }
    }
    if (out_device)
        *out_device = dev;
    else
        dev->release();
    if (out_context)
        *out_context = ctx;
    else
        ctx->release();
    return ok;
}

}  // namespace plat::gpu
