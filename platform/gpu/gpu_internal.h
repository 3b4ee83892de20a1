// Internals shared by the headless device's sources: the format table, resource storage, internal
// references, the context's bound state, recorded command lists and the device's shared tables.
#pragma once

#include <algorithm>
#include <array>
#include <initializer_list>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gpu/device.h"

namespace plat::gpu {

class swap_chain;

// Channel kinds of the format table.
enum class channel_kind : uint8_t { none, unorm, snorm, uint, sint, float_, srgb, typeless, depth, special };

struct format_info {
    uint8_t bytes = 0;        // bytes per texel, or per 4x4 block when block is set
    bool block = false;       // block-compressed (4x4)
    uint8_t channels = 0;
    uint8_t bits[4] = {};     // bit widths in memory order (low bits first)
    uint8_t order[4] = {};    // colour channel (0 r, 1 g, 2 b, 3 a) held by each memory channel
    channel_kind kind = channel_kind::none;
    format family = format::unknown;  // typeless group; formats of one group may be viewed and copied as each other
    bool depth = false;       // a depth (or depth-stencil) format
    bool stencil = false;
    uint32_t support = 0;     // format_support bits
};
const format_info& info_of(format f);
bool valid_format(format f);
bool same_family(format a, format b);

// Converts between four floats (r, g, b, a) and one texel of a format with a plain channel layout.
// Returns false for formats without one (block-compressed, typeless, shared-exponent).
bool encode_texel(format f, const float rgba[4], uint8_t* out);
// Sets the bits of a texel's channels in mask (the format's bytes; padding bits stay 0); the byte count.
uint32_t texel_channel_mask(format f, uint8_t* mask);
bool decode_texel(format f, const uint8_t* in, float rgba[4]);
// Writes the low bits of each value into the channels (unsigned clears).
bool encode_texel_bits(format f, const uint32_t values[4], uint8_t* out);

namespace detail {

// An internal reference to an object (see object::hold).
template <class T>
class held {
public:
    held() = default;
    held(T* p) : p_(p) { if (p_) p_->hold(); }  // NOLINT: implicit by design
    held(const held& o) : p_(o.p_) { if (p_) p_->hold(); }
    held(held&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~held() { if (p_) p_->unhold(); }
    held& operator=(const held& o) { held t(o); std::swap(p_, t.p_); return *this; }
    held& operator=(held&& o) noexcept { std::swap(p_, o.p_); return *this; }
    held& operator=(T* p) {
        if (p == p_) return *this;  // binding what is bound again changes no count
        held t(p);
        std::swap(p_, t.p_);
        return *this;
    }
    void reset() {
        if (p_) *this = nullptr;
    }
    // Gives the reference up without dropping it, and takes one over (into an empty holder) without
    // adding one: for callers that change the counts of many holders at once.
    T* detach() {
        T* p = p_;
        p_ = nullptr;
        return p;
    }
    void adopt(T* p) { p_ = p; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    T* p_ = nullptr;
};

struct subresource_layout {
    uint32_t width = 0, height = 0, depth = 0;  // texels
    uint32_t row_pitch = 0, depth_pitch = 0;    // bytes of one row of texels (or blocks) and of one slice
    uint32_t rows = 0;                          // rows of texels (or blocks)
    size_t offset = 0;                          // into the resource's memory
    size_t size = 0;                            // bytes of one sample plane
};

// Resource memory stands for the graphics card's own memory: it comes from the C library, not from the
// program's heaps (whose categories are sized for what the game keeps in main memory). Growing it leaves
// the bytes as they are: every subresource is filled from its pending texel when it gets its bytes.
template <typename T>
struct device_memory_allocator {
    using value_type = T;
    device_memory_allocator() = default;
    template <typename U>
    device_memory_allocator(const device_memory_allocator<U>&) {}
    T* allocate(size_t n) {
        void* p = std::malloc(n * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;  // default-initialised: no zero fill
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    bool operator==(const device_memory_allocator<U>&) const { return true; }
};
using device_bytes = std::vector<uint8_t, device_memory_allocator<uint8_t>>;

constexpr uint32_t kMaxTexelBytes = 16;

// Fills total bytes (a whole number of texels) with one texel of stride bytes.
void fill_pattern(uint8_t* out, size_t total, const uint8_t* texel, uint32_t stride);

// Nothing draws into resources here, so most of them are only ever cleared: a subresource whose every
// texel (every sample) holds one value keeps that value instead of bytes. It gets its bytes, filled with
// the value, when something reads or partly writes it (a map, an upload, a copy, a resolve, a capture).
struct pending_fill {
    bool pending = true;                  // the bytes in memory are stale; texel holds the contents
    uint8_t texel[kMaxTexelBytes] = {};   // the first `stride` bytes repeat over the whole subresource
};

struct resource_store {
    resource_dimension dimension = resource_dimension::unknown;
    buffer_desc buffer;        // buffers
    texture1d_desc tex1d;      // one of the three texture descriptions, by dimension
    texture2d_desc tex2d;
    texture3d_desc tex3d;
    gpu::format fmt = gpu::format::unknown;
    gpu::usage use = gpu::usage::default_;
    uint32_t bind = 0, cpu = 0, misc = 0;
    uint32_t mips = 1, slices = 1, samples = 1;
    std::vector<subresource_layout> subs;
    // Subresources one after another, sample planes after each other; allocated when the first
    // subresource gets its bytes (empty before).
    device_bytes memory;
    size_t total_bytes = 0;
    uint32_t stride = 1;               // bytes of one texel (or block); 1 for buffers
    std::vector<pending_fill> fills;   // one per subresource
    std::vector<uint8_t> mapped;  // one flag per subresource
    uint64_t discard_frame = ~0ull;  // device frame of the last write-discard map
    std::atomic<int> live_views{0};   // views the callers still hold
    bool is_back_buffer = false;

    uint32_t sub_count() const { return static_cast<uint32_t>(subs.size()); }
    // Bytes of one subresource (and sample), given their contents first.
    uint8_t* sub_data(uint32_t sub, uint32_t sample = 0) {
        settle(sub);
        return memory.data() + subs[sub].offset + static_cast<size_t>(sample) * subs[sub].size;
    }
    // The whole memory, every subresource with its contents.
    uint8_t* all_data() {
        for (uint32_t i = 0; i < sub_count(); ++i) settle(i);
        return memory.data();
    }
    // Bytes of a subresource about to be overwritten whole: allocated, not filled.
    uint8_t* sub_data_for_overwrite(uint32_t sub) {
        allocate();
        fills[sub].pending = false;
        return memory.data() + subs[sub].offset;
    }
    // Sets the layout's totals and marks every subresource as holding zeros.
    void reset_contents(size_t bytes, uint32_t texel_bytes) {
        memory = device_bytes();
        total_bytes = bytes;
        stride = texel_bytes;
        fills.assign(subs.size(), pending_fill{});
    }
    bool pending(uint32_t sub) const { return fills[sub].pending; }
    void settle(uint32_t sub);

private:
    void allocate() {
        if (memory.empty()) memory.resize(total_bytes);
    }
};

struct private_store {
    std::mutex lock;
    std::map<std::array<uint8_t, sizeof(guid)>, std::vector<uint8_t>> entries;  // by the GUID's bytes
};

// A row of binding slots that knows where its last set slot is: contexts unbind and clear whole rows
// far more often than they use more than their first few slots.
template <class T, uint32_t N>
struct slot_row {
    // Changes the internal count of one object for a run of slots in one step: rows often hold one
    // sampler or one view in many slots, and each step is an atomic operation.
    template <bool Take>
    struct count_run {
        T* object = nullptr;
        uint32_t n = 0;
        void add(T* p) {
            if (p != object) {
                flush();
                object = p;
            }
            ++n;
        }
        void flush() {
            if (object) {
                if constexpr (Take) object->hold(n);
                else object->unhold(n);
            }
            object = nullptr;
            n = 0;
        }
        ~count_run() { flush(); }
    };

    // Whether any of values[0..count) is set: one pass without early exits, so that it vectorises (most
    // binds and unbinds pass only null values).
    static bool any_value(uint32_t count, T* const* values) {
        uintptr_t any = 0;
        uint32_t i = 0;
        for (; i + 4 <= count; i += 4)  // four at a time, for builds that do not vectorise
            any |= reinterpret_cast<uintptr_t>(values[i]) | reinterpret_cast<uintptr_t>(values[i + 1]) |
                   reinterpret_cast<uintptr_t>(values[i + 2]) | reinterpret_cast<uintptr_t>(values[i + 3]);
        for (; i < count; ++i) any |= reinterpret_cast<uintptr_t>(values[i]);
        return any != 0;
    }

    uint32_t end = 0;  // every slot from here on is empty (kept before the slots: one cache line with the first)
    held<T> items[N];

    const held<T>& operator[](uint32_t i) const { return items[i]; }
    // Binds values[0..count) (null values: empty slots) from slot start on; start + count <= N.
    void bind(uint32_t start, uint32_t count, T* const* values) { bind(start, count, values, last_value(count, values)); }
    // The same, where last is one past the last non-null value (0 when there is none).
    void bind(uint32_t start, uint32_t count, T* const* values, uint32_t last) {
        // Slots past both the old end and the last value are empty and stay so.
        const uint32_t touched = std::max(last, std::min(count, end > start ? end - start : 0u));
        {
            // Every new reference is taken before an old one goes, so an object that only moves between
            // slots never runs out of references.
            count_run<true> taken;
            for (uint32_t i = 0; i < touched; ++i) {
                T* v = values ? values[i] : nullptr;
                if (v != items[start + i].get()) taken.add(v);
            }
        }
        count_run<false> dropped;
        for (uint32_t i = 0; i < touched; ++i) {
            T* v = values ? values[i] : nullptr;
            if (v == items[start + i].get()) continue;
            dropped.add(items[start + i].detach());
            items[start + i].adopt(v);
        }
        dropped.flush();
        if (last && start + last > end) end = start + last;
        while (end && !items[end - 1]) --end;
    }
    // Empties slots [lo, hi).
    void clear(uint32_t lo, uint32_t hi) {
        count_run<false> dropped;
        for (uint32_t i = lo; i < std::min(hi, end); ++i) dropped.add(items[i].detach());
        dropped.flush();
        while (end && !items[end - 1]) --end;
    }
    void reset() {
        count_run<false> dropped;
        for (uint32_t i = 0; i < end; ++i) dropped.add(items[i].detach());
        dropped.flush();
        end = 0;
    }
    static uint32_t last_value(uint32_t count, T* const* values) {
        if (!values || !any_value(count, values)) return 0;
        for (uint32_t i = count; i > 0; --i)
            if (values[i - 1]) return i;
        return 0;
    }
};

struct stage_binds {
    bool used = false;  // something was bound since the last reset (most stages are never used)
    held<shader> sh;
    slot_row<shader_resource_view, kResourceSlots> srv;
    slot_row<sampler_state, kSamplerSlots> samplers;
    slot_row<buffer, kConstantBufferSlots> cb;

    void reset() {
        if (!used) return;
        sh.reset();
        srv.reset();
        samplers.reset();
        cb.reset();
        used = false;
    }
};

// Everything a context has bound; copied to save and restore around command lists.
struct bound_state {
    stage_binds stages[kShaderStageCount];
    slot_row<render_target_view, kRenderTargetSlots> rtv;
    held<depth_stencil_view> dsv;
    slot_row<unordered_access_view, kUavSlots> om_uav;
    slot_row<unordered_access_view, kUavSlots> cs_uav;
    held<blend_state> blend;
    float blend_factor[4] = {1, 1, 1, 1};
    uint32_t sample_mask = 0xFFFFFFFFu;
    held<depth_stencil_state> depth;
    uint32_t stencil_ref = 0;
    held<rasterizer_state> raster;
    viewport viewports[kViewportSlots];
    uint32_t viewport_count = 0;
    rect scissors[kViewportSlots];
    uint32_t scissor_count = 0;
    held<input_layout> layout;
    slot_row<buffer, kVertexInputSlots> vb;
    uint32_t vb_stride[kVertexInputSlots] = {};
    uint32_t vb_offset[kVertexInputSlots] = {};
    held<buffer> ib;
    gpu::format ib_format = gpu::format::unknown;
    uint32_t ib_offset = 0;
    primitive_topology topology = primitive_topology::undefined;
    held<query> predicate;
    bool predicate_value = false;

    // Back to the state of a new context, touching only the references that are set (a context is
    // cleared far more often than most of its slots are used).
    void reset() {
        for (auto& s : stages) s.reset();
        rtv.reset();
        dsv.reset();
        om_uav.reset();
        cs_uav.reset();
        blend.reset();
        depth.reset();
        raster.reset();
        layout.reset();
        // Strides and offsets of slots without a buffer are never read; only the bound part is cleared.
        std::fill(vb_stride, vb_stride + vb.end, 0u);
        std::fill(vb_offset, vb_offset + vb.end, 0u);
        vb.reset();
        ib.reset();
        predicate.reset();
        // The plain fields as a new state has them; viewports and scissors past the count are never read.
        static constexpr float kBlendFactor[4] = {1, 1, 1, 1};
        std::copy(std::begin(kBlendFactor), std::end(kBlendFactor), blend_factor);
        sample_mask = 0xFFFFFFFFu;
        stencil_ref = 0;
        std::fill(viewports, viewports + viewport_count, viewport{});
        viewport_count = 0;
        std::fill(scissors, scissors + scissor_count, rect{});
        scissor_count = 0;
        ib_format = gpu::format::unknown;
        ib_offset = 0;
        topology = primitive_topology::undefined;
        predicate_value = false;
    }
};

using command = std::function<void(context&)>;

struct command_list_data {
    std::vector<command> commands;
    bool executed = false;
};

// A deferred context's write-discard shadow of one resource: what the recorded list has written.
struct deferred_shadow {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> recorded;  // contents as of the last recorded upload
    bool has_recorded = false;
    bool mapped = false;
};

struct context_state {
    std::unique_ptr<bound_state> bound = std::make_unique<bound_state>();
    context_counters counters;
    bool log_on = false;
    std::vector<std::string> log;
    // Arguments of each logged call (what the call names: stage, first slot, count ...), zero-filled.
    std::vector<std::array<uint32_t, kCallLogArgs>> log_args;
    // Deferred contexts.
    std::unique_ptr<command_list_data> recording = std::make_unique<command_list_data>();
    std::map<resource*, deferred_shadow> shadows;
    std::vector<held<resource>> shadow_holds;
    // Draws issued since creation (occlusion queries count them).
    uint64_t draws_issued = 0;

    // Inline so that a call costs one test while the log is off; the recording itself stays out of line.
    void log_call(const char* name, std::initializer_list<uint32_t> args = {}) {
        if (log_on) append_log(name, args);
    }
    void append_log(const char* name, std::initializer_list<uint32_t> args) {
        log.emplace_back(name);
        std::array<uint32_t, kCallLogArgs> a{};
        size_t i = 0;
        for (uint32_t v : args)
            if (i < kCallLogArgs) a[i++] = v;
        log_args.push_back(a);
    }
};

struct state_cache_key {
    uint32_t kind;
    std::vector<uint8_t> bytes;
    bool operator<(const state_cache_key& o) const {
        return kind != o.kind ? kind < o.kind : bytes < o.bytes;
    }
};

struct device_data {
    context* immediate = nullptr;
    std::mutex state_lock;  // guards the shared-state table and the release of state objects
    std::map<state_cache_key, state_object*> states;
    std::mutex queue_lock;
    info_queue* queue = nullptr;
    std::vector<uint32_t> denied_ids;
    std::vector<uint32_t> break_ids;
    uint64_t stored_messages = 0;
    uint32_t max_frame_latency = 3;
};

inline bool is_deferred(context& c) { return c.context_kind() == context::kind::deferred; }
inline void record(context& c, command cmd) { c.state().recording->commands.push_back(std::move(cmd)); }
inline void note(context& c, const char* name, std::initializer_list<uint32_t> args = {}) {
    c.state().log_call(name, args);
}

// Layout of a texture's subresources; false when a size does not fit.
bool build_layout(resource_store& s);
// Subresource index for (mip, slice).
inline uint32_t subresource_index(const resource_store& s, uint32_t mip, uint32_t slice) {
    return mip + slice * s.mips;
}

// Records a validation error through the control side.
void report(const char* call, std::string_view message);

}  // namespace detail
}  // namespace plat::gpu
