/*
 * Builds a 160-byte parameter block from a model's material, expands it to 48 shader constants and
 * shares one constant buffer among users of equal blocks. An acquire looks the block up in a tree
 * ordered by checksum and then contents, and makes the entry on a miss; the release that drops the
 * last reference removes and frees it. The tree and its lock belong to the global context, so one
 * cache serves all models, and each successful acquire needs its own release.
 */
#include "engine/model/mesh_attribute.h"

#include <atomic>
#include <cstring>
#include <new>

#include "engine/base/half_float.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "engine/system/lock_word.h"
#include "engine/model/model_bytes.h"

namespace vqd {

namespace {

using model_bytes::load;

constexpr uint32_t kColourBytes = 16;
constexpr uint32_t kAttributeBufferFlags = 0x401;
constexpr const char* kMeshAttributeDebugName = "<vqd::mesh_attribute>";

void store(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// Key, then the blocks as forty signed 32-bit words in order.
struct cache_key {
    uint32_t key;
    const uint8_t* block;
};

// The checksum settles most comparisons; the words decide when different blocks share one, so a
// collision never merges two materials. Signed or unsigned order would both do, as long as lookup
// and insertion use the same.
int compare_blocks(const cache_key& k, const mesh_attribute* a) {
    if (k.key != a->key) return k.key < a->key ? -1 : 1;
    for (size_t i = 0; i < kMaterialBlockBytes; i += 4) {
        const int32_t x = load<int32_t>(k.block + i), y = load<int32_t>(a->block + i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

struct attribute_traits {
    using node_type = mesh_attribute;
    using key_type = cache_key;
    static avl_link* link(node_type* n) { return &n->link; }
    static cache_key key(const node_type* n) { return {n->key, n->block}; }
    static int compare(const cache_key& k, const node_type* n) { return compare_blocks(k, n); }
};
using attribute_cache = avl_tree<attribute_traits>;

// Reads g_gs_context unchecked, so callers test it for null first.
uint32_t* attribute_cache_lock() { return g_gs_context->lock(kGsLockModelData1); }

// The caller must hold the cache lock, for reading or writing.
mesh_attribute* find_attribute(const cache_key& k) {
    avl_path path;
    return attribute_cache::find(&g_gs_context->model_data1_root, k, path);
}

}  // namespace

// Every failing return comes before the first copy, so a false result leaves the block all zero.
bool cgs_material_parameter_block(const cgs_gmd_view& data, uint32_t material, uint8_t (&out)[kMaterialBlockBytes]) {
    std::memset(out, 0, sizeof out);
    const uint8_t *materials, *ext_a, *colours;
    uint32_t count, ext_count, colour_count;
    if (!data.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &count) || material >= count ||
        !data.table(kGmdMaterialExtA, kGmdMaterialBytes, &ext_a, &ext_count) || material >= ext_count ||
        !data.table(kGmdColourTable, kColourBytes, &colours, &colour_count))
        return false;
    const uint8_t* m = materials + size_t(material) * kGmdMaterialBytes;
    const uint8_t* a = ext_a + size_t(material) * kGmdMaterialBytes;
    // A model without a colour table gives every material a zero colour record.
    if (colour_count != 0) {
        const uint32_t colour = load<uint32_t>(m + 4);
        if (colour >= colour_count) return false;
        std::memcpy(out, colours + size_t(colour) * kColourBytes, kColourBytes);
    }
    std::memcpy(out + 16, m + 64, 64);
    for (int i = 0; i < 8; ++i) {
        // A stored 0 becomes 1 in these eight values; anything else passes unchanged.
        const float f = load<float>(a + 4 * i);
        store(out + 80 + 4 * i, f == 0.0f ? 1.0f : f);
    }
    std::memcpy(out + 112, a + 32, 32);
    store(out + 144, float(m[28]) / 255.0f);
    store(out + 148, data.version() >= kGmdParamP2Version ? float(m[30]) : 0.0f);
    // Byte 15 is the last byte of the colour record, so this must follow the colour copy; without
    // a colour table it gives 0.
    store(out + 152, float(out[15]) / 255.0f);
    store(out + 156, data.version() >= kGmdParamP3Version ? load<float>(a + 120) : 0.0f);
    return true;
}

void mesh_attribute_constants(const uint8_t (&block)[kMaterialBlockBytes], float (&out)[48]) {
    // Registers 0-8: block bytes 16-159 as they stand.
    std::memcpy(out, block + 16, 144);
    // The block's first 16 bytes are packed: two half floats, then single bytes. The second half
    // float scales the three colour bytes at 4-6, so a byte of 255 with a scale of 2 gives 2.0;
    // the first goes unscaled into the fourth component.
    const float h0 = half_to_float(load<uint16_t>(block)), h1 = half_to_float(load<uint16_t>(block + 2));
    const uint8_t* c0 = block + 4;
    const uint8_t* c1 = block + 8;
    for (int i = 0; i < 4; ++i) out[36 + i] = float(c1[i]) / 255.0f;
    for (int i = 0; i < 3; ++i) out[40 + i] = float(c0[i]) / 255.0f * h1;
    out[43] = h0;
    // Maps 0-255 to 0-8: a byte of 51 gives 1.6.
    const float b13 = float(block[13]) * 8.0f / 255.0f;
    out[44] = out[45] = out[46] = b13;
    out[47] = float(block[12]) * 8.0f / 255.0f;
}

mesh_attribute* mesh_attribute_acquire(const uint8_t (&block)[kMaterialBlockBytes], uint32_t model_flags) {
    gs_context* c = g_gs_context;
    if (c == nullptr) return nullptr;
    const cache_key k{gs_crc32c(block, sizeof block), block};
    uint32_t* lock = attribute_cache_lock();
    rw_lock_read(lock);
    mesh_attribute* a = find_attribute(k);
    // Counted while the read lock is still held: a release needs the write lock, so the entry
    // cannot be freed between the lookup and the count. It is atomic because several readers may
    // count at once.
    if (a != nullptr) std::atomic_ref<uint32_t>(a->reference_count).fetch_add(1);
    spin_unlock_read(lock);
    if (a != nullptr) return a;

    rw_lock_write(lock);
    a = find_attribute(k);  // another thread may have made it meanwhile
    if (a != nullptr) {
        std::atomic_ref<uint32_t>(a->reference_count).fetch_add(1);
    } else if (void* memory = c->current_allocator->allocate(sizeof(mesh_attribute), 16)) {
        a = new (memory) mesh_attribute{};
        a->key = k.key;
        a->reference_count = 1;
        std::memcpy(a->block, block, sizeof a->block);
        // Points into the entry itself, so an entry must not be copied or moved to another
        // address.
        a->block_pointer = a->block;
        float constants[48];
        mesh_attribute_constants(block, constants);
        // The model flags are not part of the key: equal blocks share the buffer made with the
        // first caller's top four flag bits.
        a->constant_buffer = cgs_constant_buffer_create(uint32_t(kMeshAttributeConstantBytes), kAttributeBufferFlags,
                                                        model_flags & 0xF0000000u, constants);
        if (a->constant_buffer != nullptr) gs_buffer_set_debug_name(&a->constant_buffer->inner, kMeshAttributeDebugName);
        // Without a buffer or a place in the tree the entry is undone under the write lock, so no
        // other thread sees it, and the caller gets null.
        if (a->constant_buffer == nullptr || !attribute_cache::insert(&c->model_data1_root, a)) {
            cgs_constant_buffer_release(a->constant_buffer);
            c->current_allocator->free(a);
            a = nullptr;
        }
    }
    rw_unlock_write(lock);
    return a;
}

uint32_t mesh_attribute_release(mesh_attribute* a) {
    gs_context* c = g_gs_context;
    if (a == nullptr || c == nullptr) return 0;
    uint32_t* lock = attribute_cache_lock();
    rw_lock_write(lock);
    // The write lock covers both the count and the removal, so no acquire can find an entry whose
    // count has reached 0. fetch_sub returns the old count, hence the extra - 1.
    const uint32_t left = std::atomic_ref<uint32_t>(a->reference_count).fetch_sub(1) - 1;
    if (left == 0) {
        avl_path path;
        const cache_key k{a->key, a->block};
        // The lookup also fills the path that erase needs, and the comparison makes sure that only
        // this very entry is unlinked, not an equal one.
        if (attribute_cache::find(&c->model_data1_root, k, path) == a) attribute_cache::erase(&c->model_data1_root, a, path);
        cgs_constant_buffer_release(a->constant_buffer);
        c->current_allocator->free(a);
    }
    rw_unlock_write(lock);
    return left;
}

}  // namespace vqd
