/*
 * Keeps the table and the name registry of reference-counted textures, and creates, loads, wraps,
 * maps and destroys them. Callers hold ids whose low 16 bits are a table slot plus one, and
 * lookup() turns an id into its object. Image bytes or a file pass through a decoder into
 * cgs_texture_create, which shares a texture already registered under the name or fills a new one;
 * a background load instead starts from a placeholder that cgs_texture_init_from_dds can refill in
 * place. The table, the registry roots, the allocator and the texture lock live in g_gs_context,
 * so it must exist first. Where both locks are needed, the texture lock is taken before the
 * texture's own.
 */
#include "engine/gs/texture.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/path.h"
#include "engine/gs/bitmap_image.h"
#include "engine/gs/cgs_device_context.h"
#include "engine/gs/dds_image.h"
#include "engine/gs/gpu_texture.h"
#include "engine/gs/gs_resources.h"
#include "engine/gs/release_queue.h"
#include "engine/gs/render_surface.h"
#include "engine/model/texture_record.h"
#include "engine/system/csl_buffer.h"
#include "engine/system/lock_word.h"
#include "engine/system/notification.h"
#include "engine/system/task_group.h"
#include "platform/gpu/device.h"

namespace vqd {

namespace {

// The tree is intrusive: its link sits inside the texture, so inserting allocates nothing, and a
// registered texture must leave the tree before its memory is freed.
struct registry_traits {
    using node_type = cgs_texture;
    using key_type = gs_name_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static gs_name_key key(const node_type* n) { return n->name; }
    static int compare(const gs_name_key& k, const node_type* n) { return gs_name_key_compare(k, n->name); }
};
using registry = avl_tree<registry_traits>;

// Unnamed textures all carry this one key. It is kept out of the registry, where they would
// collide with each other and a lookup would hand one caller another's texture.
const gs_name_key g_unique_key = gs_make_name_key("<unique>");

uint32_t* texture_lock() { return g_gs_context->lock(kGsLockTexture); }
gs_slot_table& table() { return g_gs_context->tables[kGsTableTexture]; }
// The top four flag bits choose one of the registry trees, so the same name can exist once per
// group. A lookup must pass the same top bits as the creation did.
uint64_t* root_of(uint32_t flags) { return &g_gs_context->texture_roots[flags >> 28]; }

// Lookups take the texture lock shared, or once more recursively when this thread already owns it.
struct shared_guard {
    uint32_t* w;
    bool recursive;
    explicit shared_guard(uint32_t* word) : w(word) {
        // The upper half of the lock word names the owning thread. The answer is remembered so
        // that the destructor undoes the same kind of lock that was taken here.
        recursive = (lock_detail::load(w) >> 16) == lock_detail::owner_index();
        if (recursive)
            spin_lock_recursive(w);
        else
            spin_lock_shared(w);
    }
    ~shared_guard() {
        if (recursive)
            spin_unlock_recursive(w);
        else
            spin_lock_holder_release_read(&w);
    }
};

// This guard may nest on one thread: cgs_texture_create holds it while cgs_texture_release_object
// takes it again on the failure path.
struct exclusive_guard {
    uint32_t* w;
    explicit exclusive_guard(uint32_t* word) : w(word) { spin_lock_recursive(w); }
    ~exclusive_guard() { spin_unlock_recursive(w); }
};

// Takes no lock and no reference, so the pointer is good only while the caller holds the texture
// lock or a reference of its own. Id 5 reads slot 4; an id with zero low bits, or one past the
// capacity, gives null.
cgs_texture* lookup(uint32_t id) {
    if (g_gs_context == nullptr) return nullptr;
    const uint32_t slot = (id & 0xFFFF) - 1;
    if ((id & 0xFFFF) == 0 || slot >= table().capacity || table().entries == nullptr) return nullptr;
    return reinterpret_cast<cgs_texture*>(table().entries[slot]);
}

cgs_texture* registry_find(const gs_name_key& key, uint32_t flags) {
    avl_path path;
    return registry::find(root_of(flags), key, path);
}

// Removes the texture only when the name leads to this very object. If another texture is
// registered under the name, that one stays.
void registry_remove(cgs_texture* t) {
    avl_path path;
    if (registry::find(root_of(t->flags), t->name, path) == t) registry::erase(root_of(t->flags), t, path);
}

bool is_unique(const gs_name_key& key) { return key == g_unique_key; }

// Atomic because several threads can hold the texture lock shared and raise the same count at
// once. Returns the count after the increment.
int32_t add_ref_found(cgs_texture* t) { return std::atomic_ref<int32_t>(t->reference_count).fetch_add(1) + 1; }

cgs_texture* new_texture() {
    void* memory = g_gs_context->current_allocator->allocate(sizeof(cgs_texture), 16);
    return memory != nullptr ? cgs_texture_construct(memory) : nullptr;
}

// Gives back the object's memory and nothing else. The GPU record, slot and registry entry must
// already be gone, through cgs_texture_destroy or because they were never made.
void free_texture(cgs_texture* t) { g_gs_context->current_allocator->free(t); }

// The device context's immediate context is preferred; the swap chain's stands in while there is
// no device context or it has none.
plat::gpu::context* immediate_context() {
    if (g_gs_context->device_context != nullptr && g_gs_context->device_context->immediate != nullptr)
        return g_gs_context->device_context->immediate;
    return g_gs_context->swap_chain.immediate;
}

}  // namespace

// The GPU record (usage and type pick the creation routine); its memory is freed again on failure.
int32_t cgs_texture_create_gpu(cgs_texture* t, uint32_t type, uint32_t width, uint32_t height, uint32_t count,
                               uint32_t mips, gs_format format, uint32_t usage, const void* data,
                               bool per_level_views) {
    // Block-compressed formats store 4x4 blocks, so a type 2 texture of 130x64 is refused here
    // (130 & 3 is 2) while 132x64 passes. The other types are not checked at this point.
    if (type == 2 && gs_format_is_block_compressed(format) && ((width & 3) != 0 || (height & 3) != 0)) return kGsFail;
    const bool known = type == 1 || type == 2 || type == 3 || type == 4 || type == 9 || type == 10 || type == 11;
    if (!known || (usage == kTextureUsageSpecial && type != 1 && type != 2)) return kGsFail;
    auto* record = static_cast<cgs_gpu_texture*>(g_gs_context->current_allocator->allocate(sizeof(cgs_gpu_texture), 16));
    if (record == nullptr) return kGsFail;
    // The allocator's memory has unknown content, so the record starts from zeros before the
    // creation routine fills it.
    std::memset(record, 0, sizeof *record);
    t->gpu = record;
    // Moves the texture's layout bits 20-22 to bits 29-31, the place cgs_texture_source_format
    // reads in a record. The caller therefore has to store the layout in t->flags before calling.
    uint32_t flags = ((t->flags >> 20) & 7) << 29;
    if (usage == kTextureUsageStaging) flags |= 0x3B;
    const int32_t r =
        cgs_gpu_texture_create_kind(record, type, data, width, height, count, mips, format, usage | flags, per_level_views);
    // On failure t->gpu goes back to null, so no later step destroys a record that was never
    // completed. A caller that replaces a record must keep the old pointer itself.
    if (r < 0) {
        g_gs_context->current_allocator->free(record);
        t->gpu = nullptr;
    }
    return r;
}

// The lowest free slot from the table's first-word index on, taken; -1 when the table is full.
int32_t cgs_texture_table_alloc() { return table().alloc(); }

// Fills a new texture: GPU record, table slot, sizes and registry entry. The id, or 0.
uint32_t cgs_texture_init(cgs_texture* t, uint32_t type, uint32_t width, uint32_t height, uint32_t count, uint32_t mips,
                          gs_format format, uint32_t usage, const gs_name_key& key, uint32_t flags, const void* data,
                          const void* source, bool per_level_views) {
    t->size_b = type << 28;
    t->flags = flags;
    t->name = key;
    t->source = source;
    // These are the limits of the packed fields below: 15 bits for width and height, 13 for the
    // count, 4 for the mip levels. A larger value would be cut off or spill into its neighbour, so
    // it is refused before anything is allocated.
    if (width > 0x7FFF || height > 0x7FFF || count > 0x1FFF || mips > 15) return 0;
    if (cgs_texture_create_gpu(t, type, width, height, count, mips, format, usage, data, per_level_views) < 0) return 0;
    const int32_t slot = cgs_texture_table_alloc();
    // The GPU record already exists when the table turns out to be full, so it is destroyed here.
    // The caller sees id 0 and has just the object left to free.
    if (slot < 0) {
        cgs_gpu_texture_destroy(t->gpu);
        g_gs_context->current_allocator->free(t->gpu);
        t->gpu = nullptr;
        return 0;
    }
    table().entries[slot] = reinterpret_cast<uint64_t>(t);
    // Ids are the slot plus one, which leaves 0 free to mean no texture.
    t->id = uint32_t(slot) + 1;
    const bool array = (type & 8) != 0;
    // Type bit 3 marks an array, and it decides whether the count is stored as depth in size_a or
    // as array size in size_b; the other field gets 1. A 256x128 type 2 texture with count 0 and 9
    // levels packs to size_a 0x90000100 and size_b 0x20008080.
    t->size_a = (width & 0x7FFF) | ((array ? 1 : count) & 0x1FFF) << 15 | (mips & 15) << 28;
    t->size_b = (height & 0x7FFF) | ((array ? count : 1) & 0x1FFF) << 15 | type << 28;
    t->format = format;
    t->usage = usage;
    if (!is_unique(key)) registry::insert(root_of(flags), t);
    return t->id;
}

// The new object starts with one reference, which belongs to its creator. Id 0 and the unique key
// mean it is in neither the table nor the registry, and cgs_texture_destroy relies on that id to
// leave it alone.
cgs_texture::cgs_texture()
    : reference_count(1),
      lock(0),
      id(0),
      usage(0),
      format(0),
      flags(0),
      size_a(0),
      size_b(0),
      cpu_object(nullptr),
      gpu(nullptr),
      link{},
      name(g_unique_key),
      source(nullptr),
      word(-1),
      tag(0),
      file_hints(0),
      file_hints_kept(0) {}

const gs_name_key& cgs_texture_unique_key() { return g_unique_key; }

// Builds the registry key from the base name: bytes 2 to 31 hold up to 30 characters with ASCII
// capitals lowered, bytes 0 and 1 their sum, low byte first. The base name Ab gives 97 + 98 = 195,
// so the key starts C3 00 and then a, b. Names that agree in their first 30 characters get the
// same key.
gs_name_key cgs_texture_path_key(const char* path) {
    char base[kPathChars] = {};
    path_get_part(base, kPathChars, path, kPathBaseName);
    gs_name_key key{};
    uint32_t sum = 0;
    for (int i = 0; i < 30 && base[i] != 0; ++i) {
        uint8_t c = static_cast<uint8_t>(base[i]);
        if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
        key.bytes[2 + i] = c;
        sum += c;
    }
    key.bytes[0] = static_cast<uint8_t>(sum);
    key.bytes[1] = static_cast<uint8_t>(sum >> 8);
    return key;
}

// Returns an id carrying one reference for the caller, or 0. When the name is already registered,
// that texture is returned as it is and the size, format and data arguments are not used.
uint32_t cgs_texture_create(uint32_t type, uint32_t width, uint32_t height, uint32_t count, uint32_t mips,
                            gs_format format, uint32_t usage, const gs_name_key& key, uint32_t flags, const void* data,
                            const void* source, bool per_level_views) {
    if (g_gs_context == nullptr) return 0;
    const bool named = !is_unique(key);
    if (named) {
        // A first look under the shared lock lets threads asking for existing textures run side by
        // side.
        shared_guard g(texture_lock());
        if (cgs_texture* found = registry_find(key, flags)) {
            add_ref_found(found);
            return found->id;
        }
    }
    exclusive_guard g(texture_lock());
    // Looked up again because another thread can register the name between the release of the
    // shared lock and the taking of the exclusive one. Without it two textures could be made for
    // one name.
    if (named) {
        if (cgs_texture* found = registry_find(key, flags)) {
            add_ref_found(found);
            return found->id;
        }
    }
    cgs_texture* t = new_texture();
    if (t == nullptr) return 0;
    const uint32_t id =
        cgs_texture_init(t, type, width, height, count, mips, format, usage, key, flags, data, source, per_level_views);
    // The object still has its first reference and id 0, so this drops the count to 0,
    // cgs_texture_destroy returns at once, and the memory is freed.
    if (id == 0) cgs_texture_release_object(t);
    return id;
}

// The caller holds the texture lock. A hit adds a reference, so each non-zero id returned has to
// be released again.
uint32_t cgs_texture_find_unlocked(const gs_name_key& key, uint32_t flags) {
    if (g_gs_context == nullptr) return 0;
    cgs_texture* t = registry_find(key, flags);
    if (t == nullptr) return 0;
    add_ref_found(t);
    return t->id;
}

uint32_t cgs_texture_find(const gs_name_key& key, uint32_t flags) {
    // Tested ahead of the guard because the lock itself lives in the context.
    if (g_gs_context == nullptr) return 0;
    shared_guard g(texture_lock());
    return cgs_texture_find_unlocked(key, flags);
}

// Returns the new count, or 0 when the id names nothing. The caller holds the texture lock, so the
// texture cannot go between the lookup and the increment.
int32_t cgs_texture_add_ref_unlocked(uint32_t id) {
    cgs_texture* t = lookup(id);
    return t != nullptr ? add_ref_found(t) : 0;
}

int32_t cgs_texture_add_ref(uint32_t id) {
    if (g_gs_context == nullptr) return 0;
    shared_guard g(texture_lock());
    return cgs_texture_add_ref_unlocked(id);
}

// Takes the texture out of use but frees neither the object nor looks at its count. The callers
// here hold the texture lock and call free_texture afterwards. An object with id 0 was never
// published and is left untouched.
void cgs_texture_destroy(cgs_texture* t) {
    if (t->id == 0) return;
    gs_context* c = g_gs_context;
    // The callback runs first, while the GPU record, the CPU-side object and the id are all still
    // in place for it to read.
    if (c->callbacks[3] != nullptr) c->callbacks[3](t);
    spin_lock_recursive(&t->lock);
    if (t->flags & kTextureFlagShared) {
        // A load still running keeps its loader here; it finds the texture again by id and, seeing that
        // this is no longer its loader, fires its waiters without filling anything.
        t->cpu_object = nullptr;
        cgs_texture* borrowed_from = lookup(2);
        // A placeholder may still point at the record of texture 2, which must outlive it. Texture
        // 2 itself is excluded from the test, so its own record is freed with it.
        const bool borrowed = borrowed_from != nullptr && borrowed_from != t && t->gpu == borrowed_from->gpu;
        if (t->gpu != nullptr && !borrowed) {
            cgs_gpu_texture_destroy(t->gpu);
            c->current_allocator->free(t->gpu);
        }
    } else {
        // The CPU-side copy: a render surface (kind 1, flag bit 0) or a view set (kind 2, bit 1).
        gs_texture_storage_release(t);
        t->cpu_object = nullptr;
        if (t->gpu != nullptr) {
            cgs_gpu_texture_destroy(t->gpu);
            c->current_allocator->free(t->gpu);
        }
    }
    t->gpu = nullptr;
    spin_unlock_recursive(&t->lock);
    // The slot is given up after the resources are gone. The texture lock held by the caller keeps
    // a new texture from taking it halfway.
    table().free_slot((t->id & 0xFFFF) - 1);
    if (!is_unique(t->name)) registry_remove(t);
}

// After this the name no longer finds the texture, but its id and references go on working. It
// takes no lock itself, so the caller has to keep others out of the registry.
void cgs_texture_leave_registry(cgs_texture* t) {
    if (t != nullptr && !is_unique(t->name)) registry_remove(t);
}

int32_t cgs_texture_release_object(cgs_texture* t) {
    // Under the texture lock, as the release by id: a lookup must not find and revive a texture whose last
    // reference is going.
    exclusive_guard g(texture_lock());
    const int32_t left = std::atomic_ref<int32_t>(t->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        cgs_texture_destroy(t);
        free_texture(t);
    }
    return left;
}

// Destroys the texture whatever its reference count says, so the caller must be the last one with
// a claim to it.
void gs_destroy_texture_object(uint32_t id) {
    if (g_gs_context == nullptr || (id & 0xFFFF) == 0) return;
    exclusive_guard g(texture_lock());
    cgs_texture* t = lookup(id);
    if (t == nullptr) return;
    cgs_texture_destroy(t);
    free_texture(t);
}

int32_t cgs_texture_release(uint32_t id) {
    // Slot bits 0 name no texture: there is nothing to release, now or later.
    if (g_gs_context == nullptr || (id & 0xFFFF) == 0) return 0;
    // A deferred release leaves the count alone for now; the 1 returned then says that the texture
    // still lives and is not the real count.
    if (gs_defer_release_id(kGsReleaseTexture, id)) return 1;
    exclusive_guard g(texture_lock());
    cgs_texture* t = lookup(id);
    if (t == nullptr) return 0;
    const int32_t left = std::atomic_ref<int32_t>(t->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        cgs_texture_destroy(t);
        free_texture(t);
    }
    return left;
}

cgs_texture* cgs_texture_get(uint32_t id) { return lookup(id); }

cgs_gpu_texture* cgs_texture_get_gpu(uint32_t id) {
    cgs_texture* t = lookup(id);
    return t != nullptr ? t->gpu : nullptr;
}

// The two flag bits tell which type cpu_object points to, and the view set is tested first. A
// shared texture that is still loading keeps its loader there, so cgs_texture_get_info does not
// call this until the texture is ready.
uint32_t cgs_texture_cpu_size(const cgs_texture* t) {
    if (t->usage == kTextureUsageStaging || t->usage == kTextureUsageSpecial || t->cpu_object == nullptr) return 0;
    if (t->flags & kGsTextureHasViewSet)
        return cgs_render_view_set::memory_size(static_cast<const cgs_render_view_set*>(t->cpu_object));
    if (t->flags & kGsTextureHasSurface)
        return cgs_render_surface::memory_size(static_cast<const cgs_render_surface*>(t->cpu_object));
    return 0;
}

int32_t cgs_texture_get_info(cgs_texture_info* out, uint32_t id) {
    if (g_gs_context == nullptr) return kGsFail;
    shared_guard g(texture_lock());
    const cgs_texture* t = lookup(id);
    if (t == nullptr) return kGsFail;
    // A shared texture is not ready as long as its loader is attached. Textures without the shared
    // flag count as ready even with a CPU-side object.
    const bool ready = !((t->flags & kTextureFlagShared) && t->cpu_object != nullptr);
    out->id = t->id;
    out->format = t->format;
    out->usage = t->usage;
    out->flags = t->flags;
    out->width = static_cast<uint16_t>(t->width());
    out->height = static_cast<uint16_t>(t->height());
    out->mip_count = static_cast<uint16_t>(t->mip_count());
    out->depth = static_cast<uint16_t>(t->depth());
    // Array size in bits 0-12, ready in bit 16, type from bit 17 up. A ready type 2 texture with
    // array size 1 gives 1 + 0x10000 + 0x40000 = 0x50001.
    out->word = (t->array_size() & 0x1FFF) | (ready ? 1u << 16 : 0) | (t->type() & 15) << 17;
    out->cpu_size = ready ? cgs_texture_cpu_size(t) : 0;
    out->name = t->name;
    return 0;
}

// ---- from data

gs_image_kind cgs_image_kind(const void* data, size_t size) {
    if (data == nullptr) return kGsImageUnknown;
    if (gs_is_dds(data, size)) return kGsImageDds;
    if (gs_is_bmp(data, size)) return kGsImageBmp;
    if (gs_is_pic(data, size)) return kGsImagePic;
    if (gs_is_pvr(data, size)) return kGsImagePvr;
    if (gs_is_tga(data, size)) return kGsImageTga;
    return kGsImageUnknown;
}

// Reads a tag at offset 36 and its value at offset 40, hence the minimum of 44 bytes. The result 0
// can mean a missing tag as well as a stored zero.
uint32_t cgs_texture_vqde_value(const cgs_dds_image* image) {
    if (image == nullptr || image->header == nullptr || image->size < 44) return 0;
    uint32_t tag, value;
    std::memcpy(&tag, image->header + 36, 4);
    std::memcpy(&value, image->header + 40, 4);
    return tag == kDdsTagVqde ? value : 0;
}

void cgs_texture_set_tag(cgs_texture* t, uint32_t value) { t->tag = value; }

// Keeps bytes 5 and 6 of the file, low byte first: 0x34 and 0x12 become 0x1234. The separate mark
// tells kept hints of zero from none. A null texture is accepted, so a lookup result can be passed
// straight in.
void cgs_texture_keep_file_hints(cgs_texture* t, const void* file, size_t size) {
    if (t == nullptr || file == nullptr || size < 7) return;
    const auto* b = static_cast<const uint8_t*>(file);
    t->file_hints = static_cast<uint16_t>(b[5] | b[6] << 8);
    t->file_hints_kept = 1;
}

// A DDS file is described and uploaded in its own format and levels; the other kinds are decoded
// to RGBA8 and get a mip chain built here. Unknown data gives 0.
uint32_t cgs_texture_create_from_memory(const gs_name_key& key, const void* data, size_t size, uint32_t flags) {
    if (g_gs_context == nullptr) return 0;
    if (!(flags & kTextureFlagNoLookup)) {
        if (const uint32_t id = cgs_texture_find(key, flags)) return id;
    }
    const gs_image_kind kind = cgs_image_kind(data, size);
    if (kind == kGsImageDds) {
        cgs_dds_image* image = cgs_dds_image_create(data, size);
        if (image == nullptr) return 0;
        const uint32_t tag = cgs_texture_vqde_value(image);
        cgs_texture_dds_desc d;
        uint32_t id = 0;
        if (cgs_texture_dds_describe(image, &d) == 0) {
            // The layout goes into flag bits 20-22 in place of what the caller had there. The
            // registry tree depends on bits 28-31, so the name is still found with the caller's
            // own flags.
            id = cgs_texture_create(d.type, d.width, d.height, d.depth, d.mip_count, d.format, kTextureUsageDefault,
                                    key, (flags & ~(7u << 20)) | (d.layout & 7) << 20, d.data, data);
            if (id != 0) {
                // cgs_texture_create has dropped the texture lock by now, so the object is looked
                // up again by id under it.
                shared_guard g(texture_lock());
                if (cgs_texture* t = lookup(id)) {
                    cgs_texture_set_tag(t, tag);
                    cgs_texture_keep_file_hints(t, data, size);
                }
            }
        }
        // The description and the image are released after the creation call because the pixel
        // pointer handed to it comes from them.
        cgs_texture_dds_desc_free(&d);
        cgs_dds_image_release(image);
        return id;
    }
    cgs_image_base* image = nullptr;
    switch (kind) {
        case kGsImageBmp: image = cgs_bmp_image_create(data, size, g_gs_context->current_allocator); break;
        case kGsImageTga: image = cgs_tga_image_create(data, size, g_gs_context->current_allocator); break;
        case kGsImagePic: image = cgs_pic_image_create(data, size, g_gs_context->current_allocator); break;
        case kGsImagePvr: image = cgs_pvr_image_create(data, size, g_gs_context->current_allocator); break;
        default: return 0;
    }
    if (image == nullptr) return 0;
    uint32_t mips = 1;
    csl_buffer* chain = gs_build_rgba8_mip_chain(&mips, image->pixels(), image->width(), image->height(),
                                                 g_gs_context->current_allocator);
    // A failed mip chain leaves the id at 0 and falls through, so that the decoded image is still
    // released below.
    const uint32_t id = chain == nullptr ? 0
                                         : cgs_texture_create(2, image->width(), image->height(), 0, mips, kFormatR8G8B8A8,
                                                              kTextureUsageDefault, key, flags, chain->data, data);
    if (chain != nullptr) csl_buffer_release(chain);
    if (id != 0) {
        shared_guard g(texture_lock());
        cgs_texture_keep_file_hints(lookup(id), data, size);
    }
    image->release();
    return id;
}

uint32_t gs_texture_create_from_image(const void* data, size_t size, uint32_t flags, const gs_name_key& key) {
    return cgs_texture_create_from_memory(key, data, size, flags);
}

int32_t gs_texture_release(uint32_t id) { return cgs_texture_release(id); }

// Replaces the content of an existing texture while its id, name and references stay the same, so
// holders of the id see the new image without doing anything.
int32_t cgs_texture_init_from_dds(cgs_texture* t, const cgs_dds_image* image, uint32_t) {
    if (g_gs_context == nullptr || t == nullptr || image == nullptr) return kGsFail;
    cgs_texture_dds_desc d;
    int32_t r = cgs_texture_dds_describe(image, &d);
    if (r == 0) {
        exclusive_guard g(texture_lock());
        spin_lock_recursive(&t->lock);
        cgs_gpu_texture* old = t->gpu;
        cgs_texture* borrowed_from = lookup(2);
        const bool borrowed = borrowed_from != nullptr && borrowed_from != t && old == borrowed_from->gpu;
        // Must come before the GPU record is made, since cgs_texture_create_gpu derives the
        // record's layout bits from these flags.
        t->flags = (t->flags & ~(7u << 20)) | (d.layout & 7) << 20;
        r = cgs_texture_create_gpu(t, d.type, d.width, d.height, d.depth, d.mip_count, d.format, kTextureUsageDefault,
                                   d.data);
        if (r >= 0) {
            // The old record goes only after the new one exists. A record borrowed from texture 2
            // is left alone, as in cgs_texture_destroy.
            if (old != nullptr && !borrowed) {
                cgs_gpu_texture_destroy(old);
                g_gs_context->current_allocator->free(old);
            }
            const uint32_t array = (d.type & 8) != 0;
            t->size_a = (d.width & 0x7FFF) | ((array ? 1 : d.depth) & 0x1FFF) << 15 | (d.mip_count & 15) << 28;
            t->size_b = (d.height & 0x7FFF) | ((array ? d.depth : 1) & 0x1FFF) << 15 | d.type << 28;
            t->format = d.format;
            t->usage = kTextureUsageDefault;
            t->tag = cgs_texture_vqde_value(image);
            cgs_texture_keep_file_hints(t, image->header, image->size);
        } else {
            // The failed creation may have set the pointer to null; restoring it keeps the texture
            // showing what it showed before.
            t->gpu = old;
        }
        spin_unlock_recursive(&t->lock);
    }
    cgs_texture_dds_desc_free(&d);
    return r;
}

// With the shared flag and a notification the load runs in the background and the id comes back at
// once; if either is missing the file is read and uploaded before returning. Either way a hit by
// name adds a reference.
uint32_t cgs_texture_load(const char* path, uint32_t flags, uint32_t notification) {
    if (g_gs_context == nullptr || path == nullptr) return 0;
    const gs_name_key key = cgs_texture_path_key(path);
    const bool shared = (flags & kTextureFlagShared) != 0 && notification != 0;
    if (!shared) {
        if (const uint32_t id = cgs_texture_find(key, flags)) return id;
        csl_buffer* buffer = csl_buffer_load(path, 0x90000010, g_gs_context->buffer_allocator != nullptr
                                                                   ? g_gs_context->buffer_allocator
                                                                   : g_gs_context->base_allocator);
        if (buffer == nullptr) return 0;
        // The name was looked up above, so that first search is skipped. cgs_texture_create still
        // checks the registry, so two threads loading the same file end up with one texture.
        const uint32_t id = cgs_texture_create_from_memory(key, buffer->data, buffer->size, flags | kTextureFlagNoLookup);
        csl_buffer_release(buffer);
        return id;
    }
    // Held from the lookup until the placeholder is registered. A second request for the path then
    // finds the first one's texture and joins its load instead of starting another.
    exclusive_guard g(texture_lock());
    if (cgs_texture* found = registry_find(key, flags)) {
        if (found->id != 0) {
            add_ref_found(found);
            // Only a shared texture's CPU-side object is its loader; a render texture keeps its views there.
            if ((found->flags & kTextureFlagShared) && found->cpu_object != nullptr)
                task_group_attach(static_cast<task_group*>(found->cpu_object), notification);
            else
                notification_fire(notification, 0, reinterpret_cast<uintptr_t>(found));
            return found->id;
        }
    }
    cgs_texture* t = new_texture();
    if (t == nullptr) return 0;
    const uint32_t id = cgs_texture_init_placeholder(t, key, path, flags, notification);
    if (id == 0) free_texture(t);
    return id;
}

uint32_t cgs_texture_init_placeholder(cgs_texture* t, const gs_name_key& key, const char* path, uint32_t flags,
                                      uint32_t notification) {
    // A placeholder shows the second default texture until its background load fills it.
    cgs_texture* black = lookup(2);
    // Without texture 2 there is nothing to show, so no slot is taken. The -1 also covers a full
    // table, and the caller then has just the object to free.
    const int32_t slot = black != nullptr ? cgs_texture_table_alloc() : -1;
    if (slot < 0) return 0;
    t->flags = flags;
    t->name = key;
    t->source = path;
    // The record is borrowed, not copied. cgs_texture_destroy and cgs_texture_init_from_dds
    // compare against texture 2 to avoid freeing it.
    t->gpu = black->gpu;
    t->size_a = black->size_a;
    t->size_b = black->size_b;
    t->format = black->format;
    t->usage = black->usage;
    t->id = uint32_t(slot) + 1;
    table().entries[slot] = reinterpret_cast<uint64_t>(t);
    if (key.sum() != 0 || key.bytes[2] != 0) registry::insert(root_of(flags), t);
    // Started last because the load finds the texture by id, which needs the table entry in place.
    // If it does not start, the cleared loader makes the texture count as ready and it goes on
    // showing the borrowed image.
    if (!cgs_async_resource_tex_start(t, path, flags, notification)) t->cpu_object = nullptr;
    return t->id;
}

namespace {

// A texture around a GPU record that make() fills from an existing resource: two-dimensional, usage
// 10272, one mip level, with the size and format of the record made. The id, or 0.
template <class Make>
uint32_t wrap_record(const gs_name_key& key, uint32_t flags, Make make) {
    if (g_gs_context == nullptr) return 0;
    exclusive_guard g(texture_lock());
    cgs_texture* t = new_texture();
    if (t == nullptr) return 0;
    auto* record = static_cast<cgs_gpu_texture*>(g_gs_context->current_allocator->allocate(sizeof(cgs_gpu_texture), 16));
    if (record == nullptr) {
        free_texture(t);
        return 0;
    }
    std::memset(record, 0, sizeof *record);
    // A make() that returns a negative value must leave nothing behind in the record, as only the
    // record's memory is freed here.
    if (make(record) < 0) {
        g_gs_context->current_allocator->free(record);
        free_texture(t);
        return 0;
    }
    const int32_t slot = cgs_texture_table_alloc();
    if (slot < 0) {
        // Here make() has succeeded, so the record is destroyed properly, which lets go of the
        // resources it took, before its memory is freed.
        cgs_gpu_texture_destroy(record);
        g_gs_context->current_allocator->free(record);
        free_texture(t);
        return 0;
    }
    t->gpu = record;
    t->flags = flags;
    t->name = key;
    t->usage = kTextureUsageWrapped;
    t->format = record->format;
    // The packing of cgs_texture_init with depth 1, one level, array size 1 and type 2.
    t->size_a = (record->width() & 0x7FFF) | 1u << 15 | 1u << 28;
    t->size_b = (record->height() & 0x7FFF) | 1u << 15 | 2u << 28;
    t->id = uint32_t(slot) + 1;
    table().entries[slot] = reinterpret_cast<uint64_t>(t);
    if (!is_unique(key)) registry::insert(root_of(flags), t);
    return t->id;
}

}  // namespace

uint32_t cgs_texture_wrap_resource(const gs_name_key& key, uint32_t flags, plat::gpu::texture2d* resource) {
    if (g_gs_context == nullptr || resource == nullptr) return 0;
    plat::gpu::texture2d_desc d;
    resource->get_desc(&d);
    return wrap_record(key, flags, [&](cgs_gpu_texture* record) {
        // The record holds a reference of its own, so the caller's reference stays the caller's to
        // release.
        resource->add_ref();
        record->resource = resource;
        record->set_header(d.width, d.height, 1, 1, d.array_size, gs_format_from_dxgi(uint32_t(d.format)),
                           kGsTextureDim2d);
        return 0;
    });
}

uint32_t cgs_texture_wrap_resource_array(const gs_name_key& key, uint32_t flags, plat::gpu::texture2d* resource) {
    const uint32_t id = cgs_texture_wrap_resource(key, flags, resource);
    if (id == 0) return 0;
    plat::gpu::texture2d_desc d;
    resource->get_desc(&d);
    cgs_texture* t = lookup(id);
    // Keeps the height and rewrites the rest: type 10 is type 2 with the array bit. Height 64 with
    // 6 slices becomes 0xA0030040.
    t->size_b = (t->size_b & 0x7FFF) | (d.array_size & 0x1FFF) << 15 | 10u << 28;
    t->gpu->flags |= kGsTextureArray;
    return id;
}


uint32_t cgs_texture_wrap_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source, uint32_t code,
                               gs_format format, bool as_array) {
    if (source == nullptr) return 0;
    return wrap_record(key, flags, [&](cgs_gpu_texture* r) {
        return cgs_gpu_texture_make_view(r, source, code, format, as_array);
    });
}

uint32_t cgs_texture_wrap_level_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source,
                                     uint32_t code, gs_format format) {
    if (source == nullptr) return 0;
    return wrap_record(key, flags,
                       [&](cgs_gpu_texture* r) { return cgs_gpu_texture_make_level_view(r, source, code, format); });
}

uint32_t cgs_texture_wrap_uav_view(const gs_name_key& key, uint32_t flags, const cgs_gpu_texture* source,
                                   uint32_t code) {
    if (source == nullptr) return 0;
    return wrap_record(key, flags, [&](cgs_gpu_texture* r) { return cgs_gpu_texture_make_uav_view(r, source, code); });
}

// ---- CPU access

void* cgs_texture_map(cgs_texture_map_record* out, uint32_t id, uint32_t mode, uint32_t code) {
    if (g_gs_context == nullptr) return nullptr;
    cgs_texture* t = lookup(id);
    if (t == nullptr || t->gpu == nullptr) return nullptr;
    spin_lock_recursive(&t->lock);
    const uint32_t level = code & 0xFF;
    uint32_t row = 0, depth = 0;
    // The record refuses a code whose level is past the chain or whose slice is past the texture.
    void* p = t->gpu->map(immediate_context(), code, mode, &row, &depth);
    if (p == nullptr) {
        spin_unlock_recursive(&t->lock);
        return nullptr;
    }
    if (out != nullptr) {
        out->data = p;
        out->row_pitch = row;
        out->depth_pitch = depth;
        // A shift past the last bit would give 0, and a level is at least one texel wide: width
        // 256 at level 9 is reported as 1.
        out->width = t->gpu->width() >> level ? t->gpu->width() >> level : 1;
        out->height = t->gpu->height() >> level ? t->gpu->height() >> level : 1;
    }
    return p;
}

void cgs_texture_unmap(uint32_t id, uint32_t code) {
    if (g_gs_context == nullptr) return;
    cgs_texture* t = lookup(id);
    if (t == nullptr || t->gpu == nullptr) return;
    // A code that addresses no subresource was never mapped (its map was refused and left the lock free).
    const uint32_t sub = t->gpu->subresource(code);
    if (sub == kGsNoSubresource) return;
    // Nor was anything mapped when this thread does not hold the lock a map leaves held: the map failed
    // (no resource, or the device refused it) and released the lock, which may now be another thread's.
    if ((lock_detail::load(&t->lock) >> 16) != lock_detail::owner_index()) return;
    cgs_gpu_texture_unmap(t->gpu, immediate_context(), sub);
    // Releases the hold that cgs_texture_map left on the lock; the other threads waiting for this
    // texture can go on from here.
    spin_unlock_recursive(&t->lock);
    if (g_gs_context->device_context != nullptr) g_gs_context->device_context->refresh();
}

// Uploads the whole texture, so data has to cover all of it. The lock keeps the upload from
// running into another thread's map.
void cgs_texture_update(uint32_t id, const void* data) {
    if (g_gs_context == nullptr) return;
    cgs_texture* t = lookup(id);
    if (t == nullptr || t->gpu == nullptr) return;
    spin_lock_recursive(&t->lock);
    t->gpu->upload(immediate_context(), kGsWholeTexture, data);
    spin_unlock_recursive(&t->lock);
}

void cgs_texture_update_subresource(uint32_t id, uint32_t code, const void* data) {
    if (g_gs_context == nullptr) return;
    cgs_texture* t = lookup(id);
    if (t == nullptr || t->gpu == nullptr) return;
    spin_lock_recursive(&t->lock);
    t->gpu->upload(immediate_context(), code, data);
    spin_unlock_recursive(&t->lock);
}

// ---- helpers

uint32_t gs_get_multisample_desc(uint32_t code) {
    const uint32_t count = code & 0xFF;
    uint32_t quality = code >> 8;
    if (count <= 1) return 1;
    if (quality != 0xFFFFFF) {
        const uint32_t vendor = g_gs_context != nullptr ? g_gs_context->device_vendor_id : 0;
        if (vendor == 0x1002 || vendor == 0x10DE) {
            // For these two vendor ids the quality is an exponent, and the larger of its power of
            // two and the count is used. Code 0x304 has count 4 and quality 3, so 1 << 3 = 8 wins
            // and the result is 0x804; with another vendor id it is 0xFFFFFF04.
            const uint32_t q = 1u << (quality & 31);
            quality = count > q ? count : q;
        } else {
            quality = 0xFFFFFF;
        }
    }
    return count | quality << 8;
}

// The top three bits of the record's flags index the table. Entry 0 means no separate source
// format, and cgs_texture_gpu_size then falls back to the record's own.
uint32_t cgs_texture_source_format(const cgs_gpu_texture* r) {
    static constexpr uint32_t kSource[8] = {0, 86, 85, 115, 49, 61, 77, 80};
    return kSource[r->flags >> 29];
}

uint64_t cgs_texture_gpu_size(const cgs_gpu_texture* r) {
    if (r == nullptr || r->resource == nullptr) return 0;
    const bool cube = r->is_cube();
    const bool volume = r->kind() == 4;
    const uint32_t arrays = volume ? 1 : r->slice_count();
    const uint32_t depth = volume ? (r->layer_word & 0x7FF) + 1 : 1;
    gs_platform_interface* platform = g_gs_context != nullptr ? g_gs_context->platform_interface : nullptr;
    if (platform != nullptr) {
        const uint32_t source = cgs_texture_source_format(r);
        // The slices of a cube are its faces, and the platform is given whole cubes: 12 slices are
        // passed as 2.
        return platform->texture_size(source != 0 ? source : r->format, r->width(), r->height(), depth,
                                      cube ? arrays / 6 : arrays, r->mip_count(), cube);
    }
    if (!volume) return uint64_t(cgs_format_chain_size(r->format, r->width(), r->height(), r->mip_count())) * arrays;
    // A volume's levels halve in depth too: each level counts its slice once per remaining layer.
    const uint32_t floor = gs_format_is_block_compressed(r->format) ? 4 : 1;
    uint32_t w = r->width(), h = r->height(), d = depth;
    uint64_t total = 0;
    for (uint32_t l = 0; l < r->mip_count(); ++l) {
        // An 8x8x4 volume with 3 levels of an uncompressed format adds 4 slices of 8x8, 2 of 4x4
        // and 1 of 2x2. Compressed levels stop shrinking at 4 texels, the size of one block.
        total += uint64_t(cgs_format_level_size(r->format, w, h)) * d;
        w = std::max(w / 2, floor);
        h = std::max(h / 2, floor);
        d = std::max(d / 2, 1u);
    }
    return total;
}

// A stored code of 0 counts as none, so the caller's fallback is returned for it too.
uint32_t cgs_texture_cpu_param(const cgs_texture* t, uint32_t fallback) {
    // Only a view of another texture remembers where in its source it looks.
    if (t == nullptr || (t->flags & 0x800000u) == 0 || t->cpu_object == nullptr) return fallback;
    uint32_t code = 0;
    if (t->flags & kGsTextureHasViewSet) code = static_cast<const cgs_render_view_set*>(t->cpu_object)->code;
    else if (t->flags & kGsTextureHasSurface) code = static_cast<const cgs_render_surface*>(t->cpu_object)->code;
    return code != 0 ? code : fallback;
}

bool cgs_texture_format_supported(uint32_t type, uint32_t width, uint32_t height, uint32_t mips, gs_format format,
                                  uint32_t usage) {
    return cgs_format_supported(type, width, height, mips, format, usage);
}

}  // namespace vqd
