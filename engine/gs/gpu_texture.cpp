// GPU texture records on the headless device: the seven texture shapes with their packed size and
// layer words, shader views (whole texture, or one per level), view records over another record's
// resource, unordered-access textures and views, pixel upload and map, and the mip chain of decoded images.
#include "engine/gs/gpu_texture.h"

#include <algorithm>
#include <cstring>

#include "engine/gs/dds_image.h"
#include "engine/gs/gs_context.h"
#include "engine/system/csl_buffer.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

size_t cgs_format_level_size(gs_format word, uint32_t width, uint32_t height) {
    return gs_format_level_size(word, width, height);
}

size_t cgs_format_chain_size(gs_format word, uint32_t width, uint32_t height, uint32_t mip_count) {
    return gs_format_chain_size(word, width, height, mip_count);
}

// The full chain has one level per bit of the largest side: 256 x 64 gives 32 - 23 = 9. A request
// for more than that is cut to the full chain. A largest side of 0 is handled apart because
// __builtin_clz(0) is undefined.
uint32_t gs_texture_mip_count(uint32_t requested, uint32_t width, uint32_t height, uint32_t depth) {
    const uint32_t largest = std::max({width, height, depth});
    const uint32_t full = largest == 0 ? 0 : 32 - uint32_t(__builtin_clz(largest));
    return requested != 0 && requested < full ? requested : full;
}

// Lays the data out slice by slice, with a slice's levels from largest to smallest and no padding
// between them, and returns the total bytes. With a null table it just measures; with null data
// the pitches are filled in and the pointers stay null. An 8 x 8 block-compressed chain of four
// levels with 8-byte blocks takes 32 + 8 + 8 + 8 = 56 bytes.
size_t gs_fill_subresource_table(gs_subresource_entry* table, const void* data, uint32_t width, uint32_t height,
                                 uint32_t depth, uint32_t slices, uint32_t mips, gs_format format, uint32_t dimension) {
    const bool bc = gs_format_is_block_compressed(format);
    const uint32_t bytes = gs_format_bytes_per_element(format);
    const auto* p = static_cast<const uint8_t*>(data);
    size_t offset = 0;
    for (uint32_t s = 0; s < slices; ++s) {
        uint32_t w = std::max(width, 1u), h = std::max(height, 1u), d = std::max(depth, 1u);
        for (uint32_t l = 0; l < mips; ++l) {
            // Compressed rows count 4 x 4 blocks, rounded up, so a 2 x 2 or 1 x 1 level still
            // takes one whole block.
            const uint32_t row = bc ? std::max((w + 3) / 4, 1u) * bytes : w * bytes;
            const uint32_t rows = bc ? std::max((h + 3) / 4, 1u) : h;
            const uint32_t slice = row * rows;
            if (table != nullptr) {
                gs_subresource_entry& e = table[size_t(s) * mips + l];
                e.data = p != nullptr ? p + offset : nullptr;
                e.row_pitch = dimension == 1 ? 0 : row;
                e.slice_pitch = dimension == 3 ? slice : 0;
            }
            // A volume level stores d slices, and d halves with the level; array slices don't
            // shrink and are covered by the outer loop.
            offset += size_t(slice) * (dimension == 3 ? d : 1);
            w = std::max(w / 2, 1u);
            h = std::max(h / 2, 1u);
            d = std::max(d / 2, 1u);
        }
    }
    return offset;
}

// Copies the image in as level 0 and adds box-filtered levels down to 1 x 1, packed one after
// another in one buffer that the caller has to release. A 4 x 1 image becomes 4, 2 and 1 texels:
// three levels and 28 bytes. Returns null for an empty image, a total over 32 bits or a failed
// allocation, and then leaves *levels alone.
csl_buffer* gs_build_rgba8_mip_chain(uint32_t* levels, const uint8_t* pixels, uint32_t width, uint32_t height,
                                     isl_allocator* allocator) {
    if (pixels == nullptr || width == 0 || height == 0) return nullptr;
    // Halves a side, rounding down, and holds it at 1: 5 goes to 2, then to 1.
    auto next = [](uint32_t side) { return side > 3 ? side / 2 : 1u; };
    uint32_t count = 1;
    size_t total = size_t(width) * height * 4;
    for (uint32_t w = width, h = height; w > 1 || h > 1; ++count) {
        w = next(w), h = next(h);
        total += size_t(w) * h * 4;
    }
    // The size is passed on as 32 bits, so a larger total would be cut off.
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
                // With an odd side above 1 the last column or row isn't sampled: 5 texels become
                // 2, made from columns 0-1 and 2-3.
                const uint32_t x0 = wide ? 2 * x : x, x1 = wide ? 2 * x + 1 : x;
                const uint32_t y0 = tall ? 2 * y : y, y1 = tall ? 2 * y + 1 : y;
                for (uint32_t c = 0; c < 4; ++c) {
                    const uint32_t sum = above[(size_t(y0) * w + x0) * 4 + c] + above[(size_t(y0) * w + x1) * 4 + c] +
                                         above[(size_t(y1) * w + x0) * 4 + c] + above[(size_t(y1) * w + x1) * 4 + c];
                    // The average is cut, not rounded: 10, 11, 11 and 11 sum to 43 and give 10.
                    level[(size_t(y) * nw + x) * 4 + c] = static_cast<uint8_t>(sum / 4);
                }
            }
        // The next level is filtered from the one just written, so the levels have to be made in
        // order.
        above = level;
        level += size_t(nw) * nh * 4;
        w = nw, h = nh;
    }
    if (levels != nullptr) *levels = count;
    return buffer;
}

// Asks the device whether a format can do what such a texture needs. Mip support is demanded only
// for more than one level, and render-target support only if the caller's bind bits ask for it.
bool gs_check_uav_texture_format(uint32_t width, uint32_t height, uint32_t mips, gs_format format, uint32_t flags) {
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

// Checks the base shape: arrays use the kind number plus 8, and type & 7 takes 11 back to 3, a
// cube. The unnamed parameters don't affect the answer.
bool cgs_format_supported(uint32_t type, uint32_t, uint32_t, uint32_t, gs_format format, uint32_t) {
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

// ---- records

namespace {

// The shape byte of the flags. From its low end it has two bits of view kind, two of dimension,
// then the array bit, the cube bit and a bit that is set for the view records made below.
constexpr uint32_t kShapeBits = 0xFF0000;
constexpr uint32_t kLocalEntries = 256;  // initial-data entries kept on the stack

gpu::device* gpu_texture_device() {
    return g_gs_context != nullptr ? g_gs_context->swap_chain.device : nullptr;
}

// A code holds the level in bits 0-7, the array index in bits 8-23 and the cube face above.
// 0x03000201 on a cube array is face 3 of cube 2, so slice 3 + 12 = 15; for other shapes the face
// is ignored.
uint32_t slice_of(const cgs_gpu_texture* r, uint32_t code) {
    const uint32_t index = (code >> 8) & 0xFFFF, face = code >> 24;
    return r->is_cube() ? face + 6 * index : index;
}

template <class T>
void release_slot(T*& object) {
    if (object != nullptr) object->release();
    object = nullptr;
}

uint32_t resource_format(gs_format format, uint32_t usage, uint32_t bind) {
    // Unordered access needs the typed format on the resource; otherwise the resource is typeless so
    // that views may read it in related formats.
    const uint32_t typeless = (format >> 7) & 0x7F;
    // Bits 7-13 of the word name the typeless format; 0 means there is none, and the typed format
    // is used.
    if ((usage != 3 && (bind & 0x80) != 0) || typeless == 0) return gs_format_dxgi(format);
    return typeless;
}

// A table of initial data on the stack, or from the graphics allocator when it holds more entries.
struct initial_table {
    gpu::subresource_data local[kLocalEntries];
    gpu::subresource_data* entries = local;
    ~initial_table() {
        if (entries != local) g_gs_context->current_allocator->free(entries);
    }
    // Call it before the entries are filled, since it switches to new memory without copying. On
    // failure entries goes back to the stack array, so the destructor has nothing to free.
    bool reserve(size_t count) {
        if (count <= kLocalEntries) return true;
        entries = static_cast<gpu::subresource_data*>(
            g_gs_context->current_allocator->allocate(count * sizeof(gpu::subresource_data), 16));
        if (entries == nullptr) entries = local;
        return entries != local;
    }
};

// data must not be null, and mips must fit the 16-entry chain. One slice is measured first and its
// size becomes the step to the next: a full 4 x 4 chain at 4 bytes a texel is 64 + 16 + 4 = 84
// bytes, so level 1 of slice 2 starts at 168 + 64 = 232.
void fill_initial(gpu::subresource_data* out, const void* data, uint32_t w, uint32_t h, uint32_t d, uint32_t slices,
                  uint32_t mips, gs_format format, uint32_t dimension) {
    // Every slice holds the same chain, one after another.
    gs_subresource_entry chain[16];
    const size_t stride = gs_fill_subresource_table(chain, data, w, h, d, 1, mips, format, dimension);
    for (uint32_t s = 0; s < slices; ++s)
        for (uint32_t l = 0; l < mips; ++l)
            out[size_t(s) * mips + l] = {static_cast<const uint8_t*>(chain[l].data) + stride * s, chain[l].row_pitch,
                                         chain[l].slice_pitch};
}

// Reads the counts from shape, whose header must therefore be set already. An array of one element
// gets the plain, non-array dimension. For cubes n counts cubes, not faces.
void set_whole_desc(gpu::shader_resource_view_desc* d, const cgs_gpu_texture& shape, gs_format format) {
    d->format = gpu::format(gs_format_dxgi(format));
    d->most_detailed_mip = 0;
    d->mip_levels = shape.mip_count();
    const uint32_t n = shape.array_count();
    if (shape.dimension() == 2) {
        if (shape.is_cube())
            d->view_dimension = n > 1 ? gpu::srv_dimension::texturecubearray : gpu::srv_dimension::texturecube;
        else
            d->view_dimension = n > 1 ? gpu::srv_dimension::texture2darray : gpu::srv_dimension::texture2d;
    } else if (shape.dimension() == 1) {
        d->view_dimension = n > 1 ? gpu::srv_dimension::texture1darray : gpu::srv_dimension::texture1d;
    } else {
        d->view_dimension = gpu::srv_dimension::texture3d;
    }
    d->first_array_slice = 0;
    d->array_size = n;
}

}  // namespace

// Returns the shape number that cgs_gpu_texture_create_kind accepts: 1D, 2D, cube and volume are 1
// to 4, and arrays add 8.
uint32_t cgs_gpu_texture::kind() const {
    switch (dimension()) {
        case 1: return is_array() ? 9 : 1;
        case 2: return is_cube() ? (is_array() ? 11 : 3) : (is_array() ? 10 : 2);
        case 3: return 4;
        default: return 0;
    }
}

// A record with per-level views keeps level 0 in slot 0 and the whole texture in a slot of its
// own, so that slot is tried first.
gpu::shader_resource_view* cgs_gpu_texture::shader_view() const {
    return views[kGsTextureWholeViewSlot] != nullptr ? views[kGsTextureWholeViewSlot] : views[0];
}

void cgs_gpu_texture::set_header(uint32_t w, uint32_t h, uint32_t d, uint32_t mips, uint32_t n, uint32_t fmt,
                                 uint32_t fl) {
    w = std::max(w, 1u), h = std::max(h, 1u), d = std::max(d, 1u), n = std::max(n, 1u);
    // Sides are stored less one, which lets 0x4000 fit into 14 bits. 256 x 128 with 9 levels packs
    // to 0x901FC0FF.
    size_word = ((w - 1) & 0x3FFF) | ((h - 1) & 0x3FFF) << 14 | (mips & 15) << 28;
    const bool volume = ((fl >> 18) & 3) == 3;
    // A volume stores its depth in bits 0-10, other shapes their array count in bits 11-21, both
    // less one. Bit 31 belongs to the record and survives a new header.
    layer_word = (layer_word & 0x80000000u) | (volume ? (d - 1) & 0x7FF : ((n - 1) & 0x7FF) << 11);
    format = fmt;
    flags = fl;
    full_width = static_cast<uint16_t>(w);
    full_height = static_cast<uint16_t>(h);
    depth = volume ? d : 1;
}

void cgs_gpu_texture::copy_header(const cgs_gpu_texture* source, uint32_t fmt, uint32_t fl) {
    size_word = source->size_word;
    // Bits 30 and 31 aren't taken from the source; bit 31 keeps the record's own value.
    layer_word = (source->layer_word & 0x3FFFFFFF) | (layer_word & 0x80000000u);
    format = fmt;
    flags = fl;
    full_width = source->full_width;
    full_height = source->full_height;
    depth = source->depth;
}

// Describes one level as a texture of its own: level 2 of 256 x 64 becomes 64 x 16. The source's
// mip count stays in the top four bits, and full_width, full_height and depth keep the source's
// values.
void cgs_gpu_texture::copy_level_header(const cgs_gpu_texture* source, uint32_t level, uint32_t fmt, uint32_t fl) {
    const uint32_t w = std::max(source->width() >> level, 1u), h = std::max(source->height() >> level, 1u);
    const uint32_t d = std::max(source->depth >> level, 1u);
    size_word = (w - 1) | (h - 1) << 14 | (source->size_word & 0xF0000000u);
    // Bits 11-21 are left 0, which stands for an array count of one, as a level view shows a
    // single slice.
    layer_word = ((d - 1) & 0x7FF) | (source->layer_word & 0x3FC00000u) | kGsTextureLevelViewBit |
                 (layer_word & 0x80000000u);
    format = fmt;
    flags = fl;
    full_width = source->full_width;
    full_height = source->full_height;
    depth = source->depth;
}

// Views go before the resource they look at. The slots end up null, so a repeated call does
// nothing, but the header words keep their old values.
void cgs_gpu_texture::release_objects(cgs_gpu_texture* r) {
    if (r == nullptr) return;
    release_slot(r->uav);
    for (auto*& v : r->views) release_slot(v);
    // A borrowed record holds a reference of its own on the source's resource, so the source may go first.
    release_slot(r->resource);
}

// Clamps the sizes, creates the resource, writes the header and then makes the shader views. r
// must hold no objects on entry, because its slots are overwritten without a release. data, if
// given, must hold the levels of each slice in turn, packed as gs_fill_subresource_table lays them
// out.
int32_t cgs_gpu_texture_create(cgs_gpu_texture* r, const void* data, uint32_t width, uint32_t height, uint32_t depth,
                               uint32_t mips, uint32_t array_count, gs_format format, uint32_t flags,
                               bool per_level_views) {
    gpu::device* dev = gpu_texture_device();
    if (dev == nullptr || r == nullptr) return kGsFail;
    const uint32_t dim = (flags >> 18) & 3;
    const bool cube = (flags & kGsTextureCube) != 0;
    width = std::max(width, 1u);
    // Sides that a shape doesn't have are forced to 1, whatever the caller passed; a volume
    // likewise loses its array count.
    height = dim == 1 ? 1 : std::max(height, 1u);
    depth = dim == 3 ? std::max(depth, 1u) : 1;
    const uint32_t n = dim == 3 ? 1 : std::max(array_count, 1u);
    // 0, or more than the full chain, asks for the full chain.
    mips = gs_texture_mip_count(mips, width, height, depth);
    // These limits are what the header fields can hold. A side of 0x4000 has 15 levels, the
    // largest count that fits into four bits.
    if (width > 0x4000 || height > 0x4000 || depth > 0x800 || n > 0x800 || mips > 15) return kGsFail;
    // The header keeps n, the number of cubes, while the device is given six slices for each.
    const uint32_t slices = n * (cube ? 6 : 1);

    initial_table table;
    const gpu::subresource_data* initial = nullptr;
    if (data != nullptr) {
        const size_t count = size_t(slices) * mips;
        if (count > kLocalEntries && !table.reserve(count)) return static_cast<int32_t>(0x8007000Eu);  // E_OUTOFMEMORY
        fill_initial(table.entries, data, width, height, depth, slices, mips, format, dim == 0 ? 2 : dim);
        initial = table.entries;
    }

    const uint32_t usage = flags & 7;
    // Usage 3 (staging) takes no bind flags, which also means that no shader view is made below.
    const uint32_t bind = usage == 3 ? 0 : (flags >> 8) & 0xFF;
    const uint32_t cpu = ((flags >> 3) & 3) << 16;
    const gpu::format fmt = gpu::format(resource_format(format, usage, bind));
    gpu::result res;
    gpu::resource* resource = nullptr;
    if (dim == 2) {
        gpu::texture2d_desc d;
        d.width = width, d.height = height, d.mip_levels = mips, d.array_size = slices, d.format = fmt;
        d.usage = gpu::usage(usage), d.bind_flags = bind, d.cpu_access_flags = cpu;
        d.misc_flags = cube ? gpu::misc::texture_cube : 0;
        gpu::texture2d* t = nullptr;
        res = dev->create_texture2d(&d, initial, &t);
        resource = t;
    } else if (dim == 1) {
        gpu::texture1d_desc d;
        d.width = width, d.mip_levels = mips, d.array_size = n, d.format = fmt;
        d.usage = gpu::usage(usage), d.bind_flags = bind, d.cpu_access_flags = cpu;
        gpu::texture1d* t = nullptr;
        res = dev->create_texture1d(&d, initial, &t);
        resource = t;
    } else {
        gpu::texture3d_desc d;
        d.width = width, d.height = height, d.depth = depth, d.mip_levels = mips, d.format = fmt;
        d.usage = gpu::usage(usage), d.bind_flags = bind, d.cpu_access_flags = cpu;
        gpu::texture3d* t = nullptr;
        res = dev->create_texture3d(&d, initial, &t);
        resource = t;
    }
    // Up to here r is untouched, so a failure needs no clean-up in it.
    if (gpu::failed(res)) return res;
    r->resource = resource;
    // The header comes before the views because set_whole_desc reads the level and array counts
    // from it.
    r->set_header(width, height, depth, mips, n, format, flags);

    if (bind & (kGsTextureBindShaderResource >> 8)) {
        gpu::shader_resource_view_desc d;
        set_whole_desc(&d, *r, format);
        res = dev->create_shader_resource_view(resource, &d, &r->views[per_level_views ? kGsTextureWholeViewSlot : 0]);
        // One view per level below the slot of the whole texture.
        for (uint32_t level = 0; per_level_views && !gpu::failed(res) && level < std::min(mips, kGsTextureWholeViewSlot);
             ++level) {
            // d keeps the dimension and slices of the whole view; a level view narrows the mip
            // range alone.
            d.most_detailed_mip = level;
            d.mip_levels = 1;
            res = dev->create_shader_resource_view(resource, &d, &r->views[level]);
        }
        if (gpu::failed(res)) {
            // A partly made set of views isn't kept: the resource is released with them and the
            // record goes back to its empty state.
            cgs_gpu_texture::release_objects(r);
            *r = cgs_gpu_texture{};
            return res;
        }
    }
    return 0;
}

namespace {

// Fills a view record from a created view: it borrows the source's resource (with a reference of its
// own) and takes the source's flags with the kind byte in bits 16-23.
void finish_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code, gs_format format, uint32_t kind) {
    // This runs after the view has been created, so a failed creation leaves the source's
    // reference count as it was.
    source->resource->add_ref();
    r->resource = source->resource;
    const uint32_t flags = (source->flags & ~kShapeBits) | kind << 16;
    if (code == kGsWholeTexture)
        r->copy_header(source, format, flags);
    else
        r->copy_level_header(source, code & 0xFF, format, flags);
}

bool view_source_ok(const cgs_gpu_texture* r, const cgs_gpu_texture* source) {
    return r != nullptr && source != nullptr && source->resource != nullptr && gpu_texture_device() != nullptr;
}

}  // namespace

// Makes r a shader view on the source's resource, read in the given format: the whole texture, or
// one level of one slice. r must be empty on entry. Its own reference on the resource is given
// back by release_objects.
int32_t cgs_gpu_texture_make_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code, gs_format format,
                                  bool as_array) {
    if (!view_source_ok(r, source)) return kGsFail;
    const bool array = source->is_array();
    gpu::shader_resource_view_desc d;
    d.format = gpu::format(gs_format_dxgi(format));
    uint32_t first = 0, count = source->array_count();
    if (code == kGsWholeTexture) {
        d.most_detailed_mip = 0;
        d.mip_levels = source->mip_count();
        // A cube seen as an array shows all of its faces.
        if (source->is_cube() && as_array) count = source->slice_count();
    } else {
        const uint32_t level = code & 0xFF;
        first = slice_of(source, code);
        // A code has room for 256 levels and for slices far past the end, so both are checked
        // before the device is asked.
        if (level >= source->mip_count() || first >= source->slice_count()) return kGsFail;
        d.most_detailed_mip = level;
        d.mip_levels = 1;
        count = 1;
    }
    uint32_t kind;
    switch (source->dimension()) {
        case 2:
            if (!source->is_cube()) {
                d.view_dimension = array ? gpu::srv_dimension::texture2darray : gpu::srv_dimension::texture2d;
                // The kind byte is put together from 0x40 for a view, the dimension shifted left
                // by 2, 0x10 for an array and 0x20 for a cube: 0x40 + 8 + 0x10 = 0x58 is a 2D
                // array.
                kind = array ? 0x58 : 0x48;
            } else if (as_array) {
                d.view_dimension = gpu::srv_dimension::texture2darray;
                kind = 0x58;
            } else {
                d.view_dimension = array ? gpu::srv_dimension::texturecubearray : gpu::srv_dimension::texturecube;
                kind = array ? 0x78 : 0x68;
            }
            break;
        case 1:
            d.view_dimension = array ? gpu::srv_dimension::texture1darray : gpu::srv_dimension::texture1d;
            kind = array ? 0x54 : 0x44;
            break;
        default:
            d.view_dimension = gpu::srv_dimension::texture3d;
            kind = 0x4C;
            break;
    }
    d.first_array_slice = first;
    d.array_size = count;
    const gpu::result res = gpu_texture_device()->create_shader_resource_view(source->resource, &d, &r->views[0]);
    if (gpu::failed(res)) return res;
    finish_view(r, source, code, format, kind);
    return 0;
}

// Shows a single level even for the whole-texture code, which gives level 0 of all slices where
// cgs_gpu_texture_make_view gives the full chain. Cubes and volumes are refused, and multisampled
// 2D textures get their own view dimensions.
int32_t cgs_gpu_texture_make_level_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code,
                                        gs_format format) {
    if (!view_source_ok(r, source)) return kGsFail;
    const uint32_t dim = source->dimension();
    if ((dim != 1 && dim != 2) || source->is_cube()) return kGsFail;
    const bool array = source->is_array();
    const bool multisampled = source->sample_count() > 1;
    gpu::shader_resource_view_desc d;
    d.format = gpu::format(gs_format_dxgi(format));
    d.most_detailed_mip = code == kGsWholeTexture ? 0 : code & 0xFF;
    d.mip_levels = 1;
    d.first_array_slice = code == kGsWholeTexture ? 0 : slice_of(source, code);
    d.array_size = code == kGsWholeTexture ? source->array_count() : 1;
    if (d.most_detailed_mip >= source->mip_count() || d.first_array_slice >= source->slice_count()) return kGsFail;
    if (dim == 1)
        d.view_dimension = array ? gpu::srv_dimension::texture1darray : gpu::srv_dimension::texture1d;
    else if (multisampled)
        d.view_dimension = array ? gpu::srv_dimension::texture2dmsarray : gpu::srv_dimension::texture2dms;
    else
        d.view_dimension = array ? gpu::srv_dimension::texture2darray : gpu::srv_dimension::texture2d;
    const gpu::result res = gpu_texture_device()->create_shader_resource_view(source->resource, &d, &r->views[0]);
    if (gpu::failed(res)) return res;
    finish_view(r, source, code, format, dim == 1 ? (array ? 0x54 : 0x44) : (array ? 0x58 : 0x48));
    return 0;
}

// Creates the view alone: it adds no reference and writes no header, so r may be the source
// itself, as in uav_texture. A count of 0 stands for the source's full slice count, which fits
// when first is 0.
int32_t cgs_gpu_texture_create_uav(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t level, uint32_t first,
                                   uint32_t count) {
    gpu::device* dev = gpu_texture_device();
    if (dev == nullptr || r == nullptr || source == nullptr || source->resource == nullptr) return kGsFail;
    gpu::unordered_access_view_desc d;
    d.format = gpu::format(gs_format_dxgi(source->format));
    d.mip_slice = level;
    d.first_array_slice = first;
    // Cube faces are array slices here: every face of every cube.
    d.array_size = count != 0 ? count : source->slice_count();
    switch (source->dimension()) {
        case 2:
            // Unordered access has no cube dimension, so a cube is written as a 2D array of faces.
            d.view_dimension = source->is_array() || source->is_cube() ? gpu::uav_dimension::texture2darray
                                                                      : gpu::uav_dimension::texture2d;
            break;
        case 1:
            d.view_dimension = source->is_array() ? gpu::uav_dimension::texture1darray : gpu::uav_dimension::texture1d;
            break;
        default:
            d.view_dimension = gpu::uav_dimension::texture3d;
            d.first_array_slice = 0;
            // ~0u asks for every depth slice; first and count are ignored for a volume.
            d.array_size = ~0u;
            break;
    }
    return dev->create_unordered_access_view(source->resource, &d, &r->uav);
}

// Gives r write access to one level of one slice, in the source's own format. The reference on the
// resource is taken after the view exists, so an early return leaves nothing to undo.
int32_t cgs_gpu_texture_make_uav_view(cgs_gpu_texture* r, const cgs_gpu_texture* source, uint32_t code) {
    if (!view_source_ok(r, source)) return kGsFail;
    const uint32_t level = code & 0xFF, slice = slice_of(source, code);
    if (level >= source->mip_count() || slice >= source->slice_count()) return kGsFail;
    const int32_t res = cgs_gpu_texture_create_uav(r, source, level, slice, 1);
    if (res < 0) return res;
    uint32_t kind;
    switch (source->dimension()) {
        // 0x4B is a 2D view with view kind 3. The source's array and cube bits are added, so a
        // cube array gives 0x7B.
        case 2: kind = 0x4B | (source->flags >> 16 & 0x30); break;
        case 1: kind = source->is_array() ? 0x57 : 0x47; break;
        default: kind = 0x4F; break;
    }
    source->resource->add_ref();
    r->resource = source->resource;
    r->copy_level_header(source, level, source->format, (source->flags & ~kShapeBits) | kind << 16);
    return 0;
}

// Counts whole blocks for compressed formats: a level 10 texels wide with 8-byte blocks has three
// blocks a row and a pitch of 24.
uint32_t cgs_gpu_texture::row_pitch(uint32_t level) const {
    const uint32_t w = std::max(width() >> level, 1u);
    const uint32_t bytes = gs_format_bytes_per_element(format);
    if (gs_format_is_block_compressed(format)) return std::max((w + 3) / 4, 1u) * bytes;
    // A format with 0 bytes an element counts as one bit a texel: 64 texels take 8 bytes, and
    // fewer than 8 still take one.
    if (bytes == 0) return std::max(w, 8u) / 8;
    return w * bytes;
}

// The code decides how much is written. With several levels, an index past the array writes the
// whole texture; a face above 5 on a cube writes all six faces with their chains, whatever the
// level; a level past the chain writes that slice's chain; anything else is one subresource. data
// must hold as much as is chosen. Null arguments or a record without a resource do nothing.
void cgs_gpu_texture::upload(gpu::context* ctx, uint32_t code, const void* data) {
    if (resource == nullptr || ctx == nullptr || data == nullptr) return;
    const uint32_t mips = std::max(mip_count(), 1u);
    const uint32_t slices = slice_count();
    const uint32_t per = is_cube() ? 6 : 1;  // slices per array element
    const uint32_t count = array_count();
    const uint32_t level = code & 0xFF, index = (code >> 8) & 0xFFFF, face = code >> 24;
    const bool bc = gs_format_is_block_compressed(format);
    const uint32_t dim = dimension();
    auto rows_of = [&](uint32_t l) {
        const uint32_t h = std::max(height() >> l, 1u);
        return bc ? std::max((h + 3) / 4, 1u) : h;
    };

    auto one = [&](uint32_t l, uint32_t slice) {
        const uint32_t pitch = row_pitch(l);
        // Subresources are numbered level first: in a cube with 3 levels, level 1 of face 2 is 1 +
        // 3 * 2 = 7. The depth pitch is given for volumes alone.
        ctx->update_subresource(resource, l + mips * slice, nullptr, data, pitch, dim == 3 ? pitch * rows_of(l) : 0);
    };
    // Several slices, each with its whole chain, from the data start.
    auto chains = [&](uint32_t first, uint32_t n) {
        initial_table table;
        if (!table.reserve(size_t(n) * mips) && size_t(n) * mips > kLocalEntries) return;
        fill_initial(table.entries, data, width(), height(), std::max(depth, 1u), n, mips, format, dim);
        // The table counts from 0 while the target starts at first, so the caller's data begins
        // with the first slice written, not with slice 0 of the texture.
        for (uint32_t s = 0; s < n; ++s)
            for (uint32_t l = 0; l < mips; ++l) {
                const uint32_t pitch = row_pitch(l);
                ctx->update_subresource(resource, l + mips * (first + s), nullptr, table.entries[size_t(s) * mips + l].sys_mem,
                                        pitch, dim == 3 ? pitch * rows_of(l) : 0);
            }
    };
    if (mips == 1) {
        // One level: the one-subresource path, kept inside the texture. An index past the array (the
        // whole-texture code among them) writes every slice from the data start, as it does with a chain.
        if (index >= count) return chains(0, slices);
        // With one level, a face past 5 is held at face 5 and the level in the code is ignored.
        const uint32_t slice = per == 6 ? std::min(face, 5u) + 6 * index : index;
        if (slice < slices) one(0, slice);
        return;
    }
    if (index < count) {
        if (per == 6 && face > 5) return chains(6 * index, 6);
        const uint32_t slice = per == 6 ? face + 6 * index : index;
        if (level < mips) return one(level, slice);
        return chains(slice, 1);
    }
    chains(0, slices);
}

// Level 1 of slice 2 with 4 levels is 1 + 4 * 2 = 9. A level past the chain must be refused,
// because the sum would land on a level of the next slice.
uint32_t cgs_gpu_texture::subresource(uint32_t code) const {
    const uint32_t slice = slice_of(this, code), level = code & 0xFF;
    const uint32_t mips = std::max(mip_count(), 1u);
    if (level >= mips || slice >= slice_count()) return kGsNoSubresource;
    return level + mips * slice;
}

// The pitches are cleared first, so they are 0 whenever null comes from a failed check or a failed
// map. A successful map is ended with cgs_gpu_texture_unmap, which needs the number that
// subresource() gives for the same code.
void* cgs_gpu_texture::map(gpu::context* ctx, uint32_t code, uint32_t map_type, uint32_t* row, uint32_t* depth_pitch) {
    if (row != nullptr) *row = 0;
    if (depth_pitch != nullptr) *depth_pitch = 0;
    if (resource == nullptr || ctx == nullptr) return nullptr;
    const uint32_t sub = subresource(code);
    if (sub == kGsNoSubresource) return nullptr;
    gpu::mapped_subresource m;
    if (gpu::failed(ctx->map(resource, sub, gpu::map_type(map_type & 7), 0, &m))) return nullptr;
    if (row != nullptr) *row = m.row_pitch;
    if (depth_pitch != nullptr) *depth_pitch = m.depth_pitch;
    return m.data;
}

void cgs_gpu_texture_destroy(cgs_gpu_texture* r) { cgs_gpu_texture::release_objects(r); }

// sub is a subresource number, not a code as map takes it; r must not be null.
void cgs_gpu_texture_unmap(cgs_gpu_texture* r, gpu::context* ctx, uint32_t sub) {
    if (r->resource != nullptr && ctx != nullptr) ctx->unmap(r->resource, sub);
}

// ---- shapes

namespace {

// Replaces the whole shape byte, so shape bits in the caller's flags can't contradict the function
// that was called.
uint32_t shape_flags(uint32_t flags, uint32_t dimension) { return (flags & ~kShapeBits) | dimension; }
// Usage, CPU access and binding come from the first word and bits 24-31 from the second:
// 0x00FF0801 and 0x12345678 give 0x12000801. The shape byte is left 0 for shape_flags to fill.
uint32_t two_words(uint32_t flags, uint32_t flags2) { return (flags & 0xFFFF) | (flags2 & 0xFF000000u); }

int32_t uav_texture(cgs_gpu_texture* r, const void* data, uint32_t w, uint32_t h, uint32_t d, uint32_t count,
                    gs_format format, uint32_t flags, uint32_t dimension) {
    // View kind 3 (unordered access) with the shape's dimension bits, and unordered-access binding.
    const uint32_t word = shape_flags(flags | kGsTextureBindUnorderedAccess, 0x30000 | dimension);
    // One level is requested, and the view made next covers that level with all its slices.
    const int32_t res = cgs_gpu_texture_create(r, data, w, h, d, 1, count, format, word, false);
    if (res < 0) return res;
    const int32_t view = cgs_gpu_texture_create_uav(r, r, 0, 0, 0);
    if (view < 0) {
        cgs_gpu_texture::release_objects(r);
        *r = cgs_gpu_texture{};
    }
    return view < 0 ? view : 0;
}

}  // namespace

// The shape functions differ in the shape bits and in the sizes they fix at 1. In them m is the
// mip count, with 0 for the full chain, and f is the format word.
int32_t cgs_gpu_texture_create_1d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t f, uint32_t fl) {
    return cgs_gpu_texture_create(r, d, w, 1, 1, m, 1, f, shape_flags(fl, kGsTextureDim1d), false);
}
int32_t cgs_gpu_texture_create_1d_array(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t n,
                                        uint32_t f, uint32_t fl) {
    return cgs_gpu_texture_create(r, d, w, 1, 1, m, n, f, shape_flags(fl, kGsTextureDim1d | kGsTextureArray), false);
}
int32_t cgs_gpu_texture_create_2d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m, uint32_t f,
                                  uint32_t fl) {
    return cgs_gpu_texture_create(r, d, w, h, 1, m, 1, f, shape_flags(fl, kGsTextureDim2d), false);
}
int32_t cgs_gpu_texture_create_2d_array(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m,
                                        uint32_t n, uint32_t f, uint32_t fl) {
    return cgs_gpu_texture_create(r, d, w, h, 1, m, n, f, shape_flags(fl, kGsTextureDim2d | kGsTextureArray), false);
}
int32_t cgs_gpu_texture_create_3d(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t depth,
                                  uint32_t m, uint32_t f, uint32_t fl) {
    return cgs_gpu_texture_create(r, d, w, h, depth, m, 1, f, shape_flags(fl, kGsTextureDim3d), false);
}
int32_t cgs_gpu_texture_create_cube(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m, uint32_t f,
                                    uint32_t fl) {
    return cgs_gpu_texture_create(r, d, size, size, 1, m, 1, f, shape_flags(fl, kGsTextureDim2d | kGsTextureCube), false);
}
// n counts cubes: 2 makes 12 slices, and data has to hold each face's chain in turn.
int32_t cgs_gpu_texture_create_cube_array(cgs_gpu_texture* r, const void* d, uint32_t size, uint32_t m, uint32_t n,
                                          uint32_t f, uint32_t fl) {
    return cgs_gpu_texture_create(r, d, size, size, 1, m, n, f,
                                  shape_flags(fl, kGsTextureDim2d | kGsTextureArray | kGsTextureCube), false);
}
int32_t cgs_gpu_texture_create_1d_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t f,
                                     uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_1d(r, d, w, m, f, two_words(fl, fl2));
}
int32_t cgs_gpu_texture_create_1d_array_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t m, uint32_t n,
                                           uint32_t f, uint32_t fl, uint32_t fl2) {
    return cgs_gpu_texture_create_1d_array(r, d, w, m, n, f, two_words(fl, fl2));
}
// Goes to cgs_gpu_texture_create directly because cgs_gpu_texture_create_2d has no parameter for
// per-level views.
int32_t cgs_gpu_texture_create_2d_ex(cgs_gpu_texture* r, const void* d, uint32_t w, uint32_t h, uint32_t m,
                                     uint32_t f, uint32_t fl, uint32_t fl2, bool per_level_views) {
    return cgs_gpu_texture_create(r, d, w, h, 1, m, 1, f, shape_flags(two_words(fl, fl2), kGsTextureDim2d),
                                  per_level_views);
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

// Here count is the depth for kind 4 and the number of elements for 9 to 11; kinds 1 to 3 ignore
// it. Cubes take w as their side. per_level_views has an effect for kind 2 alone, and a number not
// listed fails.
int32_t cgs_gpu_texture_create_kind(cgs_gpu_texture* r, uint32_t kind, const void* d, uint32_t w, uint32_t h,
                                    uint32_t count, uint32_t m, uint32_t f, uint32_t fl, bool per_level_views) {
    switch (kind) {
        case 1: return cgs_gpu_texture_create_1d(r, d, w, m, f, fl);
        case 2: return cgs_gpu_texture_create(r, d, w, h, 1, m, 1, f, shape_flags(fl, kGsTextureDim2d), per_level_views);
        case 3: return cgs_gpu_texture_create_cube(r, d, w, m, f, fl);
        case 4: return cgs_gpu_texture_create_3d(r, d, w, h, count, m, f, fl);
        case 9: return cgs_gpu_texture_create_1d_array(r, d, w, m, count, f, fl);
        case 10: return cgs_gpu_texture_create_2d_array(r, d, w, h, m, count, f, fl);
        case 11: return cgs_gpu_texture_create_cube_array(r, d, w, m, count, f, fl);
        default: return kGsFail;
    }
}

// The create_uav functions leave the record with a one-level texture and an unordered-access view
// on it; a shader view is made as well if the flags bind the texture for reading.
int32_t cgs_gpu_texture::create_uav_1d(const void* d, uint32_t w, uint32_t f, uint32_t fl, uint32_t fl2) {
    return uav_texture(this, d, w, 1, 1, 1, f, two_words(fl, fl2), kGsTextureDim1d);
}
int32_t cgs_gpu_texture::create_uav_1d_array(const void* d, uint32_t w, uint32_t n, uint32_t f, uint32_t fl,
                                             uint32_t fl2) {
    return uav_texture(this, d, w, 1, 1, n, f, two_words(fl, fl2), kGsTextureDim1d | kGsTextureArray);
}
int32_t cgs_gpu_texture::create_uav_2d(const void* d, uint32_t w, uint32_t h, uint32_t f, uint32_t fl, uint32_t fl2) {
    return uav_texture(this, d, w, h, 1, 1, f, two_words(fl, fl2), kGsTextureDim2d);
}
int32_t cgs_gpu_texture::create_uav_2d_array(const void* d, uint32_t w, uint32_t h, uint32_t n, uint32_t f,
                                             uint32_t fl, uint32_t fl2) {
    return uav_texture(this, d, w, h, 1, n, f, two_words(fl, fl2), kGsTextureDim2d | kGsTextureArray);
}
int32_t cgs_gpu_texture::create_uav_3d(const void* d, uint32_t w, uint32_t h, uint32_t depth, uint32_t f,
                                       uint32_t fl, uint32_t fl2) {
    return uav_texture(this, d, w, h, depth, 1, f, two_words(fl, fl2), kGsTextureDim3d);
}

}  // namespace vqd
