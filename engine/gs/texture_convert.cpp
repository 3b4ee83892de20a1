// The in-memory conversions of DDS layouts the device cannot sample as stored: normal maps stored as BC3
// with the "xGxR" mark, BC4 images and five legacy 8- and 16-bit layouts become 32-bit texels.
#include <cmath>
#include <cstring>

#include "engine/gs/dds_image.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/texture.h"

namespace vqd {

namespace {

uint16_t convert_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t convert_le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

uint8_t round_byte(float v) { return static_cast<uint8_t>(std::nearbyint(v)); }
// The uncompressed layouts fill the low bits of a widened channel from the channel's own low bits.
uint8_t widen(uint32_t c, uint32_t n) { return static_cast<uint8_t>((c << (8 - n)) | (c & ((1u << (8 - n)) - 1))); }
// Block colours follow the block-compression rule instead: the top bits go into the low ones, so the
// steps between 0 and 255 are even.
uint8_t widen_block_colour(uint32_t c, uint32_t n) { return static_cast<uint8_t>((c << (8 - n)) | (c >> (2 * n - 8))); }

// The eight values of a BC3 alpha or BC4 block.
void alpha_palette(uint8_t a0, uint8_t a1, uint8_t out[8]) {
    out[0] = a0;
    out[1] = a1;
    if (a0 > a1) {
        for (int i = 1; i <= 6; ++i) out[1 + i] = round_byte(((7 - i) * float(a0) + i * float(a1)) / 7.0f);
    } else {
        for (int i = 1; i <= 4; ++i) out[1 + i] = round_byte(((5 - i) * float(a0) + i * float(a1)) / 5.0f);
        out[6] = 0;
        out[7] = 255;
    }
}

// Decodes the 16 alpha values of an 8-byte alpha block.
void decode_alpha_block(const uint8_t* b, uint8_t out[16]) {
    uint8_t pal[8];
    alpha_palette(b[0], b[1], pal);
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= uint64_t(b[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t) out[t] = pal[(bits >> (3 * t)) & 7];
}

// The green channel of the 16 texels of a colour block (always four colours in BC3).
void decode_green(const uint8_t* b, uint8_t out[16]) {
    const uint16_t c0 = convert_le16(b), c1 = convert_le16(b + 2);
    const uint8_t g0 = widen_block_colour((c0 >> 5) & 63, 6), g1 = widen_block_colour((c1 >> 5) & 63, 6);
    const uint8_t pal[4] = {g0, g1, round_byte((2 * float(g0) + g1) / 3.0f), round_byte((float(g0) + 2 * float(g1)) / 3.0f)};
    const uint32_t idx = convert_le32(b + 4);
    for (int t = 0; t < 16; ++t) out[t] = pal[(idx >> (2 * t)) & 3];
}

uint32_t level_texels(uint32_t w, uint32_t h) { return w * h; }

}  // namespace

void cgs_texture_dds_desc_free(cgs_texture_dds_desc* d) {
    if (d->copy != nullptr) gs_free(d->copy);
    d->copy = nullptr;
}

int32_t cgs_texture_dds_describe(const cgs_dds_image* image, cgs_texture_dds_desc* out) {
    *out = cgs_texture_dds_desc{};
    out->type = image->dimension;
    out->width = image->width;
    out->height = image->height;
    out->mip_count = image->mip_count;
    out->depth = image->dimension == 4 ? image->depth : 0;
    out->format = image->format;
    out->data = image->levels[0];
    const uint32_t faces = image->faces ? image->faces : 1;
    const size_t room = image->data_bytes();
    if (image->width == 0 || image->height == 0 || image->width > 32767 || image->height > 32767) return kGsFail;

    const bool xgxr = image->format == kFormatBc3 && image->header != nullptr && convert_le32(image->header + 88) == kDdsMarkXgxr;
    const bool bc4 = image->format == kFormatBc4 || image->format == kFormatBc4Snorm;
    if (xgxr || bc4) {
        // Levels and faces were checked against the file by the parse.
        // A volume's level holds its depth slices one after another, the depth halving with the level as
        // the width and height do: every slice is decoded, so the copy covers what the texture reads.
        const uint32_t depth = image->dimension == 4 && image->depth > 1 ? image->depth : 1;
        size_t texels = 0;
        for (uint32_t l = 0, w = image->width, h = image->height, d = depth; l < image->mip_count; ++l) {
            texels += size_t(level_texels(w, h)) * d;
            w = w > 1 ? w / 2 : 1;
            h = h > 1 ? h / 2 : 1;
            d = d > 1 ? d / 2 : 1;
        }
        auto* copy = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(texels * faces * 4, 16));
        if (copy == nullptr) return kGsFail;
        uint8_t* o = copy;
        const uint8_t* src = image->levels[0];
        for (uint32_t f = 0; f < faces; ++f) {
            for (uint32_t l = 0, w = image->width, h = image->height, d = depth; l < image->mip_count; ++l) {
                const uint32_t bw = (w + 3) / 4, bh = (h + 3) / 4;
                for (uint32_t slice = 0; slice < d; ++slice) {
                    for (uint32_t by = 0; by < bh; ++by)
                        for (uint32_t bx = 0; bx < bw; ++bx) {
                            uint8_t a[16], g[16];
                            if (xgxr) {
                                decode_alpha_block(src, a);
                                decode_green(src + 8, g);
                                src += 16;
                            } else {
                                decode_alpha_block(src, a);
                                src += 8;
                            }
                            for (uint32_t t = 0; t < 16; ++t) {
                                const uint32_t x = bx * 4 + t % 4, y = by * 4 + t / 4;
                                if (x >= w || y >= h) continue;
                                uint8_t* p = o + (size_t(y) * w + x) * 4;
                                if (xgxr) {
                                    p[0] = 255, p[1] = g[t], p[2] = a[t], p[3] = 255;  // B, G, R, A
                                } else {
                                    p[0] = p[1] = p[2] = p[3] = a[t];
                                }
                            }
                        }
                    o += size_t(w) * h * 4;
                }
                w = w > 1 ? w / 2 : 1;
                h = h > 1 ? h / 2 : 1;
                d = d > 1 ? d / 2 : 1;
            }
        }
        out->copy = copy;
        out->data = copy;
        if (xgxr) {
            out->format = kFormatB8G8R8A8;
            out->layout = 6;
        } else {
            out->format = image->format == kFormatBc4 ? kFormatR8G8B8A8 : kFormatR8G8B8A8Snorm;
            out->layout = image->format == kFormatBc4 ? 7 : 0;
        }
        return 0;
    }

    const uint32_t code = image->code;
    // X1R5G5B5 (24) has no device word; A1R5G5B5 (25) has one, but is converted here as it always was.
    const bool legacy = (image->format == 0 && (code == 23 || code == 24 || code == 26 || code == 50 || code == 51)) ||
                        code == 25;
    if (!legacy || (image->dimension != 2 && image->dimension != 3)) return 0;
    if (image->mip_count > kDdsMaxLevels) return kGsFail;
    const uint32_t unit = code == 50 ? 1 : 2;
    size_t texels = 0;
    for (uint32_t l = 0, w = image->width, h = image->height; l < image->mip_count; ++l) {
        texels += level_texels(w, h);
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    texels *= faces;
    if (texels * unit > room) return kGsFail;
    auto* copy = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(texels * 4, 16));
    if (copy == nullptr) return kGsFail;
    const uint8_t* s = image->levels[0];
    for (size_t i = 0; i < texels; ++i) {
        uint8_t* p = copy + i * 4;  // B, G, R, A
        const uint32_t v = unit == 1 ? s[i] : convert_le16(s + i * 2);
        switch (code) {
            case 23:
                p[2] = widen((v >> 11) & 31, 5), p[1] = widen((v >> 5) & 63, 6), p[0] = widen(v & 31, 5), p[3] = 255;
                break;
            case 24:
            case 25:
                p[2] = widen((v >> 10) & 31, 5), p[1] = widen((v >> 5) & 31, 5), p[0] = widen(v & 31, 5);
                p[3] = (code == 24 || (v & 0x8000)) ? 255 : 0;
                break;
            case 26:
                p[3] = uint8_t(((v >> 12) & 15) * 17), p[2] = uint8_t(((v >> 8) & 15) * 17);
                p[1] = uint8_t(((v >> 4) & 15) * 17), p[0] = uint8_t((v & 15) * 17);
                break;
            case 50:
                p[0] = p[1] = p[2] = uint8_t(v), p[3] = 255;
                break;
            default:  // 51: A8 L8
                p[0] = p[1] = p[2] = uint8_t(v & 0xFF), p[3] = uint8_t(v >> 8);
                break;
        }
    }
    static constexpr uint32_t kLayout[] = {2, 1, 3, 5, 4};
    out->layout = kLayout[code == 23 ? 0 : (code == 24 || code == 25) ? 1 : code == 26 ? 2 : code == 50 ? 3 : 4];
    out->format = kFormatB8G8R8A8;
    out->copy = copy;
    out->data = copy;
    return 0;
}

}  // namespace vqd
