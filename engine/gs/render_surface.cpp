// Surfaces and view sets come from the graphics context's allocator. Reference counts of surfaces that
// belong to no texture are changed atomically.
#include "engine/gs/render_surface.h"

#include <algorithm>
#include <cstring>

#include "engine/base/allocator.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/user_draw.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_context.h"
#include "engine/gs/target_bind.h"
#include "engine/gs/texture.h"
#include "engine/system/lock_word.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {

// A surface in one of these two format words gets kGsSurfaceStencil, and views made from it copy
// that flag instead of testing the format again. gs_depth_read_format lists the same two words, so
// a further stencil format needs an entry in both places.
bool has_stencil(gs_format format) { return format == 0x0612162D || format == 0x06214994; }

// The lowest byte goes to component 0 and the highest to component 3, each scaled from 0..255 to
// 0..1. For example 0xFF000080 gives 0.502, 0, 0, 1.
void set_clear_values(cgs_render_target* r, uint32_t clear_colour) {
    for (uint32_t c = 0; c < 4; ++c) r->clear_value[c] = float((clear_colour >> (8 * c)) & 0xFF) / 255.0f;
}

// Returns zeroed memory aligned to 16 bytes, or null when there is no graphics context or the
// allocator has nothing to give. No constructor runs, so every type made this way must be valid
// when all its bytes are zero. The cleanup paths count on that: a record that was never filled has
// a null view and is skipped. Memory from here goes back through the same allocator's free, not
// through delete.
template <typename T>
T* allocate_cleared(size_t bytes) {
    void* p = g_gs_context != nullptr ? g_gs_context->current_allocator->allocate(bytes, 16) : nullptr;
    if (p != nullptr) std::memset(p, 0, bytes);
    return static_cast<T*>(p);
}

// Gives a surface texture its one readable view: one level of the resource (all of its slices for an array) in the view format of the word, and the format and usage of a surface texture. On failure the
// texture is released and false returned.
bool make_surface_texture_view(uint32_t id, cgs_texture* t, plat::gpu::resource* resource, gs_format format,
                               bool array, uint32_t slices) {
    plat::gpu::shader_resource_view_desc d;
    // Only the low seven bits of a format word are handed to the device; the full word is stored
    // on the texture further down. The word 0x0012562E, for instance, is passed as 0x2E.
    d.format = plat::gpu::format(format & 0x7F);
    d.view_dimension = array ? plat::gpu::srv_dimension::texture2darray : plat::gpu::srv_dimension::texture2d;
    d.mip_levels = 1;
    if (array) d.array_size = slices;
    if (plat::gpu::failed(g_gs_context->swap_chain.device->create_shader_resource_view(resource, &d,
                                                                                       &t->gpu->views[0]))) {
        // Releasing the texture also frees the surface or view set already attached to it, so
        // after a false result callers return at once and free nothing themselves.
        cgs_texture_release(id);
        return false;
    }
    t->gpu->format = format;
    t->format = format;
    t->usage = kGsSurfaceTextureUsage;
    return true;
}

}  // namespace

// The low byte holds the sample count and the next byte the quality. Counts 0 and 1 both become
// plain 1 and lose their quality, so equal single-sample surfaces have equal words: 0x0301 becomes
// 1, while 0x0304 (4 samples, quality 3) stays as it is.
uint32_t gs_render_sample_word(uint32_t word) { return (word & 0xFF) < 2 ? 1 : word & 0xFFFF; }

namespace {

// The sample word a depth record was really made with: a count or quality the device does not offer
// was lowered, and the surface's word (compared by the depth copies, read by the texture's view) follows.
uint32_t made_sample_word(const cgs_render_target& r) {
    const uint32_t count = r.sample_count();
    // The quality is read back from bits 25 to 29 of the layer word and put in the second byte,
    // the same layout gs_render_sample_word keeps. A record made with 4 samples and quality 3
    // gives 0x0304.
    return count < 2 ? 1 : count | ((r.layer_word >> 25) & 31) << 8;
}

}  // namespace

// Makes a depth surface that no texture owns. It starts with one reference belonging to the caller
// and counts its own references, so the last release() frees both the target and the object. Null
// means that nothing is left allocated.
cgs_render_surface* gs_render_surface_create_depth(uint32_t width, uint32_t height, gs_format format,
                                                   uint32_t sample_word, uint32_t flags) {
    auto* s = allocate_cleared<cgs_render_surface>(sizeof(cgs_render_surface));
    if (s == nullptr) return nullptr;
    s->reference_count = 1;
    s->format = format;
    // The standalone flag is added to whatever flags the caller passes, and the stencil flag
    // follows from the format alone.
    s->flags = flags | kGsSurfaceStandalone | (has_stencil(format) ? kGsSurfaceStencil : 0);
    s->width = static_cast<uint16_t>(width), s->height = static_cast<uint16_t>(height);
    s->sample_word = gs_render_sample_word(sample_word);
    s->count = 1;
    // Depth-stencil binding only: nothing reads this surface as a texture.
    if (cgs_render_target::create_depth_2d(&s->target, width, height, format, s->sample_word, 0x4000, 0) < 0) {
        s->flags = 0;
        s->release_target();
        g_gs_context->current_allocator->free(s);
        return nullptr;
    }
    // Stored again after creation because gs_copy_depth_to_texture compares these words for
    // equality; a requested word that the device lowered would make matching surfaces look
    // different.
    s->sample_word = made_sample_word(s->target);
    return s;
}

// A surface owned by a texture has no life of its own, so its references are counted on the
// texture. Otherwise the surface's own counter is raised atomically. Both paths return the new
// count as the callee reports it.
uint32_t cgs_render_surface::add_ref() {
    if (flags & kGsSurfaceOwned) return uint32_t(cgs_texture_add_ref(texture));
    return __atomic_add_fetch(&reference_count, 1, __ATOMIC_ACQ_REL);
}

// Mirrors add_ref: the owned case gives the reference back to the texture, whose teardown frees
// the surface through gs_texture_storage_release. In the other case the thread that brings the
// counter to zero frees the object, so the surface must not be touched after the call unless
// another reference is held.
uint32_t cgs_render_surface::release() {
    if (flags & kGsSurfaceOwned) return uint32_t(cgs_texture_release(texture));
    const uint32_t n = __atomic_sub_fetch(&reference_count, 1, __ATOMIC_ACQ_REL);
    if (n == 0) {
        release_target();
        g_gs_context->current_allocator->free(this);
    }
    // The count was copied to a local before the free, so this return does not read the released
    // object.
    return n;
}

void cgs_render_surface::release_target() { cgs_render_target::release_resources(&target); }

// Builds a surface for one level and slice of an existing depth surface; code holds the level in
// bits 0 to 7 and the slice in bits 8 to 23. The result is marked as owned by a texture, but its
// texture handle is still zero until cgs_texture::init_from_level_view fills it in, so add_ref and
// release must not be used on it before then.
cgs_render_surface* cgs_render_surface::create_depth_view(const cgs_render_surface* source, uint32_t code) {
    auto* s = allocate_cleared<cgs_render_surface>(sizeof(cgs_render_surface));
    if (s == nullptr) return nullptr;
    s->reference_count = 1;
    s->format = source->format;
    s->flags =
        (source->flags & 0xF0000000u) | kGsSurfaceLevelView | kGsSurfaceOwned | (source->flags & kGsSurfaceStencil);
    // Width and height are those of the whole source surface, not of the chosen level.
    s->width = source->width, s->height = source->height;
    s->sample_word = source->sample_word;
    s->count = 1;
    s->code = code;
    if (cgs_render_target::create_depth_level_view(&s->target, &source->target, code) < 0) {
        g_gs_context->current_allocator->free(s);
        return nullptr;
    }
    return s;
}

// Makes a second surface over the source's depth for binding without depth writes. The read-only
// stencil variant is chosen only when it is asked for and the source has stencil; a request on a
// format without stencil falls back to the ordinary view flag.
cgs_render_surface* cgs_render_surface::create_read_only_view(const cgs_render_surface* source,
                                                              uint32_t read_only_stencil) {
    auto* s = allocate_cleared<cgs_render_surface>(sizeof(cgs_render_surface));
    if (s == nullptr) return nullptr;
    s->reference_count = 1;
    s->format = source->format;
    const bool stencil = (source->flags & kGsSurfaceStencil) != 0;
    s->flags = (read_only_stencil != 0 && stencil ? 0x300000u : kGsSurfaceView) | (source->flags & kGsSurfaceStencil) |
               (source->flags & 0xF0000000u);
    s->width = source->width, s->height = source->height;
    s->sample_word = source->sample_word;
    s->count = source->count;
    if (cgs_render_target::create_read_only_depth_view(&s->target, &source->target, read_only_stencil) < 0) {
        g_gs_context->current_allocator->free(s);
        return nullptr;
    }
    return s;
}

// Makes one render-target record for every level, array index and face of an existing texture. The
// result is set to failure first, so the early returns need not set it; it becomes the device's
// code when a view cannot be made and 0 on success. The records are views into the texture's own
// resource.
cgs_render_view_set* cgs_render_view_set::create_for_texture(uint32_t texture, uint32_t clear_colour, int32_t* result) {
    *result = kGsFail;
    cgs_texture* t = cgs_texture_get(texture);
    if (t == nullptr || t->gpu == nullptr) return nullptr;
    uint32_t faces, count;
    switch (t->type()) {
        case 2: faces = 1, count = 1; break;
        case 3: faces = 6, count = 1; break;
        case 10: faces = 1, count = t->array_size(); break;
        case 11: faces = 6, count = t->array_size(); break;
        default: return nullptr;  // no records for any other kind
    }
    const uint32_t levels = t->mip_count() ? t->mip_count() : 1;
    // A reported array size or level count of zero is taken as one, so a set always has at least
    // one record.
    count = count ? count : 1;
    auto* set = allocate_cleared<cgs_render_view_set>(sizeof(cgs_render_view_set));
    if (set == nullptr) return nullptr;
    // A cube array of 2 cubes with 3 levels gets 3 * 2 * 6 = 36 records.
    set->record_count = levels * count * faces;
    set->records = allocate_cleared<cgs_render_target>(sizeof(cgs_render_target) * set->record_count);
    if (set->records == nullptr) {
        g_gs_context->current_allocator->free(set);
        return nullptr;
    }
    set->format = t->format, set->width = t->width(), set->height = t->height(), set->texture = texture;
    set->faces = faces, set->levels = levels, set->array_count = count, set->sample_count = 1;
    set->clear_colour = clear_colour;
    for (uint32_t index = 0; index < count; ++index)
        for (uint32_t level = 0; level < levels; ++level)
            for (uint32_t face = 0; face < faces; ++face) {
                // Faces vary fastest, then levels, then array indices; record_at uses the same
                // formula and must change together with this one. With 3 levels and 6 faces, index
                // 1, level 2, face 4 lands at (1 * 3 + 2) * 6 + 4 = 34.
                cgs_render_target* r = &set->records[(index * levels + level) * faces + face];
                const int32_t made =
                    cgs_render_target::create_subresource_view(r, t->gpu, index << 8 | level | face << 24);
                if (made < 0) {
                    *result = made;
                    // Works on a half-filled set: records not reached yet are still zero, and
                    // their null view makes the release loop pass over them. The set itself is
                    // freed there too.
                    set->release_records();
                    return nullptr;
                }
                for (uint32_t c = 0; c < 4; ++c) r->clear_value[c] = float((clear_colour >> (8 * c)) & 0xFF) / 255.0f;
            }
    *result = 0;
    return set;
}

// Unpacks a code of level (bits 0 to 7), array index (bits 8 to 23) and face (bits 24 to 31) and
// returns null when any part is out of range. The code 0x04000102 means level 2, index 1, face 4.
// The pointer leads into the set's own array and is valid only while that array is.
cgs_render_target* cgs_render_view_set::record_at(uint32_t code) {
    const uint32_t level = code & 0xFF, index = (code >> 8) & 0xFFFF, face = code >> 24;
    if (level >= levels || index >= array_count || face >= faces) return nullptr;
    return &records[(index * levels + level) * faces + face];
}

// For a set from create_for_array this is the record of the whole array, and for a set from
// init_single the only record. Both hold the resource itself, which is why the resolve and the
// array texture ask for this one.
cgs_render_target* cgs_render_view_set::last_record() {
    return record_count != 0 ? &records[record_count - 1] : nullptr;
}

// Describes a set with exactly one record. The record array must already be allocated, since the
// clear values are written straight into it, and the texture handle must be known, because
// resolve() looks the texture up by it.
void cgs_render_view_set::init_single(uint32_t texture_id, uint32_t format_word, uint32_t w, uint32_t h,
                                      uint32_t samples, uint32_t clear) {
    format = format_word, width = w, height = h, texture = texture_id;
    faces = levels = array_count = 1;
    sample_count = samples;
    clear_colour = clear;
    set_clear_values(records, clear);
}

// Makes an array target with one record per slice and one more, the last, that covers all slices
// and holds the resource. The extra record lies outside array_count, so record_at cannot reach it
// and only last_record returns it. The texture handle is left zero for the caller to set.
cgs_render_view_set* cgs_render_view_set::create_for_array(uint32_t w, uint32_t h, uint32_t slices,
                                                           uint32_t format_word, uint32_t clear) {
    auto* set = allocate_cleared<cgs_render_view_set>(sizeof(cgs_render_view_set));
    if (set == nullptr) return nullptr;
    set->records = allocate_cleared<cgs_render_target>(sizeof(cgs_render_target) * (slices + 1));
    if (set->records == nullptr) {
        g_gs_context->current_allocator->free(set);
        return nullptr;
    }
    set->record_count = slices + 1;
    cgs_render_target* whole = &set->records[slices];
    // The whole-array record comes first because the slice views are made from it. Once one step
    // fails, made stays false and the loop ends.
    bool made = cgs_render_target::create_2d_array(whole, w, h, slices, format_word, 1, 0x2820, 0) >= 0 &&
                whole->resource != nullptr;
    for (uint32_t i = 0; made && i < slices; ++i)
        made = cgs_render_target::create_level_view(&set->records[i], whole, i << 8) >= 0;
    if (!made) {
        // Records are released from index 0 upward, so the slice views go before the whole-array
        // record they were made from.
        set->release_records();
        return nullptr;
    }
    set->format = format_word, set->width = w, set->height = h;
    set->faces = 1, set->levels = 1, set->array_count = slices, set->sample_count = 1;
    set->clear_colour = clear;
    for (uint32_t i = 0; i <= slices; ++i) set_clear_values(&set->records[i], clear);
    return set;
}

// Brings the samples of a multisampled set into the single-sample texture that shaders read.
// Single-sample sets return at once because their texture reads the rendered resource directly.
void cgs_render_view_set::resolve(plat::gpu::context* context) {
    if (sample_count == 1 || record_count == 0) return;
    cgs_texture* t = cgs_texture_get(texture);
    if (t == nullptr || t->gpu == nullptr) return;
    // A temporary record that only borrows the texture's resource; it is never passed to
    // release_resources, so the texture keeps its reference.
    cgs_render_target destination{};
    destination.resource = t->gpu->resource;
    destination.format = t->gpu->format;
    destination.size_word = t->gpu->size_word;
    // Keeps the low 22 bits and clears the rest, among them bits 25 to 29, where made_sample_word
    // finds the quality, so the destination does not carry those fields into the resolve.
    destination.layer_word = t->gpu->layer_word & 0x3FFFFF;
    gs_resolve_or_copy_target(context, &destination, last_record());
}

// Frees the records, their array and the set itself, so the set pointer is dead afterwards. A set
// with flag 0x800000 borrows its record from another texture's set: it must leave the record alone
// and only give back the reference it holds on that texture.
void cgs_render_view_set::release_records() {
    if ((flags & 0x800000) == 0) {
        for (uint32_t i = 0; i < record_count; ++i)
            if (records[i].view != nullptr) cgs_render_target::release_resources(&records[i]);
        if (records != nullptr) g_gs_context->current_allocator->free(records);
    }
    // Copied out before the set is freed. The source is released last because that may destroy the
    // set holding the borrowed record.
    const uint32_t borrowed_from = (flags & 0x800000) != 0 ? source : 0;
    g_gs_context->current_allocator->free(this);
    if (borrowed_from != 0) cgs_texture_release(borrowed_from);
}

// ---- textures over surfaces and view sets

namespace {

// The texture object and GPU record behind a handle.
cgs_texture* surface_texture_of(uint32_t id) { return id != 0 ? cgs_texture_get(id) : nullptr; }

// Held by every creator over its whole texture-object work: a new texture is findable by name (and so
// shareable) from its registration on, and only this lock keeps others from seeing it before its view
// set or surface is attached, and keeps two creators of one name from both making it.
struct texture_creation_lock {
    uint32_t* word;
    texture_creation_lock() : word(g_gs_context->lock(kGsLockTexture)) { spin_lock_recursive(word); }
    ~texture_creation_lock() { spin_unlock_recursive(word); }
    texture_creation_lock(const texture_creation_lock&) = delete;
    texture_creation_lock& operator=(const texture_creation_lock&) = delete;
};

// Makes the depth target first and then a texture around its resource. From the final call on the
// surface belongs to the callee, which frees it on failure, so there is no cleanup after that
// line.
uint32_t depth_texture(uint32_t width, uint32_t height, uint32_t count, bool array, gs_format format,
                       uint32_t sample_word, const gs_name_key& key, uint32_t flags) {
    auto* s = allocate_cleared<cgs_render_surface>(sizeof(cgs_render_surface));
    if (s == nullptr) return 0;
    s->reference_count = 1;
    s->format = format;
    s->flags = flags | kGsSurfaceOwned | (has_stencil(format) ? kGsSurfaceStencil : 0);
    s->width = static_cast<uint16_t>(width), s->height = static_cast<uint16_t>(height);
    s->sample_word = gs_render_sample_word(sample_word);
    s->count = array ? count : 1;
    const int32_t made =
        array ? cgs_render_target::create_depth_2d_array(&s->target, width, height, count, format, 1, 0x4820, 0)
              : cgs_render_target::create_depth_2d(&s->target, width, height, format, s->sample_word, 0x4820, 0);
    if (made < 0 || s->target.resource == nullptr) {
        s->release_target();
        g_gs_context->current_allocator->free(s);
        return 0;
    }
    // Must come before the texture is made: texture_over_surface picks a multisampled or plain
    // view from the low byte of this word. If 4 samples were asked for and 1 was made, the old
    // word would select a view kind that does not fit the resource.
    s->sample_word = made_sample_word(s->target);
    return array ? cgs_texture::init_from_surface_array(s, key, flags) : cgs_texture::init_from_surface(s, key, flags);
}

// A texture object around a depth surface's resource (all of its slices for an array surface) that reads
// the depth in its readable format, and then owns the surface.
uint32_t texture_over_surface(cgs_render_surface* s, bool array, const gs_name_key& key, uint32_t flags) {
    auto* resource = static_cast<plat::gpu::texture2d*>(s->target.resource);
    const uint32_t id = array ? cgs_texture_wrap_resource_array(key, flags, resource)
                              : cgs_texture_wrap_resource(key, flags, resource);
    cgs_texture* t = surface_texture_of(id);
    // No texture holds the surface yet, so it has to be freed by hand here; on the later failure
    // path the texture does it.
    if (t == nullptr) {
        s->release_target();
        g_gs_context->current_allocator->free(s);
        return 0;
    }
    // The wrapped record gets the readable view of the depth.
    const uint32_t readable = gs_depth_read_format(s->format);
    plat::gpu::shader_resource_view_desc d;
    d.format = plat::gpu::format(readable & 0x7F);
    const bool multisampled = (s->sample_word & 0xFF) > 1;
    d.view_dimension = array ? plat::gpu::srv_dimension::texture2darray
                             : (multisampled ? plat::gpu::srv_dimension::texture2dms : plat::gpu::srv_dimension::texture2d);
    d.mip_levels = 1;
    d.array_size = array ? s->count : 1;
    if (plat::gpu::failed(g_gs_context->swap_chain.device->create_shader_resource_view(resource, &d, &t->gpu->views[0]))) {
        // The texture goes, and with it the surface it now holds.
        t->cpu_object = s;
        t->flags |= kGsTextureHasSurface;
        s->texture = id;
        cgs_texture_release(id);
        return 0;
    }
    t->gpu->format = readable;
    t->format = readable;
    t->usage = kGsSurfaceTextureUsage;
    t->cpu_object = s;
    t->flags |= kGsTextureHasSurface;
    // From here on add_ref and release on the surface go to this texture, as kGsSurfaceOwned was
    // set when the surface was made.
    s->texture = id;
    return id;
}

// A texture already registered under the name: a render texture is shared (with a reference added),
// any other texture refuses the name (kGsFail) rather than get a view set it was not made with. 0 when
// the name is free or is the "<unique>" key.
int32_t take_named_render_texture(const gs_name_key& key, uint32_t flags) {
    if (key == cgs_texture_unique_key()) return 0;
    const uint32_t found = cgs_texture_find(key, flags);
    if (found == 0 || gs_render_texture_view_set(found) != nullptr) return int32_t(found);
    cgs_texture_release(found);
    return kGsFail;
}

// Creates an ordinary texture and hangs a set of views over its resource on it. Zero levels are
// taken as one. There is no sample word among the parameters: textures made here have one sample,
// and their set never needs a resolve.
uint32_t colour_texture(uint32_t type, uint32_t width, uint32_t height, uint32_t count, uint32_t levels,
                        gs_format format, const gs_name_key& key, uint32_t flags, const void* data,
                        uint32_t clear_colour, bool per_level = false) {
    const uint32_t id = cgs_texture_create(type, width, height, count, levels ? levels : 1, format, 0x2820, key,
                                           flags | kGsTextureHasViewSet, data, nullptr, per_level);
    cgs_texture* t = surface_texture_of(id);
    if (t == nullptr) return 0;
    int32_t result = 0;
    cgs_render_view_set* set = cgs_render_view_set::create_for_texture(id, clear_colour, &result);
    if (set == nullptr) {
        // The flag was given at creation, before the set existed. It is cleared so that the
        // texture does not claim a view set while it is being released.
        t->flags &= ~kGsTextureHasViewSet;
        cgs_texture_release(id);
        return 0;
    }
    t->cpu_object = set;
    return id;
}

// One level without initial data: the view set holds one render-target record that owns its resource.
// With one sample the texture object reads that resource; a multisampled record cannot be read as a
// plain texture, so the texture object is a single-sample texture of its own that resolve() fills.
uint32_t bare_render_texture(uint32_t width, uint32_t height, gs_format format, uint32_t sample_word,
                             const gs_name_key& key, uint32_t flags, uint32_t clear_colour) {
    auto* set = allocate_cleared<cgs_render_view_set>(sizeof(cgs_render_view_set));
    if (set == nullptr) return 0;
    set->records = allocate_cleared<cgs_render_target>(sizeof(cgs_render_target));
    if (set->records == nullptr) {
        g_gs_context->current_allocator->free(set);
        return 0;
    }
    set->record_count = 1;
    cgs_render_target* r = set->records;
    if (cgs_render_target::create_2d(r, width, height, format, gs_render_sample_word(sample_word), 0x2820, 0) < 0 ||
        r->resource == nullptr) {
        set->release_records();
        return 0;
    }
    // Taken from the record, not from the request: if the device lowered the count to 1, the
    // resource can be read directly and no second texture is needed.
    const uint32_t samples = r->sample_count();
    const uint32_t id =
        samples > 1 ? cgs_texture_create(2, width, height, 0, 1, format, 0x2820, key, flags | kGsTextureHasViewSet,
                                         nullptr, nullptr)
                    : cgs_texture_wrap_resource(key, flags | kGsTextureHasViewSet,
                                                static_cast<plat::gpu::texture2d*>(r->resource));
    cgs_texture* t = surface_texture_of(id);
    if (t == nullptr) {
        set->release_records();
        return 0;
    }
    t->cpu_object = set;
    set->init_single(id, format, width, height, samples, clear_colour);
    // The separate texture came from cgs_texture_create with its format given, so the readable
    // view below is needed only for a wrapped resource.
    if (samples > 1) return id;
    // The wrapped resource is read in the view format of the word.
    return make_surface_texture_view(id, t, r->resource, format, false, 1) ? id : 0;
}

}  // namespace

// Takes the surface over whether or not it succeeds: when 0 is returned the surface is gone, and
// the caller must not free it again.
uint32_t cgs_texture::init_from_surface(cgs_render_surface* surface, const gs_name_key& key, uint32_t flags) {
    return texture_over_surface(surface, false, key, flags);
}

uint32_t cgs_texture::init_from_surface_array(cgs_render_surface* surface, const gs_name_key& key, uint32_t flags) {
    return texture_over_surface(surface, true, key, flags);
}

// Wraps the source's resource in a new texture that reads a single level and slice, and hands it
// the surface made by create_depth_view. As with the other init functions, the surface is no
// longer the caller's after the call, even on failure.
uint32_t cgs_texture::init_from_level_view(cgs_render_surface* s, const cgs_render_surface* source,
                                           const gs_name_key& key) {
    const uint32_t nibble = source->flags & 0xF0000000u;
    const uint32_t level = s->code & 0xFF, index = (s->code >> 8) & 0xFFFF;
    auto* resource = static_cast<plat::gpu::texture2d*>(source->target.resource);
    const uint32_t id = cgs_texture_wrap_resource(key, nibble | 0x800000u, resource);
    cgs_texture* view = surface_texture_of(id);
    if (view == nullptr) {
        s->release_target();
        g_gs_context->current_allocator->free(s);
        return 0;
    }
    // The surface is attached before the readable view is made, so the failure path below needs
    // only to release the texture.
    view->cpu_object = s;
    view->flags |= kGsTextureHasSurface;
    s->texture = id;
    const uint32_t readable = gs_depth_read_format(source->format);
    plat::gpu::shader_resource_view_desc d;
    d.format = plat::gpu::format(readable & 0x7F);
    // An array view of one slice is used because it can name the slice to start from. The code
    // 0x0302 reads level 2 of slice 3.
    d.view_dimension = plat::gpu::srv_dimension::texture2darray;
    d.most_detailed_mip = level;
    d.mip_levels = 1;
    d.first_array_slice = index;
    d.array_size = 1;
    if (plat::gpu::failed(g_gs_context->swap_chain.device->create_shader_resource_view(resource, &d, &view->gpu->views[0]))) {
        cgs_texture_release(id);
        return 0;
    }
    view->gpu->format = readable;
    view->format = readable;
    view->usage = kGsSurfaceTextureUsage;
    return id;
}

// Gives the word in which a shader can read a depth format. Words not listed come back unchanged,
// and so do the results themselves, which makes a second call harmless. The two stencil formats
// map to words that has_stencil does not accept, so the stencil flag has to be taken from the
// surface's original format.
uint32_t gs_depth_read_format(gs_format format) {
    switch (format) {
        case 0x0208DAB7: return 0x8108DAB8;
        case 0x021093A8: return 0x811093A9;
        case 0x0612162D: return 0x0012562E;
        case 0x06214994: return 0x00218995;
        default: return format;
    }
}

uint32_t gs_depth_texture_create(uint32_t width, uint32_t height, gs_format format, uint32_t sample_word,
                                 const gs_name_key& key, uint32_t flags, const void*) {
    // Tested before the lock is declared, since taking the lock goes through the context.
    if (g_gs_context == nullptr) return 0;
    texture_creation_lock lock;
    return depth_texture(width, height, 1, false, format, sample_word, key, flags);
}

uint32_t gs_depth_texture_create_array(uint32_t width, uint32_t height, uint32_t count, gs_format format,
                                       const gs_name_key& key, uint32_t flags) {
    // An empty array is refused here, before anything is allocated. Array surfaces are always made
    // with a sample word of 1.
    if (g_gs_context == nullptr || count == 0) return 0;
    texture_creation_lock lock;
    return depth_texture(width, height, count, true, format, 1, key, flags);
}

uint32_t gs_depth_texture_create_level_view(uint32_t texture, uint32_t code, const gs_name_key& key) {
    if (g_gs_context == nullptr) return 0;
    texture_creation_lock lock;
    cgs_texture* t = surface_texture_of(texture);
    // The flag alone is not enough: gs_texture_storage_release clears the pointer but leaves the
    // flag set.
    if (t == nullptr || !(t->flags & kGsTextureHasSurface) || t->cpu_object == nullptr) return 0;
    const auto* source = static_cast<const cgs_render_surface*>(t->cpu_object);
    // A view must be taken from a whole surface. The code counts levels and slices of the full
    // resource, which a level view no longer describes.
    if (source->flags & kGsSurfaceLevelView) return 0;
    const uint32_t level = code & 0xFF, index = (code >> 8) & 0xFFFF;
    if (level >= t->mip_count() || index >= std::max(source->count, 1u)) return 0;
    cgs_render_surface* s = cgs_render_surface::create_depth_view(source, code);
    if (s == nullptr) return 0;
    return cgs_texture::init_from_level_view(s, source, key);
}

// The returned surface is a new object with one reference for the caller. The texture's own
// surface remains the writable one, and the last parameter has no effect.
cgs_render_surface* gs_render_surface_create_read_only(uint32_t texture, uint32_t read_only_stencil, uint32_t) {
    cgs_texture* t = surface_texture_of(texture);
    if (t == nullptr || !(t->flags & kGsTextureHasSurface) || t->cpu_object == nullptr) return nullptr;
    return cgs_render_surface::create_read_only_view(static_cast<const cgs_render_surface*>(t->cpu_object),
                                                     read_only_stencil);
}

// Returns the texture's surface with a reference added, so each successful call needs one
// release() on the surface. For a surface owned by its texture that reference keeps the whole
// texture alive.
cgs_render_surface* gs_render_surface_get(uint32_t texture) {
    cgs_texture* t = surface_texture_of(texture);
    if (t == nullptr || !(t->flags & kGsTextureHasSurface) || t->cpu_object == nullptr) return nullptr;
    auto* s = static_cast<cgs_render_surface*>(t->cpu_object);
    s->add_ref();
    return s;
}

uint32_t gs_render_texture_create(uint32_t width, uint32_t height, uint32_t levels, gs_format format,
                                  uint32_t sample_word, const gs_name_key& key, uint32_t flags, const void* data,
                                  uint32_t clear_colour, uint32_t per_level, uint32_t) {
    if (g_gs_context == nullptr) return 0;
    texture_creation_lock lock;
    // A name already in use by a render texture ends the call here with that texture, and the
    // size, format and data arguments then play no part. A refused name is negative and becomes 0
    // for the caller.
    if (const int32_t named = take_named_render_texture(key, flags)) return named > 0 ? uint32_t(named) : 0;
    // Only this path honours the sample word. Initial data, or a level count other than 1, leads
    // to a single-sample texture, and a level count of 0 also takes the other path although it
    // ends up with one level.
    if (levels == 1 && data == nullptr)
        return bare_render_texture(width, height, format, sample_word, key, flags, clear_colour);
    return colour_texture(2, width, height, 0, levels, format, key, flags, data, clear_colour, per_level != 0);
}

uint32_t gs_render_texture_create_cube(uint32_t size, uint32_t levels, gs_format format, const gs_name_key& key,
                                       uint32_t flags, const void* data, uint32_t clear_colour) {
    if (g_gs_context == nullptr) return 0;
    texture_creation_lock lock;
    if (const int32_t named = take_named_render_texture(key, flags)) return named > 0 ? uint32_t(named) : 0;
    // A cube is passed as type 3 with a count of 1; the six faces are added by create_for_texture
    // and not counted here.
    return colour_texture(3, size, size, 1, levels, format, key, flags, data, clear_colour);
}

uint32_t gs_render_texture_create_cube_array(uint32_t size, uint32_t levels, uint32_t cubes, gs_format format,
                                             const gs_name_key& key, uint32_t flags, const void* data,
                                             uint32_t clear_colour) {
    if (g_gs_context == nullptr || cubes == 0) return 0;
    texture_creation_lock lock;
    if (const int32_t named = take_named_render_texture(key, flags)) return named > 0 ? uint32_t(named) : 0;
    return colour_texture(11, size, size, cubes, levels, format, key, flags, data, clear_colour);
}

uint32_t gs_render_texture_create_array(uint32_t width, uint32_t height, uint32_t slices, gs_format format,
                                        const gs_name_key& key, uint32_t flags, uint32_t clear_colour) {
    if (g_gs_context == nullptr || slices == 0) return 0;
    texture_creation_lock lock;
    if (const int32_t named = take_named_render_texture(key, flags)) return named > 0 ? uint32_t(named) : 0;
    // The set is made before the texture because its last record supplies the resource the texture
    // wraps.
    cgs_render_view_set* set = cgs_render_view_set::create_for_array(width, height, slices, format, clear_colour);
    if (set == nullptr) return 0;
    cgs_render_target* whole = set->last_record();
    const uint32_t id = cgs_texture_wrap_resource_array(key, flags | kGsTextureHasViewSet,
                                                        static_cast<plat::gpu::texture2d*>(whole->resource));
    cgs_texture* t = surface_texture_of(id);
    if (t == nullptr) {
        set->release_records();
        return 0;
    }
    // Ownership passes here. Before this line a failure must release the set by hand, and after it
    // releasing the texture is enough.
    t->cpu_object = set;
    // The texture reads every slice in the view format of the word.
    if (!make_surface_texture_view(id, t, whole->resource, format, true, slices)) return 0;
    set->texture = id;
    return id;
}

// Returns a borrowed pointer without adding a reference, so it is valid only while the texture
// lives. Null also covers a texture whose flag is set but whose set has not been attached yet or
// is already freed.
cgs_render_view_set* gs_render_texture_view_set(uint32_t texture) {
    cgs_texture* t = surface_texture_of(texture);
    if (t == nullptr || !(t->flags & kGsTextureHasViewSet)) return nullptr;
    return static_cast<cgs_render_view_set*>(t->cpu_object);
}

// Copies one subresource of a render texture into a staging texture. Both codes use the layout of
// record_at, and both are checked before any GPU command is issued.
int32_t gs_copy_render_level_to_staging(plat::gpu::context* context, uint32_t staging, uint32_t render,
                                        uint32_t destination_code, uint32_t source_code) {
    cgs_texture* d = surface_texture_of(staging);
    cgs_render_view_set* set = gs_render_texture_view_set(render);
    if (context == nullptr || d == nullptr || d->usage != kTextureUsageStaging || d->gpu == nullptr || set == nullptr)
        return kGsFail;
    const cgs_render_target* record = set->record_at(source_code);
    if (record == nullptr) return kGsFail;
    // Subresources are numbered over the whole textures on both sides.
    cgs_texture* t = surface_texture_of(render);
    const cgs_gpu_texture* g = d->gpu;
    if (t == nullptr || t->gpu == nullptr || g->resource == nullptr) return kGsFail;
    const uint32_t level = source_code & 0xFF;
    // Subresources are numbered level by level within each slice, unlike the records, where the
    // face varies fastest. With 3 levels and 6 faces, index 1, level 2, face 4 is subresource 2 +
    // 3 * (1 * 6 + 4) = 32 but record 34.
    const uint32_t source_sub = level + set->levels * (((source_code >> 8) & 0xFFFF) * set->faces + (source_code >> 24));
    const bool cube = g->is_cube();
    const uint32_t d_index = (destination_code >> 8) & 0xFFFF, d_face = destination_code >> 24;
    // A cube destination counts six slices per index. For any other destination the face bits of
    // the code are ignored.
    const uint32_t d_slice = cube ? d_face + 6 * d_index : d_index;
    const uint32_t d_level = destination_code & 0xFF;
    if (d_level >= std::max(g->mip_count(), 1u) || d_slice >= g->slice_count()) return kGsFail;
    // With 4 levels, level 1 of slice 3 is subresource 1 + 4 * 3 = 13.
    const uint32_t destination_sub = d_level + std::max(g->mip_count(), 1u) * d_slice;
    // A record that owns its resource (the one record of a one-level render texture) is read from there:
    // a multisampled one is resolved out of it.
    const bool own = record->resource != nullptr && record->resource != t->gpu->resource;
    plat::gpu::resource* from = own ? record->resource : t->gpu->resource;
    if (own && record->sample_count() > 1) {
        context->resolve_subresource(g->resource, destination_sub, from, 0, plat::gpu::format(set->format & 0x7F));
    } else {
        // Sizes are halved per level and never fall below 1: a 256 by 16 texture at level 5 gives
        // a box of 8 by 1.
        const plat::gpu::box b{0, 0, 0, std::max(set->width >> level, 1u), std::max(set->height >> level, 1u), 1};
        // A record with its own resource has a single subresource, so number 0 is used there; the
        // number over the whole texture applies only to the texture's resource.
        context->copy_subresource_region(g->resource, destination_sub, 0, 0, 0, from, own ? 0 : source_sub, &b);
    }
    return 0;
}
// Makes a texture that shows one record of another render texture, with a view set that borrows
// that record. A view of a view is refused, so a borrowed record always lies in a set that owns
// its records. A view format of 0 keeps the record's own format.
uint32_t gs_render_texture_create_level_view(uint32_t texture, uint32_t code, uint32_t view_format,
                                             const gs_name_key& key) {
    if (g_gs_context == nullptr) return 0;
    texture_creation_lock lock;
    cgs_texture* t = surface_texture_of(texture);
    cgs_render_view_set* source = gs_render_texture_view_set(texture);
    // Views are made of whole render textures only.
    if (t == nullptr || t->gpu == nullptr || source == nullptr || (source->flags & 0x800000) != 0) return 0;
    cgs_render_target* record = source->record_at(code);
    if (record == nullptr) return 0;
    const gs_format format = view_format != 0 ? view_format : record->format;
    const uint32_t nibble = t->flags & 0xF0000000u;
    const uint32_t flags = nibble | 0x800000u | kGsTextureHasViewSet;
    // Cube resources and resources with one level share a wrapping call and differ in its last
    // argument; a resource with several levels that is not a cube goes through the level variant.
    const uint32_t id = t->gpu->is_cube()           ? cgs_texture_wrap_view(key, flags, t->gpu, code, format, true)
                        : t->gpu->mip_count() > 1   ? cgs_texture_wrap_level_view(key, flags, t->gpu, code, format)
                                                    : cgs_texture_wrap_view(key, flags, t->gpu, code, format, false);
    cgs_texture* view = surface_texture_of(id);
    if (view == nullptr) return 0;
    auto* set = allocate_cleared<cgs_render_view_set>(sizeof(cgs_render_view_set));
    if (set == nullptr) {
        view->flags &= ~kGsTextureHasViewSet;
        cgs_texture_release(id);
        return 0;
    }
    set->format = format;
    set->flags = nibble | 0x800000u;
    // The size word stores width minus 1 in bits 0 to 13 and height minus 1 in bits 14 to 27:
    // 0x1FC0FF means 256 by 128. These are the record's dimensions and not those of the source
    // set.
    set->width = (record->size_word & 0x3FFF) + 1;
    set->height = ((record->size_word >> 14) & 0x3FFF) + 1;
    set->texture = id;
    set->faces = set->levels = set->array_count = set->record_count = 1;
    set->sample_count = source->sample_count;
    set->clear_colour = source->clear_colour;
    // Points into the source's array; flag 0x800000, set above, is what stops release_records from
    // freeing it.
    set->records = record;
    set->code = code;
    // The record lives in the source's set: the source stays while the view does.
    set->source = texture;
    cgs_texture_add_ref(texture);
    view->cpu_object = set;
    return id;
}

// ---- draws and copies with the bound targets

namespace {

struct scaled_mode {
    uint32_t factor;  // the texture's size over the target's, 0 for any size
    float offset;     // texel offset over the texture's width and height
    uint32_t shader;  // built-in pixel shader
};

// Only the low four bits of the mode count. Modes 9 to 11 use the same factors and offsets as 1 to
// 3 with different shaders, and any unlisted mode draws without a size check. The offset moves the
// sample point to the first texel of each block: at factor 3 a target pixel centre at 0.5 falls on
// texel position 1.5, and minus 1.0 gives 0.5, the centre of texel 0.
scaled_mode scaled_mode_of(uint32_t mode) {
    switch (mode & 15) {
        case 1: return {2, -0.5f, 17};
        case 2: return {3, -1.0f, 18};
        case 3: return {4, -1.5f, 19};
        case 9: return {2, -0.5f, 14};
        case 10: return {3, -1.0f, 15};
        case 11: return {4, -1.5f, 16};
        default: return {0, 0.0f, 13};
    }
}

cgs_render_surface* surface_of(const cgs_texture* t) {
    return t != nullptr && (t->flags & kGsTextureHasSurface) ? static_cast<cgs_render_surface*>(t->cpu_object) : nullptr;
}

}  // namespace

// Returns 0 after drawing, 1 when there was nothing to do and kGsFail when the arguments do not
// fit. The caller's state is put back before a successful return.
int32_t gs_draw_texture_scaled(cgs_device_context* dc, uint32_t texture, uint32_t mode) {
    cgs_texture* t = surface_texture_of(texture);
    if (dc == nullptr || t == nullptr || t->gpu == nullptr) return kGsFail;
    // The draw fills the bound depth target from the texture: nothing to do when the texture is that
    // very surface, nor when either side has none (a colour texture, or no depth bound).
    if (surface_of(t) == dc->depth_target) return 1;
    const uint32_t w = dc->target_size[0], h = dc->target_size[1];
    const scaled_mode m = scaled_mode_of(mode);
    const uint32_t tw = t->gpu->width(), th = t->gpu->height();
    // Both sides must match the factor exactly: in mode 1 a 640 by 360 target needs a 1280 by 720
    // texture.
    if (m.factor != 0 && (tw != w * m.factor || th != h * m.factor)) return kGsFail;
    const float du = m.offset / float(tw), dv = m.offset / float(th);
    const float W = float(w), H = float(h);
    // Each vertex is x, y, z, u, v, with positions in target pixels. The same offset is added at
    // both ends of u and v, so the picture is shifted and not stretched.
    const float strip[4][5] = {
        {0, 0, 0, du, dv}, {W, 0, 0, 1 + du, dv}, {0, H, 0, du, 1 + dv}, {W, H, 0, 1 + du, 1 + dv}};
    cgs_state_snapshot saved;
    dc->save_state(&saved, kKeepShaders);
    // The pass state is kept in a copy of its own beside the snapshot, because the full-screen
    // pass and the texture binding below replace it.
    const gs_dc_pass_state pass = dc->pass;
    dc->select_full_screen_pass();
    dc->select_builtin_pixel_shader(m.shader);
    dc->bind_ps_texture(0, texture);
    gs_dc_draw_strip4_up(dc, strip, sizeof strip[0]);
    dc->pass = pass;
    // Binds the earlier texture in slot 0 again, which also takes the drawn texture off the slot.
    dc->bind_ps_texture(0, pass.ps_texture0);
    dc->restore_state(saved);
    return 0;
}

// Draws the bound depth into the texture's depth surface. Size and sample word must match exactly,
// since nothing is scaled or resolved to another sample count. The display depth marker is not a
// real surface and counts as nothing bound.
int32_t gs_copy_depth_to_texture(cgs_device_context* dc, uint32_t texture) {
    if (dc == nullptr) return kGsFail;
    cgs_render_surface* bound = dc->depth_target != kDcDisplayDepth ? dc->depth_target : nullptr;
    cgs_render_surface* s = surface_of(surface_texture_of(texture));
    if (bound == nullptr || s == nullptr) return kGsFail;
    if (s->width != bound->width || s->height != bound->height || s->sample_word != bound->sample_word) return kGsFail;
    if (s == bound) return 1;
    const float W = float(dc->target_size[0]), H = float(dc->target_size[1]);
    const float strip[4][3] = {{0, 0, 0}, {W, 0, 0}, {0, H, 0}, {W, H, 0}};
    // The pass draws into the texture's surface alone, then the targets and the kept state come back.
    cgs_state_snapshot saved;
    dc->save_state_and_targets(&saved, 0x3FFF0000u);
    const gs_dc_pass_state pass = dc->pass;
    // The bound depth has to leave the target slot before it can be read as a texture in slot 0,
    // so the switch comes before that binding.
    dc->set_render_targets(nullptr, 0, s, 0);
    dc->select_full_screen_pass(kBuiltinVertex2d0NoColor);
    dc->select_builtin_pixel_shader(kBuiltinPixelDepthResolve);
    dc->bind_ps_texture(0, bound->texture);
    gs_dc_draw_strip4_up(dc, strip, sizeof strip[0]);
    dc->pass = pass;
    dc->restore_state_and_targets(saved);
    return 0;
}

namespace {

// The texture and code of render-target slot n (bits 8-10 of the slot flags); false when it has none.
bool bound_slot(const cgs_device_context* dc, uint32_t slot_flags, uint32_t* texture, uint32_t* code) {
    const uint32_t n = (slot_flags >> 8) & 7;
    if (dc == nullptr || dc->color_count <= 0 || n >= uint32_t(dc->color_count) || n >= 7 ||
        dc->color_target[n].handle == 0)
        return false;
    *texture = dc->color_target[n].handle;
    *code = dc->color_target[n].sub;
    return true;
}

}  // namespace

// The bound target is the source and the texture the destination. Returns 1 without copying when
// both name the same subresource; a different level or slice of the same texture is still copied.
int32_t gs_copy_bound_target_to_texture(cgs_device_context* dc, uint32_t texture, uint32_t slot_flags, uint32_t code) {
    uint32_t target = 0, target_code = 0;
    if (!bound_slot(dc, slot_flags, &target, &target_code)) return kGsFail;
    if (target == texture && target_code == code) return 1;
    return dc->copy_texture_subresource(texture, code, target, target_code);
}

// The reverse direction: the texture is read and the bound target written, with the same result
// when both are one subresource.
int32_t gs_copy_texture_to_bound_target(cgs_device_context* dc, uint32_t texture, uint32_t slot_flags, uint32_t code) {
    uint32_t target = 0, target_code = 0;
    if (!bound_slot(dc, slot_flags, &target, &target_code)) return kGsFail;
    if (target == texture && target_code == code) return 1;
    return dc->copy_texture_subresource(target, target_code, texture, code);
}

// Frees what a texture carries beside its GPU record. The surface is freed directly and not
// through release(), which for an owned surface would go back to releasing this very texture. A
// view set frees itself in release_records, and a borrowed one may thereby release the texture it
// was taken from.
void gs_texture_storage_release(cgs_texture* t) {
    if (t == nullptr || t->cpu_object == nullptr) return;
    if (t->flags & kGsTextureHasSurface) {
        auto* s = static_cast<cgs_render_surface*>(t->cpu_object);
        s->release_target();
        g_gs_context->current_allocator->free(s);
    } else if (t->flags & kGsTextureHasViewSet) {
        static_cast<cgs_render_view_set*>(t->cpu_object)->release_records();
    }
    // Cleared so that a second call returns at the first test.
    t->cpu_object = nullptr;
}

}  // namespace vqd
