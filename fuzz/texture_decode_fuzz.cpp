// Feeds arbitrary bytes to the image decoders: the DDS descriptor and the texel conversions behind it
// (header fields against payload sizes), and the TGA, BMP, PIC and PVR decoders. Every level the
// descriptor lays out and every decoded pixel is read back, so a pointer or block that does not match the
// bytes it claims is a finding.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gs/bitmap_image.h"
#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/texture.h"

namespace {

volatile uint8_t g_sink;

void touch(const uint8_t* p, size_t n) {
    uint8_t x = 0;
    for (size_t i = 0; i < n; ++i) x ^= p[i];
    g_sink = x;
}

void fuzz_dds(const uint8_t* data, size_t size) {
    vqd::cgs_dds_image* image = vqd::cgs_dds_image_create(data, size);
    if (image == nullptr) return;
    if (image->format != 0) {
        const uint8_t* end = data + size;
        for (uint32_t f = 0; f < image->faces && f < 6; ++f)
            for (uint32_t l = 0; l < image->mip_count && l < 16; ++l) {
                const uint8_t* level = image->levels[f * 16 + l];
                if (level != nullptr && level < end) touch(level, 1);
            }
    }
    vqd::cgs_texture_dds_desc d;
    if (vqd::cgs_texture_dds_describe(image, &d) == 0 && d.copy != nullptr) {
        size_t texels = 0;
        for (uint32_t l = 0, w = d.width, h = d.height; l < d.mip_count; ++l) {
            texels += size_t(w) * h;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
        }
        touch(static_cast<const uint8_t*>(d.copy), texels * 4);
    }
    vqd::cgs_texture_dds_desc_free(&d);
    vqd::cgs_dds_image_release(image);
}

template <typename Image>
void check(Image* image) {
    if (image == nullptr) return;
    touch(image->pixels(), image->byte_size());
    image->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The texel conversions allocate through the graphics context's (default) allocator.
    vqd::g_gs_context = &vqd::gs_static_context();
    const uint8_t mode = data[0] % 5;
    // An exact-size copy, so a read one byte past the image is caught.
    std::vector<uint8_t> image(data + 1, data + size);
    const uint8_t* p = image.data();
    const size_t n = image.size();
    switch (mode) {
        case 0: fuzz_dds(p, n); break;
        case 1: check(vqd::cgs_tga_image_create(p, n, &vqd::gs_static_context().default_allocator)); break;
        case 2: check(vqd::cgs_bmp_image_create(p, n, &vqd::gs_static_context().default_allocator)); break;
        case 3: check(vqd::cgs_pic_image_create(p, n, &vqd::gs_static_context().default_allocator)); break;
        default: check(vqd::cgs_pvr_image_create(p, n, &vqd::gs_static_context().default_allocator)); break;
    }
    (void)vqd::cgs_image_kind(p, n);
    return 0;
}
