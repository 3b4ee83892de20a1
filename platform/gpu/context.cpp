// Contexts: state binds, draws and dispatches with their validation, queries, predication, command
// lists, counters and the call log. A deferred context records every call as a command that replays
// the same call on the immediate context when its list is executed.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {

using detail::held;

// A deferred context holds its device for its whole life; the matching unhold is in the
// destructor. The immediate context takes no hold, since its count is the device's own.
context::context(device* owner, kind k) : device_(owner), kind_(k), state_(new detail::context_state) {
    if (kind_ == kind::deferred) device_->hold();
}

// The state goes first, so whatever it still holds is let go while a deferred context's hold on
// the device is in place.
context::~context() {
    delete state_;
    if (kind_ == kind::deferred) device_->unhold();
}

// The immediate context lives as long as its device and shares its count.
uint32_t context::add_ref() { return kind_ == kind::immediate ? device_->add_ref() : object::add_ref(); }
// Both kinds go through the same three methods. On the immediate context a release is a release of
// the device, so a caller must pair it with an add_ref just as for the device itself.
uint32_t context::release() { return kind_ == kind::immediate ? device_->release() : object::release(); }
uint32_t context::ref_count() const { return kind_ == kind::immediate ? device_->ref_count() : object::ref_count(); }

namespace {

// Turns a caller's array into holders that a recorded command can carry until its list runs. The
// result has exactly count entries even when items is null, so replay can pass its data with the
// same count, and a null array replays as a row of nulls.
template <class T>
std::vector<held<T>> keep(uint32_t count, T* const* items) {
    std::vector<held<T>> v;
    v.reserve(count);
    for (uint32_t i = 0; i < count; ++i) v.emplace_back(items ? items[i] : nullptr);
    return v;
}

// The plain pointers that the bind calls expect. They stay good only as long as the holders in v,
// which is why each replay lambda builds them afresh from its captured holders.
template <class T>
std::vector<T*> raw(const std::vector<held<T>>& v) {
    std::vector<T*> r;
    r.reserve(v.size());
    for (const held<T>& h : v) r.push_back(h.get());
    return r;
}

// A null array becomes an empty vector, and replay turns an empty vector back into null where the
// call tells the two apart. With count 0 the result is empty as well, which changes nothing
// because no element is read.
template <class T>
std::vector<T> copy_of(uint32_t count, const T* items) {
    return items ? std::vector<T>(items, items + count) : std::vector<T>();
}

// Callers run this before they check their arguments, so a bind that is then rejected is still
// logged and still counted as a state change.
void changed(context& c, const char* name, std::initializer_list<uint32_t> args = {}) {
    detail::note(c, name, args);
    ++c.state().counters.state_changes;
}

// Has to pass before a stage is used as an index into the bound stages; a value cast from an
// arbitrary number fails here.
bool check_stage(shader_stage s) { return static_cast<uint32_t>(s) < kShaderStageCount; }

// Unbinding slots that are all empty already changes nothing but the state-change counter. Every target
// change unbinds every stage's slots, so this is the immediate context's most frequent call, answered
// before the general path (which logs, records for a deferred context and rebinds).
template <class T, uint32_t N>
bool unbinds_nothing(context& c, const detail::slot_row<T, N>& row, uint32_t start, uint32_t count,
                     T* const* values) {
    detail::context_state& s = c.state();
    // Slots from row.end on are empty. With slots 0 to 2 bound, end is 3: unbinding from slot 3 on
    // is answered here, while unbinding from slot 2 on takes the general path. A non-null value in
    // the call, a running log or a deferred context also takes the general path.
    if (s.log_on || detail::is_deferred(c) || start < row.end || (values && row.any_value(count, values)))
        return false;
    // The general path counts the call in changed(), so the total is the same whichever path
    // answers.
    ++s.counters.state_changes;
    return true;
}

// Runs the recording of a deferred context's call out of line, so that the immediate context's binds,
// by far the most frequent calls, stay short.
template <class F>
[[gnu::noinline, gnu::cold]] void off_path(const F& f) {
    // The lambda runs at once, so capturing the caller's locals by reference is fine here. The
    // inner lambda given to record() runs much later and therefore captures by value.
    f();
}

}  // namespace

void context::clear_state() {
    changed(*this, "clear_state");
    // The deferred context records the call and then resets its own bindings too, because
    // finish_command_list may copy them as the start of the next list.
    if (kind_ == kind::deferred) detail::record(*this, [](context& c) { c.clear_state(); });
    state_->bound->reset();
}

// Only logged: it is no state change and is not recorded into a command list.
void context::flush() { detail::note(*this, "flush"); }

// ---- output merger ----

void context::om_set_render_targets(uint32_t count, render_target_view* const* views, depth_stencil_view* depth) {
    // The keep marker in place of a view count leaves the unordered-access views bound as they
    // are, so the start slot and the null arrays are not looked at.
    om_set_render_targets_and_unordered_access_views(count, views, depth, 0, kKeepUnorderedAccessViews, nullptr,
                                                     nullptr);
}

void context::om_set_render_targets_and_unordered_access_views(uint32_t count, render_target_view* const* views,
                                                               depth_stencil_view* depth, uint32_t uav_start,
                                                               uint32_t uav_count,
                                                               unordered_access_view* const* uavs,
                                                               const uint32_t* initial_counts) {
    changed(*this, "om_set_render_targets", {count});
    const bool keep_rt = count == kKeepRenderTargets;
    const bool keep_uav = uav_count == kKeepUnorderedAccessViews;
    // Comparing uav_count with the slots left after uav_start, instead of adding the two, cannot
    // wrap around for huge values. The start is tested first so that the subtraction stays
    // non-negative. The keep markers are exempt from the limits.
    if ((!keep_rt && count > kRenderTargetSlots) ||
        (!keep_uav && (uav_start > kUavSlots || uav_count > kUavSlots - uav_start))) {
        detail::report("om_set_render_targets", "too many render targets or unordered-access views");
        return;
    }
    // Recording does not end the call: the deferred context goes on to update its own bindings
    // below, so they mirror what replay will have bound at this point.
    if (kind_ == kind::deferred) off_path([&] {
        // Under a keep marker the count is not an array length, so nothing is copied. Replay
        // passes the marker on and takes the same keep branch, where the empty arrays are not
        // read.
        auto rt = keep_rt ? std::vector<held<render_target_view>>() : keep(count, views);
        auto ua = keep_uav ? std::vector<held<unordered_access_view>>() : keep(uav_count, uavs);
        held<depth_stencil_view> ds(depth);
        auto ic = keep_uav ? std::vector<uint32_t>() : copy_of(uav_count, initial_counts);
        detail::record(*this, [=](context& c) {
            auto r = raw(rt);
            auto u = raw(ua);
            c.om_set_render_targets_and_unordered_access_views(count, r.data(), ds.get(), uav_start, uav_count,
                                                               u.data(), ic.empty() ? nullptr : ic.data());
        });
    });
    detail::bound_state& b = *state_->bound;
    // The depth view belongs to the render-target half of the call: keeping the targets also keeps
    // the bound depth view, and the depth argument is then ignored.
    if (!keep_rt) {
        b.rtv.bind(0, count, views);
        // The call replaces the whole set. Binding one target after four leaves slot 0 with the
        // new view and empties all the slots from 1 on.
        b.rtv.clear(count, kRenderTargetSlots);
        b.dsv = depth;
    }
    if (!keep_uav) {
        b.om_uav.bind(uav_start, uav_count, uavs);
        // Slots before and after the given range are emptied as well. For start 2 and count 3,
        // slots 2 to 4 take the new views and the others end up empty.
        b.om_uav.clear(0, uav_start);
        b.om_uav.clear(uav_start + uav_count, kUavSlots);
        for (uint32_t i = 0; i < uav_count; ++i) {
            unordered_access_view* u = uavs ? uavs[i] : nullptr;
            // An initial count of ~0u leaves the view's counter alone. A deferred context skips
            // this, because the counter must change when the list runs and not while it is
            // recorded; replay passes the same counts to the immediate context.
            if (u && initial_counts && initial_counts[i] != ~0u && kind_ == kind::immediate)
                u->set_counter(initial_counts[i]);
        }
    }
}

// Each non-null view is returned with a reference of its own, which the caller must release.
// Either output may be null if it is not wanted.
void context::om_get_render_targets(uint32_t count, render_target_view** views, depth_stencil_view** depth) {
    const detail::bound_state& b = *state_->bound;
    for (uint32_t i = 0; views && i < count; ++i) {
        // Entries past the last slot are filled with null, so the caller's array is written in
        // full even when count is larger than the number of slots.
        views[i] = i < kRenderTargetSlots ? b.rtv[i].get() : nullptr;
        if (views[i]) views[i]->add_ref();
    }
    if (depth) {
        *depth = b.dsv.get();
        if (*depth) (*depth)->add_ref();
    }
}

void context::om_get_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view** uavs) {
    const detail::bound_state& b = *state_->bound;
    for (uint32_t i = 0; uavs && i < count; ++i) {
        // A slot beyond the row gives null and no report. As with render targets, each view
        // returned carries a reference for the caller.
        uavs[i] = start + i < kUavSlots ? b.om_uav[start + i].get() : nullptr;
        if (uavs[i]) uavs[i]->add_ref();
    }
}

// Reads the compute stage's own row. Views bound for draws live in om_uav and do not show up here.
void context::cs_get_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view** uavs) {
    const detail::bound_state& b = *state_->bound;
    for (uint32_t i = 0; uavs && i < count; ++i) {
        uavs[i] = start + i < kUavSlots ? b.cs_uav[start + i].get() : nullptr;
        if (uavs[i]) uavs[i]->add_ref();
    }
}

void context::om_set_blend_state(blend_state* state, const float factor[4], uint32_t sample_mask) {
    changed(*this, "om_set_blend_state");
    // A null factor means 1 in all four channels. The values go into a local array that the
    // recorded lambda captures by value, so the caller's array need not outlive the call.
    float f[4] = {1, 1, 1, 1};
    if (factor) std::memcpy(f, factor, sizeof f);
    if (kind_ == kind::deferred) off_path([&] {
        held<blend_state> s(state);
        detail::record(*this, [=](context& c) { c.om_set_blend_state(s.get(), f, sample_mask); });
    });
    state_->bound->blend = state;
    std::memcpy(state_->bound->blend_factor, f, sizeof f);
    state_->bound->sample_mask = sample_mask;
}

void context::om_set_depth_stencil_state(depth_stencil_state* state, uint32_t stencil_ref) {
    changed(*this, "om_set_depth_stencil_state", {stencil_ref});
    if (kind_ == kind::deferred) off_path([&] {
        held<depth_stencil_state> s(state);
        detail::record(*this, [=](context& c) { c.om_set_depth_stencil_state(s.get(), stencil_ref); });
    });
    // The state and its reference value are stored together, so a new state always comes with the
    // stencil_ref of the same call, never with the one before.
    state_->bound->depth = state;
    state_->bound->stencil_ref = stencil_ref;
}

// ---- rasterizer ----

void context::rs_set_viewports(uint32_t count, const viewport* viewports) {
    // The log carries the first viewport's size, as whole pixels.
    const bool first = count != 0 && viewports != nullptr;
    changed(*this, "rs_set_viewports",
            {count, first ? static_cast<uint32_t>(viewports[0].width) : 0u,
             first ? static_cast<uint32_t>(viewports[0].height) : 0u});
    // Also rejects a missing array with a nonzero count. A rejected call leaves the earlier
    // viewports bound.
    if (count > kViewportSlots || (count && !viewports)) {
        detail::report("rs_set_viewports", "more than 16 viewports");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto v = copy_of(count, viewports);
        detail::record(*this, [=](context& c) { c.rs_set_viewports(count, v.data()); });
    });
    std::copy(viewports, viewports + count, state_->bound->viewports);
    // Entries past count keep old values in the array; viewport_count alone says how many are
    // current. A count of 0 needs no array and leaves none current.
    state_->bound->viewport_count = count;
}

void context::rs_set_scissor_rects(uint32_t count, const rect* rects) {
    changed(*this, "rs_set_scissor_rects", {count});
    // The same rules as for viewports: the whole set is replaced through the count, and a nonzero
    // count without an array is refused before anything is copied.
    if (count > kViewportSlots || (count && !rects)) {
        detail::report("rs_set_scissor_rects", "more than 16 scissor rectangles");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto v = copy_of(count, rects);
        detail::record(*this, [=](context& c) { c.rs_set_scissor_rects(count, v.data()); });
    });
    std::copy(rects, rects + count, state_->bound->scissors);
    state_->bound->scissor_count = count;
}

void context::rs_set_state(rasterizer_state* state) {
    changed(*this, "rs_set_state");
    if (kind_ == kind::deferred) off_path([&] {
        held<rasterizer_state> s(state);
        detail::record(*this, [=](context& c) { c.rs_set_state(s.get()); });
    });
    state_->bound->raster = state;
}

// ---- input assembler ----

void context::ia_set_input_layout(input_layout* layout) {
    changed(*this, "ia_set_input_layout");
    if (kind_ == kind::deferred) off_path([&] {
        held<input_layout> l(layout);
        detail::record(*this, [=](context& c) { c.ia_set_input_layout(l.get()); });
    });
    state_->bound->layout = layout;
}

// The range is tested before the quick answer as well as after it. An out-of-range call must not
// be taken for a harmless unbind; it goes on to be logged and reported.
void context::ia_set_vertex_buffers(uint32_t start, uint32_t count, buffer* const* buffers, const uint32_t* strides,
                                    const uint32_t* offsets) {
    // (Strides and offsets of slots without a buffer are never read.)
    if (start <= kVertexInputSlots && count <= kVertexInputSlots - start &&
        unbinds_nothing(*this, state_->bound->vb, start, count, buffers))
        return;
    changed(*this, "ia_set_vertex_buffers", {start, count, offsets != nullptr && count != 0 ? offsets[0] : 0u});
    // Once start is known to be within the row, the subtraction cannot go below zero, and start +
    // count is never formed, so large values cannot wrap into the valid range.
    if (start > kVertexInputSlots || count > kVertexInputSlots - start) {
        detail::report("ia_set_vertex_buffers", "vertex buffer slot out of range");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto b = keep(count, buffers);
        auto s = copy_of(count, strides);
        auto o = copy_of(count, offsets);
        detail::record(*this, [=](context& c) {
            auto r = raw(b);
            c.ia_set_vertex_buffers(start, count, r.data(), s.empty() ? nullptr : s.data(),
                                    o.empty() ? nullptr : o.data());
        });
    });
    detail::bound_state& st = *state_->bound;
    st.vb.bind(start, count, buffers);
    // Missing arrays count as zeros. A stride of 0 makes every vertex read the same bytes, so
    // vertex_fault then asks only for the vertex buffer offset plus the element's own offset and
    // size.
    for (uint32_t i = 0; i < count; ++i) {
        st.vb_stride[start + i] = strides ? strides[i] : 0;
        st.vb_offset[start + i] = offsets ? offsets[i] : 0;
    }
}

void context::ia_set_index_buffer(buffer* buf, gpu::format fmt, uint32_t offset) {
    changed(*this, "ia_set_index_buffer", {buf != nullptr ? 1u : 0u, offset});
    // The format matters only with a buffer, so unbinding passes with any format. validate_draw
    // relies on this check: it takes every format other than r32_uint as two bytes per index.
    if (buf && fmt != format::r16_uint && fmt != format::r32_uint) {
        detail::report("ia_set_index_buffer", "index format must be R16_UINT or R32_UINT");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        held<buffer> b(buf);
        detail::record(*this, [=](context& c) { c.ia_set_index_buffer(b.get(), fmt, offset); });
    });
    state_->bound->ib = buf;
    state_->bound->ib_format = fmt;
    state_->bound->ib_offset = offset;
}

void context::ia_set_primitive_topology(primitive_topology topology) {
    changed(*this, "ia_set_primitive_topology", {static_cast<uint32_t>(topology)});
    if (kind_ == kind::deferred) off_path([&] { detail::record(*this, [=](context& c) { c.ia_set_primitive_topology(topology); }); });
    state_->bound->topology = topology;
}

// ---- shader stages ----

void context::set_shader(shader_stage stage, shader* sh) {
    changed(*this, "set_shader", {static_cast<uint32_t>(stage), sh != nullptr ? 1u : 0u});
    // A null shader is accepted for any valid stage and unbinds it. A shader made for another
    // stage is refused, and the one bound before stays.
    if (!check_stage(stage) || (sh && sh->stage() != stage)) {
        detail::report("set_shader", "shader bound to a stage of another kind");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        held<shader> s(sh);
        detail::record(*this, [=](context& c) { c.set_shader(stage, s.get()); });
    });
    detail::stage_binds& st = state_->bound->stages[static_cast<uint32_t>(stage)];
    st.sh = sh;
    // The mark is only ever raised here. Binding null leaves it set, so it tells that the stage
    // has had something bound, not that it has something now.
    if (sh) st.used = true;
}

void context::set_shader_resources(shader_stage stage, uint32_t start, uint32_t count,
                                   shader_resource_view* const* views) {
    // The stage is checked first because it indexes the bound stages in the same condition.
    if (check_stage(stage) && start <= kResourceSlots && count <= kResourceSlots - start &&
        unbinds_nothing(*this, state_->bound->stages[static_cast<uint32_t>(stage)].srv, start, count, views))
        return;
    changed(*this, "set_shader_resources", {static_cast<uint32_t>(stage), start, count});
    if (!check_stage(stage) || start > kResourceSlots || count > kResourceSlots - start) {
        detail::report("set_shader_resources", "resource slot out of range");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto v = keep(count, views);
        detail::record(*this, [=](context& c) {
            auto r = raw(v);
            c.set_shader_resources(stage, start, count, r.data());
        });
    });
    auto& st = state_->bound->stages[static_cast<uint32_t>(stage)];
    // One past the last non-null view of the call, counted from start, or 0 for a pure unbind. It
    // is worked out once and serves both the row's bind and the decision whether the stage counts
    // as used.
    const uint32_t last = st.srv.last_value(count, views);
    st.srv.bind(start, count, views, last);
    if (last) st.used = true;
}

void context::set_samplers(shader_stage stage, uint32_t start, uint32_t count, sampler_state* const* samplers) {
    // Works like set_shader_resources, on the stage's sampler row: quick unbind, log, range check,
    // recording, bind.
    if (check_stage(stage) && start <= kSamplerSlots && count <= kSamplerSlots - start &&
        unbinds_nothing(*this, state_->bound->stages[static_cast<uint32_t>(stage)].samplers, start, count, samplers))
        return;
    changed(*this, "set_samplers", {static_cast<uint32_t>(stage), start, count});
    if (!check_stage(stage) || start > kSamplerSlots || count > kSamplerSlots - start) {
        detail::report("set_samplers", "sampler slot out of range");
        return;
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto v = keep(count, samplers);
        detail::record(*this, [=](context& c) {
            auto r = raw(v);
            c.set_samplers(stage, start, count, r.data());
        });
    });
    auto& st = state_->bound->stages[static_cast<uint32_t>(stage)];
    // Stays 0 when every sampler given is null, and then the stage is not marked as used.
    const uint32_t last = st.samplers.last_value(count, samplers);
    st.samplers.bind(start, count, samplers, last);
    if (last) st.used = true;
}

void context::set_constant_buffers(shader_stage stage, uint32_t start, uint32_t count, buffer* const* buffers) {
    if (check_stage(stage) && start <= kConstantBufferSlots && count <= kConstantBufferSlots - start &&
        unbinds_nothing(*this, state_->bound->stages[static_cast<uint32_t>(stage)].cb, start, count, buffers))
        return;
    changed(*this, "set_constant_buffers", {static_cast<uint32_t>(stage), start, count});
    if (!check_stage(stage) || start > kConstantBufferSlots || count > kConstantBufferSlots - start) {
        detail::report("set_constant_buffers", "constant buffer slot out of range");
        return;
    }
    uint32_t last = 0;  // one past the last buffer given
    // A pure unbind has no buffer to check, so the loop below is skipped and last stays 0.
    const bool given = buffers && detail::slot_row<buffer, kConstantBufferSlots>::any_value(count, buffers);
    const auto& row = state_->bound->stages[static_cast<uint32_t>(stage)].cb;
    // Checks all buffers before any slot changes, so one bad buffer rejects the whole call. For
    // {A, null, B, null}, last ends as 3: the null in the middle is still bound as an empty slot,
    // and the trailing one does not count.
    for (uint32_t i = 0; given && i < count; ++i) {
        if (!buffers[i]) continue;
        last = i + 1;
        // The comparison avoids reading the buffer's store again on a repeated bind, which is safe
        // to skip because a buffer gets into this row only after passing the flag test.
        if (row[start + i] == buffers[i]) continue;  // bound there already, so checked already
        if (!(buffers[i]->store().bind & bind::constant_buffer)) {
            detail::report("set_constant_buffers", "buffer without the constant-buffer bind flag");
            return;
        }
    }
    if (kind_ == kind::deferred) off_path([&] {
        auto v = keep(count, buffers);
        detail::record(*this, [=](context& c) {
            auto r = raw(v);
            c.set_constant_buffers(stage, start, count, r.data());
        });
    });
    auto& st = state_->bound->stages[static_cast<uint32_t>(stage)];
    st.cb.bind(start, count, buffers, last);
    if (last) st.used = true;
}

void context::cs_set_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view* const* uavs,
                                            const uint32_t* initial_counts) {
    if (start <= kUavSlots && count <= kUavSlots - start &&
        unbinds_nothing(*this, state_->bound->cs_uav, start, count, uavs))
        return;
    changed(*this, "cs_set_unordered_access_views", {start, count});
    if (start > kUavSlots || count > kUavSlots - start) {
        detail::report("cs_set_unordered_access_views", "unordered-access slot out of range");
        return;
    }
    // The initial counts travel with the recorded call. An absent array is stored as an empty
    // vector and replayed as null, so counters that were to be left alone stay alone.
    if (kind_ == kind::deferred) off_path([&] {
        auto v = keep(count, uavs);
        auto ic = copy_of(count, initial_counts);
        detail::record(*this, [=](context& c) {
            auto r = raw(v);
            c.cs_set_unordered_access_views(start, count, r.data(), ic.empty() ? nullptr : ic.data());
        });
    });
    state_->bound->cs_uav.bind(start, count, uavs);
    for (uint32_t i = 0; i < count; ++i) {
        unordered_access_view* u = uavs ? uavs[i] : nullptr;
        // The counters are set only on the immediate context; ~0u keeps a view's current counter,
        // and null views are passed over.
        if (u && initial_counts && initial_counts[i] != ~0u && kind_ == kind::immediate)
            u->set_counter(initial_counts[i]);
    }
}

// ---- validation of draws and dispatches ----

namespace {

// Two views clash when they can reach the same part of one resource. For buffers the ranges are
// not compared: any two views of the same buffer clash, even if they cover different elements.
bool overlaps(const view& a, const view& b) {
    if (a.get_resource() != b.get_resource()) return false;
    if (a.get_resource()->dimension() == resource_dimension::buffer) return true;
    const view_range& x = a.range();
    const view_range& y = b.range();
    // Half-open ranges meet when each starts before the other ends. Reading mip 0 (first 0, count
    // 1) while writing mip 1 (first 1, count 1) fails on 1 < 0 + 1, so filling a mip from the one
    // above it is allowed.
    const bool mips = x.first_mip < y.first_mip + y.mip_count && y.first_mip < x.first_mip + x.mip_count;
    const bool slices =
        x.first_slice < y.first_slice + y.slice_count && y.first_slice < x.first_slice + x.slice_count;
    // Both must meet: the same mip in different array slices is no clash.
    return mips && slices;
}

// Output views of a draw (or of a dispatch): render targets, depth (unless read-only) and UAVs. A fixed
// array: every draw gathers them, and most draws have one or two.
struct output_views {
    // Sized for the most a draw can have: all render targets, one depth view and all
    // unordered-access views. add() has no bounds check, so a new source of outputs needs more
    // room here. A dispatch uses the unordered-access part alone.
    const view* items[kRenderTargetSlots + 1 + kUavSlots];
    uint32_t count = 0;
    bool any_buffer = false;  // an output is a view of a buffer: only then can a bound buffer clash with one
    // The view must not be null, since its resource is read at once; callers test the slot first.
    void add(const view* v) {
        items[count++] = v;
        any_buffer = any_buffer || v->get_resource()->dimension() == resource_dimension::buffer;
    }
    const view* const* begin() const { return items; }
    const view* const* end() const { return items + count; }
};

output_views draw_outputs(const detail::bound_state& b) {
    output_views out;
    for (uint32_t i = 0; i < b.rtv.end; ++i)
        if (b.rtv[i]) out.add(b.rtv[i].get());
    if (b.dsv) {
        depth_stencil_view_desc d;
        b.dsv->get_desc(&d);
        // A depth view that is read-only for depth is not an output, so its texture may be read by
        // a shader in the same draw. The other flags are not looked at.
        if (!(d.flags & dsv_flags::read_only_depth)) out.add(b.dsv.get());
    }
    for (uint32_t i = 0; i < b.om_uav.end; ++i)
        if (b.om_uav[i]) out.add(b.om_uav[i].get());
    return out;
}

// An input that is also an output makes the call fail; the message names the first clash.
bool hazard_free(const char* call, const detail::bound_state& b, const output_views& outputs,
                 bool compute) {
    // With no outputs nothing can clash, so the walk over all stages is skipped.
    if (outputs.count == 0) return true;
    for (uint32_t s = 0; s < kShaderStageCount; ++s) {
        // A draw looks at every stage but compute, and a dispatch at compute alone, so leftovers
        // bound for the other kind of call do not cause a rejection.
        if ((s == static_cast<uint32_t>(shader_stage::compute)) != compute) continue;
        const detail::stage_binds& st = b.stages[s];
        for (uint32_t i = 0; i < st.srv.end; ++i) {
            if (!st.srv[i]) continue;
            for (const view* o : outputs)
                if (overlaps(*st.srv[i].get(), *o)) {
                    detail::report(call, "resource bound as input (stage " + std::to_string(s) + " slot " +
                                             std::to_string(i) + ") and output at once");
                    return false;
                }
        }
        // Constant buffers are compared by resource, not by range. The loop runs only if some
        // output is a buffer, as a texture output can never be the same resource.
        for (uint32_t i = 0; outputs.any_buffer && i < st.cb.end; ++i) {
            if (!st.cb[i]) continue;
            for (const view* o : outputs)
                if (o->get_resource() == st.cb[i].get()) {
                    detail::report(call, "constant buffer bound as output at once");
                    return false;
                }
        }
    }
    // Vertex and index buffers are read by draws only, so a dispatch may write to a buffer that is
    // still bound as either.
    if (!compute && outputs.any_buffer) {
        for (const view* o : outputs) {
            for (uint32_t i = 0; i < b.vb.end; ++i)
                if (b.vb[i] && o->get_resource() == b.vb[i].get()) {
                    detail::report(call, "vertex buffer bound as output at once");
                    return false;
                }
            if (b.ib && o->get_resource() == b.ib.get()) {
                detail::report(call, "index buffer bound as output at once");
                return false;
            }
        }
    }
    return true;
}

// The defaults describe a plain draw: one instance and no base vertex. The four draw methods fill
// in only what their own arguments give.
struct draw_args {
    bool indexed = false;
    uint32_t count = 0;        // vertices or indices
    uint32_t start = 0;        // first vertex or index
    int32_t base_vertex = 0;
    uint32_t instances = 1;
    uint32_t start_instance = 0;
};

// Zero lies outside all three ranges, which is how an unset topology is caught. The range 33 to 64
// holds the patch topologies, and validate_draw splits them off at 33.
bool topology_ok(primitive_topology t) {
    const uint32_t v = static_cast<uint32_t>(t);
    return (v >= 1 && v <= 5) || (v >= 10 && v <= 13) || (v >= 33 && v <= 64);
}

// The first element of the layout whose buffer is missing or ends before the draw's last vertex (last) or
// instance, or null.
const layout_element* vertex_fault(const detail::bound_state& b, const input_layout* il, const draw_args& a,
                                   int64_t last) {
    // Without a layout there is nothing to fetch, so the loop does not run and no fault is found.
    for (uint32_t e = 0; il && e < il->element_count(); ++e) {
        const layout_element& le = il->element(e);
        const buffer* vb = b.vb[le.slot].get();
        // A missing buffer and a short one give the same result; the caller looks at the slot
        // again to choose the message.
        if (!vb) return &le;
        int64_t top = last;
        if (le.per_instance) {
            const uint32_t step = le.step_rate;
            // A per-instance element moves on once every step instances. With start_instance 2, 10
            // instances and step 4, the last one read is 2 + 9 / 4 = 4. Step 0 stays at
            // start_instance. The instance count must be at least 1, or the subtraction wraps;
            // validate_draw returns earlier for empty draws.
            top = static_cast<int64_t>(a.start_instance) + (step ? (a.instances - 1) / step : 0);
        }
        // The end of the last element read, in bytes. With buffer offset 16, top 9, stride 32,
        // element offset 12 and size 8 it is 16 + 288 + 12 + 8 = 324, so a buffer of 324 bytes
        // just suffices. The 64-bit product keeps large indices from wrapping. top must not be
        // negative.
        const uint64_t need = b.vb_offset[le.slot] + static_cast<uint64_t>(top) * b.vb_stride[le.slot] + le.offset +
                              le.size;
        if (need > vb->store().buffer.byte_width) return &le;
    }
    return nullptr;
}

// Checks run from the cheap pipeline tests to the ones that walk indices and bindings, and the
// first failure is reported and ends the draw. Nothing is changed on the way, so the bindings are
// the same after a rejection.
bool validate_draw(const char* call, const detail::bound_state& b, const draw_args& a) {
    const shader* vs = b.stages[static_cast<uint32_t>(shader_stage::vertex)].sh.get();
    if (!vs) {
        detail::report(call, "no vertex shader bound");
        return false;
    }
    if (!topology_ok(b.topology)) {
        detail::report(call, "no primitive topology set");
        return false;
    }
    const bool patches = static_cast<uint32_t>(b.topology) >= 33;
    const bool tess = b.stages[static_cast<uint32_t>(shader_stage::hull)].sh &&
                      b.stages[static_cast<uint32_t>(shader_stage::domain)].sh;
    // Patches and tessellation shaders go together or not at all. A hull shader without a domain
    // shader, or the reverse, counts as no tessellation, so it fails with a patch topology and
    // passes with another.
    if (patches != tess) {
        detail::report(call, patches ? "patch topology without hull and domain shaders"
                                     : "hull and domain shaders need a patch topology");
        return false;
    }
    const input_layout* il = b.layout.get();
    // A vertex shader that takes nothing from the input assembler may draw without a layout.
    if (!il && vs->assembler_inputs() != 0) {
        detail::report(call, "no input layout bound");
        return false;
    }
    // An empty draw is accepted once the pipeline checks have passed. It has to leave here: below,
    // count - 1 and instances - 1 assume at least one of each.
    if (a.count == 0 || a.instances == 0) return true;

    // Signed 64-bit, so neither a large start plus count nor a negative base vertex wraps. For
    // start 10 and count 3 the last vertex is 12. An indexed draw replaces these values below.
    int64_t first = static_cast<int64_t>(a.start), last = static_cast<int64_t>(a.start) + a.count - 1;
    if (a.indexed) {
        const buffer* ib = b.ib.get();
        if (!ib) {
            detail::report(call, "no index buffer bound");
            return false;
        }
        detail::resource_store& s = ib->store();
        const uint32_t size = b.ib_format == format::r32_uint ? 4 : 2;
        // Byte range of the indices used. With buffer offset 100, start 6 and 16-bit indices,
        // begin is 112; 12 indices make end 136. The products are 64-bit, so a huge count cannot
        // wrap back into the buffer.
        const uint64_t begin = b.ib_offset + static_cast<uint64_t>(a.start) * size;
        const uint64_t end = begin + static_cast<uint64_t>(a.count) * size;
        if (end > s.buffer.byte_width) {
            detail::report(call, "index range outside the index buffer");
            return false;
        }
        // The indices are read only when their range can decide something: a negative base may take one
        // below zero, and a vertex buffer may end before the largest index the format can hold.
        const int64_t widest = static_cast<int64_t>(size == 4 ? 0xFFFFFFFFu : 0xFFFFu) + a.base_vertex;
        // If even the largest index the format can hold stays inside every vertex buffer, the
        // actual indices cannot matter and the scan is saved. With 16-bit indices and base vertex
        // 0, vertex buffers of 65536 vertices pass this way. A draw without a layout passes too,
        // as there is nothing to fetch.
        if (a.base_vertex >= 0 && vertex_fault(b, il, a, widest) == nullptr) {
            last = widest;
        } else {
            // Start values that the first index replaces on both sides. At least one index is
            // read, because a zero count has returned already.
            uint32_t lo = 0xFFFFFFFFu, hi = 0;
            // The range check above is what keeps this walk inside the buffer's memory.
            const uint8_t* p = s.sub_data(0) + begin;
            for (uint32_t i = 0; i < a.count; ++i) {
                uint32_t v = 0;
                // Copied byte by byte because the index buffer offset need not be a multiple of
                // the index size, so p may be unaligned.
                if (size == 4) std::memcpy(&v, p + i * 4ull, 4);
                else {
                    uint16_t h;
                    std::memcpy(&h, p + i * 2ull, 2);
                    v = h;
                }
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            // The sum is formed in 64 bits so that a negative result stays visible: a smallest
            // index of 3 with base vertex -5 gives -2 and is rejected. Past this test last is not
            // negative either, as vertex_fault requires.
            first = static_cast<int64_t>(lo) + a.base_vertex;
            last = static_cast<int64_t>(hi) + a.base_vertex;
            if (first < 0) {
                detail::report(call, "base vertex makes a negative vertex index");
                return false;
            }
        }
    }
    // Instance data is checked here too, since vertex_fault goes by start_instance and the
    // instance count for per-instance elements. After the shortcut above, this repeats the test
    // that has just passed.
    if (const layout_element* le = vertex_fault(b, il, a, last)) {
        detail::report(call, b.vb[le->slot] ? "vertex range outside the vertex buffer in slot " + std::to_string(le->slot)
                                            : "no vertex buffer in slot " + std::to_string(le->slot));
        return false;
    }
    // Comes last, as it compares every bound input with every output.
    return hazard_free(call, b, draw_outputs(b), false);
}

bool validate_dispatch(const char* call, const detail::bound_state& b, uint32_t x, uint32_t y, uint32_t z) {
    if (!b.stages[static_cast<uint32_t>(shader_stage::compute)].sh) {
        detail::report(call, "no compute shader bound");
        return false;
    }
    // The limit holds per axis and no product is formed. A size of 0 in an axis passes.
    if (x > kDispatchMax || y > kDispatchMax || z > kDispatchMax) {
        detail::report(call, "dispatch size above 65535 in an axis");
        return false;
    }
    // Only the compute row counts as output here; render targets and draw-side views left bound
    // play no part.
    output_views outputs;
    for (uint32_t i = 0; i < b.cs_uav.end; ++i)
        if (b.cs_uav[i]) outputs.add(b.cs_uav[i].get());
    return hazard_free(call, b, outputs, true);
}

// Predication: a draw is skipped when the predicate has ended and its result equals the value (the
// device evaluates it itself; whether the CPU has read the result does not matter).
bool predicated_away(const detail::bound_state& b) {
    const query* q = b.predicate.get();
    // State 2 means ended and 3 means that get_data has seen the result become ready, so the test
    // lets both through. A query not yet ended, or none at all, never skips a draw.
    if (!q || q->state.load() < 2) return false;
    // With value false, a predicate over zero draws gives false == false and the draw is skipped;
    // one that saw a draw gives true == false and the draw runs.
    return (q->value.load() != 0) == b.predicate_value;
}

}  // namespace

namespace {

enum class draw_call : uint8_t { plain, indexed, instanced, indexed_instanced };
// Indexed by draw_call, so the names must keep the order of the enumerators.
constexpr const char* kDrawCallNames[] = {"draw", "draw_indexed", "draw_instanced", "draw_indexed_instanced"};

// The common path of the four draw methods: log, then either record (deferred) or predicate,
// observe, validate and count (immediate). The order decides which counter a draw ends up in.
void run_draw(context& c, draw_call kind, const draw_args& a) {
    const char* call = kDrawCallNames[static_cast<uint32_t>(kind)];
    // The base vertex is logged as unsigned, so -1 appears as 0xFFFFFFFF. The start instance is
    // not part of the entry.
    detail::note(c, call, {a.count, a.instances, a.start, static_cast<uint32_t>(a.base_vertex)});
    detail::context_state& st = c.state();
    if (detail::is_deferred(c)) {
        // Counts the draw as recorded, with no validation: predication and bindings are judged on
        // the immediate context when the list runs.
        ++st.counters.draws;
        // Replays the same call, so the executing context counts and logs it under its own name.
        detail::record(c, [a, kind](context& t) {
            switch (kind) {
                case draw_call::plain: t.draw(a.count, a.start); break;
                case draw_call::indexed: t.draw_indexed(a.count, a.start, a.base_vertex); break;
                case draw_call::instanced: t.draw_instanced(a.count, a.instances, a.start, a.start_instance); break;
                case draw_call::indexed_instanced:
                    t.draw_indexed_instanced(a.count, a.instances, a.start, a.base_vertex, a.start_instance);
                    break;
            }
        });
        return;
    }
    // A skipped draw is neither observed nor validated, so a predicated draw with bad bindings
    // gives no report.
    if (predicated_away(*st.bound)) {
        ++st.counters.predicated_draws;
        return;
    }
    // Called before validation, so the observer also sees draws that are then rejected.
    control().observe_draw(c);
    if (!validate_draw(call, *st.bound, a)) {
        ++st.counters.rejected_draws;
        return;
    }
    ++st.counters.draws;
    // A running total for queries, kept apart from counters.draws because reset_counters clears
    // that one. A reset between begin and end would otherwise spoil the difference taken in end().
    ++st.draws_issued;
}

}  // namespace

void context::draw(uint32_t vertex_count, uint32_t start_vertex) {
    // The instance count stays 1 from the defaults, which run_draw needs: an instance count of 0
    // would make this an empty draw.
    draw_args a;
    a.count = vertex_count;
    a.start = start_vertex;
    run_draw(*this, draw_call::plain, a);
}

void context::draw_indexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex) {
    draw_args a;
    a.indexed = true;
    a.count = index_count;
    a.start = start_index;
    a.base_vertex = base_vertex;
    run_draw(*this, draw_call::indexed, a);
}

void context::draw_instanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                             uint32_t start_instance) {
    draw_args a;
    a.count = vertex_count;
    a.start = start_vertex;
    a.instances = instance_count;
    a.start_instance = start_instance;
    run_draw(*this, draw_call::instanced, a);
}

void context::draw_indexed_instanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                     int32_t base_vertex, uint32_t start_instance) {
    draw_args a;
    a.indexed = true;
    a.count = index_count;
    a.start = start_index;
    a.base_vertex = base_vertex;
    a.instances = instance_count;
    a.start_instance = start_instance;
    run_draw(*this, draw_call::indexed_instanced, a);
}

void context::dispatch(uint32_t x, uint32_t y, uint32_t z) {
    detail::note(*this, "dispatch", {x, y, z});
    // Counted at recording on this context and again on the immediate context when the list runs
    // and the call passes its checks.
    if (kind_ == kind::deferred) {
        ++state_->counters.dispatches;
        detail::record(*this, [=](context& c) { c.dispatch(x, y, z); });
        return;
    }
    control().observe_dispatch(*this);
    if (!validate_dispatch("dispatch", *state_->bound, x, y, z)) {
        ++state_->counters.rejected_dispatches;
        return;
    }
    ++state_->counters.dispatches;
}

void context::dispatch_indirect(buffer* args, uint32_t offset) {
    detail::note(*this, "dispatch_indirect");
    if (kind_ == kind::deferred) {
        ++state_->counters.dispatches;
        // The arguments are not read while recording. Replay reads them from the held buffer, so
        // the values that count are those in it when the list runs.
        held<buffer> a(args);
        detail::record(*this, [=](context& c) { c.dispatch_indirect(a.get(), offset); });
        return;
    }
    control().observe_dispatch(*this);
    // The null test comes first because the others read the buffer's store. The call needs three
    // 32-bit sizes, 12 bytes, from the offset on: a 16-byte buffer allows offsets 0 and 4. The sum
    // is 64-bit, so an offset near the top of the range cannot wrap.
    if (!args || !(args->store().misc & misc::draw_indirect_args) || offset % 4 != 0 ||
        static_cast<uint64_t>(offset) + 12 > args->store().buffer.byte_width) {
        detail::report("dispatch_indirect", "argument buffer missing, not marked for indirect arguments or too small");
        ++state_->counters.rejected_dispatches;
        return;
    }
    uint32_t xyz[3];
    std::memcpy(xyz, args->store().sub_data(0) + offset, sizeof xyz);
    // The sizes from the buffer go through the same limits as direct ones, and messages carry this
    // call's name.
    if (!validate_dispatch("dispatch_indirect", *state_->bound, xyz[0], xyz[1], xyz[2])) {
        ++state_->counters.rejected_dispatches;
        return;
    }
    ++state_->counters.dispatches;
}

// ---- queries and predication ----

namespace {

// A steady clock never runs backwards, but its zero point is arbitrary, so only differences
// between two timestamps mean anything.
uint64_t now_ns() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

}  // namespace

void context::begin(query* q) {
    detail::note(*this, "begin");
    if (!q) return;
    query_desc d;
    q->get_desc(&d);
    // These two have no span to measure; end() alone completes them and does not ask for a begin.
    if (d.query == query_type::event || d.query == query_type::timestamp) {
        detail::report("begin", "event and timestamp queries are only ended");
        return;
    }
    if (kind_ == kind::deferred) {
        held<query> h(q);
        detail::record(*this, [=](context& c) { c.begin(h.get()); });
        return;
    }
    // The starting total goes in before state 1 marks the query as open. Beginning an ended query
    // again reopens it, and its old result can no longer be fetched.
    q->draws_at_begin.store(state_->draws_issued);
    q->state.store(1);
}

void context::end(query* q) {
    detail::note(*this, "end");
    if (!q) return;
    // Whether the query was begun is not checked while recording; the replayed call checks it on
    // the immediate context.
    if (kind_ == kind::deferred) {
        held<query> h(q);
        detail::record(*this, [=](context& c) { c.end(h.get()); });
        return;
    }
    query_desc d;
    q->get_desc(&d);
    const bool bracketed = d.query != query_type::event && d.query != query_type::timestamp;
    // Covers both a query never begun and one ended twice: after the first end the state is 2, so
    // the second is refused and the result stays.
    if (bracketed && q->state.load() != 1) {
        detail::report("end", "query ended without begin");
        return;
    }
    // Draws issued since begin: 40 at begin and 43 now give 3. Rejected and predicated draws are
    // not in the total. Event and timestamp queries do not use the difference.
    const uint64_t draws = state_->draws_issued - q->draws_at_begin.load();
    switch (d.query) {
        case query_type::event: q->value.store(1); break;
        case query_type::timestamp: q->value.store(now_ns()); break;
        // The occlusion result is the number of accepted draws, not of samples; the predicate form
        // keeps only whether there were any.
        case query_type::occlusion: q->value.store(draws); break;
        case query_type::occlusion_predicate: q->value.store(draws != 0); break;
        default: q->value.store(0); break;
    }
    // Value and poll count are stored before state 2, because get_data and predication take that
    // state as the sign that the rest is in place.
    q->polls_left.store(control().query_latency());
    q->state.store(2);
}

// Polls a query. It returns s_false while the result is pending, and errors for a null query, a
// deferred context, a wrong size or a query still open. With null data it only polls, and the size
// is then not checked.
result context::get_data(query* q, void* data, uint32_t size, uint32_t flags) {
    (void)flags;
    if (!q) return e_invalidarg;
    if (kind_ == kind::deferred) return error_invalid_call;
    if (data && size != q->data_size()) return e_invalidarg;
    const uint32_t st = q->state.load();
    if (st == 1) return error_invalid_call;
    // A query never begun nor ended counts as not ready, whereas one that is open is an error.
    if (st == 0) return s_false;
    if (control().query_never_completes()) return s_false;
    if (st == 2) {
        // Simulates a result that arrives late. With a latency of 2, the first two polls return
        // s_false and count down; the third moves the query to state 3, and later polls skip the
        // countdown.
        uint32_t left = q->polls_left.load();
        if (left > 0) {
            q->polls_left.store(left - 1);
            return s_false;
        }
        q->state.store(3);
    }
    if (!data) return ok;
    query_desc d;
    q->get_desc(&d);
    switch (d.query) {
        case query_type::event:
        case query_type::occlusion_predicate:
        case query_type::so_overflow_predicate: {
            // Delivered as a 32-bit 0 or 1; the size test above has made sure that the caller's
            // size is that of the query's data.
            const int32_t v = q->value.load() != 0;
            std::memcpy(data, &v, 4);
            break;
        }
        case query_type::occlusion:
        case query_type::timestamp: {
            const uint64_t v = q->value.load();
            std::memcpy(data, &v, 8);
            break;
        }
        case query_type::timestamp_disjoint: {
            query_data_timestamp_disjoint v;
            // Must match the unit of now_ns(), since callers divide timestamp differences by it.
            v.frequency = 1000000000ull;  // timestamps count nanoseconds
            v.disjoint = 0;
            std::memcpy(data, &v, sizeof v);
            break;
        }
        default:
            std::memset(data, 0, size);
            break;
    }
    return ok;
}

void context::set_predication(query* predicate, bool value) {
    changed(*this, "set_predication");
    // A null predicate is valid and ends predication, as predicated_away never skips a draw
    // without a query. A query of another type is refused and the earlier predicate stays.
    if (predicate) {
        query_desc d;
        predicate->get_desc(&d);
        if (d.query != query_type::occlusion_predicate && d.query != query_type::so_overflow_predicate) {
            detail::report("set_predication", "query is not a predicate");
            return;
        }
    }
    // Unlike begin and end, this does not return after recording: the predicate is bound state and
    // must be in the copy that finish_command_list may take.
    if (kind_ == kind::deferred) {
        held<query> h(predicate);
        detail::record(*this, [=](context& c) { c.set_predication(h.get(), value); });
    }
    state_->bound->predicate = predicate;
    state_->bound->predicate_value = value;
}

// ---- command lists ----

result context::finish_command_list(bool restore_deferred_state, command_list** out) {
    detail::note(*this, "finish_command_list");
    if (!out) return e_invalidarg;
    *out = nullptr;
    // Past this point the caller's pointer is already null, so each failure below leaves it null.
    if (kind_ != kind::deferred) return error_invalid_call;
    // Checked before anything is moved out, so a failed call leaves the recording whole; once the
    // resource is unmapped the list can be finished.
    for (auto& [res, shadow] : state_->shadows)
        if (shadow.mapped) {
            detail::report("finish_command_list", "resource still mapped when the list was finished");
            return error_invalid_call;
        }
    auto* list = new command_list(device_);
    list->data().commands = std::move(state_->recording->commands);
    // The commands were moved into the list, so a fresh recording takes their place. This must
    // come before the restore command below, which belongs to the next list.
    state_->recording = std::make_unique<detail::command_list_data>();
    // The shadows and their holds belong to the recording just finished, so the next one starts
    // with none.
    state_->shadows.clear();
    state_->shadow_holds.clear();
    if (restore_deferred_state) {
        // The next list starts from the state this one ended with.
        auto saved = std::make_shared<detail::bound_state>(*state_->bound);
        // Becomes the first command of the next list. Execution starts each list from reset
        // bindings, so without it the next list would lack the bindings this context still shows.
        // The copy is separate, because the context's own bindings change as recording goes on.
        detail::record(*this, [saved](context& c) { *c.state().bound = *saved; });
    } else {
        state_->bound->reset();
    }
    *out = list;
    return ok;
}

void context::execute_command_list(command_list* list, bool restore_state) {
    detail::note(*this, "execute_command_list");
    if (!list) return;
    if (kind_ == kind::deferred) {
        detail::report("execute_command_list", "command lists run on the immediate context");
        return;
    }
    if (list->data().executed) {
        detail::report("execute_command_list", "command list executed a second time");
        return;
    }
    // Set before the first command runs, so the list counts as used from here on and a second call
    // is refused.
    list->data().executed = true;
    std::unique_ptr<detail::bound_state> saved;
    // The copy has to be taken before the reset below, which wipes the caller's bindings.
    if (restore_state) saved = std::make_unique<detail::bound_state>(*state_->bound);
    // A list sees none of the bindings made on the immediate context; it depends only on what it
    // sets itself.
    state_->bound->reset();
    // Each command calls the public method again on this context, so draws in the list are logged,
    // predicated, validated and counted like direct ones.
    for (const detail::command& c : list->data().commands) c(*this);
    // The list's own bindings never stay behind: either the caller's come back or everything is
    // reset.
    if (saved)
        state_->bound = std::move(saved);
    else
        state_->bound->reset();
    ++state_->counters.command_lists_executed;
}

// ---- counters and log ----

context_counters context::counters() const { return state_->counters; }
// Leaves draws_issued alone, so an open occlusion query still ends with the right number.
void context::reset_counters() { state_->counters = context_counters{}; }
// Switching off also drops the entries, so read the log first. Switching on keeps what is there.
// While it is on, unbinds_nothing steps aside so that empty unbinds are logged too.
void context::enable_call_log(bool on) {
    state_->log_on = on;
    if (!on) clear_call_log();
}
// Names and arguments are parallel arrays with one index for both, so they are always cleared
// together.
void context::clear_call_log() {
    state_->log.clear();
    state_->log_args.clear();
}
// Gives 0 for an entry or argument out of range, which cannot be told from a logged 0;
// call_log_size gives the valid range.
uint32_t context::call_log_arg(size_t i, uint32_t n) const {
    return i < state_->log_args.size() && n < kCallLogArgs ? state_->log_args[i][n] : 0;
}
size_t context::call_log_size() const { return state_->log.size(); }
// Null past the end, so a caller can walk the log until null. The text belongs to the log entry:
// copy it if it is needed after the log is cleared or more calls are logged.
const char* context::call_log_entry(size_t i) const {
    return i < state_->log.size() ? state_->log[i].c_str() : nullptr;
}

}  // namespace plat::gpu
