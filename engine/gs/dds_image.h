// Which image kind a file image holds, the engine's texture format words and their tables, and the DDS
// descriptor: a parsed header with a pointer to every face and mip level of the file image.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class csl_buffer;
class isl_allocator;

// A texture format word: the DXGI format of views in bits 0-6 and of the resource (the typeless member
// of the family) in 7-13, the component class in 14-17, bytes per texel or per 4x4 block in 18-22, bit 23
// block-compressed, the capability byte in 24-31 (0x02 depth, 0x04 stencil). 0 is no format.
using gs_format = uint32_t;

// The kind of image a file image holds, as the texture loader numbers them.
enum gs_image_kind : uint32_t {
    kGsImageBmp = 0,
    kGsImageTga = 2,
    kGsImageDds = 4,
    kGsImagePic = 9,
    kGsImagePvr = 10,
    kGsImageUnknown = 0x7FFFFFFF,
};

bool gs_is_dds(const void* data, size_t size);
bool gs_is_bmp(const void* data, size_t size);
bool gs_is_pic(const void* data, size_t size);
bool gs_is_pvr(const void* data, size_t size);
bool gs_is_tga(const void* data, size_t size);

// The format word of a DXGI format number (0 for numbers above 115 and unsupported formats).
gs_format gs_format_from_dxgi(uint32_t number);
// The word of the first legacy row with that FourCC or Direct3D 9 code, 0 when none.
gs_format gs_format_from_d3d_code(uint32_t code);
// The code of the first legacy row with that word, 0 when none.
uint32_t gs_d3d_code_from_format(gs_format word);
// The DXGI format of a block-compressed word, 0 when the word is not block-compressed.
uint32_t gs_dxgi_bc_from_format(gs_format word);
// Bytes of one level: texels (or 4x4 blocks, at least one a side) times bytes per element.
size_t gs_format_level_size(gs_format word, uint32_t width, uint32_t height);
// Bytes of count levels from width x height, halving down to 1 (4 for block-compressed words).
size_t gs_format_chain_size(gs_format word, uint32_t width, uint32_t height, uint32_t count);

constexpr uint32_t kDdsCodeDx10 = 0x30315844;  // "DX10"
constexpr uint32_t kDdsMaxLevels = 16;

struct cgs_dds_image {
    int32_t reference_count;
    uint32_t code;
    uint32_t dxgi_format;
    gs_format format;  // 0 when the format has no word
    uint32_t mip_count;
    uint32_t faces;
    uint32_t width, height, depth;
    uint32_t dimension;  // 1 one-dimensional, 2 two-dimensional, 3 cube, 4 volume
    uint32_t size;
    csl_buffer* buffer;
    const uint8_t* header;
    const uint8_t* levels[6 * kDdsMaxLevels];

    cgs_dds_image();
    // Drops the reference to the held source buffer, if any.
    void release_buffer();
    // 0, or E_FAIL when the header is refused or the levels do not fit the bytes given.
    int32_t parse(const void* header, size_t size);
    static uint32_t pixel_format_code(const uint8_t* pixel_format);
    // The bytes of the file image behind the data start.
    size_t data_bytes() const;
};

// A parsed descriptor with one reference, or null when the image is refused.
cgs_dds_image* cgs_dds_image_create(const void* header, size_t size);
// As above over a buffer's bytes; the descriptor keeps a reference to the buffer.
cgs_dds_image* cgs_dds_image_create_from_buffer(csl_buffer* buffer);
// Loads the file (the caller's flags plus 0x90000000) and parses it; null when either fails.
cgs_dds_image* cgs_dds_image_load(const char* path, uint32_t flags, isl_allocator* allocator);
// Drops a reference; at zero the buffer is let go and the descriptor freed.
void cgs_dds_image_release(cgs_dds_image* image);

}  // namespace vqd
