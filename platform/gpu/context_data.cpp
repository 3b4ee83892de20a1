// Data moves of the contexts: maps, subresource updates, copies, resolves and clears. Every move is
// checked against the resources' sizes; a bad call is reported and leaves the memory as it was.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/control.h"
#include "platform/gpu/gpu_internal.h"

namespace plat::gpu {

using detail::held;
using detail::resource_store;
using detail::subresource_layout;

namespace {

// Mapped-flag values: 0 not mapped, else the map type.
bool writes(map_type t) { return t != map_type::read; }

// Builds the message text off the hot path. A null resource is told apart from a bad index here,
// so callers only need the single false result.
[[gnu::cold, gnu::noinline]] bool sub_fault(const char* call, resource* res, uint32_t sub) {
    if (!res) {
        detail::report(call, "no resource");
        return false;
    }
    detail::report(call, "subresource index " + std::to_string(sub) + " out of range");
    return false;
}

// Every map, unmap, update and copy checks its subresources: the check stays inline, the report not.
inline bool sub_ok(const char* call, resource* res, uint32_t sub) {
    // The null test comes first because store() is reached through res. Valid indices run from 0
    // to sub_count() - 1.
    if (res && sub < res->store().sub_count()) return true;
    return sub_fault(call, res, sub);
}

// Hands out the resource's own memory. The switch first decides whether usage and CPU access allow
// the map type. Then the per-subresource flag is taken, and out is filled from the stored layout.
// A refused call never sets the mapped flag, so it needs no matching unmap.
result map_immediate(context& c, resource* res, uint32_t sub, map_type type, mapped_subresource* out) {
    resource_store& s = res->store();
    // Both halves are needed: dynamic usage alone does not let a caller map for writing without
    // the CPU write flag.
    const bool dynamic = s.use == usage::dynamic && (s.cpu & cpu_access::write);
    switch (type) {
        case map_type::read:
        case map_type::write:
        case map_type::read_write: {
            // Each direction is tested against its own access bit. A read_write map needs both
            // bits, while a plain write map passes on a staging resource that has only write
            // access.
            const bool need_read = type != map_type::write, need_write = type != map_type::read;
            if (s.use != usage::staging || (need_read && !(s.cpu & cpu_access::read)) ||
                (need_write && !(s.cpu & cpu_access::write))) {
                detail::report("map", "read and write maps need a staging resource with that CPU access");
                return e_invalidarg;
            }
            break;
        }
        case map_type::write_discard:
            if (!dynamic) {
                detail::report("map", "write-discard map of a resource that is not dynamic");
                return e_invalidarg;
            }
            // Remembers the frame of the last discard, which the write_no_overwrite case below
            // compares with the current frame.
            s.discard_frame = c.get_device()->frame();
            break;
        case map_type::write_no_overwrite:
            if (!dynamic) {
                detail::report("map", "write-no-overwrite map of a resource that is not dynamic");
                return e_invalidarg;
            }
            // This check only reports. The map still goes ahead, unlike the other reported cases
            // here, which return e_invalidarg.
            if (s.discard_frame != c.get_device()->frame())
                detail::report("map", "write-no-overwrite map without a write-discard map earlier in the frame");
            break;
        default:
            detail::report("map", "unknown map type");
            return e_invalidarg;
    }
    // Flags are kept per subresource, so two mips of one resource can be mapped at the same time
    // but one mip cannot be mapped twice.
    if (s.mapped[sub]) {
        detail::report("map", "subresource is already mapped");
        return e_invalidarg;
    }
    // The map type itself is the flag, which lets unmap tell a read map from a writing one later.
    s.mapped[sub] = static_cast<uint8_t>(type);
    const subresource_layout& l = s.subs[sub];
    out->data = s.sub_data(sub);
    out->row_pitch = l.row_pitch;
    out->depth_pitch = l.depth_pitch;
    return ok;
}

// Gives the caller a shadow buffer owned by the deferred context instead of the resource's memory,
// since the list runs later. unmap_deferred turns what was written there into a recorded upload.
// Only subresource 0 is supported, so one shadow per resource is enough.
result map_deferred(context& c, resource* res, uint32_t sub, map_type type, mapped_subresource* out) {
    resource_store& s = res->store();
    if (s.use != usage::dynamic || (type != map_type::write_discard && type != map_type::write_no_overwrite) ||
        sub != 0) {
        detail::report("map", "a deferred context maps only dynamic resources, with discard or no-overwrite");
        return e_invalidarg;
    }
    detail::context_state& st = c.state();
    auto it = st.shadows.find(res);
    // No-overwrite promises that earlier contents are still there, and on this context those exist
    // only once a discard has filled the shadow.
    if (type == map_type::write_no_overwrite && (it == st.shadows.end() || it->second.bytes.empty())) {
        detail::report("map", "write-no-overwrite map on a deferred context before a write-discard map");
        return e_invalidarg;
    }
    // The shadow table is keyed by the raw resource pointer, so a hold is added alongside each new
    // entry, once per resource.
    if (it == st.shadows.end()) {
        it = st.shadows.emplace(res, detail::deferred_shadow{}).first;
        st.shadow_holds.emplace_back(res);
    }
    detail::deferred_shadow& sh = it->second;
    if (sh.mapped) {
        detail::report("map", "subresource is already mapped");
        return e_invalidarg;
    }
    // A discard starts from zeroed bytes of the full subresource size and forgets the last
    // recorded upload, which makes the next unmap send everything. Bytes the caller leaves
    // unwritten therefore arrive as zero.
    if (type == map_type::write_discard) {
        sh.bytes.assign(s.subs[0].size, 0);
        sh.has_recorded = false;
        held<resource> h(res);
        // The frame stamp is recorded and not set now, because the frame that counts is the one in
        // which the list is replayed on context t.
        detail::record(c, [h](context& t) { h->store().discard_frame = t.get_device()->frame(); });
    }
    sh.mapped = true;
    // The pointer stays valid until the vector is next resized or reassigned, which takes another
    // discard map, and that is refused while sh.mapped is set.
    out->data = sh.bytes.data();
    out->row_pitch = s.subs[0].row_pitch;
    out->depth_pitch = s.subs[0].depth_pitch;
    return ok;
}

// Records what the deferred map changed since the last recorded upload (all of it after a discard).
void unmap_deferred(context& c, resource* res) {
    detail::context_state& st = c.state();
    auto it = st.shadows.find(res);
    if (it == st.shadows.end() || !it->second.mapped) {
        detail::report("unmap", "resource is not mapped");
        return;
    }
    detail::deferred_shadow& sh = it->second;
    sh.mapped = false;
    size_t lo = 0, hi = sh.bytes.size();
    // Trims equal bytes from both ends, leaving one span from the first to the last change. With
    // 256 bytes of which 16 to 31 changed, lo ends at 16 and hi at 32, so 16 bytes are recorded.
    // Two distant changes also send the unchanged bytes between them.
    if (sh.has_recorded) {
        while (lo < hi && sh.bytes[lo] == sh.recorded[lo]) ++lo;
        while (hi > lo && sh.bytes[hi - 1] == sh.recorded[hi - 1]) --hi;
    }
    // The baseline is the full shadow, not just the piece, so the next no-overwrite unmap compares
    // against everything recorded so far.
    sh.recorded = sh.bytes;
    sh.has_recorded = true;
    // Nothing changed since the last upload, so no command is recorded. The baseline is already up
    // to date at this point.
    if (lo == hi) return;
    // The piece is a copy because the shadow can be written again by a later map before the list
    // runs. Sharing it by pointer keeps copies of the command cheap.
    auto piece = std::make_shared<std::vector<uint8_t>>(sh.bytes.begin() + static_cast<ptrdiff_t>(lo),
                                                        sh.bytes.begin() + static_cast<ptrdiff_t>(hi));
    st.counters.bytes_uploaded += piece->size();
    held<resource> h(res);
    // Replay writes at the same offset lo inside subresource 0. Uploaded bytes are counted twice
    // on purpose of scope: once on the recording context above and once on the context that runs
    // the command.
    detail::record(c, [h, lo, piece](context& t) {
        std::memcpy(h->store().sub_data(0) + lo, piece->data(), piece->size());
        t.state().counters.bytes_uploaded += piece->size();
    });
}

}  // namespace

// Does the checks common to both context kinds, then hands over to map_immediate or map_deferred.
// out is reset before anything else can fail, so a caller never sees stale pointers after a
// refused map with a valid subresource.
result context::map(resource* res, uint32_t subresource, map_type type, uint32_t flags, mapped_subresource* out) {
    (void)flags;
    detail::note(*this, "map");
    if (!out || !sub_ok("map", res, subresource)) return e_invalidarg;
    *out = mapped_subresource{};
    // A failure requested through control() ends the call here, before the map is counted or any
    // mapped state changes.
    if (control().take_map_failure()) return e_outofmemory;
    ++state_->counters.maps;
    return kind_ == kind::deferred ? map_deferred(*this, res, subresource, type, out)
                                   : map_immediate(*this, res, subresource, type, out);
}

// Ends a map. On an immediate context the caller wrote straight into the resource, so only the
// flag and the counter change; on a deferred one unmap_deferred records the upload.
void context::unmap(resource* res, uint32_t subresource) {
    detail::note(*this, "unmap");
    if (!sub_ok("unmap", res, subresource)) return;
    if (kind_ == kind::deferred) {
        unmap_deferred(*this, res);
        return;
    }
    resource_store& s = res->store();
    if (!s.mapped[subresource]) {
        detail::report("unmap", "subresource is not mapped");
        return;
    }
    // Must run before the flag is cleared, as the flag holds the map type. The full subresource
    // size is counted because the part really written is not known; a read map adds nothing.
    if (writes(static_cast<map_type>(s.mapped[subresource]))) state_->counters.bytes_uploaded += s.subs[subresource].size;
    s.mapped[subresource] = 0;
}

// ---- updates ----

namespace {

// Boxes from callers and whole subresources are both brought into this form, so the checks and the
// geometry below need only one case. A width is x1 - x0, and x1 == x0 means empty.
struct region {
    uint32_t x0, y0, z0, x1, y1, z1;  // texels (bytes for buffers), end exclusive
};

// The region covering one subresource at its own mip size, used when the caller passes no box.
region whole(const resource_store& s, uint32_t sub) {
    const subresource_layout& l = s.subs[sub];
    return {0, 0, 0, l.width, l.height, l.depth};
}

// Row and plane geometry of a region in a subresource: bytes per row, rows, first byte.
struct walk {
    // Counted from the start of the resource's memory, so it already includes the subresource's
    // offset. Code that adds it to a sub_data() pointer must take that offset off first.
    size_t first = 0;
    // For block-compressed formats rows counts rows of blocks, not of texels.
    uint32_t row_bytes = 0, rows = 0, planes = 0;
    uint32_t row_pitch = 0, depth_pitch = 0;
};

// Checks order first, then bounds, then block alignment. walk_of does no checks of its own, so a
// region must pass here before its geometry is used for copying.
bool region_ok(const resource_store& s, uint32_t sub, const region& r) {
    const subresource_layout& l = s.subs[sub];
    // This also catches a region whose end wrapped in 32 bits: a start of 0xFFFFFFF0 plus a width
    // of 32 ends at 16, which is below the start.
    if (r.x0 > r.x1 || r.y0 > r.y1 || r.z0 > r.z1) return false;
    if (r.x1 > l.width || r.y1 > l.height || r.z1 > l.depth) return false;
    if (info_of(s.fmt).block && s.dimension != resource_dimension::buffer) {
        // Block-compressed regions start on a block and end on a block or the edge.
        if (r.x0 % 4 || r.y0 % 4) return false;
        // The edge exception is for mips whose size is no multiple of 4. In a mip 10 texels wide,
        // x from 8 to 10 passes, while 8 to 9 fails.
        if ((r.x1 % 4 && r.x1 != l.width) || (r.y1 % 4 && r.y1 != l.height)) return false;
    }
    return true;
}

// Turns texel coordinates into bytes. Buffers are one row in one plane with x counted in bytes;
// textures go through the block size of the format.
walk walk_of(const resource_store& s, uint32_t sub, const region& r) {
    const subresource_layout& l = s.subs[sub];
    walk w;
    w.row_pitch = l.row_pitch;
    w.depth_pitch = l.depth_pitch;
    if (s.dimension == resource_dimension::buffer) {
        w.first = l.offset + r.x0;
        w.row_bytes = r.x1 - r.x0;
        w.rows = 1;
        w.planes = 1;
        return w;
    }
    const format_info& fi = info_of(s.fmt);
    const uint32_t div = fi.block ? 4 : 1;
    const uint32_t bx0 = r.x0 / div, by0 = r.y0 / div;
    // Ends round up so a partial block at the edge counts whole. With x from 8 to 10 in a format
    // of 8 bytes per block, bx0 is 2 and bx1 is 13 / 4 = 3, giving one block of 8 bytes that
    // starts 16 bytes into the row.
    const uint32_t bx1 = (r.x1 + div - 1) / div, by1 = (r.y1 + div - 1) / div;
    w.first = l.offset + static_cast<size_t>(r.z0) * l.depth_pitch + static_cast<size_t>(by0) * l.row_pitch +
              static_cast<size_t>(bx0) * fi.bytes;
    w.row_bytes = (bx1 - bx0) * fi.bytes;
    w.rows = by1 - by0;
    // Blocks are flat, so depth is never divided.
    w.planes = r.z1 - r.z0;
    return w;
}

}  // namespace

// Validates the target and box, then either writes the rows now or records a tight copy of them.
// The recorded command calls this same method on the executing context, so the checks run again at
// replay.
void context::update_subresource(resource* res, uint32_t subresource, const box* dst_box, const void* data,
                                 uint32_t row_pitch, uint32_t depth_pitch) {
    detail::note(*this, "update_subresource");
    if (!sub_ok("update_subresource", res, subresource)) return;
    if (!data) {
        detail::report("update_subresource", "no source data");
        return;
    }
    resource_store& s = res->store();
    if (s.use != usage::default_ || s.samples > 1 || (s.bind & bind::depth_stencil)) {
        detail::report("update_subresource", "only default-usage, single-sample colour resources are updated");
        return;
    }
    region r = whole(s, subresource);
    if (dst_box) {
        r = {dst_box->left, dst_box->top, dst_box->front, dst_box->right, dst_box->bottom, dst_box->back};
        if (s.dimension == resource_dimension::buffer) {
            // Only left and right of a box matter for a buffer; the other four values are
            // overridden so a caller may leave them unset.
            r.y0 = 0, r.y1 = 1, r.z0 = 0, r.z1 = 1;
        }
        if (r.x0 >= r.x1 || r.y0 >= r.y1 || r.z0 >= r.z1) return;  // an empty box moves nothing
    }
    if (!region_ok(s, subresource, r)) {
        detail::report("update_subresource", "box outside the subresource");
        return;
    }
    const walk w = walk_of(s, subresource, r);
    // A zero pitch stands for tightly packed source data. The depth pitch is derived after the row
    // pitch, so it follows a row pitch given by the caller.
    if (row_pitch == 0) row_pitch = w.row_bytes;
    if (depth_pitch == 0) depth_pitch = row_pitch * w.rows;
    const auto* src = static_cast<const uint8_t*>(data);
    if (kind_ == kind::deferred) {
        // The list keeps its own tight copy of the source.
        auto copy = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w.row_bytes) * w.rows * w.planes);
        for (uint32_t z = 0; z < w.planes; ++z)
            for (uint32_t y = 0; y < w.rows; ++y)
                std::memcpy(copy->data() + (static_cast<size_t>(z) * w.rows + y) * w.row_bytes,
                            src + static_cast<size_t>(z) * depth_pitch + static_cast<size_t>(y) * row_pitch,
                            w.row_bytes);
        state_->counters.bytes_uploaded += copy->size();
        held<resource> h(res);
        // The box is copied by value since dst_box belongs to the caller and may be gone when the
        // list runs. The flag keeps a missing box distinct from an empty one, which would move
        // nothing.
        box b = dst_box ? *dst_box : box{};
        const bool has_box = dst_box != nullptr;
        const uint32_t rb = w.row_bytes, rows = w.rows;
        detail::record(*this, [h, subresource, b, has_box, copy, rb, rows](context& c) {
            // The copy has no padding, so its pitches are the row size and the row size times the
            // rows, whatever pitches the caller used.
            c.update_subresource(h.get(), subresource, has_box ? &b : nullptr, copy->data(), rb, rb * rows);
        });
        return;
    }
    const region all = whole(s, subresource);
    // Tells whether the region covers the subresource in all three axes, in which case none of its
    // old texels are needed and the overwrite accessor is used.
    const bool overwrites = r.x0 == 0 && r.y0 == 0 && r.z0 == 0 && r.x1 == all.x1 && r.y1 == all.y1 && r.z1 == all.z1;
    // Subtracting the subresource offset brings the pointer back to the start of memory, which is
    // what w.first is measured from.
    uint8_t* base = (overwrites ? s.sub_data_for_overwrite(subresource) : s.sub_data(subresource)) -
                    s.subs[subresource].offset;
    for (uint32_t z = 0; z < w.planes; ++z)
        for (uint32_t y = 0; y < w.rows; ++y)
            std::memcpy(base + w.first + static_cast<size_t>(z) * w.depth_pitch + static_cast<size_t>(y) * w.row_pitch,
                        src + static_cast<size_t>(z) * depth_pitch + static_cast<size_t>(y) * row_pitch, w.row_bytes);
    state_->counters.bytes_uploaded += static_cast<uint64_t>(w.row_bytes) * w.rows * w.planes;
}

// ---- copies ----

namespace {

// Whole copies go subresource by subresource under the same index, so mips, slices and samples
// must match as well as the top-level size. Formats are compared by the caller.
bool same_shape(const resource_store& a, const resource_store& b) {
    if (a.dimension != b.dimension || a.mips != b.mips || a.slices != b.slices || a.samples != b.samples) return false;
    switch (a.dimension) {
        case resource_dimension::buffer: return a.buffer.byte_width == b.buffer.byte_width;
        case resource_dimension::texture1d: return a.tex1d.width == b.tex1d.width;
        case resource_dimension::texture2d: return a.tex2d.width == b.tex2d.width && a.tex2d.height == b.tex2d.height;
        case resource_dimension::texture3d:
            return a.tex3d.width == b.tex3d.width && a.tex3d.height == b.tex3d.height && a.tex3d.depth == b.tex3d.depth;
        default: return false;
    }
}

// Checks the whole resource: one mapped subresource blocks a copy into any other subresource of
// it.
bool copy_target_ok(const char* call, const resource_store& d) {
    if (d.use == usage::immutable) {
        detail::report(call, "copy into an immutable resource");
        return false;
    }
    for (uint8_t m : d.mapped)
        if (m) {
            detail::report(call, "copy into a mapped resource");
            return false;
        }
    return true;
}

}  // namespace

// Copies every subresource to the one with the same index. On a deferred context only null and
// identical resources are refused at once; shape, format and mapped state are checked at replay,
// when they matter.
void context::copy_resource(resource* dst, resource* src) {
    detail::note(*this, "copy_resource");
    if (!dst || !src || dst == src) {
        detail::report("copy_resource", "copy needs two different resources");
        return;
    }
    if (kind_ == kind::deferred) {
        held<resource> d(dst), s(src);
        detail::record(*this, [d, s](context& c) { c.copy_resource(d.get(), s.get()); });
        ++state_->counters.copies;
        return;
    }
    resource_store& d = dst->store();
    resource_store& s = src->store();
    // Buffers carry no format to compare, so for them equal byte width is enough.
    if (!same_shape(d, s) || (d.dimension != resource_dimension::buffer && !same_family(d.fmt, s.fmt))) {
        detail::report("copy_resource", "resources differ in kind, size or format group");
        return;
    }
    if (!copy_target_ok("copy_resource", d)) return;
    // A source subresource that holds one value passes the value on; the rest is copied byte for byte.
    const bool same_texel = d.stride == s.stride && d.total_bytes == s.total_bytes;
    // Works one subresource at a time, since some may hold a pending fill while others hold real
    // bytes.
    for (uint32_t i = 0; i < d.sub_count(); ++i) {
        // The fill can be passed on only when both sides have the same texel size and total
        // memory; otherwise the source goes through sub_data() and is copied as bytes.
        if (same_texel && s.pending(i)) {
            d.fills[i] = s.fills[i];
            continue;
        }
        // A layout's size is that of one sample, so it is multiplied by the sample count. The
        // smaller of the two totals keeps the copy within both.
        const size_t n = std::min(d.subs[i].size * d.samples, s.subs[i].size * s.samples);
        std::memcpy(d.sub_data_for_overwrite(i), s.sub_data(i), n);
    }
    ++state_->counters.copies;
}

// Copies one box between two subresources, or within one when the regions do not overlap. Source
// and destination get separate geometry, as their pitches may differ. A deferred call is recorded
// after the index checks, with the box by value, and the remaining checks run at replay.
void context::copy_subresource_region(resource* dst, uint32_t dst_subresource, uint32_t x, uint32_t y, uint32_t z,
                                      resource* src, uint32_t src_subresource, const box* src_box) {
    detail::note(*this, "copy_subresource_region");
    if (!sub_ok("copy_subresource_region", dst, dst_subresource) ||
        !sub_ok("copy_subresource_region", src, src_subresource))
        return;
    if (kind_ == kind::deferred) {
        held<resource> d(dst), s(src);
        box b = src_box ? *src_box : box{};
        const bool has_box = src_box != nullptr;
        detail::record(*this, [=](context& c) {
            c.copy_subresource_region(d.get(), dst_subresource, x, y, z, s.get(), src_subresource,
                                      has_box ? &b : nullptr);
        });
        ++state_->counters.copies;
        return;
    }
    resource_store& d = dst->store();
    resource_store& s = src->store();
    const char* call = "copy_subresource_region";
    if (d.dimension != s.dimension || d.samples != s.samples) {
        detail::report(call, "resources differ in kind or sample count");
        return;
    }
    if (d.dimension != resource_dimension::buffer && !same_family(d.fmt, s.fmt)) {
        detail::report(call, "formats of different groups");
        return;
    }
    if (!copy_target_ok(call, d)) return;
    region sr = whole(s, src_subresource);
    if (src_box) {
        sr = {src_box->left, src_box->top, src_box->front, src_box->right, src_box->bottom, src_box->back};
        if (s.dimension == resource_dimension::buffer) sr.y0 = 0, sr.y1 = 1, sr.z0 = 0, sr.z1 = 1;
        // An empty or inverted box is a quiet no-op, so the extents computed below are positive.
        if (sr.x0 >= sr.x1 || sr.y0 >= sr.y1 || sr.z0 >= sr.z1) return;
    }
    // Whole means no source box and a zero destination position; the destination must still be
    // large enough to take the full source.
    const bool whole_only = (s.bind & bind::depth_stencil) || s.samples > 1;
    if (whole_only && (src_box || x || y || z)) {
        detail::report(call, "depth-stencil and multisampled resources are copied whole");
        return;
    }
    // Done before dr is built, so stray y or z values from the caller cannot push a buffer copy
    // out of bounds.
    if (s.dimension == resource_dimension::buffer) y = 0, z = 0;
    // The destination takes the source's extent in texels. If adding x wraps, dr.x1 falls below
    // dr.x0 and region_ok refuses it.
    region dr{x, y, z, x + (sr.x1 - sr.x0), y + (sr.y1 - sr.y0), z + (sr.z1 - sr.z0)};
    if (!region_ok(s, src_subresource, sr) || !region_ok(d, dst_subresource, dr)) {
        detail::report(call, "region outside a subresource");
        return;
    }
    const walk ws = walk_of(s, src_subresource, sr);
    const walk wd = walk_of(d, dst_subresource, dr);
    if (dst == src && dst_subresource == src_subresource) {
        // Separation along any one axis is enough. Ends are exclusive, so a source of x 0 to 16
        // and a destination of 16 to 32 touch without overlapping.
        const bool apart = dr.x1 <= sr.x0 || sr.x1 <= dr.x0 || dr.y1 <= sr.y0 || sr.y1 <= dr.y0 || dr.z1 <= sr.z0 ||
                           sr.z1 <= dr.z0;
        if (!apart) {
            detail::report(call, "source and destination regions overlap");
            return;
        }
    }
    // Offsets in walk are from the start of memory; the source is settled before the destination so
    // that both have their bytes when they are the same resource.
    const uint8_t* src_base = s.sub_data(src_subresource) - s.subs[src_subresource].offset;
    // Uses sub_data() and not the overwrite accessor, because the bytes around the region must
    // survive.
    uint8_t* dst_base = d.sub_data(dst_subresource) - d.subs[dst_subresource].offset;
    // Samples lie one after another, each a full subresource size apart, so the same walk is
    // repeated with a larger offset on each side.
    for (uint32_t sample = 0; sample < s.samples; ++sample) {
        const size_t so = static_cast<size_t>(sample) * s.subs[src_subresource].size;
        const size_t dof = static_cast<size_t>(sample) * d.subs[dst_subresource].size;
        for (uint32_t p = 0; p < ws.planes; ++p)
            for (uint32_t r = 0; r < ws.rows; ++r)
                std::memmove(dst_base + dof + wd.first + static_cast<size_t>(p) * wd.depth_pitch +
                                 static_cast<size_t>(r) * wd.row_pitch,
                             src_base + so + ws.first + static_cast<size_t>(p) * ws.depth_pitch +
                                 static_cast<size_t>(r) * ws.row_pitch,
                             ws.row_bytes);
    }
    ++state_->counters.copies;
}

// Averages the samples of each source texel into one destination texel, decoding and encoding with
// fmt. Sizes, format group and target state are all checked before the first write.
void context::resolve_subresource(resource* dst, uint32_t dst_subresource, resource* src, uint32_t src_subresource,
                                  gpu::format fmt) {
    detail::note(*this, "resolve_subresource");
    const char* call = "resolve_subresource";
    if (!sub_ok(call, dst, dst_subresource) || !sub_ok(call, src, src_subresource)) return;
    if (kind_ == kind::deferred) {
        held<resource> d(dst), s(src);
        detail::record(*this, [=](context& c) {
            c.resolve_subresource(d.get(), dst_subresource, s.get(), src_subresource, fmt);
        });
        ++state_->counters.copies;
        return;
    }
    resource_store& d = dst->store();
    resource_store& s = src->store();
    if (s.samples < 2 || d.samples != 1) {
        detail::report(call, "resolve needs a multisampled source and a single-sample destination");
        return;
    }
    const subresource_layout& sl = s.subs[src_subresource];
    const subresource_layout& dl = d.subs[dst_subresource];
    // Resolve does not scale, so the chosen mips must have equal sizes even if the resources
    // differ at the top level.
    if (sl.width != dl.width || sl.height != dl.height) {
        detail::report(call, "source and destination sizes differ");
        return;
    }
    // Typeless formats are refused as fmt because averaging needs to know how to read the
    // channels. The resources themselves only have to share its group.
    if (!valid_format(fmt) || info_of(fmt).kind == channel_kind::typeless || !same_family(fmt, s.fmt) ||
        !same_family(fmt, d.fmt)) {
        detail::report(call, "resolve format does not fit both resources");
        return;
    }
    if (!copy_target_ok(call, d)) return;
    const uint32_t bytes = info_of(fmt).bytes;
    float acc[4], px[4];
    for (uint32_t yy = 0; yy < sl.height; ++yy)
        for (uint32_t xx = 0; xx < sl.width; ++xx) {
            // The source offset is the same in every sample; sub_data(src_subresource, smp)
            // selects the sample.
            const size_t at = static_cast<size_t>(yy) * sl.row_pitch + static_cast<size_t>(xx) * bytes;
            uint8_t* out = d.sub_data(dst_subresource) + static_cast<size_t>(yy) * dl.row_pitch +
                           static_cast<size_t>(xx) * bytes;
            bool averaged = true;
            acc[0] = acc[1] = acc[2] = acc[3] = 0;
            for (uint32_t smp = 0; smp < s.samples && averaged; ++smp) {
                averaged = decode_texel(fmt, s.sub_data(src_subresource, smp) + at, px);
                for (int k = 0; k < 4; ++k) acc[k] += px[k];
            }
            if (averaged) {
                // A four-sample texel with a red of 1, 1, 0 and 0 sums to 2 and is stored as 0.5.
                // The average is taken on decoded values, then encoded once.
                for (int k = 0; k < 4; ++k) acc[k] /= static_cast<float>(s.samples);
                encode_texel(fmt, acc, out);
            } else {
                std::memcpy(out, s.sub_data(src_subresource, 0) + at, bytes);  // no plain layout: take sample 0
            }
        }
    ++state_->counters.copies;
}

// ---- clears ----

namespace {

// Writes texel into every texel (every sample) a view covers, where mask has bits set (the rest keep
// theirs; texel and mask are `stride` bytes). A subresource the view covers whole keeps the value, and
// gets no bytes, when it holds one value already or the mask covers every bit.
void fill_texels(resource_store& s, const view_range& r, const uint8_t* texel, const uint8_t* mask) {
    const uint32_t stride = s.stride;
    bool full = true, none = true;
    for (uint32_t i = 0; i < stride; ++i) {
        // The mask is scanned once up front: all ones allows plain pattern fills, all zeros means
        // there is nothing to write, and anything between needs a merge per byte.
        full = full && mask[i] == 0xFF;
        none = none && mask[i] == 0;
    }
    if (none) return;
    const bool volume = s.dimension == resource_dimension::texture3d;
    for (uint32_t m = r.first_mip; m < r.first_mip + r.mip_count; ++m) {
        // In a volume the view's slices are depth planes of a single subresource per mip, so the
        // slice loop runs once and the range moves to z below.
        const uint32_t slice_lo = volume ? 0 : r.first_slice, slice_hi = volume ? 1 : r.first_slice + r.slice_count;
        for (uint32_t sl = slice_lo; sl < slice_hi; ++sl) {
            const uint32_t sub = detail::subresource_index(s, m, sl);
            const subresource_layout& l = s.subs[sub];
            const uint32_t z_lo = volume ? r.first_slice : 0;
            // Deeper mips have fewer planes than the view may name. A view of planes 0 to 8 on a
            // mip of depth 4 is cut to 4 and still counts as covering it whole.
            const uint32_t z_hi = std::min(volume ? r.first_slice + r.slice_count : 1, l.depth);
            if (z_lo == 0 && z_hi == l.depth && (full || s.pending(sub))) {
                // With a full mask the old texel drops out, so its value does not matter. With a
                // partial one it must be a live pending value, which the condition guarantees:
                // 0xAB with mask 0x0F and new byte 0x34 becomes 0xA4.
                detail::pending_fill& f = s.fills[sub];
                for (uint32_t i = 0; i < stride; ++i)
                    f.texel[i] = static_cast<uint8_t>((f.texel[i] & ~mask[i]) | (texel[i] & mask[i]));
                f.pending = true;
                continue;
            }
            for (uint32_t smp = 0; smp < s.samples; ++smp)
                for (uint32_t z = z_lo; z < z_hi; ++z)
                    for (uint32_t y = 0; y < l.height; ++y) {
                        // Reached when the value cannot stay pending, so real bytes are edited
                        // through sub_data(). Only l.width texels of each row are touched, never
                        // the padding up to the row pitch.
                        uint8_t* row = s.sub_data(sub, smp) + static_cast<size_t>(z) * l.depth_pitch +
                                       static_cast<size_t>(y) * l.row_pitch;
                        const size_t total = static_cast<size_t>(l.width) * stride;
                        if (full) {
                            detail::fill_pattern(row, total, texel, stride);
                            continue;
                        }
                        for (size_t at = 0; at < total; at += stride)
                            for (uint32_t i = 0; i < stride; ++i)
                                row[at + i] = static_cast<uint8_t>((row[at + i] & ~mask[i]) | (texel[i] & mask[i]));
                    }
        }
    }
}

// Buffer views: element stride and first byte.
void for_each_element(resource_store& s, const view& v, uint32_t stride, uint8_t* texel_bytes, uint32_t n) {
    // stride is the step between elements and n the bytes written in each. An element count of
    // zero writes nothing.
    const view_range& r = v.range();
    for (uint32_t e = 0; e < r.element_count; ++e)
        std::memcpy(s.sub_data(0) + static_cast<size_t>(r.first_element + e) * stride, texel_bytes, n);
}

}  // namespace

// Encodes the colour once in the view's format, not the resource's, and lets fill_texels spread it
// over the view's range.
void context::clear_render_target_view(render_target_view* v, const float color[4]) {
    detail::note(*this, "clear_render_target_view");
    if (!v || !color) return;
    if (kind_ == kind::deferred) {
        held<render_target_view> h(v);
        // color points at the caller's memory, so the four floats are copied into an array that
        // the command captures by value.
        float c4[4] = {color[0], color[1], color[2], color[3]};
        detail::record(*this, [=](context& c) { c.clear_render_target_view(h.get(), c4); });
        ++state_->counters.clears;
        return;
    }
    uint8_t texel[16] = {};
    // Encoding happens before any write, so a format that cannot be encoded leaves the resource as
    // it was.
    if (!encode_texel(v->view_format(), color, texel)) {
        detail::report("clear_render_target_view", "clear of a format without a plain channel layout");
        return;
    }
    // Padding channels (x8) keep their bits: only the channel bits are written.
    uint8_t mask[16] = {};
    texel_channel_mask(v->view_format(), mask);
    fill_texels(v->get_resource()->store(), v->range(), texel, mask);
    ++state_->counters.clears;
}

// Builds one texel holding both depth and stencil, and a mask that selects the parts named by
// flags. Clearing only one of the two keeps the other through the masked fill. The flag test sits
// after the deferred branch, so a recorded call with no valid flag is reported at replay.
void context::clear_depth_stencil_view(depth_stencil_view* v, uint32_t flags, float depth, uint8_t stencil) {
    detail::note(*this, "clear_depth_stencil_view");
    if (!v) return;
    if (kind_ == kind::deferred) {
        held<depth_stencil_view> h(v);
        detail::record(*this, [=](context& c) { c.clear_depth_stencil_view(h.get(), flags, depth, stencil); });
        ++state_->counters.clears;
        return;
    }
    if (!(flags & (clear_flag::depth | clear_flag::stencil))) {
        detail::report("clear_depth_stencil_view", "clear without depth or stencil flag");
        return;
    }
    const bool d = flags & clear_flag::depth, st = flags & clear_flag::stencil;
    // Depth is held to 0 to 1 before conversion, so the integer formats below cannot be pushed
    // past their range by a larger input.
    const float dz = std::min(std::max(depth, 0.0f), 1.0f);
    // The cleared channels as one texel and the bits they own; the others keep their bits.
    uint8_t texel[16] = {}, mask[16] = {};
    switch (v->view_format()) {
        case format::d32_float:
            std::memcpy(texel, &dz, 4);
            if (d) std::memset(mask, 0xFF, 4);
            break;
        case format::d16_unorm: {
            // Adding 0.5 rounds to the nearest step: a depth of 0.5 gives 32767.5, then 32768.
            const uint16_t u = static_cast<uint16_t>(dz * 65535.0f + 0.5f);
            std::memcpy(texel, &u, 2);
            if (d) std::memset(mask, 0xFF, 2);
            break;
        }
        case format::d24_unorm_s8_uint: {
            // In float, 1.0 scaled and rounded comes to 2^24: held at the largest 24-bit depth.
            const uint32_t w = std::min(static_cast<uint32_t>(dz * 16777215.0f + 0.5f), 0xFFFFFFu) |
                               static_cast<uint32_t>(stencil) << 24;
            // Depth takes the low 24 bits and stencil the top 8. Depth 0.5 with stencil 0x12 gives
            // 0x12800000; with only the stencil flag the mask is 0xFF000000 and the stored depth
            // stays.
            const uint32_t m = (d ? 0xFFFFFFu : 0u) | (st ? 0xFF000000u : 0u);
            std::memcpy(texel, &w, 4);
            std::memcpy(mask, &m, 4);
            break;
        }
        case format::d32_float_s8x24_uint:
            std::memcpy(texel, &dz, 4);
            // Stencil is the fifth byte. The three bytes after it keep a zero mask and so are
            // never changed.
            texel[4] = stencil;
            if (d) std::memset(mask, 0xFF, 4);
            if (st) mask[4] = 0xFF;
            break;
        default:
            // The mask stays all zero for other formats, and fill_texels returns without writing.
            break;
    }
    fill_texels(v->get_resource()->store(), v->range(), texel, mask);
    ++state_->counters.clears;
}

namespace {

// Shared by the uint and float clears; Encode decides how the four values become a texel. Raw and
// structured buffers have no format to encode with and are filled by words, typed buffers element
// by element, and textures through fill_texels.
template <class Value, class Encode>
void clear_uav(context& c, unordered_access_view* v, const Value values[4], Encode encode, const char* call) {
    resource_store& s = v->get_resource()->store();
    unordered_access_view_desc d;
    v->get_desc(&d);
    if (s.dimension == resource_dimension::buffer) {
        const bool raw_or_structured = (d.flags & buffer_uav_flags::raw) || (s.misc & misc::buffer_structured);
        if (raw_or_structured) {
            // Every 32-bit word of the covered elements takes the first value's bits.
            uint32_t word;
            // Copies the bits without conversion: a float 1.0 is stored as 0x3F800000, the uint 1
            // as 0x00000001. The other three values are not used for these buffers.
            std::memcpy(&word, &values[0], 4);
            // Element units differ: a structured element is one structure, a raw element one
            // 32-bit word.
            const uint32_t stride = (s.misc & misc::buffer_structured) ? s.buffer.structure_byte_stride : 4;
            const view_range& r = v->range();
            uint8_t* base = s.sub_data(0) + static_cast<size_t>(r.first_element) * stride;
            // Three elements with a stride of 16 bytes give 12 words.
            const size_t words = static_cast<size_t>(r.element_count) * stride / 4;
            for (size_t i = 0; i < words; ++i) std::memcpy(base + i * 4, &word, 4);
        } else {
            uint8_t texel[16] = {};
            if (!encode(d.format, values, texel)) {
                detail::report(call, "clear of a format without a plain channel layout");
                return;
            }
            for_each_element(s, *v, info_of(d.format).bytes, texel, info_of(d.format).bytes);
        }
    } else {
        uint8_t texel[16] = {};
        if (!encode(v->view_format(), values, texel)) {
            detail::report(call, "clear of a format without a plain channel layout");
            return;
        }
        uint8_t whole[16];
        // Unlike the render target clear, every bit of the texel is written, padding included. The
        // full mask also lets a wholly covered subresource stay a pending fill.
        std::memset(whole, 0xFF, sizeof whole);
        fill_texels(s, v->range(), texel, whole);
    }
    ++c.state().counters.clears;
}

}  // namespace

// Uses encode_texel_bits, so the values go in as integers. A deferred call keeps the view and its
// own copy of the four values, then repeats this call on the executing context.
void context::clear_unordered_access_view_uint(unordered_access_view* v, const uint32_t values[4]) {
    detail::note(*this, "clear_unordered_access_view_uint");
    if (!v || !values) return;
    if (kind_ == kind::deferred) {
        held<unordered_access_view> h(v);
        uint32_t c4[4] = {values[0], values[1], values[2], values[3]};
        detail::record(*this, [=](context& c) { c.clear_unordered_access_view_uint(h.get(), c4); });
        ++state_->counters.clears;
        return;
    }
    clear_uav(*this, v, values, encode_texel_bits, "clear_unordered_access_view_uint");
}

// The same path as the uint clear but with encode_texel, so the values are converted to the view's
// format as floats.
void context::clear_unordered_access_view_float(unordered_access_view* v, const float values[4]) {
    detail::note(*this, "clear_unordered_access_view_float");
    if (!v || !values) return;
    if (kind_ == kind::deferred) {
        held<unordered_access_view> h(v);
        float c4[4] = {values[0], values[1], values[2], values[3]};
        detail::record(*this, [=](context& c) { c.clear_unordered_access_view_float(h.get(), c4); });
        ++state_->counters.clears;
        return;
    }
    clear_uav(*this, v, values, encode_texel, "clear_unordered_access_view_float");
}

}  // namespace plat::gpu
