// Model instances: what the renderer draws for a loaded "GSGM" model, built once from the model data,
// shared by name key through one name tree per category and a 16-bit handle in the model table, and
// reference counted. This unit builds the instance's texture set: one texture handle per texture name
// of the model, found among the loaded textures or loaded from "%s%s.dds", then "%s%s.tga", else the
// engine's error texture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/base/avl_tree.h"
#include "engine/gs/gs_context.h"

namespace vqd {

constexpr uint32_t kModelGeometryLess = 1u << 0;
constexpr uint32_t kModelNoTextures = 1u << 3;
constexpr uint32_t kModelNoNodeNames = 1u << 8;
constexpr uint32_t kModelNoBoneVectors = 1u << 9;
constexpr uint32_t kModelCheckTextureFile = 1u << 4;
constexpr uint32_t kModelPrepare = 1u << 16;
constexpr uint32_t kModelRepack = 1u << 19;
constexpr uint32_t kModelAsync = 1u << 25;
constexpr uint32_t kModelExtraBlockBytes = 128;
constexpr uint32_t kErrorTextureHandle = 4;  // "<error_white>"
constexpr size_t kModelPathChars = 260;      // texture folder (at most 259 characters) and file paths

// Header fields of prepared model data that the instance reads (offsets self-relative from their field).
constexpr uint32_t kGmdMagic = 0x4D475347;  // "GSGM"
constexpr uint32_t kGmdHeaderBytes = 256;
constexpr uint32_t kGmdMinimumVersion = 0x10008;
constexpr uint32_t kGmdNodeTable = 48;
constexpr uint32_t kGmdMaterialTable = 72;
constexpr uint32_t kGmdMaterialExtA = 208;
constexpr uint32_t kGmdMaterialExtB = 224;
constexpr uint32_t kGmdMaterialBytes = 128;
constexpr uint32_t kGmdAnimationVersion = 0x10009;
constexpr uint32_t kGmdExtBVersion = 0x20004;
constexpr uint32_t kGmdMeshTable = 64;
constexpr uint32_t kGmdBoneTable = 88;
constexpr uint32_t kGmdNodeNameTable = 128;
constexpr uint32_t kGmdNodeBytes = 128;
constexpr uint16_t kNodeNone = 0xFFFF;
constexpr uint32_t kGmdTextureTable = 112;
constexpr uint32_t kGmdShaderTable = 120;
constexpr uint32_t kGmdExtension = 232;
constexpr uint32_t kGmdBounds = 160;
constexpr uint32_t kGmdFullBoundsVersion = 0x30002;

// Prepared model data in memory, read through bounds-checked table look-ups.
struct cgs_gmd_view {
    const uint8_t* data;
    size_t size;

    // 0 when the data is prepared "GSGM" data of a supported version with a whole header, else E_FAIL.
    int32_t validate() const;
    const gs_name_key& name_key() const;
    uint32_t version() const;
    // The table whose offset field is at header byte `field`: its count, and its first element when
    // count x element bytes lie inside the data. False when the table runs outside the data; an absent
    // table (offset 0) is empty.
    bool table(uint32_t field, uint32_t element_bytes, const uint8_t** first, uint32_t* count) const;
};

struct cgs_model;
struct cgs_name_table;
struct cgs_effect;
struct cgs_uv_anim;
struct cgs_uv_anim_desc;

// A node of the instance: its links, the 16-bit value copied from the data, the three rest vectors,
// and the parent and depth worked out from the child lists.
struct cgs_model_node {
    uint16_t index;
    uint16_t first_child;
    uint16_t next_sibling;
    uint16_t value;
    float vectors[3][4];
    cgs_model* model;
    uint16_t parent;
    uint16_t depth;
    uint16_t flagged_bones;  // bones with a nonzero flags byte before this one
    uint16_t unused;
};

// A draw part: one per material, with the material's own values and its UV-animation set (or null).
struct cgs_model_part {
    uint16_t material;
    uint16_t first_mesh;
    uint16_t mesh_count;
    uint16_t texture_slots;
    uint32_t material_flags;
    cgs_uv_anim* uv_anim;
};

// The UV-animation description of a material (its record, extension A and, when present, extension B;
// version of the data): false when the material does not animate.
bool cgs_material_uv_anim_desc(const uint8_t* material, const uint8_t* ext_a, const uint8_t* ext_b,
                               uint32_t version, cgs_uv_anim_desc* out);

// What get_info reports.
struct cgs_model_info {
    uint32_t node_count;
    uint32_t bone_count;
    uint32_t texture_count;
    uint32_t kind2_nodes;
    uint32_t flags;
    uint16_t handle;
};

using cgs_model_release_callback = void (*)(cgs_model* model);

struct cgs_model {
    int32_t reference_count;
    uint32_t lock;
    uint64_t* effect_handles;    // one per effect name key, in the model data's order
    cgs_effect** effect_objects;
    gs_name_key* effect_keys;
    uint32_t effect_count;
    uint32_t* texture_handles;   // one per texture name key, in the model data's order
    gs_name_key* texture_keys;
    uint32_t texture_count;
    uint16_t handle;             // model-table slot + 1
    gs_name_key name;
    uint32_t flags;
    avl_link link;
    cgs_model_release_callback release_callback;
    void* table_block;
    uint32_t block_size;
    uint8_t extension[16];       // copied from the model data's header
    float bounds[3][4];          // sphere (centre, radius), box half extents, fourth vector
    cgs_model_node* nodes;
    uint32_t node_count;
    uint32_t bone_count;         // the first nodes are the bones
    uint32_t kind2_nodes;
    float (*bone_vectors)[2][4]; // absent with creation flag bit 9
    uint8_t* bone_flags;
    cgs_name_table* node_names;  // absent with creation flag bit 8
    void* node_block;
    cgs_model_part* parts;
    uint32_t part_count;

    // The n-th extra 128-byte block asked for by creation flag bits 20-23, or null.
    void* extra_block(uint32_t n);
    void set_release_callback(cgs_model_release_callback callback) { release_callback = callback; }

    // Resolves every effect name of the model data; E_FAIL when one has no effect.
    int32_t bind_effects(const cgs_gmd_view& data);
    // Builds the texture set from the model data (texture folder, creation flags bits 3, 4, 28-31).
    int32_t bind_textures(const cgs_gmd_view& data, const char* folder);
    // Adds a reference to the new handle and releases the old one (nothing when equal).
    void set_texture(uint32_t slot, uint32_t handle);
    // Takes over a reference the caller holds; the old handle is released.
    void adopt_texture(uint32_t slot, uint32_t handle);
    // From `start` (-1: all), every slot holding neither 0 nor the error texture gets the error texture.
    void reset_textures(int32_t start);
    // One part per material, each animated material with its shared UV-animation set.
    int32_t build_parts(const cgs_gmd_view& data);
    // Builds the nodes and bones (parents, depths, vectors, flags) and the node name table.
    int32_t build_nodes(const cgs_gmd_view& data);
    // The number of nodes in the node's subtree (itself included); nodes are in depth-first order.
    uint32_t subtree_size(uint32_t node) const;
    // One bit per bone (bit n & 31 of word n / 32): for every name found, the bit of its node index is
    // set, or cleared with invert; other bits stay. E_FAIL when the mask is shorter than
    // ((bones + 31) / 32) x 4 bytes.
    int32_t node_mask(uint32_t* mask, uint32_t mask_bytes, const gs_name_key* names, uint32_t count,
                      bool invert) const;
    void get_info(cgs_model_info* out) const;
    // Releases the texture handles, the nodes, the name table and the table block.
    void release_contents();
};

// The node of the name: its index and subtree size; E_FAIL without a name table or such a node, else
// 1 when the subtree runs to the last bone and 0 otherwise.
int32_t cgs_model_find_node(const cgs_model* model, uint32_t* index, uint32_t* subtree, const gs_name_key& name);

// Bytes of the table block: effect handles, texture handles, effect objects, texture name keys and
// effect name keys, each table on a 64-byte boundary.
size_t cgs_model_block_size(uint32_t texture_count, uint32_t effect_count);

// Builds an instance from model data (the folder is copied, at most 259 characters); null on failure.
cgs_model* cgs_model_create(const void* data, size_t size, const char* folder, uint32_t flags);
// The instance of the data's name key in the category of flags bits 28-31 with a reference added, else a
// new one; null unless the data starts with "GSGM".
cgs_model* cgs_model_find_or_create(const void* data, size_t size, const char* folder, uint32_t flags);
cgs_model* cgs_model_find(const gs_name_key& key, uint32_t flags);
// Loads the model file (or returns the loaded instance of the path's key); the texture folder is the
// given one or, without one, the path's folder.
cgs_model* cgs_model_load(const char* path, const char* folder, uint32_t flags);
int32_t cgs_model_add_ref(cgs_model* model);
// 1 when deferred to the device thread; else the remaining count (destroyed at 0).
uint32_t cgs_model_release(cgs_model* model);
// The instance of a model-table handle, or null.
cgs_model* gs_model_from_handle(uint32_t handle);

}  // namespace vqd
