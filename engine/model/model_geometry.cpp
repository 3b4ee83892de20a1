// The geometry tables of a model instance: vertex-buffer objects, meshes with their index ranges, the one
// index buffer, the bone remap and bone matrices, volumes, user data, the group table, per-bone bounds and
// the draw lists. Every offset, index and count read from the model data is checked before it is used.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "engine/base/half_float.h"
#include "engine/gs/gpu_buffer.h"
#include "engine/model/model_instance.h"
#include "engine/model/model_bytes.h"
#include "engine/model/model_prepare.h"
#include "engine/model/model_vertex_buffer.h"

namespace vqd {

namespace {

using model_bytes::load;
using model_bytes::low16;
using model_bytes::round64;

// Returned when the geometry block or the gathered index array cannot be allocated, so a caller
// can tell that from kGsFail, which the failed data checks return.
constexpr int32_t kOutOfMemory = int32_t(0x8007000E);
constexpr uint32_t kMeshBytes = 64;
constexpr uint32_t kObjectBytes = 64;
constexpr uint32_t kVertexBufferBytes = 32;
constexpr uint32_t kBoneMatrixBytes = 64;
// These share their numbering with gmd_mesh_topology: select_range stores either source in the
// same field, and the restart handling compares that field with kTopologyStrip.
constexpr uint8_t kTopologyList = 4;
constexpr uint8_t kTopologyStrip = 5;

// Tables of the geometry block, each on a 64-byte boundary.
struct geometry_layout {
    // Byte offsets from the start of the block, not pointers: the whole layout is summed before
    // the one allocation is made.
    size_t vertex_buffers = 0, meshes = 0, group_table = 0, bone_remap = 0, volumes = 0, volume_extra = 0,
           user_data = 0, bone_matrices = 0, bone_bounds = 0, draw_lists = 0, total = 0;
    // Reserves a table and returns its offset. Three 8-byte pointers take 24 bytes, rounded to 64,
    // so the next table starts at 64. A table of zero bytes takes no room and shares its offset
    // with the one after it, so its count, not its address, tells that it is empty.
    size_t add(size_t bytes) {
        const size_t at = total;
        total += round64(bytes);
        return at;
    }
};

// The index range a mesh draws from the data's index list: the triangle list when lists are asked for or
// it is the shorter one, else the strip (ties go to the strip).
struct index_range {
    // Counted in indices, from the start of the data's index list; a mesh's place in the finished
    // index buffer is a separate number, worked out in build_meshes.
    uint32_t first, count;
    uint8_t topology;
};

// With build flag 0x400 every mesh draws its strip (its list when lists are forced).
index_range select_range(const uint8_t* mesh, uint32_t flags) {
    // build_meshes and build_index_buffer both call this for the same mesh and must get the same
    // range. The build flags and the forced-lists setting therefore must not change between the
    // two, or indices would be copied to places sized for another range.
    const bool forced = gmd_force_triangle_lists();
    if (flags & kModelStripIndices)
        return {gmd_mesh_strip_first_index(mesh, forced), gmd_mesh_strip_index_count(mesh, forced),
                forced ? kTopologyList : kTopologyStrip};
    const bool lists = (flags & kModelAlwaysLists) != 0;
    return {gmd_mesh_first_index(mesh, lists, forced), gmd_mesh_index_count(mesh, lists, forced),
            uint8_t(gmd_mesh_topology(mesh, lists, forced))};
}

// Strips drawn back to back are separated by a restart index.
bool strip_restart_after(const index_range& r, uint32_t flags) {
    return (flags & kModelStripIndices) != 0 && r.topology == kTopologyStrip;
}

// Where a vertex keeps what the per-bone bounds read, from its 64-bit format word.
struct vertex_reader {
    uint32_t stride = 0;
    uint32_t position_count = 0;
    bool position_half = false;
    uint32_t weight_offset = 0, weight_count = 0, weight_encoding = 0;
    uint32_t index_offset = 0;
    bool has_indices = false;

    // Fields lie in the order position, weights, bone indices, so each offset is the sum of the
    // sizes before it. Format 0x3C3 gives 3 float positions (12 bytes), 4 weights in encoding 3
    // (one byte each, 4 in all) and the index bit set: weights start at 12, bone indices at 16.
    explicit vertex_reader(uint64_t format, uint32_t vertex_stride) : stride(vertex_stride) {
        position_count = format & 7;
        position_half = (format >> 3) & 1;
        weight_offset = position_count * (position_half ? 2 : 4);
        weight_count = (format >> 4) & 7;
        weight_encoding = (format >> 7) & 3;
        const uint32_t weight_bytes =
            weight_count == 0 ? 0 : weight_encoding == 3 ? 4 : weight_count * (weight_encoding == 1 ? 2 : 4);
        index_offset = weight_offset + weight_bytes;
        has_indices = (format >> 9) & 1;
    }
    void position(const uint8_t* v, float out[3]) const {
        // Components the format does not store stay zero, and a fourth one is ignored.
        out[0] = out[1] = out[2] = 0.0f;
        for (uint32_t i = 0; i < position_count && i < 3; ++i)
            out[i] = position_half ? half_to_float(load<uint16_t>(v + 2 * i)) : load<float>(v + 4 * i);
    }
    float weight(const uint8_t* v, uint32_t i) const {
        // A weight past the stored ones reads as zero, which is what ends the bone loop in
        // build_meshes for a vertex with fewer than four weights.
        if (i >= weight_count) return 0.0f;
        const uint8_t* w = v + weight_offset;
        // Byte weights map 0-255 to 0-1, so 51 becomes 0.2.
        if (weight_encoding == 3) return float(w[i]) / 255.0f;
        if (weight_encoding == 1) return half_to_float(load<uint16_t>(w + 2 * i));
        return load<float>(w + 4 * i);
    }
};

// p.x row0 + p.y row1 + p.z row2 + row3: a model-space position in the bone's space.
void to_bone_space(const float (&m)[4][4], const float p[3], float out[3]) {
    for (int c = 0; c < 3; ++c) out[c] = p[0] * m[0][c] + p[1] * m[1][c] + p[2] * m[2][c] + m[3][c];
}

}  // namespace

// With an entry size of one, the entry count that table gives back is the length in bytes.
bool cgs_gmd_view::block(uint32_t field, const uint8_t** first, uint32_t* bytes) const {
    return table(field, 1, first, bytes);
}

// For data whose length the header does not give: the range runs from the start to the end of the
// file. The offset counts from the header field itself, so field 32 with offset 100 starts at byte
// 132, and a file of 1,000 bytes leaves 868.
bool cgs_gmd_view::tail(uint32_t field, const uint8_t** first, size_t* bytes) const {
    *first = nullptr;
    *bytes = 0;
    if (size < kGmdHeaderBytes || field + 4 > kGmdHeaderBytes) return false;
    const int32_t offset = load<int32_t>(data + field);
    // A zero offset means the data is absent. That is a success with a null pointer and no bytes,
    // so a caller has to look at the size as well as the result.
    if (offset == 0) return true;
    // The sum is made in 64 bits so that a negative or very large offset cannot wrap round into
    // the file.
    const int64_t start = int64_t(field) + offset;
    if (start < 0 || uint64_t(start) > size) return false;
    *first = data + start;
    *bytes = size - size_t(start);
    return true;
}

// Runs before the other build steps, which fill the tables laid out here. It works in two passes
// over one list of tables: the first adds up offsets, the second points the members into a single
// block and copies what needs no further work.
int32_t cgs_model::build_geometry_tables(const cgs_gmd_view& data) {
    const bool geometry = (flags & kModelGeometryLess) == 0;
    const uint8_t *vb, *meshes_in, *groups, *remap, *objects, *user, *bones, *materials;
    uint32_t vb_total, mesh_total, group_total, remap_bytes, object_total, user_bytes, bone_total, material_total;
    // Every table is looked up before anything is allocated, so data that fails here leaves the
    // instance's members as they were.
    if (!data.table(kGmdVertexBufferTable, kVertexBufferBytes, &vb, &vb_total) ||
        !data.table(kGmdMeshTable, kMeshBytes, &meshes_in, &mesh_total) ||
        !data.table(kGmdValueTable, 2, &groups, &group_total) || !data.block(kGmdPaletteLists, &remap, &remap_bytes) ||
        !data.table(kGmdObjectTable, kObjectBytes, &objects, &object_total) ||
        !data.block(kGmdObjectMeshLists, &user, &user_bytes) ||
        !data.table(kGmdBoneTable, kBoneMatrixBytes, &bones, &bone_total) ||
        !data.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &material_total))
        return kGsFail;
    uint32_t width = (load<uint32_t>(data.data + kGmdModelFlags) & kGmdWidePalettes) ? 2 : 1;
    // Packed palettes replace the file's own lists and are two bytes wide whatever the model flag
    // says. An odd last byte is dropped, since it cannot make a whole entry.
    if (data.packed_palettes != nullptr) {
        remap = data.packed_palettes;
        remap_bytes = data.packed_palette_bytes & ~1u;
        width = 2;
    }
    const bool has_remap = remap_bytes != 0;
    // Zero counts make the tables sized by them empty. Volumes, user data, the group table and the
    // bone matrices are still built for a model without geometry.
    if (!geometry) vb_total = mesh_total = material_total = 0;

    geometry_layout l;
    l.vertex_buffers = l.add(size_t(vb_total) * sizeof(cgs_vertex_buffer*));
    l.meshes = l.add(size_t(mesh_total) * sizeof(cgs_model_mesh));
    l.group_table = l.add(size_t(group_total) * 2);
    l.bone_remap = l.add(geometry ? remap_bytes : 0);
    l.volumes = l.add(size_t(object_total) * sizeof(cgs_model_volume));
    l.volume_extra = l.add((flags & kModelVolumeExtra) ? size_t(object_total) * 16 : 0);
    l.user_data = l.add(user_bytes);
    l.bone_matrices = l.add(has_remap ? size_t(bone_total) * kBoneMatrixBytes : 0);
    l.bone_bounds = l.add(geometry && has_remap && (flags & kModelBoneBounds) ? size_t(bone_total) * 32 : 0);
    // The headers come first and the part numbers follow. Four bytes for each material hold two
    // 16-bit numbers, because build_draw_lists can enter one part in two lists.
    l.draw_lists = l.add(geometry ? kModelDrawLists * sizeof(cgs_model_draw_list) + size_t(material_total) * 4 : 0);
    if (l.total == 0) return 0;

    auto* base = static_cast<uint8_t*>(g_gs_context->current_allocator->allocate(l.total, 64));
    if (base == nullptr) return kOutOfMemory;
    // Later steps lean on these zeros: a mesh without a palette keeps a null bone_remap, a volume
    // without a mesh list keeps null user_data, and volume_extra stays zero for versions that do
    // not store it.
    std::memset(base, 0, l.total);
    geometry_block = base;
    geometry_block_size = uint32_t(l.total);
    vertex_buffers = reinterpret_cast<cgs_vertex_buffer**>(base + l.vertex_buffers);
    meshes = reinterpret_cast<cgs_model_mesh*>(base + l.meshes);
    group_table = reinterpret_cast<uint16_t*>(base + l.group_table);
    group_count = group_total;
    if (group_total != 0) std::memcpy(group_table, groups, size_t(group_total) * 2);
    if (geometry && has_remap) {
        bone_remap = base + l.bone_remap;
        bone_remap_width = width;
        bone_remap_count = remap_bytes / width;
        std::memcpy(bone_remap, remap, remap_bytes);
    }
    volumes = reinterpret_cast<cgs_model_volume*>(base + l.volumes);
    if (flags & kModelVolumeExtra) volume_extra = reinterpret_cast<float(*)[4]>(base + l.volume_extra);
    // user_data stays null when the block is empty, and build_volumes takes that as the sign to
    // skip the mesh lists.
    if (user_bytes != 0) {
        user_data = base + l.user_data;
        user_data_size = user_bytes;
        std::memcpy(user_data, user, user_bytes);
    }
    if (has_remap && bone_total != 0) {
        bone_matrices = reinterpret_cast<float(*)[4][4]>(base + l.bone_matrices);
        bone_matrix_count = bone_total;
        std::memcpy(bone_matrices, bones, size_t(bone_total) * kBoneMatrixBytes);
    }
    // The boxes start inside out, lowest at FLT_MAX and highest at -FLT_MAX, so the first vertex
    // sets both ends. A box still inside out after build_meshes belongs to a bone that no vertex
    // reached.
    if (geometry && has_remap && (flags & kModelBoneBounds) && bone_total != 0) {
        bone_bounds = reinterpret_cast<float(*)[2][4]>(base + l.bone_bounds);
        for (uint32_t b = 0; b < bone_total; ++b)
            for (int c = 0; c < 4; ++c) bone_bounds[b][0][c] = FLT_MAX, bone_bounds[b][1][c] = -FLT_MAX;
    }
    if (geometry) draw_lists = reinterpret_cast<cgs_model_draw_list*>(base + l.draw_lists);
    return 0;
}

// Fills the pointer array that build_geometry_tables reserved, which has room only in a model with
// geometry. It must come before build_meshes, which checks each mesh against vertex_buffer_count
// and takes its stride from these objects.
int32_t cgs_model::build_vertex_buffers(const cgs_gmd_view& data) {
    const uint8_t* entries;
    uint32_t count;
    if (!data.table(kGmdVertexBufferTable, kVertexBufferBytes, &entries, &count)) return kGsFail;
    for (uint32_t i = 0; i < count; ++i) {
        cgs_vertex_buffer* b = cgs_model_vertex_buffer_create(data, i, flags);
        if (b == nullptr) return kGsFail;
        b->model = this;
        vertex_buffers[i] = b;
        // Raised one at a time, so that after a failure the count covers just the slots that hold
        // a buffer.
        vertex_buffer_count = i + 1;
    }
    return 0;
}

// Fills one mesh per entry, gives each its place in the joint index buffer and, when bone bounds
// are wanted, gathers them from the vertices. It needs the tables and vertex buffers in place, and
// build_index_buffer in turn relies on the ranges checked here.
int32_t cgs_model::build_meshes(const cgs_gmd_view& data) {
    const uint8_t *entries, *indices, *vb_entries, *vertex_data, *nodes_in, *materials;
    uint32_t count, index_total, vb_total, node_total, material_total;
    size_t vertex_bytes;
    if (!data.table(kGmdMeshTable, kMeshBytes, &entries, &count) ||
        !data.table(kGmdIndexData, 2, &indices, &index_total) ||
        !data.table(kGmdVertexBufferTable, kVertexBufferBytes, &vb_entries, &vb_total) ||
        !data.tail(kGmdVertexData, &vertex_data, &vertex_bytes) ||
        !data.table(kGmdNodeTable, kGmdNodeBytes, &nodes_in, &node_total) ||
        !data.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &material_total))
        return kGsFail;
    // Counts indices in the joint buffer, in 64 bits so that the limit test below sees an overflow
    // instead of a wrapped value.
    uint64_t running = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + size_t(i) * kMeshBytes;
        cgs_model_mesh& m = meshes[i];
        m.index = low16(e);
        m.material = low16(e + 4);
        m.vertex_buffer = low16(e + 8);
        m.node = low16(e + 48);
        m.vertex_count = load<uint32_t>(e + 12);
        m.value = load<uint32_t>(e + 52);
        m.base_vertex = load<uint32_t>(e + 56);
        m.lowest_index = load<uint32_t>(e + 60);
        m.model = this;
        if (m.vertex_buffer >= vertex_buffer_count || m.material >= material_total) return kGsFail;
        const index_range r = select_range(e, flags);
        // Summed in 64 bits, so a large start and count cannot wrap to a small number and pass.
        if (uint64_t(r.first) + r.count > index_total) return kGsFail;
        m.index_count = r.count;
        m.first_index = uint32_t(running);
        m.topology = r.topology;
        // Room for the restart index is counted here and filled in build_index_buffer. Two strips
        // of 5 and 4 indices start at 0 and 6 and end at 11: the last strip gets a restart too.
        running += uint64_t(r.count) + (strip_restart_after(r, flags) ? 1 : 0);
        if (running > 0xFFFFFFFFu) return kGsFail;
        // The mesh's palette: a list of the table's width, or a window of the packed palette.
        const uint8_t* palette = nullptr;
        uint32_t palette_count = 0;
        // A mesh with a palette reaches its bones through it, and its node number is not checked
        // here. A mesh without one must name a node that exists.
        if (load<uint32_t>(e + 40) != 0) {
            const uint32_t offset = load<uint32_t>(e + 44);
            if (!gmd_palette_bones(bone_remap, bone_remap_count, bone_remap_width, offset, &palette, &palette_count))
                return kGsFail;
            m.bone_remap = bone_remap + offset;
        } else if (m.node >= node_total) {
            return kGsFail;
        }
        // Counted before the bounds are gathered, as the mesh itself is complete by now.
        mesh_count = i + 1;
        if (bone_bounds == nullptr) continue;

        // Widen each bone's box by every vertex the mesh's indices name, in that bone's space.
        const uint8_t* vb = vb_entries + size_t(m.vertex_buffer) * kVertexBufferBytes;
        const vertex_reader reader(load<uint64_t>(vb + 8), vertex_buffers[m.vertex_buffer]->stride);
        const uint8_t* vertices = vertex_data + load<uint32_t>(vb + 16);
        const uint32_t vertex_total = load<uint32_t>(vb + 4);
        // Turns a bone number stored in a vertex into an index into bone_matrices, through the
        // mesh's palette if it has one. Both steps are range checked, and false makes the whole
        // build fail.
        auto bone_of = [&](uint32_t local, uint32_t* bone) {
            if (m.bone_remap != nullptr) {
                if (local >= palette_count) return false;
                local = bone_remap_width == 2 ? load<uint16_t>(palette + 2 * local) : palette[local];
            }
            if (local >= bone_matrix_count) return false;
            *bone = local;
            return true;
        };
        // Walking the indices rather than the vertex buffer leaves out vertices this mesh does not
        // draw. A vertex named several times does no harm, since widening a box by the same point
        // again changes nothing.
        for (uint32_t k = 0; k < r.count; ++k) {
            const uint16_t index = load<uint16_t>(indices + 2 * (size_t(r.first) + k));
            // Only in a strip is this value a separator; in a list it is an ordinary index and
            // goes through the range check.
            if (index == kIndexRestart && r.topology == kTopologyStrip) continue;
            // Indices are relative to the mesh's base vertex: base 100 and index 5 name vertex
            // 105. The 64-bit sum cannot wrap past the check.
            const uint64_t vertex = uint64_t(m.base_vertex) + index;
            if (vertex >= vertex_total) return kGsFail;
            const uint8_t* v = vertices + vertex * reader.stride;
            float p[3];
            reader.position(v, p);
            uint32_t bones_of_vertex[4], n = 0;
            if (reader.has_indices && reader.weight_count != 0) {
                // Skinned: up to four weighted bones, stopping at the first zero weight.
                for (uint32_t j = 0; j < 4; ++j) {
                    // Stopping before the lookup matters: the index bytes behind unused weights
                    // are never read, so whatever they hold cannot fail the build.
                    if (reader.weight(v, j) == 0.0f) break;
                    if (!bone_of(v[reader.index_offset + j], &bones_of_vertex[n])) return kGsFail;
                    ++n;
                }
            } else if (reader.has_indices) {
                // Rigidly bound: the vertex names its own bone.
                if (!bone_of(v[reader.index_offset], &bones_of_vertex[n])) return kGsFail;
                ++n;
            } else if (m.node < bone_matrix_count) {
                // Without bone indices the mesh's node number serves directly as the bone number.
                // When it is beyond the bone matrices the vertex widens no box, and that is not an
                // error.
                bones_of_vertex[n++] = m.node;
            }
            for (uint32_t j = 0; j < n; ++j) {
                const uint32_t b = bones_of_vertex[j];
                float q[3];
                to_bone_space(bone_matrices[b], p, q);
                for (int c = 0; c < 3; ++c) {
                    bone_bounds[b][0][c] = std::fmin(bone_bounds[b][0][c], q[c]);
                    bone_bounds[b][1][c] = std::fmax(bone_bounds[b][1][c], q[c]);
                }
            }
        }
    }
    // Includes the restart indices, so it can be larger than the sum of the meshes' own counts.
    index_count = uint32_t(running);
    if (bone_bounds != nullptr) {
        // A box becomes (centre, radius) and (half extents, 1); a bone no vertex touched gets zeros.
        for (uint32_t b = 0; b < bone_matrix_count; ++b) {
            float(&bb)[2][4] = bone_bounds[b];
            // Comparing one axis is enough, because a vertex widens all three together.
            if (bb[0][0] > bb[1][0]) {
                std::memset(bb, 0, sizeof bb);
                continue;
            }
            float centre[3], half[3];
            // An axis from -1 to 3 gives centre 1 and half extent 2. Both are worked out into
            // locals first, because the results overwrite the lowest and highest corners they are
            // made from.
            for (int c = 0; c < 3; ++c) centre[c] = (bb[0][c] + bb[1][c]) * 0.5f, half[c] = (bb[1][c] - bb[0][c]) * 0.5f;
            // The radius is half the box's diagonal, so the sphere encloses the box: half extents
            // 2, 3 and 6 give 7.
            const float radius = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
            bb[0][0] = centre[0], bb[0][1] = centre[1], bb[0][2] = centre[2], bb[0][3] = radius;
            bb[1][0] = half[0], bb[1][1] = half[1], bb[1][2] = half[2], bb[1][3] = 1.0f;
        }
    }
    return 0;
}

// Gathers the chosen range of every mesh into one array and makes a single buffer from it. It has
// to follow build_meshes, which set first_index and checked the ranges; they are not checked again
// here. A model with nothing to draw gets no buffer and still succeeds.
int32_t cgs_model::build_index_buffer(const cgs_gmd_view& data) {
    if (index_count == 0) return 0;
    const uint8_t *entries, *indices;
    uint32_t count, index_total;
    // A differing count would mean that some mesh has no checked range or place yet.
    if (!data.table(kGmdMeshTable, kMeshBytes, &entries, &count) ||
        !data.table(kGmdIndexData, 2, &indices, &index_total) || count != mesh_count)
        return kGsFail;
    // The buffer is made in whole 4-byte units: an odd count is read with one index of padding.
    std::vector<uint16_t> gathered;
    try {
        // 11 indices become 12 elements and 12 stay 12. Resizing zeroes the array, so the padding
        // index is 0; the buffer is still created with the unpadded count.
        gathered.resize((size_t(index_count) + 1) & ~size_t(1));
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    uint16_t* all = gathered.data();
    for (uint32_t i = 0; i < count; ++i) {
        const index_range r = select_range(entries + size_t(i) * kMeshBytes, flags);
        uint16_t* out = all + meshes[i].first_index;
        if (r.count != 0) std::memcpy(out, indices + size_t(r.first) * 2, size_t(r.count) * 2);
        if (strip_restart_after(r, flags)) out[r.count] = kIndexRestart;
    }
    index_buffer = cgs_index_buffer_create(index_count, kGsKindImmutableIndex, flags & 0xF0000000u, all);
    return index_buffer != nullptr ? 0 : kGsFail;
}

// Fills the volumes from the object table. It needs build_geometry_tables to have run, since the
// mesh lists are read from the instance's own copy of the user data and the volumes keep pointers
// into that copy.
int32_t cgs_model::build_volumes(const cgs_gmd_view& data) {
    const uint8_t *entries, *nodes_in;
    uint32_t count, node_total;
    if (!data.table(kGmdObjectTable, kObjectBytes, &entries, &count) ||
        !data.table(kGmdNodeTable, kGmdNodeBytes, &nodes_in, &node_total))
        return kGsFail;
    const uint32_t version = data.version();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = entries + size_t(i) * kObjectBytes;
        cgs_model_volume& v = volumes[i];
        v.id = low16(e);
        v.node = low16(e + 4);
        v.attribute = load<uint32_t>(e + 8);
        if (v.node >= node_total) return kGsFail;
        if (user_data != nullptr) {
            // The object's mesh list: an entry count, a value, then two values per entry.
            const uint32_t offset = load<uint32_t>(e + 12);
            // The first check makes the four-byte head of the list readable, the second its
            // entries. A list at offset 8 with 3 entries needs 8 + 4 + 12 = 24 bytes of user data.
            if (offset % 2 != 0 || uint64_t(offset) + 4 > user_data_size) return kGsFail;
            const uint16_t entries_in_list = load<uint16_t>(user_data + offset);
            if (uint64_t(offset) + 4 + uint64_t(entries_in_list) * 4 > user_data_size) return kGsFail;
            v.user_data = user_data + offset;
        }
        // Newer data stores all the bounds in one run from byte 16. Older data has only the first
        // two rows, at bytes 32 and 48, and the third is filled in as (0, 0, 0, 1).
        if (version >= kGmdFullBoundsVersion) {
            std::memcpy(v.bounds, e + 16, sizeof v.bounds);
        } else {
            std::memcpy(v.bounds[0], e + 32, 16);
            std::memcpy(v.bounds[1], e + 48, 16);
            const float fourth[4] = {0, 0, 0, 1};
            std::memcpy(v.bounds[2], fourth, 16);
        }
        if (volume_extra != nullptr && version >= kGmdObjectParamVersion)
            std::memcpy(volume_extra[i], nodes_in + size_t(v.node) * kGmdNodeBytes + 112, 16);
        volume_count = i + 1;
    }
    return 0;
}

// Sorts the parts into temporary lists, then packs these one after another behind the headers.
// Within a list the parts keep their order in the parts table.
int32_t cgs_model::build_draw_lists() {
    if (draw_lists == nullptr) return 0;
    // Each part goes to list 2 x blend group + b, or list + 8 with flag bit 12 and material bit 26;
    // without flag bit 12 a part with an extra-pass byte is drawn in list + 8 as well.
    std::vector<uint16_t> lists[kModelDrawLists];
    const bool pass_bit = (flags & kModelDrawPassBit) != 0;
    for (uint32_t i = 0; i < part_count; ++i) {
        const cgs_model_part& p = parts[i];
        const bool odd = (flags & kModelDrawSecondary) ? p.parameters[2] != 0 : (p.material_flags >> 27) & 1;
        // Blend group 2 with the odd bit gives list 5. The second half of the lists, 8 further on,
        // then makes it 13: in place of list 5 when flag bit 12 is set, besides it when not.
        uint32_t list = 2u * p.blend_group + (odd ? 1 : 0);
        if (pass_bit) {
            if ((p.material_flags >> 26) & 1) list += 8;
            lists[list].push_back(uint16_t(i));
        } else {
            lists[list].push_back(uint16_t(i));
            if (p.parameters[0] != 0) lists[list + 8].push_back(uint16_t(i));
        }
    }
    auto* indices = reinterpret_cast<uint16_t*>(draw_lists + kModelDrawLists);
    for (uint32_t l = 0; l < kModelDrawLists; ++l) {
        cgs_model_draw_list& h = draw_lists[l];
        h.count = uint32_t(lists[l].size());
        // Measured in bytes from this header, not from the start of the block, so a reader needs
        // only the header's address to find its part numbers.
        h.index_offset = int32_t(reinterpret_cast<uint8_t*>(indices) - reinterpret_cast<uint8_t*>(&h));
        // Also counted from the header, but in 4-byte units; both addresses are multiples of four,
        // so the division loses nothing.
        h.model_offset = (reinterpret_cast<intptr_t>(this) - reinterpret_cast<intptr_t>(&h)) / 4;
        // The list number is taken apart again: 13 gives blend group 2, odd bit 1 and upper half
        // 1. Which info byte holds the last of these depends on flag bit 12.
        h.info[0] = uint8_t((l >> 1) & 3);
        h.info[1] = uint8_t(l & 1);
        h.info[pass_bit ? 3 : 2] = uint8_t((l >> 3) & 1);
        if (!lists[l].empty()) std::memcpy(indices, lists[l].data(), lists[l].size() * 2);
        // An empty list moves nothing, so its offset equals that of the next list and only its
        // count of zero marks it as empty.
        indices += lists[l].size();
    }
    return 0;
}

}  // namespace vqd
