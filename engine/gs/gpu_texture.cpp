// GPU texture records on the headless device. Minimal for now: one creation path for every type and
// usage until the per-type creation routines of the device code are built.
#include "engine/gs/gpu_texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"
#include "engine/system/csl_buffer.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

size_t cgs_format_level_size(uint32_t word, uint32_t width, uint32_t height) {
    return gs_format_level_size(word, width, height);
}

size_t cgs_format_chain_size(uint32_t word, uint32_t width, uint32_t height, uint32_t mip_count) {
    return gs_format_chain_size(word, width, height, mip_count);
}

uint32_t gs_texture_mip_count(uint32_t requested, uint32_t width, uint32_t height, uint32_t depth) {
    const uint32_t largest = std::max({width, height, depth});
    const uint32_t full = largest == 0 ? 0 : 32 - uint32_t(__builtin_clz(largest));
    return requested != 0 && requested < full ? requested : full;
}

size_t gs_fill_subresource_table(gs_subresource_entry* table, const void* data, uint32_t width, uint32_t height,
                                 uint32_t depth, uint32_t slices, uint32_t mips, uint32_t format, uint32_t dimension) {
    const bool bc = gs_format_is_block_compressed(format);
    const uint32_t bytes = gs_format_bytes_per_element(format);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t offset = 0;
    for (uint32_t s = 0; s < slices; ++s) {
        uint32_t w = std::max(width, 1u), h = std::max(height, 1u), d = std::max(depth, 1u);
        for (uint32_t l = 0; l < mips; ++l) {
            const uint32_t row = bc ? std::max((w + 3) / 4, 1u) * bytes : w * bytes;
            const uint32_t rows = bc ? std::max((h + 3) / 4, 1u) : h;
            const uint32_t slice = row * rows;
            gs_subresource_entry& e = table[size_t(s) * mips + l];
            e.data = p != nullptr ? p + offset : nullptr;
            e.row_pitch = dimension == 1 ? 0 : row;
            e.slice_pitch = dimension == 3 ? slice : 0;
            offset += size_t(slice) * (dimension == 3 ? d : 1);
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
            d = std::max(d / 2, 1u);
        }
    }
    return offset;
}

csl_buffer* gs_build_rgba8_mip_chain(uint32_t* levels, const uint8_t* pixels, uint32_t width, uint32_t height,
                                     isl_allocator* allocator) {
    if (pixels == nullptr || width == 0 || height == 0) return nullptr;
    auto next = [](uint32_t side) { return side > 3 ? side / 2 : 1u; };
    uint32_t count = 1;
    size_t total = size_t(width) * height * 4;
    for (uint32_t w = width, h = height; w > 1 || h > 1; ++count) {
        w = next(w), h = next(h);
        total += size_t(w) * h * 4;
    }
    if (total > UINT32_MAX) return nullptr;
    csl_buffer* buffer = csl_buffer_create(uint32_t(total), 0x80000010u, allocator);
    if (buffer == nullptr || buffer->data == nullptr) {
        if (buffer != nullptr) csl_buffer_release(buffer);
        return nullptr;
    }
    uint8_t* out = buffer->data;
    std::memcpy(out, pixels, size_t(width) * height * 4);
    const uint8_t* above = out;
    uint8_t* level = out + size_t(width) * height * 4;
    for (uint32_t w = width, h = height; w > 1 || h > 1;) {
        const uint32_t nw = next(w), nh = next(h);
        // A side that did not halve stays in place: its pair of texels is the same texel twice.
        const bool wide = nw < w, tall = nh < h;
        for (uint32_t y = 0; y < nh; ++y)
            for (uint32_t x = 0; x < nw; ++x) {
                const uint32_t x0 = wide ? 2 * x : x, x1 = wide ? 2 * x + 1 : x;
                const uint32_t y0 = tall ? 2 * y : y, y1 = tall ? 2 * y + 1 : y;
                for (uint32_t c = 0; c < 4; ++c) {
                    const uint32_t sum = above[(size_t(y0) * w + x0) * 4 + c] + above[(size_t(y0) * w + x1) * 4 + c] +
                                         above[(size_t(y1) * w + x0) * 4 + c] + above[(size_t(y1) * w + x1) * 4 + c];
                    level[(size_t(y) * nw + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
                }
            }
        above = level;
        level += size_t(nw) * nh * 4;
        w = nw, h = nh;
    }
    if (levels != nullptr) *levels = count;
    return buffer;
}

bool gs_check_uav_texture_format(uint32_t width, uint32_t height, uint32_t mips, uint32_t format, uint32_t flags) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return false;
    flags |= 0x8820;  // shader resource and unordered access, as the texture will be made
    const bool staging = (flags & 7) == 3;
    const uint32_t bind = staging ? 0 : (flags >> 8) & 0xFF;
    uint32_t need = gpu::format_support::texture2d;
    if (gs_texture_mip_count(mips, width, height, 1) > 1) need |= gpu::format_support::mip;
    if (bind & 0x20) need |= gpu::format_support::render_target;
    if (bind & 0x80) need |= gpu::format_support::typed_unordered_access_view;
    uint32_t support = 0;
    if (gpu::failed(g_gs_context->swap_chain.device->check_format_support(gpu::format(gs_format_dxgi(format)), &support)))
        return false;
    return (support & need) == need;
}

bool cgs_format_supported(uint32_t type, uint32_t, uint32_t, uint32_t, uint32_t format, uint32_t) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return false;
    uint32_t support = 0;
    if (gpu::failed(g_gs_context->swap_chain.device->check_format_support(gpu::format(gs_format_dxgi(format)), &support)))
        return false;
    const uint32_t base = type & 7;
    const uint32_t need = base == 1 ? gpu::format_support::texture1d
                          : base == 4 ? gpu::format_support::texture3d
                          : base == 3 ? gpu::format_support::texturecube
                                      : gpu::format_support::texture2d;
    return (support & need) != 0;
}

int32_t cgs_gpu_texture_create(cgs_gpu_texture* r, uint32_t type, const void* data, uint32_t width, uint32_t height,
                               uint32_t count, uint32_t mips, uint32_t format, uint32_t usage, uint32_t flags) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return kGsFail;
    gpu::device* dev = g_gs_context->swap_chain.device;
    const gpu::format fmt = gpu::format(gs_format_dxgi(format));
    const auto use = gpu::usage(usage & 3);
    const uint32_t bind = (usage >> 8) & 0xFF;
    const uint32_t cpu = ((usage >> 3) & 3) << 16;
    const bool array = (type & 8) != 0;
    const uint32_t base = type & 7;
    const uint32_t depth = (base == 4) ? std::max(count, 1u) : 1;
    uint32_t slices = array ? std::max(count, 1u) : 1;
    if (base == 3) slices *= 6;
    mips = std::max(mips, 1u);

    // One initial-data entry per slice and level, the slices' chains one after another.
    std::vector<gpu::subresource_data> init;
    if (data != nullptr) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (uint32_t s = 0; s < slices; ++s) {
            uint32_t w = width, h = base == 1 ? 1 : height, d = depth;
            for (uint32_t l = 0; l < mips; ++l) {
                init.push_back({p, 0, 0});
                p += cgs_format_level_size(format, w, h) * d;
                w = std::max(w / 2, 1u);
                h = std::max(h / 2, 1u);
                d = std::max(d / 2, 1u);
            }
        }
    }
    const gpu::subresource_data* initial = init.empty() ? nullptr : init.data();
    gpu::result res = gpu::e_invalidarg;
    gpu::resource* resource = nullptr;
    if (base == 1) {
        gpu::texture1d_desc d;
        d.width = width;
        d.mip_levels = mips;
        d.array_size = slices;
        d.format = fmt;
        d.usage = use;
        d.bind_flags = bind;
        d.cpu_access_flags = cpu;
        gpu::texture1d* t = nullptr;
        res = dev->create_texture1d(&d, initial, &t);
        resource = t;
    } else if (base == 2 || base == 3) {
        gpu::texture2d_desc d;
        d.width = width;
        d.height = height;
        d.mip_levels = mips;
        d.array_size = slices;
        d.format = fmt;
        d.usage = use;
        d.bind_flags = bind;
        d.cpu_access_flags = cpu;
        d.misc_flags = base == 3 ? gpu::misc::texture_cube : 0;
        gpu::texture2d* t = nullptr;
        res = dev->create_texture2d(&d, initial, &t);
        resource = t;
    } else if (base == 4 && !array) {
        gpu::texture3d_desc d;
        d.width = width;
        d.height = height;
        d.depth = depth;
        d.mip_levels = mips;
        d.format = fmt;
        d.usage = use;
        d.bind_flags = bind;
        d.cpu_access_flags = cpu;
        gpu::texture3d* t = nullptr;
        res = dev->create_texture3d(&d, initial, &t);
        resource = t;
    } else {
        return kGsFail;
    }
    if (gpu::failed(res)) return res;
    r->resource = resource;
    r->view = nullptr;
    if (bind & gpu::bind::shader_resource) {
        res = dev->create_shader_resource_view(resource, nullptr, &r->view);
        if (gpu::failed(res)) {
            resource->release();
            r->resource = nullptr;
            return res;
        }
    }
    r->size_word = ((width - 1) & 0x3FFF) | (((base == 1 ? 0 : height - 1) & 0x3FFF) << 14);
    r->format = format;
    r->flags = flags;
    r->mip_count = mips;
    r->type = type;
    r->array_size = slices;
    return 0;
}

void cgs_gpu_texture_destroy(cgs_gpu_texture* r) {
    if (r->view != nullptr) r->view->release();
    if (r->resource != nullptr) r->resource->release();
    r->view = nullptr;
    r->resource = nullptr;
}

void* cgs_gpu_texture_map(cgs_gpu_texture* r, gpu::context* ctx, uint32_t sub, uint32_t mode, uint32_t* row_pitch,
                          uint32_t* depth_pitch) {
    if (r->resource == nullptr || ctx == nullptr) return nullptr;
    gpu::mapped_subresource m;
    if (gpu::failed(ctx->map(r->resource, sub, gpu::map_type(mode), 0, &m))) return nullptr;
    if (row_pitch != nullptr) *row_pitch = m.row_pitch;
    if (depth_pitch != nullptr) *depth_pitch = m.depth_pitch;
    return m.data;
}

void cgs_gpu_texture_unmap(cgs_gpu_texture* r, gpu::context* ctx, uint32_t sub) {
    if (r->resource != nullptr && ctx != nullptr) ctx->unmap(r->resource, sub);
}

void cgs_gpu_texture_update(cgs_gpu_texture* r, gpu::context* ctx, int32_t sub, const void* data) {
    if (r->resource == nullptr || ctx == nullptr || data == nullptr) return;
    const uint32_t w0 = r->width(), h0 = r->type == 1 ? 1 : r->height();
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t index = 0;
    for (uint32_t s = 0; s < r->array_size; ++s) {
        uint32_t w = w0, h = h0;
        for (uint32_t l = 0; l < r->mip_count; ++l, ++index) {
            const uint32_t rows = gs_format_is_block_compressed(r->format) ? std::max((h + 3) / 4, 1u) : h;
            const size_t size = cgs_format_level_size(r->format, w, h);
            if (sub < 0 || uint32_t(sub) == index) {
                const auto pitch = static_cast<uint32_t>(size / rows);
                ctx->update_subresource(r->resource, index, nullptr, sub < 0 ? p : data, pitch, uint32_t(size));
                if (sub >= 0) return;
            }
            p += size;
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
        }
    }
}

}  // namespace vqd
