#include "engine/gs/texture_description.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"

namespace vqd {

int32_t GetTextureDescription(int32_t texture, TextureDescription* out) {
    if (out == nullptr) return kGsFail;
    *out = TextureDescription{};
    cgs_texture_info info{};
    if (texture < 0 || cgs_texture_get_info(&info, uint32_t(texture) + 1) != 0) return kGsFail;
    out->width = info.width;
    out->height = info.height;
    out->depth = info.depth;
    out->mipCount = info.mip_count;
    out->format = info.format;
    out->flags = info.flags;
    // The key holds its 16-bit sum, then up to 30 name bytes zero-padded: a full name has no terminator.
    std::memcpy(out->name, info.name.bytes + 2, sizeof out->name - 1);
    out->name[sizeof out->name - 1] = '\0';
    // Textures made without a name sit under the registry-less key, which is no name of theirs.
    if (info.name == cgs_texture_unique_key()) out->name[0] = '\0';
    return 0;
}

}  // namespace vqd
