// Feeds arbitrary model data to the model instance builder: the header and table offsets, counts and
// texture names come from the input (the magic, byte order and prepared flag are forced so the tables
// are reached). A read outside the data or a path written past its buffer is a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gs/display_manager.h"
#include "engine/gs/gs_init.h"
#include "engine/model/model_instance.h"
#include "engine/system/handle.h"
#include "platform/gpu/control.h"

namespace {

vqd::gs_config g_config;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::gpu::control().reset();
    get_display_info().clear();
    get_display_info().current_mode() = {};
    vqd::handle_table_init(256);
    g_config.model_capacity = 64;
    g_config.texture_capacity = 256;
    g_config.vertex_shader_capacity = 64;
    g_config.pixel_shader_capacity = 64;
    g_config.compute_shader_capacity = 64;
    g_config.shader_capacity = 64;
    g_config.extra_contexts = 1;
    g_config.width = 320;
    g_config.height = 240;
    if (vqd::gs_init(&g_config) < 0) return 1;
    // The graphics layer and the handle table live for the whole run: stop them at exit so that the
    // leak check at the end sees only what the inputs left behind.
    std::atexit([] {
        vqd::gs_shutdown();
        vqd::handle_table_release();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    // The first byte picks the folder length (up to 300 characters) and the second the flags.
    const size_t folder_length = size_t(data[0]) + (data[1] & 0x80 ? 45 : 0);
    const uint32_t flags = (data[1] & 0x10 ? vqd::kModelNoTextures : 0) | (uint32_t(data[1] & 0x03) << 28) |
                           (uint32_t(data[1] & 0x0C) << 18);
    std::vector<char> folder(folder_length + 1, 'f');
    folder[folder_length] = 0;
    std::vector<uint8_t> model(data + 2, data + size);  // an allocation of exactly the input's size
    if (model.size() >= 8) {
        std::memcpy(model.data(), "GSGM", 4);
        model[5] = 0;
        model[7] = 0xFF;
    }
    vqd::cgs_model* m = vqd::cgs_model_create(model.data(), model.size(), folder.data(), flags);
    if (m != nullptr) {
        m->reset_textures(0);
        while (vqd::cgs_model_release(m) > 0) {
        }
    }
    return 0;
}
