// Model instances: what the renderer draws for a loaded "GSGM" model, built once from the model data,
// shared by name key through one name tree per category and a 16-bit handle in the model table, and
// reference counted. Building lays out the instance's tables (vertex buffers, meshes and one index buffer,
// bone remap, bone matrices and per-bone bounds, volumes, user data, parts with their material constants,
// nodes, draw lists), binds the effects by name and gives the model its texture set: one texture handle per
// texture name, found among the loaded textures or loaded from "%s%s.dds", then "%s%s.tga", else the
// engine's error texture. Instances may also be created pending and built when their file has loaded.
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
constexpr uint32_t kModelAlwaysLists = 1u << 1;
constexpr uint32_t kModelStripIndices = 1u << 10;   // every mesh draws its strip, with restart indices
constexpr uint32_t kModelVolumeExtra = 1u << 11;
constexpr uint32_t kModelDrawPassBit = 1u << 12;    // draw lists: flags bit 26 moves a part to the second half
constexpr uint32_t kModelDrawSecondary = 1u << 13;  // draw lists: the secondary value picks the odd list
constexpr uint32_t kModelBoneBounds = 1u << 14;
constexpr uint32_t kModelAsync = 1u << 25;
constexpr uint32_t kModelExtraBlockBytes = 128;
// Material flags: bit 3 + g makes texture slot g a sprite sheet; the build sets bit 30 when extension A's
// factor vectors (zero components read as 1.0) are not all 1.0.
constexpr uint32_t kMaterialSheetSlot0 = 1u << 3;
constexpr uint32_t kMaterialScaledFactors = 1u << 30;
constexpr uint32_t kErrorTextureHandle = 4;  // "<error_white>"
constexpr size_t kModelPathChars = 260;      // texture folder (at most 259 characters) and file paths

// Header fields of prepared model data that the instance reads (offsets self-relative from their field).
constexpr uint32_t kGmdMagic = 0x4D475347;  // "GSGM"
constexpr uint32_t kGmdHeaderBytes = 256;
constexpr uint32_t kGmdMinimumVersion = 0x10008;
constexpr uint32_t kGmdModelName = 16;  // the model name key: 16-bit sum, then 30 name bytes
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
constexpr uint32_t kGmdObjectTable = 56;
constexpr uint32_t kGmdColourTable = 80;
constexpr uint32_t kGmdVertexBufferTable = 96;
constexpr uint32_t kGmdVertexData = 104;
constexpr uint32_t kGmdIndexData = 136;
constexpr uint32_t kGmdObjectMeshLists = 144;
constexpr uint32_t kGmdPaletteLists = 152;
constexpr uint32_t kGmdValueTable = 216;
constexpr uint32_t kGmdModelFlags = 252;
constexpr uint32_t kGmdWidePalettes = 1u << 31;  // model flags: the palette lists hold 16-bit entries
constexpr uint32_t kGmdObjectParamVersion = 0x1000C;
constexpr uint32_t kGmdParamP2Version = 0x1000E;
constexpr uint32_t kGmdParamP3Version = 0x40002;
constexpr uint32_t kGmdParamP4Version = 0x3000C;
constexpr uint16_t kIndexRestart = 0xFFFF;
constexpr uint32_t kModelDrawLists = 16;

// Prepared model data in memory, read through bounds-checked table look-ups.
struct cgs_gmd_view {
    const uint8_t* data;
    size_t size;
    // The packed palette table made by palette packing: read (as 16-bit entries) in place of the data's
    // palette lists when set.
    const uint8_t* packed_palettes = nullptr;
    uint32_t packed_palette_bytes = 0;

    // 0 when the data is prepared "GSGM" data of a supported version with a whole header, else E_FAIL.
    int32_t validate() const;
    const gs_name_key& name_key() const;
    uint32_t version() const;
    // The table whose offset field is at header byte `field`: its count, and its first element when
    // count x element bytes lie inside the data. False when the table runs outside the data; an absent
    // table (offset 0) is empty.
    bool table(uint32_t field, uint32_t element_bytes, const uint8_t** first, uint32_t* count) const;
    // A block whose offset field is at header byte `field` and whose size in bytes follows it: false when
    // it runs outside the data; an absent block is empty.
    bool block(uint32_t field, const uint8_t** first, uint32_t* size) const;
    // The data from the offset field at header byte `field` to the end (the vertex data); empty when absent.
    bool tail(uint32_t field, const uint8_t** first, size_t* size) const;
};

struct cgs_model;
struct cgs_name_table;
struct cgs_effect;
struct cgs_uv_anim;
struct cgs_uv_anim_desc;
struct cgs_vertex_buffer;
struct cgs_index_buffer;
struct mesh_attribute;
struct cgs_async_resource_mesh;
struct gs_model_draw_tables;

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
    mesh_attribute* attribute;   // the shared constant block of the material's parameters
    uint16_t textures[8];        // texture index of each slot in use (0x7FFF or more: empty)
    uint8_t parameters[3];       // material bytes P0, P1, P2
    uint8_t blend_group;         // P1 bits 0-1
    float values[4];             // extension B's last four half floats (0 without it)
    float p2_scaled;             // P2 / 32 (0 before version 0x1000E)
    float p4;                    // extension A's parameter P4 (0 before version 0x3000C)
    uint16_t shader;             // index into the shader (effect) name table; checked by its readers
    uint16_t reserved;
    uint32_t alpha_ref;          // alpha-test reference (0 = none); set by the code that builds the model
};

// A mesh of the instance: its values from the data and the index range it draws in the instance's index
// buffer (topology 4 triangle list, 5 triangle strip).
struct cgs_model_mesh {
    uint16_t index;
    uint16_t material;
    uint16_t vertex_buffer;
    uint16_t node;
    uint32_t vertex_count;
    uint32_t value;              // copied from the data
    uint32_t base_vertex;
    uint32_t lowest_index;
    uint32_t index_count;
    uint32_t first_index;        // running sum over the meshes
    uint8_t topology;
    uint8_t unused[3];
    cgs_model* model;
    // The mesh's palette record in the bone remap table, or null: a plain list (count, then bones) or a
    // window of the packed palette (see gmd_palette_bones).
    const uint8_t* bone_remap;
};

// A bounding volume: its object id and node, its mesh list in the user data, and sphere (centre, radius),
// half extents and orientation.
struct cgs_model_volume {
    uint16_t id;
    uint16_t node;
    uint32_t attribute;          // record offset 8 as stored: a byte offset into the value table (unchecked)
    const uint8_t* user_data;
    float bounds[3][4];
};

// One of the 16 draw lists: the parts drawn in one blend group and pass.
struct cgs_model_draw_list {
    uint32_t count;
    int32_t index_offset;        // from this header to its part indices
    int64_t model_offset;        // from this header back to the instance, in 4-byte units
    uint8_t info[4];             // blend group, list bit 0, list bit 3 (without / with creation flag bit 12)
    uint32_t unused;

    const uint16_t* parts() const {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(this) + index_offset);
    }
    cgs_model* model() const {
        return reinterpret_cast<cgs_model*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(this)) +
                                            model_offset * 4);
    }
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

// Hooks of the graphics context's resource callback table that the model code calls (stored there with
// gs_set_callback as gs_resource_callback and called through these types): entry 2 before a build,
// entry 0 after a successful build, entry 1 at the start of an instance's destruction.
constexpr uint32_t kGsHookModelCreated = 0;
constexpr uint32_t kGsHookModelDestroy = 1;
constexpr uint32_t kGsHookModelPreBuild = 2;
using cgs_model_prebuild_hook = void (*)(cgs_model* model, const void* data, uint32_t flags, const char* folder);
using cgs_model_created_hook = void (*)(cgs_model* model, const void* data, uint32_t flags);
using cgs_model_destroy_hook = void (*)(cgs_model* model);
// The table entry of a model hook: gs_set_callback(kGsHookModelCreated, gs_model_hook_entry(hook)).
template <typename Hook>
gs_resource_callback gs_model_hook_entry(Hook hook) {
    return reinterpret_cast<gs_resource_callback>(reinterpret_cast<void (*)()>(hook));
}

// Asynchronous states of an instance.
constexpr uint32_t kModelReady = 0;
constexpr uint32_t kModelLoading = 1;
constexpr uint32_t kModelFailed = 2;
// Called once when an asynchronous instance has settled: result 1 ready, -1 failed.
using cgs_model_callback = void (*)(int32_t result, cgs_model* model, void* argument);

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
    // Per bone: bit 0 push the matrix stack before the node, bit 1 pop it after the node; with both set
    // the node pushes, then pops.
    uint8_t* bone_flags;
    cgs_name_table* node_names;  // absent with creation flag bit 8
    void* node_block;
    cgs_model_part* parts;
    uint32_t part_count;

    // Geometry tables, one allocation (geometry_block). A geometry-less instance keeps only the group
    // table, the volumes, the bone matrices and the user data.
    void* geometry_block;
    uint32_t geometry_block_size;
    cgs_vertex_buffer** vertex_buffers;
    uint32_t vertex_buffer_count;
    cgs_model_mesh* meshes;
    uint32_t mesh_count;
    cgs_index_buffer* index_buffer;
    uint32_t index_count;
    uint16_t* group_table;
    uint32_t group_count;
    uint8_t* bone_remap;         // the palette lists as stored (8-bit, or 16-bit with width 2), or the packed table
    uint32_t bone_remap_count;   // entries
    uint32_t bone_remap_width;
    float (*bone_matrices)[4][4];  // only with a bone remap table
    uint32_t bone_matrix_count;
    cgs_model_volume* volumes;
    uint32_t volume_count;
    float (*volume_extra)[4];    // creation flag bit 11
    uint8_t* user_data;
    uint32_t user_data_size;
    float (*bone_bounds)[2][4];  // creation flag bit 14: (centre, radius), (half extents, 1) per bone
    cgs_model_draw_list* draw_lists;  // 16 lists
    uint32_t async_state;
    cgs_async_resource_mesh* async_resource;
    // The model loader's result table (one public texture id per texture), owned by the instance; its
    // address is also kept at the start of the first extra block when there is one.
    uint32_t* loader_results;
    // Set by the code that builds the model (the file has no field for them): the model kind (2 = a stage
    // model) and the shadow-shader selector (non-zero picks the second caster shader pair).
    uint16_t kind;
    uint16_t shadow_selector;
    // The model's value entries, 8 bytes each with the entry's start value (a float) in the first 4, and
    // their count. The model data has no table for them either: code that builds the model gives them
    // (the pre-build hook runs before the tables); the creation hook starts each run-time value from them.
    const uint8_t* value_entries;
    uint16_t value_count;
    // What the model draw loops read, built by the creation hook (engine/gs/model_draw_records.h); null
    // without it. The image size is that of the model data the build ran on, for the hook's checks.
    gs_model_draw_tables* draw_tables;
    size_t image_size;

    // The n-th extra 128-byte block asked for by creation flag bits 20-23, or null.
    void* extra_block(uint32_t n);
    void set_release_callback(cgs_model_release_callback callback) { release_callback = callback; }

    // Resolves every effect name of the model data; E_FAIL when one has no effect.
    int32_t bind_effects(const cgs_gmd_view& data);
    // Builds the texture set from the model data (texture folder, creation flags bits 3, 4, 28-31). With
    // `later` only the error textures of flag bit 3 are set; the other slots stay 0 for a background load.
    int32_t bind_textures(const cgs_gmd_view& data, const char* folder, bool later = false);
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
    // Lays out the geometry block and copies the group table, user data, bone remap and bone matrices.
    int32_t build_geometry_tables(const cgs_gmd_view& data);
    // One vertex-buffer object per vertex-buffer entry.
    int32_t build_vertex_buffers(const cgs_gmd_view& data);
    // The mesh records and their index ranges (and, with creation flag bit 14, the per-bone bounds).
    int32_t build_meshes(const cgs_gmd_view& data);
    // Every mesh's selected indices in one index buffer.
    int32_t build_index_buffer(const cgs_gmd_view& data);
    int32_t build_volumes(const cgs_gmd_view& data);
    // Sorts the parts into the 16 draw lists by blend group and pass.
    int32_t build_draw_lists();
    // Runs the whole table build (hooks, tables, bounds) into an instance that holds its flags.
    int32_t build_tables(const cgs_gmd_view& data, const char* folder, bool textures_later = false);
    // Builds a new instance: stores the flags and the model data's name key, takes a model-table slot
    // (E_FAIL when none is free), builds the tables and enters the instance into its category's name tree.
    // On failure the caller drops the instance (its destroy hook runs before its contents go).
    int32_t build(const cgs_gmd_view& data, const char* folder, uint32_t flags);
    // The completion of an asynchronous load: builds the pending instance from the loaded model data with
    // the texture folder of its load, its slot, key and tree node kept; while the load is pending the
    // texture slots are left to its background texture reads.
    static int32_t build_from_buffer(cgs_model* model, const void* data, size_t size, uint32_t flags);
    // Gives the instance's model-table slot back and takes it out of its name tree (the caller holds the
    // model lock).
    void destroy();
    // The number of nodes in the node's subtree (itself included); nodes are in depth-first order.
    uint32_t subtree_size(uint32_t node) const;
    // One bit per bone (bit n & 31 of word n / 32): for every name found, the bit of its node index is
    // set, or cleared with invert; other bits stay. E_FAIL when the mask is shorter than
    // ((bones + 31) / 32) x 4 bytes.
    int32_t node_mask(uint32_t* mask, uint32_t mask_bytes, const gs_name_key* names, uint32_t count,
                      bool invert) const;
    void get_info(cgs_model_info* out) const;
    // Releases the asynchronous resource, texture handles, effects, parts with their parameter blocks and
    // UV-animation sets, the name table, index buffer, vertex buffers and the table blocks.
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
// The model table and name trees (under the model lock, which these take): a free slot for the instance,
// its handle set (0, or E_FAIL when the table is full); the instance entered into its category's name
// tree unless its key is empty (false when a model of that key is there already).
int32_t gs_model_table_alloc(cgs_model* model);
bool gs_model_tree_insert(cgs_model* model);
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

// Asynchronous creation: a found instance of the key gains a reference and the callback is attached to its
// pending load (or run at once when it has settled); else a new instance starts loading the path.
cgs_model* cgs_model_find_or_create_async(const gs_name_key& key, const char* path, const char* folder,
                                          uint32_t flags, cgs_model_callback callback, void* argument);
// A new pending instance: it takes a model-table slot, keeps the key (and enters the name tree when the key
// is not empty) and starts its mesh resource; null when no slot is free. A read that cannot start settles
// the instance as failed at once (the callback is told).
cgs_model* cgs_model_create_async(const gs_name_key& key, const char* path, const char* folder, uint32_t flags,
                                  cgs_model_callback callback, void* argument);
// cgs_model_load with creation flag bit 25 and a callback loads asynchronously (an existing instance is then
// still found through cgs_model_find_or_create_async, which reports to the callback).
cgs_model* cgs_model_load(const char* path, const char* folder, uint32_t flags, cgs_model_callback callback,
                          void* argument);

}  // namespace vqd
