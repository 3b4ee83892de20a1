// Plain 2-D textures the game writes itself every frame (movie planes, render textures) and the
// texture units of the calling thread's render state. Minimal for now: such textures are
// CPU-side images in a table of their own (handles from kGsTexture2dFirstHandle up, so they never meet the
// texture objects' handles); a lock hands out the image and its row pitch, an unlock counts one upload,
// and every setting can be read back. They live apart from the render side's texture handles until the
// movie planes move onto those.
#pragma once

#include <cstdint>

namespace vqd {

constexpr int32_t kGsTexture2dFirstHandle = 0x10000000;
constexpr int32_t kGsTexture2dCapacity = 256;
constexpr uint32_t kGsFormatR8Unorm = 0x8104de3d;     // one 8-bit unsigned-normalised channel
constexpr uint32_t kGsFormatB8G8R8A8 = 0x8110ed57;    // 32-bit BGRA, 8 bits a channel

// A 2-D texture of one or more levels (level 0 is the one that is kept); data, when given, fills level 0
// (rows packed). The handle, or -1 when the table is full or the size is 0.
int32_t gs_texture_2d_create(uint32_t width, uint32_t height, uint32_t format, uint32_t mip_count, const void* data,
                             int32_t ignored, uint32_t flags, const char* name);
// A texture the game draws into.
int32_t gs_texture_2d_create_target(uint32_t width, uint32_t height, uint32_t format, const char* name);
// A write pointer to the level and its row pitch in bytes; null (pitch 0) for a handle without a texture
// or a level other than 0.
void* gs_texture_2d_lock(int32_t texture, uint32_t level, uint32_t* pitch);
// Records the upload of what was written.
void gs_texture_2d_unlock(int32_t texture, uint32_t level);
void gs_texture_2d_set_filter(int32_t texture, int32_t filter);
// Texture unit n of the calling thread's render state (units 0-7).
void gs_set_texture_unit(uint32_t unit, int32_t texture);

// Read-back of the table (tests and the headless run).
struct gs_texture_2d_info {
    bool exists = false;
    bool render_target = false;
    uint32_t width = 0, height = 0, format = 0, pitch = 0;
    uint32_t uploads = 0;
    int32_t address[3] = {-1, -1, -1};
    int32_t filter = -1;
    const uint8_t* pixels = nullptr;  // level 0, valid until the texture is released
};
gs_texture_2d_info gs_texture_2d_describe(int32_t texture);
uint32_t gs_texture_2d_live_count();
bool gs_is_texture_2d(int32_t texture);
int32_t gs_texture_unit(uint32_t unit);
void gs_texture_2d_set_address(int32_t texture, int32_t u, int32_t v, int32_t w);
void gs_texture_2d_release(int32_t texture);

}  // namespace vqd
