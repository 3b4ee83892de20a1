// The device: creation, shared state objects, shaders, input layouts, queries, deferred contexts,
// capability checks and the debug message filter.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/gpu/control.h"
#include "platform/gpu/display.h"
#include "platform/gpu/gpu_internal.h"
#include "platform/gpu/reflection.h"

namespace plat::gpu {

// ---- device ----

device::device(adapter* owner_adapter, uint32_t flags, feature_level level)
    : data_(new detail::device_data), adapter_(owner_adapter), flags_(flags), level_(level) {
    // The device holds its adapter for its whole life and lets it go last in the destructor. The
    // adapter may be null, which get_adapter() answers with e_fail.
    if (adapter_) adapter_->hold();
    data_->immediate = new context(this, context::kind::immediate);
}

device::~device() {
    // The immediate context goes first, while data_ and the adapter still exist. The queue is let
    // go before data_, because the pointer to it lives there.
    delete data_->immediate;
    if (data_->queue) data_->queue->unhold();
    delete data_;
    if (adapter_) adapter_->unhold();
}

uint32_t device::release() { return object::release(); }

void device::on_public_released() {
    // Bindings of the immediate context hold device children, which hold the device: let them go.
    data_->immediate->clear_state();
}

void device::get_immediate_context(context** out) {
    if (!out) return;
    // The reference is counted on the device, which owns the immediate context and deletes it in
    // its destructor; a caller that holds the context so keeps the device alive.
    add_ref();
    *out = data_->immediate;
}

result device::get_adapter(adapter** out) {
    if (!out) return e_invalidarg;
    *out = adapter_;
    if (!adapter_) return e_fail;
    adapter_->add_ref();
    return ok;
}

result device::set_maximum_frame_latency(uint32_t frames) {
    if (frames > 16) return e_invalidarg;
    // Zero means back to 3 frames; 1 to 16 are taken as given and 17 or more are refused above.
    data_->max_frame_latency = frames == 0 ? 3 : frames;
    return ok;
}

result device::get_maximum_frame_latency(uint32_t* frames) const {
    if (!frames) return e_invalidarg;
    *frames = data_->max_frame_latency;
    return ok;
}

result create_device(adapter* on_adapter, driver_type type, uint32_t flags, const feature_level* levels,
                     uint32_t level_count, device** out_device, feature_level* out_level, context** out_context) {
    // Both outputs are cleared before any check, so each failing return leaves them null.
    // out_level is written only after all checks have passed.
    if (out_device) *out_device = nullptr;
    if (out_context) *out_context = nullptr;
    if (type != driver_type::hardware && type != driver_type::unknown) return error_unsupported;
    // Without a hardware driver type the adapter decides, so it must be given.
    if (type == driver_type::unknown && !on_adapter) return e_invalidarg;
    feature_level chosen = feature_level::level_11_0;
    // Takes the first usable entry in the caller's order, not the highest: level_9_1 listed before
    // level_11_0 gives level_9_1. Entries outside that range are skipped, and with no list the
    // device gets level_11_0.
    if (levels && level_count) {
        bool found = false;
        for (uint32_t i = 0; i < level_count && !found; ++i) {
            if (static_cast<uint32_t>(levels[i]) <= static_cast<uint32_t>(feature_level::level_11_0) &&
                static_cast<uint32_t>(levels[i]) >= static_cast<uint32_t>(feature_level::level_9_1)) {
                chosen = levels[i];
                found = true;
            }
        }
        if (!found) return error_unsupported;
    }
    // The lasting knob is asked before the counted one, so while it is on no counted failure is
    // used up. Both come after the argument checks, so a malformed call uses up none either.
    const result knob = control().device_creation_failure();
    if (failed(knob)) return knob;
    if (const result refused = control().take_device_creation_failure(); failed(refused)) return refused;

    adapter* a = on_adapter;
    if (a) {
        // This reference balances the one enum_adapters() hands out in the other branch, so both
        // paths release the adapter in the same way below.
        a->add_ref();
    } else {
        factory* f = nullptr;
        create_factory(&f);
        const result r = f->enum_adapters(0, &a);
        f->release();
        if (failed(r)) return error_unsupported;
    }
    if (out_level) *out_level = chosen;
    // Without an output the call is a trial run: the level is reported and s_false returned, but
    // no device is made or counted.
    if (!out_device) {
        a->release();
        return s_false;
    }
    auto* d = new device(a, flags, chosen);
    // The constructor took its own hold on the adapter, so the local reference can go now;
    // releasing it before the device exists could free the adapter.
    a->release();
    control().count_device();
    *out_device = d;
    // The caller then owes two releases, one for the device and one for the context.
    if (out_context) d->get_immediate_context(out_context);
    return ok;
}

// ---- state objects ----

state_object::state_object(device* owner, uint32_t kind, const void* desc, uint32_t size)
    : device_(owner), kind_(kind), key_size_(size) {
    // Holds the device, since release() needs its lock and table. The copied description is the
    // same byte key the table uses, which lets release() find the entry again.
    device_->hold();
    std::memcpy(key_, desc, size);
}

state_object::~state_object() { device_->unhold(); }

uint32_t state_object::release() {
    // The shared table is consulted under the lock, so a state found there is never one being released.
    device* d = device_;
    // The last release can delete this state, and its destructor lets go of the device. The extra
    // hold keeps the device, and with it the mutex locked below, alive until the lock is released;
    // d is a local because device_ may be gone by then.
    d->hold();
    uint32_t n;
    {
        std::lock_guard<std::mutex> g(d->data().state_lock);
        uint64_t cur = counts_.load();
        // The low 32 bits of counts_ are the count tested here; 1 means this call drops the last
        // one. The entry must leave the table first, or shared_state() could hand out a dead
        // object.
        if (static_cast<uint32_t>(cur) == 1) {
            detail::state_cache_key k{kind_, std::vector<uint8_t>(key_, key_ + key_size_)};
            auto it = d->data().states.find(k);
            // Checking the pointer as well as the key leaves another object's entry alone.
            if (it != d->data().states.end() && it->second == this) d->data().states.erase(it);
        }
        n = object::release();
    }
    d->unhold();
    return n;
}

namespace {

// Description bytes compared as keys: padding is cleared by value-initialising before copying fields.
template <class Desc>
std::vector<uint8_t> key_bytes(const Desc& d) {
    std::vector<uint8_t> k(sizeof(Desc));
    std::memcpy(k.data(), &d, sizeof(Desc));
    return k;
}

// Finds or makes the one object for a description. The kind is part of the key, so descriptions of
// different types with equal bytes stay apart and the static_cast matches the stored type. The
// desc must have been through clean() first.
template <class State, class Desc>
result shared_state(device* dev, uint32_t kind, const Desc& desc, State** out) {
    if (!out) return s_false;
    detail::device_data& dd = dev->data();
    detail::state_cache_key k{kind, key_bytes(desc)};
    // Held from the lookup to the insertion, so two threads asking for the same state get one
    // object, and state_object::release() cannot drop the found one before add_ref().
    std::lock_guard<std::mutex> g(dd.state_lock);
    auto it = dd.states.find(k);
    if (it != dd.states.end()) {
        it->second->add_ref();
        *out = static_cast<State*>(it->second);
        return ok;
    }
    auto* s = new State(dev, desc);
    // The table keeps a bare pointer without a reference; otherwise no state would ever reach its
    // last release. state_object::release() removes the entry instead.
    dd.states.emplace(std::move(k), s);
    *out = s;
    return ok;
}

// Accepts 1 to 11 and 14 to 19. Zero fails here as in the three checks below, so a field left at
// zero is caught.
bool blend_value_ok(uint32_t v) { return v >= 1 && v <= 19 && v != 12 && v != 13; }
bool blend_op_ok(uint32_t v) { return v >= 1 && v <= 5; }
bool compare_ok(uint32_t v) { return v >= 1 && v <= 8; }
bool stencil_op_ok(uint32_t v) { return v >= 1 && v <= 8; }

// Copies a description field by field into a zeroed record, so that padding never differs.
blend_desc clean(const blend_desc& d) {
    blend_desc c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.alpha_to_coverage_enable = d.alpha_to_coverage_enable;
    c.independent_blend_enable = d.independent_blend_enable;
    // As a result, two descriptions without independent blending that differ only in targets 1 to
    // 7 give equal keys and share one state.
    for (int i = 0; i < 8; ++i) {
        // Without independent blending every target follows target 0.
        const render_target_blend_desc& s = d.independent_blend_enable ? d.render_target[i] : d.render_target[0];
        render_target_blend_desc& t = c.render_target[i];
        t.blend_enable = s.blend_enable;
        t.src_blend = s.src_blend;
        t.dest_blend = s.dest_blend;
        t.blend_op = s.blend_op;
        t.src_blend_alpha = s.src_blend_alpha;
        t.dest_blend_alpha = s.dest_blend_alpha;
        t.blend_op_alpha = s.blend_op_alpha;
        t.render_target_write_mask = s.render_target_write_mask;
    }
    return c;
}
depth_stencil_desc clean(const depth_stencil_desc& d) {
    depth_stencil_desc c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.depth_enable = d.depth_enable;
    c.depth_write_mask = d.depth_write_mask;
    c.depth_func = d.depth_func;
    c.stencil_enable = d.stencil_enable;
    c.stencil_read_mask = d.stencil_read_mask;
    c.stencil_write_mask = d.stencil_write_mask;
    c.front_face = d.front_face;
    c.back_face = d.back_face;
    return c;
}
rasterizer_desc clean(const rasterizer_desc& d) {
    rasterizer_desc c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.fill_mode = d.fill_mode;
    c.cull_mode = d.cull_mode;
    c.front_counter_clockwise = d.front_counter_clockwise;
    c.depth_bias = d.depth_bias;
    c.depth_bias_clamp = d.depth_bias_clamp;
    c.slope_scaled_depth_bias = d.slope_scaled_depth_bias;
    c.depth_clip_enable = d.depth_clip_enable;
    c.scissor_enable = d.scissor_enable;
    c.multisample_enable = d.multisample_enable;
    c.antialiased_line_enable = d.antialiased_line_enable;
    return c;
}
sampler_desc clean(const sampler_desc& d) {
    sampler_desc c;
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c = d;
    return c;
}

}  // namespace

result device::create_blend_state(const blend_desc* desc, blend_state** out) {
    if (!desc) return e_invalidarg;
    const blend_desc d = clean(*desc);
    for (const render_target_blend_desc& t : d.render_target) {
        // Factors and operations of a target that does not blend are not checked, so they may be
        // zero. They still belong to the key: two states that differ only there are separate
        // objects.
        if (!t.blend_enable) continue;
        if (!blend_value_ok(t.src_blend) || !blend_value_ok(t.dest_blend) || !blend_value_ok(t.src_blend_alpha) ||
            !blend_value_ok(t.dest_blend_alpha) || !blend_op_ok(t.blend_op) || !blend_op_ok(t.blend_op_alpha))
            return e_invalidarg;
    }
    // The second argument is the kind. Each create function passes its own number, 0 to 3, and a
    // new state type needs one not used yet.
    return shared_state<blend_state>(this, 0, d, out);
}

result device::create_depth_stencil_state(const depth_stencil_desc* desc, depth_stencil_state** out) {
    if (!desc) return e_invalidarg;
    const depth_stencil_desc d = clean(*desc);
    // The compare function must be valid even with depth_enable off; the stencil fields of both
    // faces are likewise checked whatever stencil_enable says.
    if (d.depth_write_mask > 1 || !compare_ok(d.depth_func)) return e_invalidarg;
    for (const depth_stencilop_desc& f : {d.front_face, d.back_face})
        if (!stencil_op_ok(f.stencil_fail_op) || !stencil_op_ok(f.stencil_depth_fail_op) ||
            !stencil_op_ok(f.stencil_pass_op) || !compare_ok(f.stencil_func))
            return e_invalidarg;
    return shared_state<depth_stencil_state>(this, 1, d, out);
}

result device::create_rasterizer_state(const rasterizer_desc* desc, rasterizer_state** out) {
    if (!desc) return e_invalidarg;
    const rasterizer_desc d = clean(*desc);
    if (d.fill_mode < 2 || d.fill_mode > 3 || d.cull_mode < 1 || d.cull_mode > 3) return e_invalidarg;
    return shared_state<rasterizer_state>(this, 2, d, out);
}

result device::create_sampler_state(const sampler_desc* desc, sampler_state** out) {
    if (!desc) return e_invalidarg;
    const sampler_desc d = clean(*desc);
    for (uint32_t a : {d.address_u, d.address_v, d.address_w})
        if (a < 1 || a > 5) return e_invalidarg;
    // Equal min_lod and max_lod pass. The comparison function is checked for every sampler,
    // whatever its filter.
    if (d.max_anisotropy > 16 || !compare_ok(d.comparison_func) || d.min_lod > d.max_lod) return e_invalidarg;
    return shared_state<sampler_state>(this, 3, d, out);
}

// ---- shaders and input layouts ----

namespace {

// Inputs that the input assembler must feed: every input parameter that is not a system value.
int count_assembler_inputs(const void* bytes, size_t size) {
    // Returns -1 when the bytecode cannot be read, which keeps that case apart from 0, a shader
    // that needs no vertex data.
    shader_reflection* r = nullptr;
    if (failed(reflect_shader(bytes, size, &r))) return -1;
    shader_desc d;
    r->get_desc(&d);
    int n = 0;
    for (uint32_t i = 0; i < d.input_parameters; ++i) {
        signature_parameter_desc p;
        r->get_input_parameter_desc(i, &p);
        if (p.system_value_type == 0) ++n;
    }
    r->release();
    return n;
}

}  // namespace

shader::shader(device* owner, shader_stage stage, const void* bytecode, size_t size)
    : device_(owner), stage_(stage), bytes_(new uint8_t[size]), size_(size) {
    // The bytecode is copied, so the caller may free its buffer once the shader is made. Inputs
    // are counted for the vertex stage alone, as no other stage is fed by the input assembler.
    device_->hold();
    std::memcpy(bytes_, bytecode, size);
    if (stage == shader_stage::vertex) assembler_inputs_ = count_assembler_inputs(bytes_, size_);
}

shader::~shader() {
    delete[] bytes_;
    device_->unhold();
}

namespace {

// Checks that there are bytes, not what they say: unreadable bytecode still makes a shader, and
// for a vertex shader its input count is then -1. A null out returns s_false after the argument
// check and makes nothing.
result make_shader(device* d, shader_stage stage, const void* bytecode, size_t size, shader** out) {
    if (!bytecode || size == 0) return e_invalidarg;
    if (!out) return s_false;
    *out = new shader(d, stage, bytecode, size);
    return ok;
}

}  // namespace

// The six create functions differ in the stage they pass on; checks and ownership are those of
// make_shader().
result device::create_vertex_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::vertex, b, n, out);
}
result device::create_hull_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::hull, b, n, out);
}
result device::create_domain_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::domain, b, n, out);
}
result device::create_geometry_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::geometry, b, n, out);
}
result device::create_pixel_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::pixel, b, n, out);
}
result device::create_compute_shader(const void* b, size_t n, shader** out) {
    return make_shader(this, shader_stage::compute, b, n, out);
}

input_layout::input_layout(device* owner, const layout_element* elements, uint32_t count)
    : device_(owner), count_(count) {
    device_->hold();
    // The copy does not check count itself; create_input_layout() has already refused more than
    // kMaxInputElements.
    std::copy(elements, elements + count, elements_);
}

input_layout::~input_layout() { device_->unhold(); }

result device::create_input_layout(const input_element_desc* elements, uint32_t count, const void* bytecode,
                                   size_t size, input_layout** out) {
    if (count > kMaxInputElements || (count && !elements) || !bytecode || size == 0) return e_invalidarg;
    layout_element le[kMaxInputElements];
    // The end of the last element placed in each vertex slot, kept per slot so that interleaved
    // slots append independently.
    uint32_t slot_end[kVertexInputSlots] = {};
    for (uint32_t i = 0; i < count; ++i) {
        const input_element_desc& e = elements[i];
        if (!e.semantic_name || e.input_slot >= kVertexInputSlots || e.input_slot_class > 1) return e_invalidarg;
        // valid_format() comes first, so info_of() is asked about known formats only.
        if (!valid_format(e.format) || !(info_of(e.format).support & format_support::ia_vertex_buffer) ||
            control().format_unsupported(e.format))
            return e_invalidarg;
        // A per-vertex element has no step rate, so a value other than 0 is refused.
        if (e.input_slot_class == 0 && e.instance_data_step_rate != 0) return e_invalidarg;
        le[i].slot = e.input_slot;
        // An appended element starts where the previous one in its slot ended. For slot 0 with
        // sizes 12, 8 and 4, all appended, the offsets are 0, 12 and 20.
        le[i].offset = e.aligned_byte_offset == kAppendAlignedElement ? slot_end[e.input_slot] : e.aligned_byte_offset;
        le[i].size = info_of(e.format).bytes;
        le[i].per_instance = e.input_slot_class == 1;
        le[i].step_rate = e.instance_data_step_rate;
        // Explicit offsets move the end too: a 4-byte element placed at 32 makes the next appended
        // one start at 36.
        slot_end[e.input_slot] = le[i].offset + le[i].size;
        // A semantic is a name, compared without regard to case, plus an index. "Position" 0 and
        // "POSITION" 0 clash, while indexes 0 and 1 of one name do not. The loop looks at earlier
        // elements, whose names have already been checked for null.
        for (uint32_t j = 0; j < i; ++j)
            if (strcasecmp(elements[j].semantic_name, e.semantic_name) == 0 &&
                elements[j].semantic_index == e.semantic_index)
                return e_invalidarg;
    }
    // When the vertex stage's inputs can be read, each one must be fed by an element.
    shader_reflection* r = nullptr;
    // Bytecode that cannot be reflected skips this check, and the layout is accepted on its
    // elements alone. Elements that no shader input uses are allowed.
    if (succeeded(reflect_shader(bytecode, size, &r))) {
        shader_desc sd;
        r->get_desc(&sd);
        bool fed = true;
        // Stops at the first input without an element. fed starts true so that a shader with no
        // inputs passes.
        for (uint32_t i = 0; i < sd.input_parameters && fed; ++i) {
            signature_parameter_desc p;
            r->get_input_parameter_desc(i, &p);
            // System values do not come from vertex buffers and need no element.
            if (p.system_value_type != 0) continue;
            fed = false;
            for (uint32_t j = 0; j < count; ++j)
                if (strcasecmp(elements[j].semantic_name, p.semantic_name) == 0 &&
                    elements[j].semantic_index == p.semantic_index)
                    fed = true;
        }
        r->release();
        if (!fed) return e_invalidarg;
    }
    // Reached after every check, so a null out validates the layout and returns s_false.
    if (!out) return s_false;
    *out = new input_layout(this, le, count);
    return ok;
}

// ---- queries ----

query::query(device* owner, const query_desc& desc) : device_(owner), desc_(desc) { device_->hold(); }
query::~query() { device_->unhold(); }

// The result size in bytes for each query type. The return after the switch answers 0 for a value
// that no case names.
uint32_t query::data_size() const {
    switch (desc_.query) {
        case query_type::event: return 4;
        case query_type::occlusion: return 8;
        case query_type::timestamp: return 8;
        case query_type::timestamp_disjoint: return sizeof(query_data_timestamp_disjoint);
        case query_type::pipeline_statistics: return 88;
        case query_type::occlusion_predicate: return 4;
        case query_type::so_statistics: return 16;
        case query_type::so_overflow_predicate: return 4;
    }
    return 0;
}

result device::create_query(const query_desc* desc, query** out) {
    // Bit 0 is the one misc flag accepted.
    if (!desc || static_cast<uint32_t>(desc->query) > 7 || (desc->misc_flags & ~1u)) return e_invalidarg;
    if (!out) return s_false;
    // Asked last, so calls with bad arguments or a null out do not count towards the planned
    // failure.
    if (const result refused = control().take_query_creation_failure(); failed(refused)) return refused;
    *out = new query(this, *desc);
    return ok;
}

result device::create_predicate(const query_desc* desc, query** out) {
    if (!desc || (desc->query != query_type::occlusion_predicate && desc->query != query_type::so_overflow_predicate))
        return e_invalidarg;
    // Goes through create_query(), so a predicate counts as one creation for
    // fail_query_creation_after().
    return create_query(desc, out);
}

command_list::command_list(device* owner) : device_(owner), data_(new detail::command_list_data) {
    device_->hold();
}
command_list::~command_list() {
    // The recorded commands go before the hold on the device, so anything they refer to is let go
    // while the device still exists.
    delete data_;
    device_->unhold();
}
uint32_t command_list::command_count() const { return static_cast<uint32_t>(data_->commands.size()); }

result device::create_deferred_context(uint32_t flags, context** out) {
    if (flags != 0) return e_invalidarg;
    // A device made for a single thread has no deferred contexts. This is checked before out, so
    // such a device gives the error even for a null out.
    if (flags_ & create_device_flag::singlethreaded) return error_invalid_call;
    if (!out) return s_false;
    *out = new context(this, context::kind::deferred);
    return ok;
}

// ---- capabilities ----

result device::check_format_support(gpu::format fmt, uint32_t* support) const {
    // The result is zeroed before the format is checked, so a failed call reports no support. A
    // known format with no support bits fails as well.
    if (!support) return e_invalidarg;
    *support = 0;
    if (!valid_format(fmt) || control().format_unsupported(fmt)) return e_fail;
    *support = info_of(fmt).support;
    return *support ? ok : e_fail;
}

result device::check_multisample_quality_levels(gpu::format fmt, uint32_t sample_count, uint32_t* levels) const {
    if (!levels) return e_invalidarg;
    *levels = 0;
    // An unusable format is not an error here: the call succeeds with 0 levels.
    if (!valid_format(fmt) || control().format_unsupported(fmt)) return ok;
    // One sample gives 1 level whatever the knob says. Counts of 2, 4 and 8 take the knob's value
    // if the format can be a multisampled target. Others up to 32, such as 3 or 16, succeed with 0
    // levels; 0 and anything above 32 are invalid.
    if (sample_count == 1) {
        *levels = 1;
    } else if ((sample_count == 2 || sample_count == 4 || sample_count == 8) &&
               (info_of(fmt).support & format_support::multisample_rendertarget)) {
        *levels = control().multisample_quality_levels();
    } else if (sample_count == 0 || sample_count > 32) {
        return e_invalidarg;
    }
    return ok;
}

result device::check_feature_support(feature f, void* data, uint32_t size) const {
    if (!data) return e_invalidarg;
    if (f == feature::threading) {
        // The size must match exactly, since the whole structure is copied into the caller's
        // buffer.
        if (size != sizeof(feature_data_threading)) return e_invalidarg;
        feature_data_threading t;
        t.driver_concurrent_creates = 1;
        t.driver_command_lists = 1;
        std::memcpy(data, &t, sizeof t);
        return ok;
    }
    return e_invalidarg;
}

// ---- debug message filter ----

result device::query_info_queue(info_queue** out) {
    if (!out) return e_invalidarg;
    *out = nullptr;
    if (!(flags_ & create_device_flag::debug)) return e_nointerface;
    // Held while the queue is made, so two threads asking first at the same time get the same one.
    std::lock_guard<std::mutex> g(data_->queue_lock);
    if (!data_->queue) {
        data_->queue = new info_queue(this);
        // The hold is taken before the creation reference is released; the other way round, the
        // new queue would lose its last reference and be destroyed. The caller's reference is
        // added separately below, on every call.
        data_->queue->hold();  // the device keeps it until it goes
        data_->queue->release();
        // The queue refers back to the device without holding it: the device outlives it.
    }
    data_->queue->add_ref();
    *out = data_->queue;
    return ok;
}

info_queue::info_queue(device* owner) : device_(owner) {}
info_queue::~info_queue() = default;

result info_queue::add_storage_deny_ids(const uint32_t* ids, uint32_t count) {
    if (count && !ids) return e_invalidarg;
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    // Ids are appended without looking for duplicates, which changes nothing for a search that
    // stops at the first match. An empty list may come with a null pointer.
    d.denied_ids.insert(d.denied_ids.end(), ids, ids + count);
    return ok;
}

result info_queue::set_break_on_id(uint32_t id, bool on) {
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    // Looking first keeps each id in the list at most once, so a single erase is enough to switch
    // it off, and repeating a call has no effect.
    auto it = std::find(d.break_ids.begin(), d.break_ids.end(), id);
    if (on && it == d.break_ids.end()) d.break_ids.push_back(id);
    if (!on && it != d.break_ids.end()) d.break_ids.erase(it);
    return ok;
}

// Takes queue_lock itself, so it must not be called by code that already holds it.
bool info_queue::is_denied(uint32_t id) const {
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    return std::find(d.denied_ids.begin(), d.denied_ids.end(), id) != d.denied_ids.end();
}

bool info_queue::breaks_on(uint32_t id) const {
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    return std::find(d.break_ids.begin(), d.break_ids.end(), id) != d.break_ids.end();
}

bool info_queue::add_message(uint32_t id, const char* /*text*/) {
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    // Searches the list directly instead of calling is_denied(), which would lock the same mutex a
    // second time on this thread. The return value tells whether the message was stored; storing
    // means counting, as the text is not kept.
    if (std::find(d.denied_ids.begin(), d.denied_ids.end(), id) != d.denied_ids.end()) return false;
    ++d.stored_messages;
    return true;
}

uint64_t info_queue::stored_message_count() const {
    detail::device_data& d = device_->data();
    std::lock_guard<std::mutex> g(d.queue_lock);
    // Counts the messages that passed the deny list; denying an id later does not take back those
    // already counted.
    return d.stored_messages;
}

}  // namespace plat::gpu
