/*
 * Builds GPU textures together with the one view they are drawn through, and further views over
 * resources that already exist. The fixed-dimension creators turn their arguments into one flags
 * word and pass it to create() or create_depth(); both run through create_target(), which makes
 * the texture, then the view, and fills the record last. The level, subresource and read-only
 * creators make only a new view and mark their record as borrowing the resource. That mark is what
 * release_resources() reads to decide whether the resource is released with the view, so a
 * borrowing record relies on its source for the resource's lifetime.
 */
#include "engine/gs/render_target.h"

#include <cstring>

#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace gpu = plat::gpu;

namespace {

// Null while there is no graphics context; the creators turn that into kGsFail before touching the
// record.
gpu::device* device_of() { return g_gs_context != nullptr ? g_gs_context->swap_chain.device : nullptr; }

// Merges both words but drops bits 16-23, so a caller cannot disturb the view kind, dimension,
// array or borrowed bits that the fixed-dimension creators add afterwards.
uint32_t caller_flags(uint32_t a, uint32_t b) { return ((a | b) & 0xFF000000u) | ((a | b) & 0xFFFF); }

// Rounds down, and gives 0 for both 0 and 1: 8 gives 3, 6 gives 2.
uint32_t log2_of(uint32_t v) {
    uint32_t n = 0;
    while (v > 1) v >>= 1, ++n;
    return n;
}

// The defaults describe a plain single-sample texture, which is what a one-dimensional target
// keeps because its sample word is not consulted.
struct shape {
    uint32_t samples = 1;
    uint32_t quality = 0;
};

// Sample count and quality of a sample word, the quality kept below the device's level count. A device
// that offers no quality level for the count cannot multisample the format: one sample is used then.
shape sample_shape(gpu::device* dev, uint32_t format, uint32_t sample_word) {
    shape s;
    // Count in the low byte, quality in the next: 0x0204 asks for 4 samples at quality 2. A count
    // of 0 is read as 1.
    s.samples = sample_word & 0xFF;
    if (s.samples == 0) s.samples = 1;
    s.quality = (sample_word >> 8) & 0xFF;
    if (s.samples > 1) {
        uint32_t levels = 0;
        // The query uses the view format (bits 0-6), not the resource format in bits 7-13. A
        // failed query and a level count of 0 are treated alike, which also keeps levels - 1 below
        // from wrapping around.
        if (gpu::failed(dev->check_multisample_quality_levels(gpu::format(format & 0x7F), s.samples, &levels)) ||
            levels == 0) {
            s.samples = 1;
            s.quality = 0;
        } else if (s.quality > levels - 1 || s.quality > 16) {
            // The highest quality is levels - 1, capped at 16 so that it fits the five quality
            // bits of the layer word. With 3 levels a request for 5 becomes 2; with 33 levels a
            // request for 20 becomes 16.
            s.quality = levels - 1 < 16 ? levels - 1 : 16;
        }
    }
    return s;
}

// Packs the sizes as value minus one, so w, h and count must be at least 1 and w and h at most
// 0x4000 to stay inside their 14 bits; create_target() checks this first. For 6 slices at 4
// samples and quality 0 the layer word is 5 << 11 | 2 << 22 = 0x802800.
void write_shape(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count, uint32_t format, const shape& s,
                 uint32_t flags) {
    r->size_word = (w - 1) | (h - 1) << 14 | 1u << 28;
    r->layer_word = ((count - 1) & 0x7FF) << 11 | log2_of(s.samples) << 22 | (s.quality & 31) << 25;
    r->format = format;
    r->flags = flags;
    r->width = static_cast<uint16_t>(w);
    r->height = static_cast<uint16_t>(h);
    r->depth = 1;
}

// Shared by the colour and depth creators: the texture, then the view made by make_view.
template <typename MakeView>
int32_t create_target(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count, uint32_t format,
                      uint32_t sample_word, uint32_t flags, bool depth, MakeView make_view) {
    gpu::device* dev = device_of();
    if (dev == nullptr) return kGsFail;
    // The code is E_INVALIDARG. Zero has to be refused because the packed words hold size - 1, and
    // 0x4000 is the largest side those 14 bits can express.
    if (w == 0 || h == 0 || count == 0 || w > 0x4000 || h > 0x4000) return static_cast<int32_t>(0x80070057u);
    // Only the value 2 takes the two-dimensional path; anything else makes a one-dimensional
    // texture and ignores h when creating it.
    const uint32_t dim = (flags >> 18) & 3;
    shape s;
    if (dim == 2) s = sample_shape(dev, format, sample_word);
    // Depth textures ignore the caller's usage and CPU access bits: they are made with usage 0 and
    // no CPU access.
    const uint32_t usage = depth ? 0 : flags & 7;
    // Moves flag bits 3-4 to bits 16-17, where Direct3D keeps its CPU write (0x10000) and CPU read
    // (0x20000) flags.
    const uint32_t cpu = depth ? 0 : ((flags >> 3) & 3) << 16;
    gpu::resource* res = nullptr;
    gpu::result hr;
    if (dim == 2) {
        gpu::texture2d_desc d;
        d.width = w;
        d.height = h;
        d.mip_levels = 1;
        d.array_size = count;
        // The texture takes the resource format from bits 7-13 while its view takes bits 0-6, so
        // the two may differ, for example a typeless resource under a typed view.
        d.format = gpu::format((format >> 7) & 0x7F);
        d.sample_desc = {s.samples, s.quality};
        d.usage = gpu::usage(usage);
        d.bind_flags = (flags >> 8) & 0xFF;
        d.cpu_access_flags = cpu;
        gpu::texture2d* t = nullptr;
        hr = dev->create_texture2d(&d, nullptr, &t);
        res = t;
    } else {
        gpu::texture1d_desc d;
        d.width = w;
        d.mip_levels = 1;
        d.array_size = count;
        d.format = gpu::format((format >> 7) & 0x7F);
        d.usage = gpu::usage(usage);
        d.bind_flags = (flags >> 8) & 0xFF;
        d.cpu_access_flags = cpu;
        gpu::texture1d* t = nullptr;
        hr = dev->create_texture1d(&d, nullptr, &t);
        res = t;
    }
    if (gpu::failed(hr)) return hr;
    // The flag, not the count, selects an array view, so an array of one slice still gets an array
    // view dimension.
    const bool array = (flags & kGsTargetArray) != 0;
    gpu::view* view = nullptr;
    // The view is asked for with the sample count actually granted, not the requested one; a
    // multisample view dimension would not match a texture that fell back to one sample.
    hr = make_view(dev, res, dim, array, s.samples > 1, count, &view);
    if (gpu::failed(hr)) {
        // The record has not been written yet, so the texture must be released here or nothing
        // would refer to it any more. On every failure the record stays as the caller passed it.
        res->release();
        return hr;
    }
    r->resource = res;
    r->view = view;
    write_shape(r, w, h, count, format, s, flags);
    return hr;
}

// The dimension must match how the texture was made: 1-D or 2-D, array or not, multisampled or
// not.
gpu::result make_colour_view(gpu::device* dev, gpu::resource* res, uint32_t format, uint32_t dim, bool array,
                             bool multisampled, uint32_t count, gpu::view** out) {
    gpu::render_target_view_desc v;
    v.format = gpu::format(format & 0x7F);
    if (dim == 1) {
        v.view_dimension = array ? gpu::rtv_dimension::texture1darray : gpu::rtv_dimension::texture1d;
    } else if (multisampled) {
        v.view_dimension = array ? gpu::rtv_dimension::texture2dmsarray : gpu::rtv_dimension::texture2dms;
    } else {
        v.view_dimension = array ? gpu::rtv_dimension::texture2darray : gpu::rtv_dimension::texture2d;
    }
    v.first_array_slice = 0;
    // An array view spans every slice from 0, so the record made with the array addresses the
    // whole of it; single slices are picked later by create_level_view().
    v.array_size = array ? count : 1;
    gpu::render_target_view* made = nullptr;
    const gpu::result hr = dev->create_render_target_view(res, &v, &made);
    *out = made;
    return hr;
}

// Works like make_colour_view(), but also carries the read-only bits of the flags word into the
// view.
gpu::result make_depth_view(gpu::device* dev, gpu::resource* res, uint32_t format, uint32_t flags, uint32_t dim,
                            bool array, bool multisampled, uint32_t count, gpu::view** out) {
    gpu::depth_stencil_view_desc v;
    v.format = gpu::format(format & 0x7F);
    // Bits 24-25 line up with the Direct3D view flags: 1 for read-only depth, 2 for read-only
    // stencil.
    v.flags = (flags >> 24) & 3;
    if (dim == 1) {
        v.view_dimension = array ? gpu::dsv_dimension::texture1darray : gpu::dsv_dimension::texture1d;
    } else if (multisampled) {
        v.view_dimension = array ? gpu::dsv_dimension::texture2dmsarray : gpu::dsv_dimension::texture2dms;
    } else {
        v.view_dimension = array ? gpu::dsv_dimension::texture2darray : gpu::dsv_dimension::texture2d;
    }
    v.first_array_slice = 0;
    v.array_size = array ? count : 1;
    gpu::depth_stencil_view* made = nullptr;
    const gpu::result hr = dev->create_depth_stencil_view(res, &v, &made);
    *out = made;
    return hr;
}

// Level and slice of a code on a view description (shared by colour and depth level views).
template <typename Desc, typename Dim>
void select_subresource(Desc& v, uint32_t code, Dim one_d, Dim one_d_array, Dim two_d, Dim two_d_array, Dim ms,
                        Dim ms_array) {
    // Code 0x0302 means level 2 of slice 3. The face byte in bits 24-31 is not looked at here.
    const uint32_t level = code & 0xFF;
    const uint32_t index = (code >> 8) & 0xFFFF;
    if (v.view_dimension == one_d) {
        v.mip_slice = level;
    } else if (v.view_dimension == one_d_array || v.view_dimension == two_d_array) {
        v.mip_slice = level;
        v.first_array_slice = index;
        v.array_size = 1;
    } else if (v.view_dimension == ms_array) {
        // Multisampled textures have a single level, so only the slice is chosen. A multisampled
        // view without an array matches no branch and keeps covering the whole texture.
        v.first_array_slice = index;
        v.array_size = 1;
    } else if (v.view_dimension == two_d) {
        v.mip_slice = level;
    }
    (void)ms;
}

// Makes bits 16-23 of a borrowing record: the given kind, the source's dimension and array bits,
// and the borrowed bit. A 2-D colour array with 0x190000 gives 0x590000.
uint32_t kind_byte(uint32_t flags, uint32_t kind) {
    return kind | (flags & (3u << 18)) | (flags & kGsTargetArray) | kGsTargetBorrowed;
}

// Call this only after the new view exists, so that a failed creation leaves the record alone. The
// view itself is assigned by the caller.
void borrow_shape(cgs_render_target* r, const cgs_render_target* source, uint32_t kind) {
    // Usage, CPU, bind and depth view bits come over from the source; only the kind byte is
    // rebuilt.
    const uint32_t flags = (source->flags & ~0x00FF0000u) | kind_byte(source->flags, kind);
    cgs_render_target::copy_shape(r, source, flags);
    // No reference is added. The borrowed bit set above keeps release_resources() from giving one
    // back.
    r->resource = source->resource;
}

}  // namespace

// Expects a complete flags word, including the dimension in bits 18-19 and the array bit; the
// fixed-dimension creators below supply these.
int32_t cgs_render_target::create(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count, uint32_t format,
                                  uint32_t sample_word, uint32_t flags) {
    return create_target(r, w, h, count, format, sample_word, flags, false,
                         [&](gpu::device* dev, gpu::resource* res, uint32_t dim, bool array, bool ms, uint32_t n,
                             gpu::view** out) { return make_colour_view(dev, res, format, dim, array, ms, n, out); });
}

int32_t cgs_render_target::create_depth(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count,
                                        uint32_t format, uint32_t sample_word, uint32_t flags) {
    return create_target(r, w, h, count, format, sample_word, flags, true,
                         [&](gpu::device* dev, gpu::resource* res, uint32_t dim, bool array, bool ms, uint32_t n,
                             gpu::view** out) {
                             // Unlike the colour path, flags is passed on as well, because bits
                             // 24-25 decide whether the view is read-only.
                             return make_depth_view(dev, res, format, flags, dim, array, ms, n, out);
                         });
}

int32_t cgs_render_target::create_1d(cgs_render_target* r, uint32_t w, uint32_t format, uint32_t f1, uint32_t f2) {
    // 0x50000 is the colour kind plus dimension 1; the array form adds 0x100000. Height 1
    // satisfies the size check.
    return create(r, w, 1, 1, format, 0, caller_flags(f1, f2) | 0x50000);
}
int32_t cgs_render_target::create_1d_array(cgs_render_target* r, uint32_t w, uint32_t count, uint32_t format,
                                           uint32_t f1, uint32_t f2) {
    return create(r, w, 1, count, format, 0, caller_flags(f1, f2) | 0x150000);
}
int32_t cgs_render_target::create_2d(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t format,
                                     uint32_t sample_word, uint32_t f1, uint32_t f2) {
    // 0x90000 is the colour kind plus dimension 2, the only dimension for which the sample word
    // counts.
    return create(r, w, h, 1, format, sample_word, caller_flags(f1, f2) | 0x90000);
}
int32_t cgs_render_target::create_2d_array(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count,
                                           uint32_t format, uint32_t sample_word, uint32_t f1, uint32_t f2) {
    return create(r, w, h, count, format, sample_word, caller_flags(f1, f2) | 0x190000);
}
int32_t cgs_render_target::create_depth_1d(cgs_render_target* r, uint32_t w, uint32_t format, uint32_t f1,
                                           uint32_t f2) {
    // 0x60000 is the depth kind plus dimension 1.
    return create_depth(r, w, 1, 1, format, 0, caller_flags(f1, f2) | 0x60000);
}
int32_t cgs_render_target::create_depth_1d_array(cgs_render_target* r, uint32_t w, uint32_t count, uint32_t format,
                                                 uint32_t f1, uint32_t f2) {
    return create_depth(r, w, 1, count, format, 0, caller_flags(f1, f2) | 0x160000);
}
int32_t cgs_render_target::create_depth_2d(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t format,
                                           uint32_t sample_word, uint32_t f1, uint32_t f2) {
    // 0xA0000 is the depth kind plus dimension 2. Caller bits 24-25 survive caller_flags(), so a
    // read-only view can be requested here.
    return create_depth(r, w, h, 1, format, sample_word, caller_flags(f1, f2) | 0xA0000);
}
int32_t cgs_render_target::create_depth_2d_array(cgs_render_target* r, uint32_t w, uint32_t h, uint32_t count,
                                                 uint32_t format, uint32_t sample_word, uint32_t f1, uint32_t f2) {
    return create_depth(r, w, h, count, format, sample_word, caller_flags(f1, f2) | 0x1A0000);
}

int32_t cgs_render_target::create_level_view(cgs_render_target* r, const cgs_render_target* source, uint32_t code) {
    gpu::device* dev = device_of();
    auto* src_view = static_cast<gpu::render_target_view*>(source->view);
    // The kind check is what makes the cast above valid: the view field also holds depth-stencil
    // views, and get_desc() must not be called through the wrong type.
    if (dev == nullptr || src_view == nullptr || (source->flags & 0x30000) != kGsTargetKindColour) return kGsFail;
    gpu::render_target_view_desc v;
    // Starting from the source view's description keeps its format and dimension; only level and
    // slice are narrowed.
    src_view->get_desc(&v);
    using D = gpu::rtv_dimension;
    select_subresource(v, code, D::texture1d, D::texture1darray, D::texture2d, D::texture2darray, D::texture2dms,
                       D::texture2dmsarray);
    gpu::render_target_view* made = nullptr;
    const gpu::result hr = dev->create_render_target_view(source->resource, &v, &made);
    if (gpu::failed(hr)) return hr;
    // The copied shape is the source's own, so size and array count are not reduced to the chosen
    // level or slice.
    borrow_shape(r, source, kGsTargetKindColour);
    r->view = made;
    return hr;
}

int32_t cgs_render_target::create_subresource_view(cgs_render_target* r, const cgs_gpu_texture* source,
                                                   uint32_t code) {
    gpu::device* dev = device_of();
    if (dev == nullptr || source == nullptr || source->resource == nullptr) return kGsFail;
    // Texture types: 1 one-dimensional, 2 two-dimensional, 3 cube, 9 1-D array, 10 2-D array, 11 cube array.
    const uint32_t type = source->kind();
    const bool cube = type == 3 || type == 11;
    const uint32_t level = code & 0xFF;
    const uint32_t index = (code >> 8) & 0xFFFF;
    // A cube is stored as six consecutive slices. Code 0x02000301 is level 1, index 3, face 2,
    // which gives slice 2 + 6 * 3 = 20.
    const uint32_t slice = cube ? ((code >> 24) & 0xFF) + 6 * index : index;
    gpu::render_target_view_desc v;
    v.format = gpu::format(source->format & 0x7F);
    v.mip_slice = level;
    // This becomes bits 16-23 of the flags: 0x40 borrowed, 0x01 colour, 0x04 or 0x08 for dimension
    // 1 or 2, 0x10 array, 0x20 cube. So 0x79 is a borrowed 2-D colour view of a cube array.
    uint32_t kind;
    if (type == 1) {
        v.view_dimension = gpu::rtv_dimension::texture1d, kind = 0x45;
    } else if (type == 9) {
        v.view_dimension = gpu::rtv_dimension::texture1darray, kind = 0x55;
    } else if (type == 2) {
        v.view_dimension = gpu::rtv_dimension::texture2d, kind = 0x49;
    } else {
        // Cube faces are drawn through a 2-D array view of one slice, as render-target views have
        // no cube dimension.
        v.view_dimension = gpu::rtv_dimension::texture2darray;
        kind = type == 3 ? 0x69 : (type == 11 ? 0x79 : 0x59);
    }
    if (v.view_dimension == gpu::rtv_dimension::texture1darray || v.view_dimension == gpu::rtv_dimension::texture2darray) {
        v.first_array_slice = slice;
        v.array_size = 1;
    }
    gpu::render_target_view* made = nullptr;
    const gpu::result hr = dev->create_render_target_view(source->resource, &v, &made);
    if (gpu::failed(hr)) return hr;
    // The record describes the level, not the whole texture. Small sides are held at 1: level 7 of
    // a 256 x 64 texture shifts to 2 x 0 and is recorded as 2 x 1.
    const uint32_t w = source->width() >> level, h = source->height() >> level;
    r->size_word = ((w > 1 ? w : 1) - 1) | ((h > 1 ? h : 1) - 1) << 14 | 1u << 28;
    // All fields zero reads back as one slice, depth 1, one sample and quality 0.
    r->layer_word = 0;
    r->format = source->format;
    r->flags = kind << 16;
    r->width = static_cast<uint16_t>(w > 1 ? w : 1);
    r->height = static_cast<uint16_t>(h > 1 ? h : 1);
    r->depth = 1;
    r->resource = source->resource;
    r->view = made;
    return hr;
}

int32_t cgs_render_target::create_depth_level_view(cgs_render_target* r, const cgs_render_target* source,
                                                   uint32_t code) {
    gpu::device* dev = device_of();
    auto* src_view = static_cast<gpu::depth_stencil_view*>(source->view);
    if (dev == nullptr || src_view == nullptr || (source->flags & 0x30000) != kGsTargetKindDepth) return kGsFail;
    gpu::depth_stencil_view_desc v;
    src_view->get_desc(&v);
    using D = gpu::dsv_dimension;
    select_subresource(v, code, D::texture1d, D::texture1darray, D::texture2d, D::texture2darray, D::texture2dms,
                       D::texture2dmsarray);
    gpu::depth_stencil_view* made = nullptr;
    const gpu::result hr = dev->create_depth_stencil_view(source->resource, &v, &made);
    if (gpu::failed(hr)) return hr;
    borrow_shape(r, source, kGsTargetKindDepth);
    // The read-only bits are taken from the description the view was made with, so a level view of
    // a read-only source is read-only too and its flags say so.
    r->flags = (r->flags & ~0x03000000u) | (v.flags & 3) << 24;
    r->view = made;
    return hr;
}

int32_t cgs_render_target::create_read_only_depth_view(cgs_render_target* r, const cgs_render_target* source,
                                                       uint32_t read_only_stencil) {
    gpu::device* dev = device_of();
    auto* src_view = static_cast<gpu::depth_stencil_view*>(source->view);
    if (dev == nullptr || src_view == nullptr || (source->flags & 0x30000) != kGsTargetKindDepth) return kGsFail;
    gpu::depth_stencil_view_desc v;
    src_view->get_desc(&v);
    // Stencil is made read-only only if asked for and present in the format: 3 covers both planes,
    // 1 depth alone. This replaces whatever flags the source view had, while its dimension and
    // slice range stay.
    v.flags = read_only_stencil != 0 && (source->format & kGsFormatHasStencil) ? 3 : 1;
    gpu::depth_stencil_view* made = nullptr;
    const gpu::result hr = dev->create_depth_stencil_view(source->resource, &v, &made);
    if (gpu::failed(hr)) return hr;
    borrow_shape(r, source, kGsTargetKindDepth);
    // Clears the bits copied from the source before storing the new ones, so the record matches
    // its view.
    r->flags = (r->flags & ~0x03000000u) | v.flags << 24;
    r->view = made;
    return hr;
}

// Copies shape and format only; resource, view and clear value are left for the caller.
void cgs_render_target::copy_shape(cgs_render_target* r, const cgs_render_target* s, uint32_t flags) {
    r->size_word = s->size_word;
    // Drops the two bits above the quality field, which belong to no field of the layer word.
    r->layer_word = s->layer_word & ~0xC0000000u;
    r->format = s->format;
    r->flags = flags;
    // The plain sizes are unpacked from the packed words rather than copied, so both forms agree
    // in the new record.
    r->width = static_cast<uint16_t>((r->size_word & 0x3FFF) + 1);
    r->height = static_cast<uint16_t>(((r->size_word >> 14) & 0x3FFF) + 1);
    r->depth = static_cast<uint16_t>((r->layer_word & 0x7FF) + 1);
}

void cgs_render_target::release_resources(cgs_render_target* r) {
    // The view goes in every case, since borrowing records also made their own.
    if (r->view != nullptr) r->view->release();
    r->view = nullptr;
    if (r->resource != nullptr && !(r->flags & kGsTargetBorrowed)) r->resource->release();
    // Clearing both pointers makes a second call do nothing. Flags and shape words stay as they
    // were.
    r->resource = nullptr;
}

}  // namespace vqd
