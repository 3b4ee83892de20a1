// Geometry preparation of prepared model data before a model object is built from it: merging consecutive
// meshes that can be drawn with one call (shared bone palette, one index range), packing all bone palette
// lists into one global palette with 256-entry windows, the choice of each mesh's index range, and the GPU
// memory a model needs. Merging and packing rewrite the data in place; both check every table, range and
// vertex they touch first, and a refused step leaves the data as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

struct cgs_gmd_view;

constexpr uint32_t kPrimitiveTriangleList = 4;
constexpr uint32_t kPrimitiveTriangleStrip = 5;
constexpr uint32_t kMergedRangeCount = 0x7FFFFFFF;  // the range a merged mesh no longer draws
constexpr uint32_t kPaletteWindow = 256;

// The graphics context's force-triangle-list setting (its mesh variant flag, given by the graphics
// configuration; off without a context): every mesh draws its triangle list.
bool gmd_force_triangle_lists();

// Index range of one mesh record without build flag 0x400 (always_lists: build flag 0x2).
uint32_t gmd_mesh_index_count(const uint8_t* mesh, bool always_lists, bool forced);
uint32_t gmd_mesh_first_index(const uint8_t* mesh, bool always_lists, bool forced);
uint32_t gmd_mesh_topology(const uint8_t* mesh, bool always_lists, bool forced);
// With build flag 0x400: the strip (its list when forced), the room it takes in the model's index buffer
// (one more for the restart index unless forced), and its first index in the data.
uint32_t gmd_mesh_strip_index_count(const uint8_t* mesh, bool forced);
uint32_t gmd_mesh_strip_room(const uint8_t* mesh, bool forced);
uint32_t gmd_mesh_strip_first_index(const uint8_t* mesh, bool forced);

// Merges runs of consecutive meshes with equal material, vertex buffer, base vertex and value at 52 whose
// vertices carry packed skins and whose palettes are 8-bit lists. 0 when merged, 1 when there was nothing
// to merge, E_FAIL when the data is refused (a range outside its table, a merged palette over 256 bones,
// a vertex bone outside its list, vertices shared under different palettes): the data is then unchanged.
int32_t gmd_merge_meshes(uint8_t* data, size_t size, bool forced);

// The result of palette packing: the packed table (list records, the zero record, the global palette size
// and the palette) and the widened copy of the file's lists (one 32-bit offset per mesh, then the lists as
// 16-bit values). Both from the graphics context's first allocator.
struct gmd_packed_palettes {
    uint8_t* table = nullptr;
    uint32_t table_bytes = 0;
    uint32_t list_count = 0;
    uint32_t palette_size = 0;  // bones in the global palette
    uint8_t* widened = nullptr;
    uint32_t widened_bytes = 0;
};
// Packs the palettes and rewrites the vertices' blend indices to window-relative values. 0, or E_FAIL with
// the data unchanged and nothing allocated (a list of more than 256 distinct bones, a bone outside its
// list, vertices that are no packed skin or are shared under different lists, a range outside its table).
int32_t gmd_pack_palettes(uint8_t* data, size_t size, gmd_packed_palettes* out);
void gmd_packed_palettes_free(gmd_packed_palettes* packed);

// The bones a mesh's palette record names: a plain list (count, then the bones) or, when the record starts
// with 0, a window of a packed table. False when it runs outside the table of `entries` values of `width`
// bytes.
bool gmd_palette_bones(const uint8_t* table, uint32_t entries, uint32_t width, uint32_t offset, const uint8_t** first,
                       uint32_t* count);

// GPU bytes a model needs: vertex buffers rounded up to 4,096 each, plus 2 x the indices of every mesh's
// largest range (+2), rounded up to 4,096. 0 for data whose tables do not fit.
uint64_t gmd_memory_estimate(const cgs_gmd_view& data);

}  // namespace vqd
