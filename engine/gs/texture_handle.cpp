#include "engine/gs/texture_handle.h"

#include "engine/gs/gs_context.h"
#include "engine/gs/gs_texture_2d.h"
#include "engine/gs/texture.h"

namespace vqd {

int32_t gs_create_texture_from_memory(const void* data, size_t size, const char* name, int32_t, uint32_t registry) {
    if (data == nullptr || size == 0) return -1;
    const gs_name_key key = name != nullptr ? gs_make_name_key(name) : cgs_texture_unique_key();
    const uint32_t id = cgs_texture_create_from_memory(key, data, size, (registry & 0xFu) << 28);
    return id != 0 ? static_cast<int32_t>(id) - 1 : -1;
}

void gs_set_texture_address(int32_t texture, int32_t u, int32_t v, int32_t w) {
    if (gs_is_texture_2d(texture)) gs_texture_2d_set_address(texture, u, v, w);
}

int32_t gs_release_texture(int32_t texture) {
    if (texture < 0) return 0;
    if (gs_is_texture_2d(texture)) {
        gs_texture_2d_release(texture);
        return 0;
    }
    cgs_texture_release(static_cast<uint32_t>(texture) + 1);
    return 0;
}

}  // namespace vqd
