// The headless graphics device: reference-counted device objects (resources, views, states, shaders,
// input layouts, queries, command lists), the device that creates them and the immediate and deferred
// contexts that bind, draw, copy and map. Resources own real memory; draws are validated, not rasterised.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/gpu/gpu_types.h"

namespace plat::gpu {

class device;
class context;
class adapter;

// Arguments the call log keeps per call.
constexpr uint32_t kCallLogArgs = 4;

namespace detail {
struct private_store;
struct resource_store;
struct context_state;
struct command_list_data;
struct device_data;
}  // namespace detail

// Base of every object: a public reference count (add_ref / release; the object dies when the count
// reaches 0 and nothing inside the device still uses it) and private data stored under a GUID.
class object {
public:
    object(const object&) = delete;
    object& operator=(const object&) = delete;

    virtual uint32_t add_ref();
    virtual uint32_t release();
    virtual uint32_t ref_count() const;

    // A size of 0 or null data removes the entry.
    result set_private_data(const guid& id, uint32_t size, const void* data);
    // *size in: capacity of data; out: the stored size. error_not_found when absent, error_more_data
    // when data is too small (then only *size is set).
    result get_private_data(const guid& id, uint32_t* size, void* data) const;

    // Internal references held by bindings, views and recorded lists: they keep the object alive but
    // do not appear in the count that callers see. Inline: every change of a binding takes or drops one.
    void hold(uint32_t n = 1) { counts_.fetch_add(kInternalOne * n, std::memory_order_relaxed); }
    void unhold(uint32_t n = 1) {
        if (counts_.fetch_sub(kInternalOne * n, std::memory_order_acq_rel) == kInternalOne * n) delete this;
    }

protected:
    static constexpr uint64_t kInternalOne = 1ull << 32;  // one internal reference in counts_

    object();
    virtual ~object();
    // Runs once the public count reaches 0 (internal holders may remain).
    virtual void on_public_released() {}

    std::atomic<uint64_t> counts_;  // public count in bits 0-31, internal in 32-63

private:
    mutable std::atomic<detail::private_store*> private_{nullptr};
};

class resource : public object {
public:
    resource_dimension dimension() const;
    device* get_device() const { return device_; }
    detail::resource_store& store() const { return *store_; }

protected:
    resource(device* owner, detail::resource_store* store);
    ~resource() override;
    void on_public_released() override;

private:
    device* device_;
    detail::resource_store* store_;
};

class buffer : public resource {
public:
    void get_desc(buffer_desc* desc) const;
    buffer(device* owner, detail::resource_store* store) : resource(owner, store) {}
};
class texture1d : public resource {
public:
    void get_desc(texture1d_desc* desc) const;
    texture1d(device* owner, detail::resource_store* store) : resource(owner, store) {}
};
class texture2d : public resource {
public:
    void get_desc(texture2d_desc* desc) const;
    texture2d(device* owner, detail::resource_store* store) : resource(owner, store) {}
};
class texture3d : public resource {
public:
    void get_desc(texture3d_desc* desc) const;
    texture3d(device* owner, detail::resource_store* store) : resource(owner, store) {}
};

// The part of a resource that a view covers.
struct view_range {
    uint32_t first_mip = 0, mip_count = 1;
    uint32_t first_slice = 0, slice_count = 1;  // array slices, or w slices of a 3-D texture
    uint32_t first_element = 0, element_count = 0;  // buffers
};

class view : public object {
public:
    uint32_t add_ref() override;
    // No reference is added.
    resource* get_resource() const { return resource_; }
    const view_range& range() const { return range_; }
    gpu::format view_format() const { return format_; }

protected:
    view(device* owner, resource* res, gpu::format fmt, const view_range& range);
    ~view() override;
    void on_public_released() override;

private:
    device* device_;
    resource* resource_;
    gpu::format format_;
    view_range range_;
};

class shader_resource_view : public view {
public:
    shader_resource_view(device* d, resource* r, const shader_resource_view_desc& desc, const view_range& range);
    void get_desc(shader_resource_view_desc* desc) const { *desc = desc_; }

private:
    shader_resource_view_desc desc_;
};
class render_target_view : public view {
public:
    render_target_view(device* d, resource* r, const render_target_view_desc& desc, const view_range& range);
    void get_desc(render_target_view_desc* desc) const { *desc = desc_; }

private:
    render_target_view_desc desc_;
};
class depth_stencil_view : public view {
public:
    depth_stencil_view(device* d, resource* r, const depth_stencil_view_desc& desc, const view_range& range);
    void get_desc(depth_stencil_view_desc* desc) const { *desc = desc_; }

private:
    depth_stencil_view_desc desc_;
};
class unordered_access_view : public view {
public:
    unordered_access_view(device* d, resource* r, const unordered_access_view_desc& desc, const view_range& range);
    void get_desc(unordered_access_view_desc* desc) const { *desc = desc_; }
    // Hidden counter of append and counter buffer views, set by binds with an initial count.
    uint32_t counter() const { return counter_.load(std::memory_order_relaxed); }
    void set_counter(uint32_t v) { counter_.store(v, std::memory_order_relaxed); }

private:
    unordered_access_view_desc desc_;
    std::atomic<uint32_t> counter_{0};
};

// State objects are shared: creating a state equal to a live one returns that one with one more reference.
class state_object : public object {
public:
    uint32_t release() override;
    device* get_device() const { return device_; }
    uint32_t kind() const { return kind_; }
    const uint8_t* key() const { return key_; }
    uint32_t key_size() const { return key_size_; }

protected:
    state_object(device* owner, uint32_t kind, const void* desc, uint32_t size);
    ~state_object() override;

private:
    device* device_;
    uint32_t kind_;
    uint32_t key_size_;
    uint8_t key_[sizeof(blend_desc) > sizeof(sampler_desc) ? sizeof(blend_desc) : sizeof(sampler_desc)];
};
class blend_state : public state_object {
public:
    blend_state(device* d, const blend_desc& desc) : state_object(d, 0, &desc, sizeof desc), desc_(desc) {}
    void get_desc(blend_desc* desc) const { *desc = desc_; }

private:
    blend_desc desc_;
};
class depth_stencil_state : public state_object {
public:
    depth_stencil_state(device* d, const depth_stencil_desc& desc)
        : state_object(d, 1, &desc, sizeof desc), desc_(desc) {}
    void get_desc(depth_stencil_desc* desc) const { *desc = desc_; }

private:
    depth_stencil_desc desc_;
};
class rasterizer_state : public state_object {
public:
    rasterizer_state(device* d, const rasterizer_desc& desc) : state_object(d, 2, &desc, sizeof desc), desc_(desc) {}
    void get_desc(rasterizer_desc* desc) const { *desc = desc_; }

private:
    rasterizer_desc desc_;
};
class sampler_state : public state_object {
public:
    sampler_state(device* d, const sampler_desc& desc) : state_object(d, 3, &desc, sizeof desc), desc_(desc) {}
    void get_desc(sampler_desc* desc) const { *desc = desc_; }

private:
    sampler_desc desc_;
};

// One shader of any stage: the container bytes are kept; what reflection can read of them is cached.
class shader : public object {
public:
    shader(device* owner, shader_stage stage, const void* bytecode, size_t size);
    ~shader() override;
    shader_stage stage() const { return stage_; }
    size_t bytecode_size() const { return size_; }
    const uint8_t* bytecode() const { return bytes_; }
    // -1 when the container could not be read, else the number of vertex inputs that the input
    // assembler must feed (inputs that are not system values).
    int assembler_inputs() const { return assembler_inputs_; }

private:
    device* device_;
    shader_stage stage_;
    uint8_t* bytes_;
    size_t size_;
    int assembler_inputs_ = -1;
};

struct layout_element {
    uint32_t slot = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    bool per_instance = false;
    uint32_t step_rate = 0;
};
class input_layout : public object {
public:
    input_layout(device* owner, const layout_element* elements, uint32_t count);
    ~input_layout() override;
    uint32_t element_count() const { return count_; }
    const layout_element& element(uint32_t i) const { return elements_[i]; }

private:
    device* device_;
    layout_element elements_[kMaxInputElements];
    uint32_t count_;
};

class query : public object {
public:
    query(device* owner, const query_desc& desc);
    ~query() override;
    void get_desc(query_desc* desc) const { *desc = desc_; }
    uint32_t data_size() const;

    // Progress, driven by the contexts: 0 idle, 1 begun, 2 ended (result pending), 3 result ready.
    std::atomic<uint32_t> state{0};
    std::atomic<uint64_t> draws_at_begin{0};
    std::atomic<uint64_t> value{0};
    std::atomic<uint32_t> polls_left{0};

private:
    device* device_;
    query_desc desc_;
};

// A finished recording of a deferred context; it may be executed once.
class command_list : public object {
public:
    explicit command_list(device* owner);
    ~command_list() override;
    detail::command_list_data& data() { return *data_; }
    uint32_t command_count() const;

private:
    device* device_;
    detail::command_list_data* data_;
};

// Per-context counters, for tests and the headless run.
struct context_counters {
    uint64_t draws = 0;
    uint64_t rejected_draws = 0;
    uint64_t predicated_draws = 0;  // skipped by predication
    uint64_t dispatches = 0;
    uint64_t rejected_dispatches = 0;
    uint64_t state_changes = 0;
    uint64_t bytes_uploaded = 0;
    uint64_t maps = 0;
    uint64_t copies = 0;
    uint64_t clears = 0;
    uint64_t command_lists_executed = 0;
    uint64_t presents = 0;  // immediate context: presents of swap chains of its device
};

class context : public object {
public:
    enum class kind : uint32_t { immediate = 0, deferred = 1 };
    context(device* owner, kind k);
    ~context() override;
    uint32_t release() override;
    // The immediate context shares the device's count.
    uint32_t add_ref() override;
    uint32_t ref_count() const override;
    kind context_kind() const { return kind_; }
    device* get_device() const { return device_; }

    void clear_state();
    void flush();

    // Output merger.
    void om_set_render_targets(uint32_t count, render_target_view* const* views, depth_stencil_view* depth);
    void om_set_render_targets_and_unordered_access_views(uint32_t count, render_target_view* const* views,
                                                          depth_stencil_view* depth, uint32_t uav_start,
                                                          uint32_t uav_count, unordered_access_view* const* uavs,
                                                          const uint32_t* initial_counts);
    // Adds a reference to every view returned, as callers release what they get.
    void om_get_render_targets(uint32_t count, render_target_view** views, depth_stencil_view** depth);
    // The output merger's unordered-access views from slot start on, with a reference added to each.
    void om_get_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view** uavs);
    // The compute stage's unordered-access views from slot start on, with a reference added to each.
    void cs_get_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view** uavs);
    void om_set_blend_state(blend_state* state, const float factor[4], uint32_t sample_mask);
    void om_set_depth_stencil_state(depth_stencil_state* state, uint32_t stencil_ref);

    // Rasterizer.
    void rs_set_viewports(uint32_t count, const viewport* viewports);
    void rs_set_scissor_rects(uint32_t count, const rect* rects);
    void rs_set_state(rasterizer_state* state);

    // Input assembler.
    void ia_set_input_layout(input_layout* layout);
    void ia_set_vertex_buffers(uint32_t start, uint32_t count, buffer* const* buffers, const uint32_t* strides,
                               const uint32_t* offsets);
    void ia_set_index_buffer(buffer* buf, gpu::format fmt, uint32_t offset);
    void ia_set_primitive_topology(primitive_topology topology);

    // Shader stages.
    void set_shader(shader_stage stage, shader* sh);
    void set_shader_resources(shader_stage stage, uint32_t start, uint32_t count,
                              shader_resource_view* const* views);
    void set_samplers(shader_stage stage, uint32_t start, uint32_t count, sampler_state* const* samplers);
    void set_constant_buffers(shader_stage stage, uint32_t start, uint32_t count, buffer* const* buffers);
    void cs_set_unordered_access_views(uint32_t start, uint32_t count, unordered_access_view* const* uavs,
                                       const uint32_t* initial_counts);

    // Work.
    void draw(uint32_t vertex_count, uint32_t start_vertex);
    void draw_indexed(uint32_t index_count, uint32_t start_index, int32_t base_vertex);
    void draw_instanced(uint32_t vertex_count, uint32_t instance_count, uint32_t start_vertex,
                        uint32_t start_instance);
    void draw_indexed_instanced(uint32_t index_count, uint32_t instance_count, uint32_t start_index,
                                int32_t base_vertex, uint32_t start_instance);
    void dispatch(uint32_t x, uint32_t y, uint32_t z);
    void dispatch_indirect(buffer* args, uint32_t offset);

    // Data.
    result map(resource* res, uint32_t subresource, map_type type, uint32_t flags, mapped_subresource* out);
    void unmap(resource* res, uint32_t subresource);
    void update_subresource(resource* res, uint32_t subresource, const box* dst_box, const void* data,
                            uint32_t row_pitch, uint32_t depth_pitch);
    void copy_resource(resource* dst, resource* src);
    void copy_subresource_region(resource* dst, uint32_t dst_subresource, uint32_t x, uint32_t y, uint32_t z,
                                 resource* src, uint32_t src_subresource, const box* src_box);
    void resolve_subresource(resource* dst, uint32_t dst_subresource, resource* src, uint32_t src_subresource,
                             gpu::format fmt);
    void clear_render_target_view(render_target_view* view, const float color[4]);
    void clear_depth_stencil_view(depth_stencil_view* view, uint32_t flags, float depth, uint8_t stencil);
    void clear_unordered_access_view_uint(unordered_access_view* view, const uint32_t values[4]);
    void clear_unordered_access_view_float(unordered_access_view* view, const float values[4]);

    // Queries and predication. get_data never blocks: s_false while the result is pending.
    void begin(query* q);
    void end(query* q);
    result get_data(query* q, void* data, uint32_t size, uint32_t flags);
    void set_predication(query* predicate, bool value);

    // Command lists.
    result finish_command_list(bool restore_deferred_state, command_list** out);
    void execute_command_list(command_list* list, bool restore_state);

    // Counters and the optional call log (names of the calls made, in order, each with its arguments:
    // stage number, first slot and count for stage binds; counts and starts for draws).
    context_counters counters() const;
    void reset_counters();
    void enable_call_log(bool on);
    size_t call_log_size() const;
    const char* call_log_entry(size_t i) const;
    // Argument n (0-3) of entry i; 0 past the arguments the call logs or past the log.
    uint32_t call_log_arg(size_t i, uint32_t n) const;
    // Empties the log (it stays on when it was on).
    void clear_call_log();

    detail::context_state& state() { return *state_; }

private:
    friend struct detail::context_state;
    device* device_;
    kind kind_;
    detail::context_state* state_;
};

class info_queue : public object {
public:
    explicit info_queue(device* owner);
    ~info_queue() override;
    // Adds message ids whose messages are not stored.
    result add_storage_deny_ids(const uint32_t* ids, uint32_t count);
    result set_break_on_id(uint32_t id, bool on);
    bool is_denied(uint32_t id) const;
    bool breaks_on(uint32_t id) const;
    // Stores a message unless its id is denied; answers whether it was stored.
    bool add_message(uint32_t id, const char* text);
    uint64_t stored_message_count() const;

private:
    device* device_;
};

class device : public object {
public:
    device(adapter* owner_adapter, uint32_t flags, feature_level level);
    ~device() override;
    uint32_t release() override;

    result create_buffer(const buffer_desc* desc, const subresource_data* initial, buffer** out);
    result create_texture1d(const texture1d_desc* desc, const subresource_data* initial, texture1d** out);
    result create_texture2d(const texture2d_desc* desc, const subresource_data* initial, texture2d** out);
    result create_texture3d(const texture3d_desc* desc, const subresource_data* initial, texture3d** out);

    // A null description views the whole resource in its own format.
    result create_shader_resource_view(resource* res, const shader_resource_view_desc* desc,
                                       shader_resource_view** out);
    result create_render_target_view(resource* res, const render_target_view_desc* desc, render_target_view** out);
    result create_depth_stencil_view(resource* res, const depth_stencil_view_desc* desc, depth_stencil_view** out);
    result create_unordered_access_view(resource* res, const unordered_access_view_desc* desc,
                                        unordered_access_view** out);

    result create_blend_state(const blend_desc* desc, blend_state** out);
    result create_depth_stencil_state(const depth_stencil_desc* desc, depth_stencil_state** out);
    result create_rasterizer_state(const rasterizer_desc* desc, rasterizer_state** out);
    result create_sampler_state(const sampler_desc* desc, sampler_state** out);

    result create_input_layout(const input_element_desc* elements, uint32_t count, const void* bytecode,
                               size_t size, input_layout** out);
    result create_vertex_shader(const void* bytecode, size_t size, shader** out);
    result create_hull_shader(const void* bytecode, size_t size, shader** out);
    result create_domain_shader(const void* bytecode, size_t size, shader** out);
    result create_geometry_shader(const void* bytecode, size_t size, shader** out);
    result create_pixel_shader(const void* bytecode, size_t size, shader** out);
    result create_compute_shader(const void* bytecode, size_t size, shader** out);

    result create_query(const query_desc* desc, query** out);
    result create_predicate(const query_desc* desc, query** out);
    result create_deferred_context(uint32_t flags, context** out);

    result check_format_support(gpu::format fmt, uint32_t* support) const;
    result check_multisample_quality_levels(gpu::format fmt, uint32_t sample_count, uint32_t* levels) const;
    result check_feature_support(feature f, void* data, uint32_t size) const;

    // Adds a reference.
    void get_immediate_context(context** out);
    feature_level get_feature_level() const { return level_; }
    uint32_t creation_flags() const { return flags_; }
    // The debug message filter, only on a device created with the debug flag (else e_nointerface).
    result query_info_queue(info_queue** out);
    // The adapter the device runs on (adds a reference).
    result get_adapter(adapter** out);
    result set_maximum_frame_latency(uint32_t frames);
    result get_maximum_frame_latency(uint32_t* frames) const;

    // Frame number: advanced by every present of a swap chain of this device.
    uint64_t frame() const { return frame_.load(std::memory_order_acquire); }
    void advance_frame() { frame_.fetch_add(1, std::memory_order_acq_rel); }

    detail::device_data& data() const { return *data_; }

protected:
    void on_public_released() override;

private:
    detail::device_data* data_;
    adapter* adapter_;
    uint32_t flags_;
    feature_level level_;
    std::atomic<uint64_t> frame_{0};
};

// Creates a device (and its immediate context) at the first feature level of the list that the device
// offers (11_0 and below). A null device out pointer only probes: s_false when creation would work.
// A null adapter takes the first adapter of the display profile.
result create_device(adapter* on_adapter, driver_type type, uint32_t flags, const feature_level* levels,
                     uint32_t level_count, device** out_device, feature_level* out_level,
                     context** out_context);

}  // namespace plat::gpu
