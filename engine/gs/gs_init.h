// Graphics initialisation and shutdown: publishes the graphics context, chooses its allocators, carves
// the id tables, creates the device and swap chain, the per-context pools, the immediate context's
// wrapper, the default textures and the small shared objects, and takes all of it down again in order.
#pragma once

#include <cstdint>

namespace vqd {

class isl_allocator;
struct cgs_constant_bank;

struct gs_config {
    isl_allocator* allocator = nullptr;
    isl_allocator* buffer_allocator = nullptr;
    uint32_t buffer_count = 3;
    uint32_t model_capacity = 4096;
    uint32_t texture_capacity = 16384;
    uint32_t vertex_shader_capacity = 8192;
    uint32_t pixel_shader_capacity = 8192;
    uint32_t compute_shader_capacity = 1024;
    uint32_t shader_capacity = 8192;
    uint32_t dynamic_vertex_bytes = 65536;
    uint32_t dynamic_index_bytes = 8192;
    uint32_t debug_text_capacity = 8192;
    uint32_t use_pool = 1;
    uint32_t extra_contexts = 0xFFFFFFFFu;  // the library context's processor count when left so
    // Each pooled constant bank: the size of its user area and the hook its resets end with.
    uint32_t render_state_extra_bytes = 0;
    void (*render_state_reset_hook)(cgs_constant_bank* bank, void* user_area) = nullptr;
    uint32_t windowed = 1;
    uint64_t window = ~0ull;  // -1: create the hidden device window
    uint32_t width = 0, height = 0;
    uint32_t back_buffer_format = 0x5000000;
    uint32_t load_platform_library = 0;
    uint32_t platform_option = 0;
    uint32_t debug_layer = 0;
    uint32_t mesh_variant = 0;
    uint32_t deferred_release_thread = 0;
    uint32_t builtin_shader_option = 0;
};

constexpr const char* kGsPlatformLibrary = "libVqdGnm_dynamic.dll";
// Its entry points, tried in this order; the first one found gives the interface.
constexpr const char* kGsPlatformEntryPoints[3] = {"libVqdGnm_GetInterface3", "libVqdGnm_GetInterface2",
                                                   "libVqdGnm_GetInterface"};
constexpr const char16_t* kGsDummyWindowClass = u"vqd_dummy_window_class";
constexpr uint32_t kGsDefaultTextureCount = 51;

// The device mode word: width - 1 in bits 0-11, height - 1 in bits 12-23, or the format code (sizes
// are clamped to 1 .. 4,096).
uint32_t gs_make_mode_word(uint32_t width, uint32_t height, uint32_t format_code);

// The device-creation status (negative on failure; nothing is left initialised then).
int32_t gs_init(const gs_config* config);
int32_t gs_shutdown();
uint64_t gs_create_dummy_window();
extern uint64_t g_gs_dummy_window;

}  // namespace vqd
