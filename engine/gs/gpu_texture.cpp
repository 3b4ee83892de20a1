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
    // 0, or more than the full chain, asks for the full chain.
    mips = std::max(gs_texture_mip_count(mips, width, base == 1 ? 1 : height, depth), 1u);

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
    r->depth = depth;
    return 0;
}

namespace {

bool is_cube(const cgs_gpu_texture* r) { return (r->type & 7) == 3; }
uint32_t slice_of(const cgs_gpu_texture* r, uint32_t code) {
    const uint32_t index = (code >> 8) & 0xFFFF, face = code >> 24;
    return is_cube(r) ? face + 6 * index : index;
}

// Shared by both view makers once the view description is known.
int32_t finish_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, const gpu::shader_resource_view_desc& desc,
                    uint32_t code, uint32_t format) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr || source->resource == nullptr)
        return kGsFail;
    const gpu::result res =
        g_gs_context->swap_chain.device->create_shader_resource_view(source->resource, &desc, &r->view);
    if (gpu::failed(res)) return res;
    source->resource->add_ref();
    r->resource = source->resource;
    r->format = format;
    r->flags = source->flags;
    r->mip_count = source->mip_count;
    r->type = source->type;
    r->array_size = source->array_size;
    r->depth = source->depth;
    if (code == kGsWholeTexture) {
        r->size_word = source->size_word;
        r->level_view = 0;
    } else {
        // A level record reports the level's size.
        const uint32_t level = code & 0xFF;
        const uint32_t w = std::max(source->width() >> level, 1u), h = std::max(source->height() >> level, 1u);
        r->size_word = ((w - 1) & 0x3FFF) | ((h - 1) & 0x3FFF) << 14;
        r->depth = std::max(source->depth >> level, 1u);
        r->level_view = level + 1;
    }
    return 0;
}

}  // namespace

int32_t cgs_gpu_texture_make_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code, uint32_t format,
                                  bool as_array) {
    if (r == nullptr || source == nullptr) return kGsFail;
    const uint32_t base = source->type & 7;
    const bool array = (source->type & 8) != 0;
    gpu::shader_resource_view_desc d;
    d.format = gpu::format(gs_format_dxgi(format));
    uint32_t first = 0, count = is_cube(source) ? std::max(source->array_size / 6, 1u) : std::max(source->array_size, 1u);
    if (code == kGsWholeTexture) {
        d.most_detailed_mip = 0;
        d.mip_levels = source->mip_count;
    } else {
        const uint32_t level = code & 0xFF;
        if (level >= source->mip_count) return kGsFail;
        d.most_detailed_mip = level;
        d.mip_levels = 1;
        first = slice_of(source, code);
        count = 1;
        if (first >= std::max(source->array_size, 1u)) return kGsFail;
    }
    if (base == 2) {
        d.view_dimension = array ? gpu::srv_dimension::texture2darray : gpu::srv_dimension::texture2d;
    } else if (base == 3 && as_array) {
        // A cube's faces as array slices: the whole cube is all its faces.
        d.view_dimension = gpu::srv_dimension::texture2darray;
        if (code == kGsWholeTexture) count = source->array_size;
    } else if (base == 3) {
        // A cube view covers whole cubes: a code picks the level (and, in an array, the first face).
        d.view_dimension = array ? gpu::srv_dimension::texturecubearray : gpu::srv_dimension::texturecube;
    } else if (base == 1) {
        d.view_dimension = array ? gpu::srv_dimension::texture1darray : gpu::srv_dimension::texture1d;
    } else {
        d.view_dimension = gpu::srv_dimension::texture3d;
    }
    d.first_array_slice = first;
    d.array_size = count;
    return finish_view(r, source, d, code, format);
}

int32_t cgs_gpu_texture_make_level_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code,
                                        uint32_t format) {
    if (r == nullptr || source == nullptr) return kGsFail;
    const uint32_t base = source->type & 7;
    if (base != 1 && base != 2) return kGsFail;
    const bool array = (source->type & 8) != 0;
    gpu::shader_resource_view_desc d;
    d.format = gpu::format(gs_format_dxgi(format));
    d.most_detailed_mip = code == kGsWholeTexture ? 0 : code & 0xFF;
    d.mip_levels = 1;
    if (d.most_detailed_mip >= source->mip_count) return kGsFail;
    d.first_array_slice = code == kGsWholeTexture ? 0 : slice_of(source, code);
    d.array_size = code == kGsWholeTexture ? std::max(source->array_size, 1u) : 1;
    if (d.first_array_slice >= std::max(source->array_size, 1u)) return kGsFail;
    if (base == 1)
        d.view_dimension = array ? gpu::srv_dimension::texture1darray : gpu::srv_dimension::texture1d;
    else
        d.view_dimension = array ? gpu::srv_dimension::texture2darray : gpu::srv_dimension::texture2d;
    return finish_view(r, source, d, code == kGsWholeTexture ? 0 : code, format);
}

uint32_t cgs_gpu_texture::row_pitch(uint32_t level) const {
    const uint32_t w = std::max(width() >> level, 1u);
    const uint32_t bytes = gs_format_bytes_per_element(format);
    if (gs_format_is_block_compressed(format)) return std::max((w + 3) / 4, 1u) * bytes;
    if (bytes == 0) return std::max(w, 8u) / 8;
    return w * bytes;
}

void cgs_gpu_texture::upload(gpu::context* ctx, uint32_t code, const void* data) {
    if (resource == nullptr || ctx == nullptr || data == nullptr) return;
    const uint32_t mips = std::max(mip_count, 1u);
    const uint32_t slices = std::max(array_size, 1u);
    const uint32_t per = is_cube(this) ? 6 : 1;  // slices per array element
    const uint32_t count = slices / per;
    const uint32_t level = code & 0xFF, index = (code >> 8) & 0xFFFF, face = code >> 24;
    const bool bc = gs_format_is_block_compressed(format);
    const uint32_t dimension = (type & 7) == 1 ? 1 : (type & 7) == 4 ? 3 : 2;

    auto one = [&](uint32_t l, uint32_t slice, const void* bytes) {
        const uint32_t rows = bc ? std::max(((std::max(height() >> l, 1u)) + 3) / 4, 1u) : std::max(height() >> l, 1u);
        const uint32_t pitch = row_pitch(l);
        const uint32_t depth_pitch = dimension == 3 ? pitch * rows : 0;
        ctx->update_subresource(resource, l + mips * slice, nullptr, bytes, pitch, depth_pitch);
    };
    // Several slices, each with its whole chain, from the data start.
    auto chains = [&](uint32_t first, uint32_t n) {
        std::vector<gs_subresource_entry> table(size_t(n) * mips);
        gs_fill_subresource_table(table.data(), data, width(), dimension == 1 ? 1 : height(), std::max(depth, 1u), n,
                                  mips, format, dimension);
        for (uint32_t s = 0; s < n; ++s)
            for (uint32_t l = 0; l < mips; ++l) {
                const gs_subresource_entry& e = table[size_t(s) * mips + l];
                const uint32_t rows = bc ? std::max((std::max(height() >> l, 1u) + 3) / 4, 1u) : std::max(height() >> l, 1u);
                ctx->update_subresource(resource, l + mips * (first + s), nullptr, e.data, row_pitch(l),
                                        dimension == 3 ? row_pitch(l) * rows : 0);
            }
    };
    if (mips == 1) {
        // One level: the one-subresource path, kept inside the texture.
        const uint32_t slice = is_cube(this) ? std::min(face, 5u) + 6 * index : index;
        if (slice < slices) one(0, slice, data);
        return;
    }
    if (index < count) {
        if (per == 6 && face > 5) return chains(6 * index, 6);
        const uint32_t slice = per == 6 ? face + 6 * index : index;
        if (level < mips) return one(level, slice, data);
        return chains(slice, 1);
    }
    chains(0, slices);
}

void* cgs_gpu_texture::map(gpu::context* ctx, uint32_t code, uint32_t map_type, uint32_t* row, uint32_t* depth_pitch) {
    if (row != nullptr) *row = 0;
    if (depth_pitch != nullptr) *depth_pitch = 0;
    if (resource == nullptr || ctx == nullptr) return nullptr;
    const uint32_t slice = slice_of(this, code), level = code & 0xFF;
    if (level >= std::max(mip_count, 1u) || slice >= std::max(array_size, 1u)) return nullptr;
    gpu::mapped_subresource m;
    if (gpu::failed(ctx->map(resource, level + std::max(mip_count, 1u) * slice, gpu::map_type(map_type & 7), 0, &m)))
        return nullptr;
    if (row != nullptr) *row = m.row_pitch;
    if (depth_pitch != nullptr) *depth_pitch = m.depth_pitch;
    return m.data;
}

void cgs_gpu_texture_destroy(cgs_gpu_texture* r) {
    if (r->uav != nullptr) r->uav->release();
    r->uav = nullptr;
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

namespace vqd {

namespace {

constexpr uint32_t kDim1d = 0x40000, kDim2d = 0x80000, kDim3d = 0xC0000, kArray = 0x100000, kCube = 0x200000;

uint32_t shape_flags(uint32_t flags, uint32_t dimension) { return (flags & ~0xFF0000u) | dimension; }
uint32_t two_words(uint32_t flags, uint32_t flags2) { return (flags & 0xFFFF) | (flags2 & 0xFF000000u); }

int32_t shaped(cgs_gpu_texture* r, uint32_t type, const void* data, uint32_t w, uint32_t h, uint32_t count,
               uint32_t mips, uint32_t format, uint32_t flags) {
    if (r == nullptr) return kGsFail;
    return cgs_gpu_texture_create(r, type, data, w, h, count, mips, format, flags & 0xFFFF, flags);
}

// The unordered-access view of level 0 over every slice of the record.
int32_t make_uav(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t level, uint32_t first, uint32_t count) {
    if (g_gs_context == nullptr || g_gs_context->swap_chain.device == nullptr) return kGsFail;
    const uint32_t base = source->type & 7;
    const bool array = (source->type & 8) != 0 || base == 3;
    gpu::unordered_access_view_desc d;
    d.format = gpu::format(gs_format_dxgi(source->format));
    d.mip_slice = level;
    d.first_array_slice = first;
    d.array_size = count != 0 ? count : std::max(source->array_size, 1u);
    if (base == 1)
        d.view_dimension = array ? gpu::uav_dimension::texture1darray : gpu::uav_dimension::texture1d;
    else if (base == 4)
        d.view_dimension = gpu::uav_dimension::texture3d, d.first_array_slice = 0, d.array_size = ~0u;
    else
        d.view_dimension = array ? gpu::uav_dimension::texture2darray : gpu::uav_dimension::texture2d;
    return g_gs_context->swap_chain.device->create_unordered_access_view(source->resource, &d, &r->uav);
}

int32_t uav_texture(cgs_gpu_texture* r, uint32_t type, const void* data, uint32_t w, uint32_t h, uint32_t count,
                    uint32_t format, uint32_t flags, uint32_t dimension) {
    // View kind 3 (unordered access) with the shape's dimension bits, and unordered-access binding.
    const uint32_t word = (two_words(flags, 0) | 0x8000 | (flags & 0xFF000000u)) & ~0xFF0000u;
    const int32_t res = shaped(r, type, data, w, h, count, 1, format, word | 0x30000 | dimension);
    if (res < 0) return res;
    const int32_t view = make_uav(r, r, 0, 0, 0);
    if (view < 0) cgs_gpu_texture_destroy(r);
    return view < 0 ? view : 0;
}

}  // namespace

int32_t cgs_gpu_texture_create_1d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t f, uint32_t fl) {
    return shaped(r, 1, d, w, 1, 1, m, f, shape_flags(fl, kDim1d));
}
int32_t cgs_gpu_texture_create_1d_array(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t n,
                                        uint32_t f, uint32_t fl) {
    return shaped(r, 9, d, w, 1, n, m, f, shape_flags(fl, kDim1d | kArray));
}
int32_t cgs_gpu_texture_create_2d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m, uint32_t f,
                                  uint32_t fl) {
    return shaped(r, 2, d, w, h, 1, m, f, shape_flags(fl, kDim2d));
}
int32_t cgs_gpu_texture_create_2d_array(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m,
                                        uint32_t n, uint32_t f, uint32_t fl) {
    return shaped(r, 10, d, w, h, n, m, f, shape_flags(fl, kDim2d | kArray));
}
int32_t cgs_gpu_texture_create_3d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t depth,
                                  uint32_t m, uint32_t f, uint32_t fl) {
    return shaped(r, 4, d, w, h, depth, m, f, shape_flags(fl, kDim3d));
}
int32_t cgs_gpu_texture_create_cube(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m, uint32_t f,
                                    uint32_t fl) {
    return shaped(r, 3, d, size, size, 1, m, f, shape_flags(fl, kDim2d | kCube));
}
int32_t cgs_gpu_texture_create_cube_array(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m, uint32_t n,
                                          uint32_t f, uint32_t fl) {
    return shaped(r, 11, d, size, size, n, m, f, shape_flags(fl, kDim2d | kArray | kCube));
}
int32_t cgs_gpu_texture_create_1d_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t f,
                                     uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_1d(r, d, w, m, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_1d_array_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t n,
                                           uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_1d_array(r, d, w, m, n, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_2d_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m,
                                     uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_2d(r, d, w, h, m, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_2d_array_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m,
                                           uint32_t n, uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_2d_array(r, d, w, h, m, n, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_3d_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t depth,
                                     uint32_t m, uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_3d(r, d, w, h, depth, m, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_cube_ex(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m, uint32_t f,
                                       uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_cube(r, d, size, m, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_cube_array_ex(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m,
                                             uint32_t n, uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_cube_array(r, d, size, m, n, f, two_words(fl, fl2));
}

int32_t cgs_gpu_texture::create_uav_1d(const void* d, uint32_t w, uint32_t f, uint32_t fl, uint32_t fl2) {
    return uav_texture(this, 1, d, w, 1, 1, f, two_words(fl, fl2), kDim1d);
}
int32_t cgs_gpu_texture::create_uav_1d_array(const void* d, uint32_t w, uint32_t n, uint32_t f, uint32_t fl,
                                             uint32_t fl2) {
    return uav_texture(this, 9, d, w, 1, n, f, two_words(fl, fl2), kDim1d | kArray);
}
int32_t cgs_gpu_texture::create_uav_2d(const void* d, uint32_t w, uint32_t h, uint32_t f, uint32_t fl, uint32_t fl2) {
    return uav_texture(this, 2, d, w, h, 1, f, two_words(fl, fl2), kDim2d);
}
int32_t cgs_gpu_texture::create_uav_2d_array(const void* d, uint32_t w, uint32_t h, uint32_t n, uint32_t f,
                                             uint32_t fl, uint32_t fl2) {
    return uav_texture(this, 10, d, w, h, n, f, two_words(fl, fl2), kDim2d | kArray);
}
int32_t cgs_gpu_texture::create_uav_3d(const void* d, uint32_t w, uint32_t h, uint32_t depth, uint32_t f,
                                       uint32_t fl, uint32_t fl2) {
    return uav_texture(this, 4, d, w, h, depth, f, two_words(fl, fl2), kDim3d);
}

int32_t cgs_gpu_texture_make_uav_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code) {
    if (r == nullptr || source == nullptr || source->resource == nullptr) return kGsFail;
    const uint32_t level = code & 0xFF, slice = slice_of(source, code);
    if (level >= std::max(source->mip_count, 1u) || slice >= std::max(source->array_size, 1u)) return kGsFail;
    const int32_t res = make_uav(r, source, level, slice, 1);
    if (res < 0) return res;
    source->resource->add_ref();
    r->resource = source->resource;
    r->format = source->format;
    r->flags = source->flags;
    r->mip_count = source->mip_count;
    r->type = source->type;
    r->array_size = source->array_size;
    const uint32_t w = std::max(source->width() >> level, 1u), h = std::max(source->height() >> level, 1u);
    r->size_word = ((w - 1) & 0x3FFF) | ((h - 1) & 0x3FFF) << 14;
    r->depth = std::max(source->depth >> level, 1u);
    r->level_view = level + 1;
    return 0;
}

}  // namespace vqd
