// Buffers, textures and views: creation with the device's rules, memory layout of subresources and
// initial data, and the ranges that views cover.
#include <algorithm>
#include <cstring>

#include "platform/gpu/control.h"
#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {
namespace {

// Limit for a whole resource: a buffer's width, or the sum of a texture's mips, slices and
// samples.
constexpr uint64_t kMaxResourceBytes = 1ull << 31;

// Counts the mip levels down to a largest side of 1, halving and rounding down: 300 x 20 gives
// 300, 150, 75, 37, 18, 9, 4, 2, 1, so 9 levels.
uint32_t full_chain(uint32_t w, uint32_t h, uint32_t d) {
    uint32_t m = std::max({w, h, d});
    uint32_t n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

// Accepts a format by its own depth flag or by its family, so that a typeless texture can be
// created for depth use and get its depth format from the view.
bool depth_capable(format f) {
    const format fam = info_of(f).family;
    return info_of(f).depth || fam == format::r32g8x24_typeless || fam == format::r32_typeless ||
           fam == format::r24g8_typeless || fam == format::r16_typeless;
}

// Usage, CPU access and bind rules shared by buffers and textures.
bool usage_ok(usage u, uint32_t bind, uint32_t cpu, bool has_initial) {
    switch (u) {
        case usage::default_:
            return cpu == 0;
        case usage::immutable:
            // Immutable contents have to arrive at creation, and no bind flag that lets the device
            // write to them is accepted.
            return cpu == 0 && has_initial && !(bind & (bind::unordered_access | bind::render_target |
                                                         bind::depth_stencil | bind::stream_output));
        case usage::dynamic:
            // An exact comparison, not a bit test: asking for read access together with write is
            // refused.
            return cpu == cpu_access::write && !(bind & (bind::unordered_access | bind::render_target |
                                                          bind::depth_stencil | bind::stream_output));
        case usage::staging:
            // Takes read, write or both but no other access bit, and no bind flag at all.
            return bind == 0 && cpu != 0 && (cpu & ~(cpu_access::read | cpu_access::write)) == 0;
    }
    return false;
}

// initial is an array with one element per subresource, in the order build_layout creates them:
// with 3 mips, slice 1 mip 0 is element 3. Null keeps the contents the store was reset to. A null
// sys_mem can be met after earlier subresources were written, so the caller must discard the store
// on failure.
result fill_initial(detail::resource_store& s, const subresource_data* initial) {
    if (!initial) return ok;
    for (uint32_t i = 0; i < s.sub_count(); ++i) {
        const detail::subresource_layout& l = s.subs[i];
        if (!initial[i].sys_mem) return e_invalidarg;
        const auto* src = static_cast<const uint8_t*>(initial[i].sys_mem);
        if (s.dimension == resource_dimension::buffer) {
            // A buffer is a single run of bytes, so the pitches in its initial data are ignored.
            std::memcpy(s.sub_data_for_overwrite(i), src, l.size);
            continue;
        }
        // Sample 0 is written from the initial data; any further sample planes keep their fill.
        uint8_t* dst = s.samples == 1 ? s.sub_data_for_overwrite(i) : s.sub_data(i);
        // A zero pitch means tightly packed rows, and a zero slice pitch means slices that follow
        // each other directly: pitch 256 with 4 rows gives 1024. The copy takes row_pitch bytes
        // from each source row, so padding in the source is skipped.
        const uint32_t pitch = initial[i].sys_mem_pitch ? initial[i].sys_mem_pitch : l.row_pitch;
        const uint32_t slice = initial[i].sys_mem_slice_pitch ? initial[i].sys_mem_slice_pitch : pitch * l.rows;
        for (uint32_t z = 0; z < l.depth; ++z)
            for (uint32_t y = 0; y < l.rows; ++y)
                std::memcpy(dst + static_cast<size_t>(z) * l.depth_pitch + static_cast<size_t>(y) * l.row_pitch,
                            src + static_cast<size_t>(z) * slice + static_cast<size_t>(y) * pitch, l.row_pitch);
    }
    return ok;
}

template <class T>
T* finish(device* d, detail::resource_store* s) {
    // This is the hold that ~resource gives back; the resource constructor takes none itself. The
    // new object also takes over the store and deletes it.
    d->hold();
    return new T(d, s);
}

}  // namespace

namespace detail {

// Places the subresources one after another, all mips of slice 0 first, so that mip m of a slice
// has index slice * mips + m. Fails for a buffer or when the total passes the size limit.
bool build_layout(resource_store& s) {
    const format_info& fi = info_of(s.fmt);
    uint32_t w = 1, h = 1, d = 1;
    switch (s.dimension) {
        case resource_dimension::texture1d: w = s.tex1d.width; break;
        case resource_dimension::texture2d: w = s.tex2d.width; h = s.tex2d.height; break;
        case resource_dimension::texture3d: w = s.tex3d.width; h = s.tex3d.height; d = s.tex3d.depth; break;
        default: return false;
    }
    s.subs.clear();
    uint64_t offset = 0;
    for (uint32_t slice = 0; slice < s.slices; ++slice) {
        for (uint32_t m = 0; m < s.mips; ++m) {
            subresource_layout l;
            l.width = std::max(1u, w >> m);
            l.height = std::max(1u, h >> m);
            l.depth = std::max(1u, d >> m);
            // Block formats store 4 x 4 texels per unit, rounded up, and fi.bytes is then the size
            // of a block: a width of 10 takes 3 units, and a 2 x 2 mip still takes one.
            const uint32_t units = fi.block ? std::max(1u, (l.width + 3) / 4) : l.width;
            l.rows = fi.block ? std::max(1u, (l.height + 3) / 4) : l.height;
            const uint64_t row = static_cast<uint64_t>(units) * fi.bytes;
            const uint64_t plane = row * l.rows * l.depth;
            // Tested on the 64-bit values before they are narrowed, so the 32-bit pitches below
            // cannot lose bits.
            if (plane * s.samples + offset > kMaxResourceBytes) return false;
            l.row_pitch = static_cast<uint32_t>(row);
            l.depth_pitch = static_cast<uint32_t>(row * l.rows);
            l.offset = static_cast<size_t>(offset);
            // size covers one sample plane while the offset moves past all of them: a 1024-byte
            // plane with 4 samples has size 1024 and puts the next subresource 4096 bytes further
            // on.
            l.size = static_cast<size_t>(plane);
            offset += plane * s.samples;
            s.subs.push_back(l);
        }
    }
    s.reset_contents(static_cast<size_t>(offset), fi.bytes);
    // One zero entry per subresource, so this has to follow the loop that builds subs.
    s.mapped.assign(s.subs.size(), 0);
    return true;
}

void fill_pattern(uint8_t* out, size_t total, const uint8_t* texel, uint32_t stride) {
    // Apart from zero, total must be at least stride, because the first copy below writes a full
    // texel without comparing the two.
    if (total == 0 || stride == 0) return;
    bool uniform = true;
    // When all bytes of the texel are equal, as in a clear to zero, a single memset does the work.
    for (uint32_t i = 1; i < stride; ++i) uniform = uniform && texel[i] == texel[0];
    if (uniform) {
        std::memset(out, texel[0], total);
        return;
    }
    // The texel once, then the filled part doubled with each copy.
    std::memcpy(out, texel, stride);
    // With stride 4 and total 20 the filled part grows 4, 8, 16, 20. The step is at most done, so
    // source and target do not overlap, and the minimum keeps the last copy inside total.
    for (size_t done = stride; done < total;) {
        const size_t step = std::min(done, total - done);
        std::memcpy(out + done, out, step);
        done += step;
    }
}

// Carries out a fill that was recorded but not yet written, over every sample plane of the
// subresource. Without a pending fill it returns at once, so repeated calls cost little.
void resource_store::settle(uint32_t sub) {
    pending_fill& f = fills[sub];
    if (!f.pending) return;
    // Must come before memory.data() is taken, since the store's memory may not have been set up
    // yet.
    allocate();
    f.pending = false;
    fill_pattern(memory.data() + subs[sub].offset, subs[sub].size * samples, f.texel, stride);
}

}  // namespace detail

// ---- resource objects ----

resource::resource(device* owner, detail::resource_store* store) : device_(owner), store_(store) {}

resource::~resource() {
    // The store goes first and the hold on the device last, so the device is held until the
    // resource's contents are gone.
    delete store_;
    device_->unhold();
}

// Nothing to undo when the last public reference goes: views keep their own hold on the resource,
// so it can outlive its public count.
void resource::on_public_released() {}

resource_dimension resource::dimension() const { return store_->dimension; }

// desc must not be null in these four getters. For textures, mip_levels is the count in use, even
// when the creator passed zero to ask for the full chain.
void buffer::get_desc(buffer_desc* desc) const { *desc = store().buffer; }
void texture1d::get_desc(texture1d_desc* desc) const { *desc = store().tex1d; }
void texture2d::get_desc(texture2d_desc* desc) const { *desc = store().tex2d; }
void texture3d::get_desc(texture3d_desc* desc) const { *desc = store().tex3d; }

view::view(device* owner, resource* res, gpu::format fmt, const view_range& range)
    : device_(owner), resource_(res), format_(fmt), range_(range) {
    // The view holds both objects for its whole life, so they outlast the caller's own references.
    // live_views is separate: it counts the views that have a public reference.
    device_->hold();
    resource_->hold();
    resource_->store().live_views.fetch_add(1);
}

// live_views is not touched here, because on_public_released already took this view off the count.
view::~view() {
    resource_->unhold();
    device_->unhold();
}

// Runs when the public count reaches zero, which can be well before destruction if something still
// holds the view internally.
void view::on_public_released() { resource_->store().live_views.fetch_sub(1); }

uint32_t view::add_ref() {
    const uint32_t n = object::add_ref();
    // The count starts at one on construction, so a result of 1 means it rose from zero. Adding
    // the view again balances the decrement made at that release; without it the next release
    // would subtract twice for one view.
    if (n == 1) resource_->store().live_views.fetch_add(1);  // taken again through a binding
    return n;
}

// In all four view types the format and range passed on are the ones the creation functions have
// resolved, not the caller's raw description. For a buffer view the format can still be unknown.
shader_resource_view::shader_resource_view(device* d, resource* r, const shader_resource_view_desc& desc,
                                           const view_range& range)
    : view(d, r, desc.format, range), desc_(desc) {}
render_target_view::render_target_view(device* d, resource* r, const render_target_view_desc& desc,
                                       const view_range& range)
    : view(d, r, desc.format, range), desc_(desc) {}
depth_stencil_view::depth_stencil_view(device* d, resource* r, const depth_stencil_view_desc& desc,
                                       const view_range& range)
    : view(d, r, desc.format, range), desc_(desc) {}
unordered_access_view::unordered_access_view(device* d, resource* r, const unordered_access_view_desc& desc,
                                             const view_range& range)
    : view(d, r, desc.format, range), desc_(desc) {}

// ---- creation ----

result device::create_buffer(const buffer_desc* desc, const subresource_data* initial, buffer** out) {
    if (!desc) return e_invalidarg;
    const buffer_desc& b = *desc;
    // Tested before anything is allocated, so the failures up to the null out check have nothing
    // to free.
    if (b.byte_width == 0 || b.byte_width > kMaxResourceBytes) return e_invalidarg;
    if (!usage_ok(b.usage, b.bind_flags, b.cpu_access_flags, initial != nullptr)) return e_invalidarg;
    if (b.bind_flags & bind::constant_buffer) {
        // A constant buffer takes no other bind flag, and its size is a multiple of 16 up to
        // 65536: 40 bytes is refused, 48 accepted.
        if (b.bind_flags != bind::constant_buffer || b.byte_width % 16 != 0 || b.byte_width > 65536)
            return e_invalidarg;
    }
    if (b.misc_flags & misc::buffer_structured) {
        // The zero test stands before the remainder, which would otherwise divide by zero. The
        // buffer must hold whole structures: with stride 16, 96 bytes passes and 100 does not.
        if (b.structure_byte_stride == 0 || b.structure_byte_stride > 2048 || b.byte_width % b.structure_byte_stride)
            return e_invalidarg;
        // A buffer is either structured or open to raw views, not both; buffer_range relies on one
        // element size per buffer view.
        if (b.misc_flags & misc::buffer_allow_raw_views) return e_invalidarg;
    }
    // A null out turns the call into a check of the description: s_false says it was acceptable
    // and nothing was created.
    if (!out) return s_false;
    auto* s = new detail::resource_store;
    s->dimension = resource_dimension::buffer;
    s->buffer = b;
    s->use = b.usage;
    s->bind = b.bind_flags;
    s->cpu = b.cpu_access_flags;
    s->misc = b.misc_flags;
    // A buffer is described as one subresource with a single row, so code that works on
    // subresources can treat it like a texture.
    detail::subresource_layout l;
    l.width = b.byte_width;
    l.height = l.depth = l.rows = 1;
    l.row_pitch = l.depth_pitch = b.byte_width;
    l.size = b.byte_width;
    s->subs.push_back(l);
    // The stride of 1 makes a byte the unit of any later fill of a buffer.
    s->reset_contents(b.byte_width, 1);
    s->mapped.assign(1, 0);
    // Checked here because the result of fill_initial below is not looked at; a null sys_mem is
    // its one way to fail.
    if (initial && !initial->sys_mem) {
        delete s;
        return e_invalidarg;
    }
    fill_initial(*s, initial);
    *out = finish<buffer>(this, s);
    return ok;
}

namespace {

// Common checks and layout of the three texture kinds.
result make_texture(detail::resource_store* s, uint32_t w, uint32_t h, uint32_t d, uint32_t max_size,
                    const subresource_data* initial) {
    const format_info& fi = info_of(s->fmt);
    if (!valid_format(s->fmt) || control().format_unsupported(s->fmt)) return e_invalidarg;
    // Callers pass 1 for the dimensions a texture kind lacks, so one test serves all three kinds.
    if (w == 0 || h == 0 || d == 0 || w > max_size || h > max_size || d > max_size) return e_invalidarg;
    if (s->slices == 0 || s->slices > 2048) return e_invalidarg;
    const uint32_t chain = full_chain(w, h, d);
    // Zero mips asks for the full chain, 9 levels for 256 x 256. The creation functions copy the
    // resolved number back into the stored description.
    if (s->mips == 0) s->mips = chain;
    if (s->mips > chain) return e_invalidarg;
    if (!usage_ok(s->use, s->bind, s->cpu, initial != nullptr)) return e_invalidarg;
    const uint32_t dim_bit = s->dimension == resource_dimension::texture1d   ? format_support::texture1d
                             : s->dimension == resource_dimension::texture2d ? format_support::texture2d
                                                                             : format_support::texture3d;
    // The format has to support this texture dimension, whatever the texture is bound as.
    if (!(fi.support & dim_bit)) return e_invalidarg;
    // A typeless format passes here without render target support, because
    // create_render_target_view tests the typed format the view chooses.
    if ((s->bind & bind::render_target) && !(fi.support & format_support::render_target) &&
        fi.kind != channel_kind::typeless)
        return e_invalidarg;
    if ((s->bind & bind::depth_stencil) && (!depth_capable(s->fmt) || s->dimension == resource_dimension::texture3d))
        return e_invalidarg;
    // One texture cannot be both a depth buffer and a colour target.
    if ((s->bind & bind::depth_stencil) && (s->bind & bind::render_target)) return e_invalidarg;
    if (fi.depth && (s->bind & bind::shader_resource)) return e_invalidarg;  // read depth through a typeless format
    // Just create_texture2d sets samples from a description, so reading tex2d below is valid. A
    // sample count of zero also enters this branch and is refused.
    if (s->samples != 1) {
        if (s->samples != 2 && s->samples != 4 && s->samples != 8) return e_invalidarg;
        // A multisampled texture has one mip and default usage. quality is an index, so it must be
        // below the number of levels: with 4 levels, 0 to 3 pass.
        if (s->mips != 1 || s->use != usage::default_ ||
            s->tex2d.sample_desc.quality >= control().multisample_quality_levels())
            return e_invalidarg;
        if (!(s->bind & (bind::render_target | bind::depth_stencil))) return e_invalidarg;
    }
    // Each cube takes six square faces: 12 slices make two cubes, 8 are refused.
    if ((s->misc & misc::texture_cube) && (s->slices % 6 != 0 || w != h)) return e_invalidarg;
    // Generating mips needs both bind flags, one to read a level and one to write the next.
    if ((s->misc & misc::generate_mips) && !(s->bind & bind::render_target && s->bind & bind::shader_resource))
        return e_invalidarg;
    // Comes after the checks, so a refused description costs no layout work. The dimension is
    // known to be a texture here, so a failure means the size limit was passed, which is reported
    // as lack of memory and not as a bad argument.
    if (!detail::build_layout(*s)) return e_outofmemory;
    return fill_initial(*s, initial);
}


// The fields every texture description shares, copied into the store.
template <typename Desc>
void copy_texture_desc(detail::resource_store* s, const Desc* desc) {
    s->fmt = desc->format;
    s->use = desc->usage;
    s->bind = desc->bind_flags;
    s->cpu = desc->cpu_access_flags;
    s->misc = desc->misc_flags;
    // This is the requested number and may be zero; make_texture resolves it. Slices and samples
    // are left to the callers, since the three descriptions differ there.
    s->mips = desc->mip_levels;
}

}  // namespace

result device::create_texture1d(const texture1d_desc* desc, const subresource_data* initial, texture1d** out) {
    if (!desc) return e_invalidarg;
    auto* s = new detail::resource_store;
    s->dimension = resource_dimension::texture1d;
    s->tex1d = *desc;
    copy_texture_desc(s, desc);
    s->slices = desc->array_size;
    const result r = make_texture(s, desc->width, 1, 1, 16384, initial);
    // Out is tested after make_texture, so a call without it still goes through every check, the
    // initial data included. The store is dropped in both cases, but a real failure keeps its own
    // code.
    if (failed(r) || !out) {
        delete s;
        return failed(r) ? r : s_false;
    }
    // Makes get_desc report the resolved number of mips instead of a requested zero.
    s->tex1d.mip_levels = s->mips;
    *out = finish<texture1d>(this, s);
    return ok;
}

result device::create_texture2d(const texture2d_desc* desc, const subresource_data* initial, texture2d** out) {
    if (!desc) return e_invalidarg;
    auto* s = new detail::resource_store;
    s->dimension = resource_dimension::texture2d;
    s->tex2d = *desc;
    copy_texture_desc(s, desc);
    s->slices = desc->array_size;
    // Has to be set before make_texture, which checks the count and sizes every subresource by it.
    s->samples = desc->sample_desc.count;
    const result r = make_texture(s, desc->width, desc->height, 1, 16384, initial);
    if (failed(r) || !out) {
        delete s;
        return failed(r) ? r : s_false;
    }
    s->tex2d.mip_levels = s->mips;
    *out = finish<texture2d>(this, s);
    return ok;
}

result device::create_texture3d(const texture3d_desc* desc, const subresource_data* initial, texture3d** out) {
    if (!desc) return e_invalidarg;
    auto* s = new detail::resource_store;
    s->dimension = resource_dimension::texture3d;
    s->tex3d = *desc;
    copy_texture_desc(s, desc);
    // A volume is one slice with a depth. Views that pick depth slices go through depth_at instead
    // of this number.
    s->slices = 1;
    // The smaller limit of 2048 applies to width, height and depth alike.
    const result r = make_texture(s, desc->width, desc->height, desc->depth, 2048, initial);
    if (failed(r) || !out) {
        delete s;
        return failed(r) ? r : s_false;
    }
    s->tex3d.mip_levels = s->mips;
    *out = finish<texture3d>(this, s);
    return ok;
}

// ---- views ----

namespace {

bool is_cube(const detail::resource_store& s) { return (s.misc & misc::texture_cube) != 0; }

// Depth slices of a volume at one mip, halved per level down to 1: depth 8 has 2 slices at mip 2.
// Other kinds give 1.
uint32_t depth_at(const detail::resource_store& s, uint32_t mip) {
    return s.dimension == resource_dimension::texture3d ? std::max(1u, s.tex3d.depth >> mip) : 1;
}

// Checks a mip and slice range against the resource.
bool range_ok(const detail::resource_store& s, const view_range& r) {
    // Compares against what is left after first_mip instead of adding the two numbers, which could
    // overflow. The test of first_mip stands before the subtraction so that it cannot wrap.
    if (r.mip_count == 0 || r.first_mip >= s.mips || r.mip_count > s.mips - r.first_mip) return false;
    // For a volume the slice range means depth slices, whose number depends on the mip.
    const uint32_t slices = s.dimension == resource_dimension::texture3d ? depth_at(s, r.first_mip) : s.slices;
    // With 6 slices, first 4 and count 2 fits while count 3 does not; an empty range is refused.
    return r.slice_count != 0 && r.first_slice < slices && r.slice_count <= slices - r.first_slice;
}

// The format of a view: unknown takes the resource's; it must belong to the resource's group and be typed.
bool view_format(const detail::resource_store& s, format& f) {
    // f is changed in place, so the caller's description carries the resolved format into the
    // view. If the resource is typeless, unknown resolves to that typeless format and fails below:
    // such a resource needs a description that names a typed format.
    if (f == format::unknown) f = s.fmt;
    if (!valid_format(f) || control().format_unsupported(f)) return false;
    if (info_of(f).kind == channel_kind::typeless) return false;
    return same_family(f, s.fmt);
}

// Element range of a buffer view; stride from the format, the structure or 4 for raw views.
bool buffer_range(const detail::resource_store& s, format f, bool raw, uint32_t first, uint32_t count,
                  view_range& r) {
    // Stays zero when the buffer cannot be viewed this way: a raw view without the raw flag on the
    // buffer, a block format or an invalid one. The structure's stride wins over both raw and
    // format.
    uint32_t stride = 0;
    if (s.misc & misc::buffer_structured)
        stride = s.buffer.structure_byte_stride;
    else if (raw)
        stride = (s.misc & misc::buffer_allow_raw_views) ? 4 : 0;
    else
        stride = valid_format(f) && !info_of(f).block ? info_of(f).bytes : 0;
    if (stride == 0 || count == 0) return false;
    // Sum and product are 64 bits wide, so large arguments cannot wrap into range. For 1024 bytes
    // and stride 16, first 60 with 4 elements ends exactly at the limit; 5 elements are refused.
    if (static_cast<uint64_t>(first + static_cast<uint64_t>(count)) * stride > s.buffer.byte_width) return false;
    r.first_element = first;
    r.element_count = count;
    return true;
}

}  // namespace

result device::create_shader_resource_view(resource* res, const shader_resource_view_desc* desc,
                                           shader_resource_view** out) {
    if (!res) return e_invalidarg;
    const detail::resource_store& s = res->store();
    // Views are limited to the uses the resource was created for; the other three creation
    // functions test their own flag in the same way.
    if (!(s.bind & bind::shader_resource)) return e_invalidarg;
    shader_resource_view_desc d;
    if (desc) {
        d = *desc;
    } else {
        // Without a description the view kind follows the resource's dimension, slice count,
        // sample count and cube flag.
        d.format = s.fmt;
        switch (s.dimension) {
            case resource_dimension::buffer:
                // Without a structure stride there is no element size to derive a default view
                // from, so a typed or raw buffer needs a description.
                if (!(s.misc & misc::buffer_structured)) return e_invalidarg;
                d.view_dimension = srv_dimension::buffer;
                d.num_elements = s.buffer.byte_width / s.buffer.structure_byte_stride;
                break;
            case resource_dimension::texture1d:
                d.view_dimension = s.slices > 1 ? srv_dimension::texture1darray : srv_dimension::texture1d;
                d.array_size = s.slices;
                break;
            case resource_dimension::texture2d:
                if (is_cube(s))
                    d.view_dimension = s.slices > 6 ? srv_dimension::texturecubearray : srv_dimension::texturecube;
                else if (s.samples > 1)
                    d.view_dimension = s.slices > 1 ? srv_dimension::texture2dmsarray : srv_dimension::texture2dms;
                else
                    d.view_dimension = s.slices > 1 ? srv_dimension::texture2darray : srv_dimension::texture2d;
                // For cubes this counts whole cubes, 12 slices giving 2; the range below
                // multiplies by 6 again.
                d.array_size = is_cube(s) ? s.slices / 6 : s.slices;
                break;
            case resource_dimension::texture3d:
                d.view_dimension = srv_dimension::texture3d;
                break;
            default:
                return e_invalidarg;
        }
        // The structure's stride sizes the elements, so a default buffer view carries no format.
        if (s.dimension == resource_dimension::buffer) d.format = format::unknown;
    }
    view_range r;
    const bool structured = (s.misc & misc::buffer_structured) != 0;
    switch (d.view_dimension) {
        case srv_dimension::buffer:
        case srv_dimension::bufferex: {
            if (s.dimension != resource_dimension::buffer) return e_invalidarg;
            // The raw flag counts just for the bufferex kind; with the plain buffer kind it has no
            // effect.
            const bool raw = d.view_dimension == srv_dimension::bufferex && (d.flags & buffer_srv_flags::raw);
            // A structured or raw view needs no format, since its stride comes from elsewhere; a
            // typed view does.
            if (!structured && !raw && !valid_format(d.format)) return e_invalidarg;
            if (!buffer_range(s, d.format, raw, d.first_element, d.num_elements, r)) return e_invalidarg;
            break;
        }
        default: {
            if (s.dimension == resource_dimension::buffer) return e_invalidarg;
            if (!view_format(s, d.format)) return e_invalidarg;
            // Tested after view_format, which may just have replaced unknown with the resource's
            // format.
            if (!(info_of(d.format).support & format_support::shader_load)) return e_invalidarg;
            const srv_dimension v = d.view_dimension;
            const bool ok1d = s.dimension == resource_dimension::texture1d &&
                              (v == srv_dimension::texture1d || v == srv_dimension::texture1darray);
            const bool ms = v == srv_dimension::texture2dms || v == srv_dimension::texture2dmsarray;
            const bool cube = v == srv_dimension::texturecube || v == srv_dimension::texturecubearray;
            // A multisampled texture takes a multisampled view and a plain one does not. A cube
            // view needs a cube texture, yet a cube texture may also be viewed as an ordinary 2D
            // array.
            const bool ok2d = s.dimension == resource_dimension::texture2d &&
                              (v == srv_dimension::texture2d || v == srv_dimension::texture2darray || ms || cube) &&
                              ms == (s.samples > 1) && (!cube || is_cube(s));
            const bool ok3d = s.dimension == resource_dimension::texture3d && v == srv_dimension::texture3d;
            if (!ok1d && !ok2d && !ok3d) return e_invalidarg;
            r.first_mip = ms ? 0 : d.most_detailed_mip;
            // ~0u means every mip from the most detailed one on: 8 mips starting at 3 give 5. A
            // start past the end is clamped to a count of zero, which range_ok refuses.
            r.mip_count = ms ? 1 : (d.mip_levels == ~0u ? s.mips - std::min(s.mips, d.most_detailed_mip) : d.mip_levels);
            const bool single = v == srv_dimension::texture1d || v == srv_dimension::texture2d ||
                                v == srv_dimension::texture2dms || v == srv_dimension::texture3d;
            if (v == srv_dimension::texture3d) {
                // A volume is read as a whole, so the slice fields are fixed, unlike the render
                // target and unordered access views, which select depth slices.
                r.first_slice = 0;
                r.slice_count = 1;
            } else if (v == srv_dimension::texturecube) {
                r.first_slice = 0;
                r.slice_count = 6;
            } else if (v == srv_dimension::texturecubearray) {
                r.first_slice = d.first_array_slice;
                r.slice_count = d.array_size * 6;
            } else {
                // Kinds that show a single slice ignore the caller's array fields.
                r.first_slice = single ? 0 : d.first_array_slice;
                r.slice_count = single ? 1 : d.array_size;
            }
            if (!range_ok(s, r)) return e_invalidarg;
            break;
        }
    }
    // Reached after all checks, so s_false tells the caller that this view could have been
    // created.
    if (!out) return s_false;
    *out = new shader_resource_view(this, res, d, r);
    return ok;
}

result device::create_render_target_view(resource* res, const render_target_view_desc* desc,
                                         render_target_view** out) {
    if (!res) return e_invalidarg;
    const detail::resource_store& s = res->store();
    if (!(s.bind & bind::render_target)) return e_invalidarg;
    render_target_view_desc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = s.fmt;
        switch (s.dimension) {
            case resource_dimension::texture1d:
                d.view_dimension = s.slices > 1 ? rtv_dimension::texture1darray : rtv_dimension::texture1d;
                break;
            case resource_dimension::texture2d:
                d.view_dimension = s.samples > 1 ? (s.slices > 1 ? rtv_dimension::texture2dmsarray : rtv_dimension::texture2dms)
                                                 : (s.slices > 1 ? rtv_dimension::texture2darray : rtv_dimension::texture2d);
                break;
            case resource_dimension::texture3d:
                d.view_dimension = rtv_dimension::texture3d;
                d.array_size = ~0u;
                break;
            default:
                return e_invalidarg;
        }
        // Single-slice kinds ignore this. For a volume, ~0u is turned into a real number of depth
        // slices further down.
        d.array_size = s.dimension == resource_dimension::texture3d ? ~0u : s.slices;
    }
    // It is the view's format that must be renderable, which completes the check make_texture
    // leaves open for typeless textures.
    if (!view_format(s, d.format) || !(info_of(d.format).support & format_support::render_target)) return e_invalidarg;
    view_range r;
    const rtv_dimension v = d.view_dimension;
    const bool ms = v == rtv_dimension::texture2dms || v == rtv_dimension::texture2dmsarray;
    const bool single = v == rtv_dimension::texture1d || v == rtv_dimension::texture2d || v == rtv_dimension::texture2dms;
    const bool fits = (s.dimension == resource_dimension::texture1d &&
                       (v == rtv_dimension::texture1d || v == rtv_dimension::texture1darray)) ||
                      (s.dimension == resource_dimension::texture2d &&
                       (v == rtv_dimension::texture2d || v == rtv_dimension::texture2darray || ms) &&
                       ms == (s.samples > 1)) ||
                      (s.dimension == resource_dimension::texture3d && v == rtv_dimension::texture3d);
    // Buffers match none of the cases above, so they are refused here even with a description.
    if (!fits) return e_invalidarg;
    r.first_mip = ms ? 0 : d.mip_slice;
    r.mip_count = 1;
    if (v == rtv_dimension::texture3d) {
        r.first_slice = d.first_array_slice;
        // ~0u takes all depth slices from the first one on: depth 16 at mip 1 has 8, so starting
        // at 3 leaves 5. A start past the end yields zero, which range_ok refuses.
        r.slice_count = d.array_size == ~0u ? depth_at(s, r.first_mip) - std::min(depth_at(s, r.first_mip), r.first_slice)
                                            : d.array_size;
    } else {
        r.first_slice = single ? 0 : d.first_array_slice;
        r.slice_count = single ? 1 : d.array_size;
    }
    if (!range_ok(s, r)) return e_invalidarg;
    if (!out) return s_false;
    *out = new render_target_view(this, res, d, r);
    return ok;
}

result device::create_depth_stencil_view(resource* res, const depth_stencil_view_desc* desc,
                                         depth_stencil_view** out) {
    if (!res) return e_invalidarg;
    const detail::resource_store& s = res->store();
    if (!(s.bind & bind::depth_stencil)) return e_invalidarg;
    depth_stencil_view_desc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = s.fmt;
        // A volume never gets this far, because make_texture refuses the depth-stencil flag for
        // it; hence there is no 3D kind below either.
        if (s.dimension == resource_dimension::texture1d)
            d.view_dimension = s.slices > 1 ? dsv_dimension::texture1darray : dsv_dimension::texture1d;
        else
            d.view_dimension = s.samples > 1 ? (s.slices > 1 ? dsv_dimension::texture2dmsarray : dsv_dimension::texture2dms)
                                             : (s.slices > 1 ? dsv_dimension::texture2darray : dsv_dimension::texture2d);
        d.array_size = s.slices;
    }
    if (d.format == format::unknown) d.format = s.fmt;
    // view_format is not used here because the format needs the depth flag, which that function
    // does not test. A typeless texture therefore needs a description naming a depth format of its
    // family.
    if (!info_of(d.format).depth || !same_family(d.format, s.fmt) || control().format_unsupported(d.format))
        return e_invalidarg;
    // Any flag bit beyond the two read-only ones is refused, not ignored.
    if (d.flags & ~(dsv_flags::read_only_depth | dsv_flags::read_only_stencil)) return e_invalidarg;
    const dsv_dimension v = d.view_dimension;
    const bool ms = v == dsv_dimension::texture2dms || v == dsv_dimension::texture2dmsarray;
    const bool single = v == dsv_dimension::texture1d || v == dsv_dimension::texture2d || v == dsv_dimension::texture2dms;
    const bool fits = (s.dimension == resource_dimension::texture1d &&
                       (v == dsv_dimension::texture1d || v == dsv_dimension::texture1darray)) ||
                      (s.dimension == resource_dimension::texture2d &&
                       (v == dsv_dimension::texture2d || v == dsv_dimension::texture2darray || ms) &&
                       ms == (s.samples > 1));
    if (!fits) return e_invalidarg;
    view_range r;
    // A multisampled texture has a single mip, so the caller's mip is ignored for it.
    r.first_mip = ms ? 0 : d.mip_slice;
    r.mip_count = 1;
    r.first_slice = single ? 0 : d.first_array_slice;
    r.slice_count = single ? 1 : d.array_size;
    if (!range_ok(s, r)) return e_invalidarg;
    if (!out) return s_false;
    *out = new depth_stencil_view(this, res, d, r);
    return ok;
}

result device::create_unordered_access_view(resource* res, const unordered_access_view_desc* desc,
                                            unordered_access_view** out) {
    if (!res) return e_invalidarg;
    const detail::resource_store& s = res->store();
    if (!(s.bind & bind::unordered_access)) return e_invalidarg;
    unordered_access_view_desc d;
    if (desc) {
        d = *desc;
    } else {
        d.format = s.fmt;
        switch (s.dimension) {
            case resource_dimension::buffer:
                // As with shader resource views, just a structured buffer supplies the element
                // size for a default view.
                if (!(s.misc & misc::buffer_structured)) return e_invalidarg;
                d.view_dimension = uav_dimension::buffer;
                d.format = format::unknown;
                d.num_elements = s.buffer.byte_width / s.buffer.structure_byte_stride;
                break;
            case resource_dimension::texture1d:
                d.view_dimension = s.slices > 1 ? uav_dimension::texture1darray : uav_dimension::texture1d;
                d.array_size = s.slices;
                break;
            case resource_dimension::texture2d:
                d.view_dimension = s.slices > 1 ? uav_dimension::texture2darray : uav_dimension::texture2d;
                d.array_size = s.slices;
                break;
            case resource_dimension::texture3d:
                d.view_dimension = uav_dimension::texture3d;
                // Resolved below to all depth slices of the chosen mip.
                d.array_size = ~0u;
                break;
            default:
                return e_invalidarg;
        }
    }
    view_range r;
    const uav_dimension v = d.view_dimension;
    // Buffer views take an element range and texture views a mip and slice range; each branch
    // fills its own part of r.
    if (v == uav_dimension::buffer) {
        if (s.dimension != resource_dimension::buffer) return e_invalidarg;
        const bool raw = (d.flags & buffer_uav_flags::raw) != 0;
        const bool structured = (s.misc & misc::buffer_structured) != 0;
        // Append and counter views work on whole structures, so the buffer must be structured.
        if ((d.flags & (buffer_uav_flags::append | buffer_uav_flags::counter)) && !structured) return e_invalidarg;
        if (!structured && !raw && !valid_format(d.format)) return e_invalidarg;
        if (!buffer_range(s, d.format, raw, d.first_element, d.num_elements, r)) return e_invalidarg;
    } else {
        // Multisampled textures get no unordered access view, so no multisampled kinds appear
        // below.
        if (s.dimension == resource_dimension::buffer || s.samples > 1) return e_invalidarg;
        if (!view_format(s, d.format)) return e_invalidarg;
        const bool fits = (s.dimension == resource_dimension::texture1d &&
                           (v == uav_dimension::texture1d || v == uav_dimension::texture1darray)) ||
                          (s.dimension == resource_dimension::texture2d &&
                           (v == uav_dimension::texture2d || v == uav_dimension::texture2darray)) ||
                          (s.dimension == resource_dimension::texture3d && v == uav_dimension::texture3d);
        if (!fits) return e_invalidarg;
        r.first_mip = d.mip_slice;
        // The view writes to one mip; a second level needs a view of its own.
        r.mip_count = 1;
        const bool single = v == uav_dimension::texture1d || v == uav_dimension::texture2d;
        if (v == uav_dimension::texture3d) {
            r.first_slice = d.first_array_slice;
            // Follows the render target rule: with ~0u, a volume of depth 4 at mip 0 starting at
            // slice 1 gives 3 slices.
            r.slice_count = d.array_size == ~0u
                                ? depth_at(s, r.first_mip) - std::min(depth_at(s, r.first_mip), r.first_slice)
                                : d.array_size;
        } else {
            r.first_slice = single ? 0 : d.first_array_slice;
            r.slice_count = single ? 1 : d.array_size;
        }
        // Just the texture branch needs this, since buffer_range has already checked the element
        // range.
        if (!range_ok(s, r)) return e_invalidarg;
    }
    if (!out) return s_false;
    *out = new unordered_access_view(this, res, d, r);
    return ok;
}

}  // namespace plat::gpu
