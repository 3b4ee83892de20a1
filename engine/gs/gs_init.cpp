/*
 * Brings the one static graphics context up and takes it down again. gs_init publishes the context
 * first, then builds in order of dependence: allocators, id tables, window, device, pools, device
 * context and default textures. When the tables, device, pools or device context cannot be made,
 * it calls gs_shutdown, which therefore has to cope with a half-built context. gs_shutdown lets go
 * of device objects before the swap chain, and of everything in the block pool before the pool
 * itself.
 */
#include "engine/gs/gs_init.h"

#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "engine/base/avl_tree.h"
#include "engine/base/block_pool.h"
#include "engine/base/library_context.h"
#include "engine/gs/cgs_device.h"
#include "engine/gs/cb_pool.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/constant_bank.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/input_layout.h"
#include "engine/gs/upload_ring.h"
#include "engine/gs/gs_window.h"
#include "engine/gs/rasterizer_cache.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/target_packets.h"
#include "engine/gs/texture.h"
#include "platform/gpu/device.h"
#include "platform/gpu/interface_library.h"

namespace vqd {

// Zero while no dummy window exists; gs_shutdown destroys the window only when this is set, so a
// window supplied by the caller is left alone.
uint64_t g_gs_dummy_window = 0;

namespace {

// 16384 blocks of 128 bytes make a pool of 2 MiB, before any bookkeeping that
// block_pool_storage_size adds.
constexpr uint32_t kPoolBlockSize = 128;
constexpr uint32_t kPoolBlockCount = 16384;
// Negative as a signed value, so callers that test for status < 0 see it as a failure.
constexpr int32_t kGsOutOfMemory = static_cast<int32_t>(0x8007000Eu);

// Colour entries 3 to 11 of the swap-chain record.
constexpr float kColours[9][4] = {
    {1, 1, 1, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 0}, {0, 1, 0, 1},
    {0, 0, 1, 0}, {0, 0, 1, 1}, {0.5f, 0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1},
};

struct default_texture {
    const char* name;
    uint32_t format;
    uint8_t texel[4];
};
const float kOne = 1.0f;
// The order matters: gs_init makes the first three entries in every category but all six only in
// category 0. The depth entry has no texel bytes because its texel is the float kOne.
const default_texture kDefaults[6] = {
    {"dummy_white", kFormatR8G8B8A8, {0xFF, 0xFF, 0xFF, 0xFF}},
    {"dummy_black", kFormatR8G8B8A8, {0x00, 0x00, 0x00, 0xFF}},
    {"dummy_nmap", kFormatR8G8B8A8, {0x80, 0x80, 0xFF, 0xFF}},
    {"<error_white>", kFormatR8G8B8A8, {0xFF, 0xFF, 0xFF, 0x00}},
    {"<error_black>", kFormatR8G8B8A8, {0x00, 0x00, 0x00, 0x00}},
    {"dummy_depth", kFormatR32Float, {}},
};

// The optional platform graphics-interface library: the first entry point found gives the interface; the
// third and second versions take the platform option. A library without any entry point stays loaded with
// no interface.
void load_platform_library(gs_context* c, const gs_config& cfg) {
    plat::gpu::interface_library library = plat::gpu::load_interface_library(kGsPlatformLibrary);
    if (library == nullptr) return;
    // Stored before an entry point is looked for, so gs_shutdown unloads the library even when
    // none is found.
    c->platform_library = library;
    for (uint32_t i = 0; i < 3; ++i) {
        const plat::gpu::interface_entry entry = plat::gpu::interface_library_entry(library, kGsPlatformEntryPoints[i]);
        if (entry == nullptr) continue;
        auto* platform = static_cast<gs_platform_interface*>(entry());
        c->platform_interface = platform;
        if (i == 0) c->platform_interface3 = platform;
        if (i < 2 && cfg.platform_option != 0 && platform != nullptr) platform->set_option(1);
        // The search ends at the first entry point present, even if calling it gave a null
        // interface.
        return;
    }
}

// Used both to add up the table block and to cut it, so the two passes agree on each table's size.
// Tables without a case of their own take shader_capacity.
uint32_t table_capacity(const gs_config& c, uint32_t table) {
    switch (table) {
        case kGsTableModel: return c.model_capacity;
        case kGsTableTexture: return c.texture_capacity;
        case kGsTableVertexShader: return c.vertex_shader_capacity;
        case kGsTablePixelShader: return c.pixel_shader_capacity;
        case kGsTableComputeShader: return c.compute_shader_capacity;
        default: return c.shader_capacity;
    }
}

// Rounds up to a multiple of 64 so that each table in the shared block starts on a 64-byte
// boundary: 100 bytes become 163 & ~63 = 128.
size_t piece_size(uint32_t capacity) { return (gs_slot_table::storage_size(capacity) + 63) & ~size_t(63); }

// Fills three stacks with one object per context, the extra ones plus one: 8 extra contexts give 9
// of each kind. On failure the objects already pushed stay on their stacks, where drain_pools
// finds them when gs_init calls gs_shutdown.
bool make_pools(gs_context* c, const gs_config& cfg) {
    const uint32_t n = cfg.extra_contexts + 1;
    isl_allocator* a = c->current_allocator;
    for (uint32_t i = 0; i < n; ++i) {
        auto* pool = static_cast<cgs_constant_buffer_pool*>(a->allocate(sizeof(cgs_constant_buffer_pool), 16));
        if (pool == nullptr) return false;
        cgs_constant_buffer_pool_init(pool);
        gs_object_stack_push(&c->work_block_stack, pool);
    }
    for (uint32_t i = 0; i < n; ++i) {
        auto* ring = static_cast<cgs_upload_ring*>(a->allocate(sizeof(cgs_upload_ring), 16));
        if (ring == nullptr) return false;
        if (cgs_upload_ring_init(ring, cfg.dynamic_vertex_bytes, cfg.dynamic_index_bytes, true) < 0) {
            // This ring is on no stack yet, so drain_pools would not find it; it has to be freed
            // here.
            a->free(ring);
            return false;
        }
        // Rings are linked through a field at this offset, so the pop in drain_pools has to pass
        // the same one.
        gs_object_stack_push(&c->dynamic_geometry_stack, ring, kGsUploadRingLinkOffset);
    }
    for (uint32_t i = 0; i < n; ++i) {
        // The bank and its user area share one allocation, so a single free returns both.
        void* m = a->allocate(sizeof(cgs_constant_bank) + cfg.render_state_extra_bytes, 16);
        if (m == nullptr) return false;
        cgs_constant_bank_init(m, cfg.render_state_extra_bytes, cfg.render_state_reset_hook);
        gs_object_stack_push(&c->render_state_stack, m);
    }
    return true;
}

// Has to run while current_allocator is still the one make_pools allocated from, hence before the
// block pool is destroyed. Empty stacks are fine, as after a failure before make_pools.
void drain_pools(gs_context* c) {
    isl_allocator* a = c->current_allocator;
    while (void* p = gs_object_stack_pop(&c->work_block_stack)) {
        cgs_constant_buffer_pool_clear(static_cast<cgs_constant_buffer_pool*>(p));
        a->free(p);
    }
    while (void* p = gs_object_stack_pop(&c->dynamic_geometry_stack, kGsUploadRingLinkOffset)) {
        cgs_upload_ring_release(static_cast<cgs_upload_ring*>(p));
        a->free(p);
    }
    while (void* p = gs_object_stack_pop(&c->render_state_stack)) a->free(p);
}

void filter_debug_messages(gs_context* c) {
    plat::gpu::info_queue* queue = nullptr;
    if (plat::gpu::failed(c->swap_chain.device->query_info_queue(&queue)) || queue == nullptr) return;
    static const uint32_t kDeny[7] = {351, 359, 354, 408, 390, 420, 3146081};
    queue->add_storage_deny_ids(kDeny, 7);
    for (uint32_t id : {342u, 343u, 7u, 356u}) queue->set_break_on_id(id, true);
    for (uint32_t id : {354u, 372u}) queue->set_break_on_id(id, false);
    // Gives back the reference that the query handed out.
    queue->release();
}

}  // namespace

uint32_t gs_make_mode_word(uint32_t width, uint32_t height, uint32_t format_code) {
    // Clamping comes before the subtraction: a width of 0 would wrap round, and 4097 would lose
    // its top bit in the 12-bit field and read as 1. For 1280 x 720 with format 0x5000000 the word
    // is 0x4FF | 0x2CF000 | 0x5000000 = 0x52CF4FF.
    width = width < 1 ? 1 : (width > 4096 ? 4096 : width);
    height = height < 1 ? 1 : (height > 4096 ? 4096 : height);
    return ((width - 1) & 0xFFF) | ((height - 1) & 0xFFF) << 12 | format_code;
}

uint64_t gs_create_dummy_window() {
    namespace win = plat::window;
    // The class has to be registered before a window can be created from it.
    gs_register_device_window_class();
    const win::Window w = win::create_window(kWsExNoActivate, kGsDummyWindowClassName, "", kWsOverlappedWindow,
                                             win::kCwUseDefault, win::kCwUseDefault, 64, 64,
                                             win::get_desktop_window(), nullptr, win::process_instance(), nullptr);
    // Recorded before the null test, so a failed creation leaves the global at 0 and gs_shutdown
    // has nothing to destroy.
    g_gs_dummy_window = reinterpret_cast<uint64_t>(w);
    if (w == nullptr) return 0;
    win::show_window(w, win::kSwHide);
    win::update_window(w);
    return g_gs_dummy_window;
}

int32_t gs_init(const gs_config* config) {
    gs_context* c = &gs_static_context();
    // Published before anything can fail, because gs_shutdown returns at once when this pointer is
    // null and would then clean up nothing.
    g_gs_context = c;
#if defined(__x86_64__)
    // Sets the calling thread's SSE control register to round to nearest and to flush denormal
    // results to zero. The register is per thread, so other threads keep their own modes.
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x8000u);
#endif
    // Works on a copy, so filling in defaults leaves the caller's config as it was; a null config
    // means all defaults.
    gs_config cfg = config != nullptr ? *config : gs_config{};
    // Reads the library context, which must therefore exist already when the count is left at its
    // default.
    if (cfg.extra_contexts == 0xFFFFFFFFu) cfg.extra_contexts = g_library_context->processor_count;

    // Allocators.
    isl_allocator* base = cfg.allocator != nullptr ? cfg.allocator : &c->default_allocator;
    c->pool = nullptr;
    c->current_allocator = base;
    if (cfg.use_pool != 0) {
        c->pool_storage = base->allocate(block_pool_storage_size(kPoolBlockSize, kPoolBlockCount), 128);
        // Failing to get the pool's storage is not an error: the base allocator then stays the
        // current one.
        if (c->pool_storage != nullptr) {
            c->pool = block_pool_create_in(kPoolBlockSize, kPoolBlockCount, c->pool_storage);
            c->pool_allocator.bind(base, c->pool);
            c->current_allocator = &c->pool_allocator;
        }
    }
    c->base_allocator = base;
    c->buffer_allocator = cfg.buffer_allocator != nullptr ? cfg.buffer_allocator : base;

    // Id tables in one block, cut in the order 1-7, 9, 8, 10.
    static constexpr uint32_t kCutOrder[kGsIdTableCount] = {0, 1, 2, 3, 4, 5, 6, 8, 7, 9};
    size_t total = 0;
    for (uint32_t t = 0; t < kGsIdTableCount; ++t) total += piece_size(table_capacity(cfg, t));
    c->table_storage = c->current_allocator->allocate(total, 64);
    if (c->table_storage == nullptr) {
        // The context is already published, so this takes back the pool made above.
        gs_shutdown();
        return kGsOutOfMemory;
    }
    auto* piece = static_cast<uint8_t*>(c->table_storage);
    for (uint32_t t : kCutOrder) {
        gs_slot_table::init(&c->tables[t], table_capacity(cfg, t), piece);
        piece += piece_size(table_capacity(cfg, t));
    }

    c->mesh_variant = cfg.mesh_variant != 0;
    gs_key_array::reserve(&c->state_array, 64);

    if (cfg.load_platform_library != 0) load_platform_library(c, cfg);

    c->back_buffer_format_bits = cfg.back_buffer_format == 0x5000000   ? 0xC0000
                                 : cfg.back_buffer_format == 0x7000000 ? 0x40000
                                                                       : 0;

    // Window and size.
    uint64_t window = cfg.window == ~0ull ? gs_create_dummy_window() : cfg.window;
    uint32_t width = cfg.width, height = cfg.height;
    gs_rect client{};
    if (cfg.windowed != 0) {
        // In windowed mode each zero dimension is filled in alone: a width of 640 and a height of
        // 0 over a 1280 x 720 client area give 640 x 720. Full screen takes the desktop size only
        // when both are zero.
        if ((width == 0 || height == 0) && gs_window_client_rect(window, &client)) {
            if (width == 0) width = uint32_t(client.right - client.left);
            if (height == 0) height = uint32_t(client.bottom - client.top);
        }
    } else if (width == 0 && height == 0) {
        const gs_rect desk = gs_desktop_rect();
        width = uint32_t(desk.right - desk.left);
        height = uint32_t(desk.bottom - desk.top);
    }
    // The device is made on the first output; the display mode in force picks the output it shows on.
    gs_device_description desc{0, gs_make_mode_word(width, height, cfg.back_buffer_format), cfg.buffer_count,
                               0x20u | (cfg.debug_layer ? 2u : 0u) | (cfg.windowed ? 0x100u : 0u), window, 0, 0};

    // Started before the device is made; gs_shutdown stops it before it waits for the device to go
    // idle.
    gs_deferred_release_start(cfg.deferred_release_thread);

    const int32_t status = cgs_swap_chain::create(&c->swap_chain, &desc);
    if (status < 0) {
        // Everything after this point needs a device: take down what was built and report the failure.
        gs_shutdown();
        return status;
    }

    if (c->gamma != 1.0f) {
        c->gamma = 1.0f;
        cgs_swap_chain::set_gamma(&c->swap_chain, 1.0f);
    }
    c->device_vendor_id = c->swap_chain.vendor_id;
    for (uint32_t i = 0; i < 9; ++i) cgs_swap_chain::set_color(&c->swap_chain, 3 + i, kColours[i]);

    if (!make_pools(c, cfg)) {
        gs_shutdown();
        return kGsOutOfMemory;
    }
    // The size and format flags come from the swap chain as created, not from the requested
    // values.
    c->back_buffer_width = c->swap_chain.width;
    c->back_buffer_height = c->swap_chain.height;
    c->back_buffer_format_flags = c->swap_chain.format_flags;

    void* memory = c->current_allocator->allocate(kGsDeviceContextBytes, 64);
    if (memory == nullptr) {
        gs_shutdown();
        return kGsOutOfMemory;
    }
    // Built in place in allocator memory, so gs_shutdown ends it with release() and a free through
    // the same allocator, not with delete.
    c->device_context = new (memory) cgs_device_context();
    c->device_context->init(c->swap_chain.immediate, 0, 0);

    gs_builtin_shaders_create(cfg.builtin_shader_option);
    gs_shared_geometry_create();

    for (uint32_t category = 0; category < 16; ++category) {
        // Six textures in category 0 and three in each of the other 15 make 6 + 45 = 51, which is
        // kGsDefaultTextureCount. gs_shutdown releases ids 1 to 51, so the counts here and that
        // constant have to change together.
        const uint32_t count = category == 0 ? 6 : 3;
        for (uint32_t i = 0; i < count; ++i) {
            const default_texture& d = kDefaults[i];
            const void* texel = d.format == kFormatR32Float ? static_cast<const void*>(&kOne) : d.texel;
            cgs_texture_create(2, 1, 1, 0, 1, d.format, kTextureUsageDefault, gs_make_name_key(d.name),
                               category << 28, texel, nullptr);
        }
    }

    gs_debug_font_init(cfg.debug_text_capacity);
    static const float kConstants[8] = {0, 0, 0, 0, 0, 0, 1, 1};
    // The 32 bytes are the eight floats above.
    c->constant_buffer = cgs_buffer_create(32, kGsBufferImmutableConstant, 1, kConstants);
    if (cfg.debug_layer != 0) filter_debug_messages(c);
    return status;
}

// Always returns 0. A second call does nothing, because the first one clears the published
// context. Null tests guard steps whose objects may not have been made when gs_init failed early.
int32_t gs_shutdown() {
    gs_context* c = g_gs_context;
    if (c == nullptr) return 0;
    // The depth surfaces still attached to render textures live in the pool that goes away below, and their
    // depth buffers are textures of this context: they are let go while both are there. A context started
    // without the render backend has no texture release hook, so its released render textures leave their
    // surfaces in the table until now.
    gs_attachments_reset();
    gs_deferred_release_stop();
    // Clearing the state unbinds what the immediate context still holds, and the wait lets the GPU
    // finish with resources before they are released below.
    if (c->swap_chain.immediate != nullptr) {
        c->swap_chain.immediate->clear_state();
        cgs_swap_chain::wait_idle(&c->swap_chain);
    }
    gs_debug_font_release();
    // The table has no entries when its allocation failed, and then there are no default textures
    // to release.
    if (c->tables[kGsTableTexture].entries != nullptr)
        for (uint32_t id = 1; id <= kGsDefaultTextureCount; ++id) cgs_texture_release(id);
    if (c->constant_buffer != nullptr) {
        void* b = c->constant_buffer;
        c->constant_buffer = nullptr;
        cgs_buffer_release(static_cast<cgs_buffer*>(b));
    }
    gs_shared_geometry_release();
    // The pool that held every graphics object goes away below: no registry may keep pointing into it.
    for (uint64_t& root : c->texture_roots) avl_clear(&root);
    // Models and their shared parts (attribute blocks, vertex layouts, node maps, motion clips and resources)
    // are made in the same pool: one whose last release is still queued would leave its node behind. Every
    // remover looks its object up before erasing, so a later release of such an object finds nothing.
    for (uint64_t& root : c->model_roots) avl_clear(&root);
    avl_clear(&c->model_data1_root);
    avl_clear(&c->model_data2_root);
    avl_clear(&c->model_data3_root);
    avl_clear(&c->model_data4_root);
    avl_clear(&c->motion_clip_root);
    avl_clear(&c->motion_resource_root);
    avl_clear(&c->name_table_root);
    avl_clear(&c->uv_anim_root);
    c->gpu_timer_count = 0;
    gs_free(c->gpu_timers);
    c->gpu_timers = nullptr;
    c->gpu_timer_capacity = 0;
    gs_builtin_shaders_release();
    // Stages and effects still referenced live in the pool too: forget them with it.
    for (uint64_t& root : c->shader_roots) avl_clear(&root);
    avl_clear(&c->effect_root);
    // The signatures' layouts are device objects: they go while the device is there.
    gs_state_cache_c_clear();
    gs_state_array_clear();
    cgs_rasterizer_state_clear();
    gs_state_cache_a_clear();
    gs_state_cache_b_clear();
    if (c->device_context != nullptr) {
        c->device_context->release();
        c->current_allocator->free(c->device_context);
        c->device_context = nullptr;
    }
    // Comes before the swap chain is destroyed and while the allocator that supplied the pooled
    // objects is still in place.
    drain_pools(c);
    cgs_swap_chain::destroy(&c->swap_chain);
    gs_state_cache_c_clear();
    c->state_array.count = 0;
    gs_free(c->state_array.storage);
    c->state_array.storage = nullptr;
    c->state_array.capacity = 0;
    // The tables point into table_storage, so they are emptied before that block is freed.
    for (gs_slot_table& t : c->tables) t = gs_slot_table{};
    gs_free(c->table_storage);
    c->table_storage = nullptr;
    if (c->pool != nullptr) {
        block_pool* pool = c->pool;
        // The pool is detached from the context and its allocator before it is destroyed. Its
        // storage came from the base allocator and goes back there, not to current_allocator,
        // which may be the pool's own.
        c->pool = nullptr;
        c->pool_allocator.unbind();
        block_pool_destroy(pool);
        c->base_allocator->free(c->pool_storage);
        c->pool_storage = nullptr;
    }
    // No pointer to the pool allocator or to an allocator from the config is kept past shutdown.
    c->current_allocator = c->base_allocator = c->buffer_allocator = &c->default_allocator;
    if (c->platform_library != nullptr)
        plat::gpu::free_interface_library(static_cast<plat::gpu::interface_library>(c->platform_library));
    c->platform_library = nullptr;
    c->platform_interface = nullptr;
    c->platform_interface3 = nullptr;
    // Waits until the swap chain is gone, since that may have been created on this window.
    if (g_gs_dummy_window != 0) {
        plat::window::destroy_window(reinterpret_cast<plat::window::Window>(g_gs_dummy_window));
        g_gs_dummy_window = 0;
    }
    // Cleared last, as the steps above may still look the context up through it.
    g_gs_context = nullptr;
    return 0;
}

}  // namespace vqd
