// The graphics context: the one root object of the graphics layer, in static storage. It holds the
// allocators of every graphics object, the swap-chain record, the id tables and name registries, their
// lock words, the per-context object pools of the render backend and the deferred-release ring.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/allocator.h"
#include "engine/gs/cgs_device.h"
#include "engine/system/critical_section.h"

namespace vqd {

struct block_pool;
class cgs_device_context;
struct gs_platform_interface;

constexpr uint32_t kGsContextTag = 0x7367424C;  // "LBgs"
constexpr uint32_t kGsContextVersion = 0x40601;
constexpr int32_t kGsFail = static_cast<int32_t>(0x80004005u);  // E_FAIL
constexpr uint32_t kGsDescriptorSize = 80;
constexpr uint32_t kGsLockWordCount = 21;
constexpr uint32_t kGsReleaseRingSize = 0x40000;  // 262,144 entries
constexpr uint32_t kGsBatchSlots = 17;
constexpr uint32_t kGsIdTableCount = 10;

// Lock words, numbered from 1 in declaration order.
enum gs_lock : uint32_t {
    kGsLockRasterizer = 1, kGsLockStateCacheA = 2, kGsLockStateCacheB = 3, kGsLockStateArray = 4,
    kGsLockModelData1 = 5, kGsLockStateCacheC = 6, kGsLockTexture = 7, kGsLockModel = 8, kGsLockEffect = 9,
    kGsLockDebugText = 10, kGsLockNameTable = 11, kGsLockModelData2 = 12, kGsLockModelData3 = 13,
    kGsLockMotionResource = 14, kGsLockMotion = 15, kGsLockModelData4 = 16, kGsLockMotionBinding = 17,
    kGsLockMotionClip = 18, kGsLockGpuBuffer = 19, kGsLockVertexBuffer = 20, kGsLockIndexBuffer = 21,
};

// Id tables in declaration order.
enum gs_table : uint32_t {
    kGsTableModel = 0, kGsTableTexture = 1, kGsTableVertexShader = 2, kGsTablePixelShader = 3,
    kGsTableGeometryShader = 4, kGsTableHullShader = 5, kGsTableDomainShader = 6, kGsTableComputeShader = 7,
    kGsTableStageSet = 8, kGsTableEffect = 9,
};

// A 32-byte name key: a 16-bit sum of the stored bytes, then up to 30 name bytes, zero-padded.
struct gs_name_key {
    uint8_t bytes[32];
    uint16_t sum() const { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
    bool operator==(const gs_name_key& o) const;
};

// The context's key rule: ASCII folded to lower case, two-byte characters kept whole (a lead byte at
// position 29 ends the name), at most 30 bytes.
gs_name_key gs_make_name_key(const char* name);
// Name order: the sums as unsigned numbers, then the 32 bytes in order.
int gs_name_key_compare(const gs_name_key& a, const gs_name_key& b);
// CRC-32C (Castagnoli), initial value 0xFFFFFFFF, result inverted.
uint32_t gs_crc32c(const void* data, size_t size, uint32_t crc = 0xFFFFFFFFu);

// The id table of one object kind: ids are slot + 1, so 0 is never an id.
struct gs_slot_table {
    uint64_t* entries;
    uint64_t* free_bitmap;  // a set bit is a free slot; bit 63 of word 0 is slot 0
    uint32_t flags;         // bit 0: entries and bitmap are not owned
    uint32_t capacity;
    uint32_t first_free_word;
    uint32_t word_count;

    static int32_t init(gs_slot_table* table, uint32_t capacity, void* storage);
    // Bytes of storage for a table of count slots (entries then bitmap).
    static size_t storage_size(uint32_t capacity);
    // Takes the lowest free slot from the first-free word on; -1 when the table is full.
    int32_t alloc();
    void free_slot(uint32_t slot);
};

// Up to 16 sampler words with a CRC over count, slot mask and the words in use.
struct gs_sampler_set {
    uint32_t hash;
    uint16_t count;
    uint16_t slot_mask;
    uint32_t words[16];

    void rehash();
};
constexpr uint32_t kGsEmptySamplerSetHash = 0x48674BC7;

// A sorted array of (key, object) pairs.
struct gs_key_array {
    struct entry {
        uint64_t key;
        void* object;
    };
    entry* storage;
    uint32_t capacity;
    uint32_t count;

    static void reserve(gs_key_array* array, uint32_t capacity);
};

struct alignas(64) gs_lock_line {
    uint32_t word;
};

// The deferred-release state (see release_queue.h).
struct gs_release_state {
    uint32_t thread_index;
    uint32_t handed_over;
    uint32_t write_position;
    uint32_t saved_thread_index;
    uint32_t batch_lock;
    uint32_t under_release;
    uint32_t semaphore;
    uint32_t thread;
    uint64_t* batch_slots;
    uint32_t last_index;
    uint32_t queued;
    uint32_t read_slot;
    uint32_t write_slot;
    // Ring position up to which every entry has been released: the free room of the ring ends there.
    uint32_t released_position;
    uint64_t inline_slots[kGsBatchSlots];
};

using gs_resource_callback = void (*)(void* object);

struct gs_context {
public:
    gs_context();
    ~gs_context();
    gs_context(const gs_context&) = delete;
    gs_context& operator=(const gs_context&) = delete;

    uint32_t tag;
    uint32_t version;
    uint32_t size;
    uint8_t descriptor[kGsDescriptorSize];
    uint32_t frame_counter;
    // The time animated effect parameters of the frame being executed are evaluated at: the shader time
    // the frame was recorded at, handed over with the frame.
    float effect_time;

    csl_allocator default_allocator;
    csl_allocator_with_pool pool_allocator;
    block_pool* pool;
    void* pool_storage;
    isl_allocator* base_allocator;
    isl_allocator* current_allocator;
    isl_allocator* buffer_allocator;
    cgs_device_context* device_context;
    uint32_t sync_interval;

    cgs_swap_chain swap_chain;
    uint32_t device_vendor_id;
    uint32_t back_buffer_width;
    uint32_t back_buffer_height;
    uint32_t back_buffer_format_flags;
    uint32_t back_buffer_format_bits;
    float gamma;
    uint8_t mesh_variant;

    void* shared_vertex_buffers[2][3];
    void* shared_index_buffers[3];
    void* constant_buffer;

    struct debug_text_state {
        float scale;
        uint32_t colour;
        uint32_t one;
        uint32_t capacity;
        uint32_t used;
        void* buffer;
        uint32_t font_texture;
        uint8_t enabled;
        uint32_t record_count = 0;
        uint32_t last_record = 0;  // byte position of the last queued record
    } debug_text;
    const void* rect_sets[2] = {};  // the default and the second set of 2-D rectangles

    uint64_t rasterizer_root;
    uint64_t state_cache_a_root;
    uint64_t state_cache_b_root;
    gs_key_array state_array;
    uint64_t state_cache_c_root;

    uint64_t work_block_stack;
    uint64_t dynamic_geometry_stack;
    uint64_t render_state_stack;
    uint32_t device_context_values[3];

    gs_sampler_set sampler_sets[5];

    uint64_t model_data1_root;
    uint64_t shader_roots[7];  // vertex, pixel, geometry, hull, domain, compute, stage sets
    uint64_t effect_root;
    uint64_t texture_roots[16];
    uint64_t model_roots[16];
    uint64_t name_table_root;
    uint64_t model_data2_root;
    uint64_t model_data3_root;
    uint64_t motion_resource_root;
    uint64_t model_data4_root;
    uint64_t motion_clip_root;
    uint64_t uv_anim_root = 0;     // registry of material UV-animation sets, by description
    uint32_t uv_anim_lock = 0;     // its reader/writer lock word

    gs_resource_callback callbacks[4];

    void** gpu_timers;
    uint32_t gpu_timer_capacity;
    uint32_t gpu_timer_count;

    // Live occlusion query rings, polled at every render-side frame end, under their recursive lock.
    void** occlusion_rings;
    uint32_t occlusion_ring_capacity;
    uint32_t occlusion_ring_count;
    uint32_t occlusion_ring_lock;

    gs_slot_table tables[kGsIdTableCount];
    void* table_storage;

    gs_name_key default_name_key;
    critical_section section;
    gs_lock_line locks[kGsLockWordCount];
    uint32_t gpu_timer_lock;
    int64_t present_time;

    void* builtin_programs[12];
    void* simple_effects[3];
    gs_name_key simple_effect_names[3];

    gs_platform_interface* platform_interface;
    void* platform_library;
    gs_platform_interface* platform_interface3;

    gs_release_state release;
    uint64_t release_ring[kGsReleaseRingSize];

    // Lock word n (1-21).
    uint32_t* lock(uint32_t n) { return &locks[n - 1].word; }
};

extern gs_context* g_gs_context;
// The process's own context (what gs_init publishes).
gs_context& gs_static_context();

// Descriptor through which another module can share the context.
void* gs_get_descriptor();
int32_t gs_attach(const void* descriptor);
int32_t gs_detach();
void gs_set_callback(uint32_t index, gs_resource_callback function);
void gs_set_gamma(float value);
void gs_free(void* block);

// Lock-free stacks of the per-context pools: head = top address in bits 0-47, change counter in 48-63;
// link_offset is where an object keeps its link word.
void gs_object_stack_push(uint64_t* head, void* object, size_t link_offset = 0);
void* gs_object_stack_pop(uint64_t* head, size_t link_offset = 0);

}  // namespace vqd
