/*
 * Rewrites model data in place so that neighbouring meshes draw as one and bone palettes sit in
 * one packed table, and answers range, palette and size questions about the data. Both rewriting
 * passes open the tables the same way, plan in temporary vectors and run their checks before the
 * first write. Both renumber the blend indices stored in vertices, so vertex ownership is tracked
 * while planning. Merging reads mesh palette offsets as offsets into the 8-bit lists, while
 * packing replaces them with offsets into its own table, so merging has to come first.
 */
#include "engine/model/model_prepare.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/gs/gs_context.h"
#include "engine/model/gmd_format.h"
#include "engine/model/model_bytes.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"

namespace vqd {

namespace {
namespace model_prepare_detail {

using model_bytes::load;

void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Mesh record fields.
constexpr uint32_t kMeshNumber = 0, kMeshMaterial = 4, kMeshVertexBuffer = 8, kMeshVertexCount = 12,
                   kMeshListCount = 16, kMeshListFirst = 20, kMeshThirdCount = 24, kMeshThirdFirst = 28,
                   kMeshStripCount = 32, kMeshStripFirst = 36, kMeshPaletteFlag = 40, kMeshPaletteOffset = 44,
                   kMeshValue = 52, kMeshBaseVertex = 56, kMeshLowestIndex = 60;

// The tables of prepared data that the rewriting steps touch, writable.
struct tables {
    uint8_t* meshes = nullptr;
    uint32_t mesh_count = 0;
    uint8_t* indices = nullptr;
    uint32_t index_count = 0;
    uint8_t* palettes = nullptr;
    uint32_t palette_bytes = 0;
    // Bytes per palette entry, 1 or 2; the count at the head of a list has the same width.
    uint32_t palette_width = 1;
    uint8_t* buffers = nullptr;
    uint32_t buffer_count = 0;
    uint8_t* vertex_data = nullptr;
    size_t vertex_bytes = 0;
    uint8_t* materials = nullptr;
    uint32_t material_count = 0;
    uint8_t* objects = nullptr;
    uint32_t object_count = 0;
    uint8_t* lists = nullptr;
    uint32_t list_bytes = 0;

    uint8_t* mesh(uint32_t i) const { return meshes + size_t(i) * kGmdMeshBytes; }
    uint32_t field(uint32_t i, uint32_t at) const { return load<uint32_t>(mesh(i) + at); }
};

bool open_tables(uint8_t* data, size_t size, tables* t) {
    const cgs_gmd_view v{data, size};
    if (v.validate() != 0) return false;
    const uint8_t *meshes, *indices, *palettes, *buffers, *vertex_data, *materials, *objects, *lists;
    if (!v.table(kGmdMeshTable, kGmdMeshBytes, &meshes, &t->mesh_count) ||
        !v.table(kGmdIndexData, 2, &indices, &t->index_count) || !v.block(kGmdPaletteLists, &palettes, &t->palette_bytes) ||
        !v.table(kGmdVertexBufferTable, kGmdVertexBufferBytes, &buffers, &t->buffer_count) ||
        !v.tail(kGmdVertexData, &vertex_data, &t->vertex_bytes) ||
        !v.table(kGmdMaterialTable, kGmdMaterialBytes, &materials, &t->material_count) ||
        !v.table(kGmdObjectTable, kGmdObjectBytes, &objects, &t->object_count) ||
        !v.block(kGmdObjectMeshLists, &lists, &t->list_bytes))
        return false;
    auto w = [](const uint8_t* p) { return const_cast<uint8_t*>(p); };
    t->meshes = w(meshes), t->indices = w(indices), t->palettes = w(palettes), t->buffers = w(buffers);
    t->vertex_data = w(vertex_data), t->materials = w(materials), t->objects = w(objects), t->lists = w(lists);
    t->palette_width = (load<uint32_t>(data + kGmdModelFlags) & kGmdWidePalettes) ? 2 : 1;
    return true;
}

// A vertex buffer whose vertices carry a packed skin: where its vertices and their weight bytes are.
struct skin_buffer {
    uint8_t* vertices = nullptr;
    uint32_t count = 0;
    uint32_t stride = 0;
    uint32_t weights_at = 0;  // the four blend indices follow the four weight bytes
};

// True only when the format has a packed skin and its vertices lie inside both the buffer's own
// bytes and the vertex data, so callers may index any vertex below count.
bool skin_of(const tables& t, uint32_t vb, skin_buffer* out) {
    if (vb >= t.buffer_count) return false;
    const uint8_t* rec = t.buffers + size_t(vb) * kGmdVertexBufferBytes;
    const uint64_t format = load<uint64_t>(rec + 8);
    if (!vertex_format_packed_skin(format)) return false;
    const uint32_t stride = vertex_format_stride(format);
    const uint32_t count = load<uint32_t>(rec + 4), offset = load<uint32_t>(rec + 16), bytes = load<uint32_t>(rec + 20);
    if (stride == 0 || t.vertex_data == nullptr || uint64_t(offset) + bytes > t.vertex_bytes ||
        uint64_t(count) * stride > bytes)
        return false;
    const uint32_t position = uint32_t(format & kVfPositionCount);
    out->vertices = t.vertex_data + offset;
    out->count = count;
    out->stride = stride;
    // The weights directly follow the position, whose components take 2 bytes as halves or 4 as
    // floats: three floats put the weights at 12 and the indices at 16.
    out->weights_at = (format & kVfPositionHalf) ? 2 * position : 4 * position;
    return true;
}

// The vertices a mesh uses: base vertex + lowest index, vertex count of them, inside its buffer.
bool mesh_vertices(const tables& t, uint32_t mesh, const skin_buffer& skin, uint64_t* first, uint32_t* count) {
    *first = uint64_t(t.field(mesh, kMeshBaseVertex)) + t.field(mesh, kMeshLowestIndex);
    *count = t.field(mesh, kMeshVertexCount);
    // The sum is 64-bit, so large 32-bit fields cannot wrap round to a small end that seems to
    // fit.
    return *first + *count <= skin.count;
}

// A palette list of the data (count, then bones) at a byte offset: false when it runs outside the lists.
bool read_list(const tables& t, uint32_t offset, std::vector<uint16_t>* bones) {
    const uint32_t w = t.palette_width;
    bones->clear();
    if (offset % w != 0 || uint64_t(offset) + w > t.palette_bytes) return false;
    const uint8_t* p = t.palettes + offset;
    const uint32_t n = w == 2 ? load<uint16_t>(p) : p[0];
    // The count takes an entry of its own: a 16-bit list of 3 bones at offset 10 ends at 10 + 2 *
    // 4 = 18, which must not pass palette_bytes.
    if (uint64_t(offset) + uint64_t(w) * (1 + n) > t.palette_bytes) return false;
    for (uint32_t i = 0; i < n; ++i) bones->push_back(w == 2 ? load<uint16_t>(p + 2 * (i + 1)) : p[1 + i]);
    return true;
}

// Every vertex of a buffer belongs to at most one palette: a vertex shared under two would be rewritten
// for both.
struct vertex_owners {
    std::vector<std::vector<int32_t>> by_buffer;
    explicit vertex_owners(uint32_t buffers) : by_buffer(buffers) {}
    // False when part of the range already belongs to another owner.
    bool claim(uint32_t vb, uint32_t buffer_count, uint64_t first, uint32_t count, int32_t owner) {
        std::vector<int32_t>& v = by_buffer[vb];
        if (v.empty()) v.assign(buffer_count, -1);
        // There is no bounds test here: callers match the range against the buffer with
        // mesh_vertices first. A refused claim leaves earlier vertices marked, which does not
        // matter as both callers then give up.
        for (uint64_t i = first; i < first + count; ++i) {
            if (v[i] != -1 && v[i] != owner) return false;
            v[i] = owner;
        }
        return true;
    }
};

// The influences of one vertex up to the first zero weight; false when one names a bone outside the list.
bool check_vertex(const uint8_t* v, uint32_t weights_at, size_t list_length) {
    // Weights 200, 55, 0, 0 test two indices; what follows a zero weight may be any byte.
    for (uint32_t j = 0; j < 4; ++j) {
        if (v[weights_at + j] == 0) break;
        if (v[weights_at + 4 + j] >= list_length) return false;
    }
    return true;
}

// Rewrites the influences up to the first zero weight through map; with fill, the influences after it
// take the first one's new index.
void rewrite_vertex(uint8_t* v, uint32_t weights_at, const uint8_t (&map)[256], bool fill) {
    uint8_t* index = v + weights_at + 4;
    // Taken before the loop overwrites index[0]. With weights 200, 55, 0, 0, indices 1, 2, 7, 9
    // and a map of 1 to 4 and 2 to 6, fill gives 4, 6, 4, 4; without it the result is 4, 6, 7, 9.
    const uint8_t first = map[index[0]];
    uint32_t j = 0;
    for (; j < 4 && v[weights_at + j] != 0; ++j) index[j] = map[index[j]];
    if (fill)
        for (; j < 4; ++j) index[j] = first;
}

// New values for the first mesh of a run, which may be a run of one. They wait here because mesh
// records must stay unchanged until the checks have passed.
struct run_head {
    uint32_t mesh;
    uint32_t list_count, list_first, strip_count, strip_first;
    bool palette;
    uint32_t palette_offset, palette_flag;
};

// A mesh folded into an earlier one, with the map from positions in its own palette list to
// positions in the merged one.
struct vertex_job {
    uint32_t mesh;
    uint8_t map[256];
};

}  // namespace model_prepare_detail
}  // namespace

bool gmd_force_triangle_lists() { return g_gs_context != nullptr && g_gs_context->mesh_variant != 0; }

// This function, gmd_mesh_first_index and gmd_mesh_topology must make the same choice, or a mesh
// draws from the wrong range. 300 list indices against 210 strip indices give 210, from the strip;
// equal counts take the strip too.
uint32_t gmd_mesh_index_count(const uint8_t* mesh, bool always_lists, bool forced) {
    using namespace model_prepare_detail;
    const uint32_t lists = load<uint32_t>(mesh + kMeshListCount), strips = load<uint32_t>(mesh + kMeshStripCount);
    return always_lists || forced ? lists : std::min(lists, strips);
}

uint32_t gmd_mesh_first_index(const uint8_t* mesh, bool always_lists, bool forced) {
    using namespace model_prepare_detail;
    const uint32_t lists = load<uint32_t>(mesh + kMeshListCount), strips = load<uint32_t>(mesh + kMeshStripCount);
    const bool list = always_lists || forced || lists < strips;
    return load<uint32_t>(mesh + (list ? kMeshListFirst : kMeshStripFirst));
}

uint32_t gmd_mesh_topology(const uint8_t* mesh, bool always_lists, bool forced) {
    using namespace model_prepare_detail;
    const uint32_t lists = load<uint32_t>(mesh + kMeshListCount), strips = load<uint32_t>(mesh + kMeshStripCount);
    return always_lists || forced || lists < strips ? kPrimitiveTriangleList : kPrimitiveTriangleStrip;
}

uint32_t gmd_mesh_strip_index_count(const uint8_t* mesh, bool forced) {
    using namespace model_prepare_detail;
    return load<uint32_t>(mesh + (forced ? kMeshListCount : kMeshStripCount));
}

// Unforced, each mesh gets one extra index for the restart that joins strips: strips of 10 and 8
// need 19 together and get 11 + 9 = 20 places.
uint32_t gmd_mesh_strip_room(const uint8_t* mesh, bool forced) {
    return gmd_mesh_strip_index_count(mesh, forced) + (forced ? 0 : 1);
}

uint32_t gmd_mesh_strip_first_index(const uint8_t* mesh, bool forced) {
    using namespace model_prepare_detail;
    return load<uint32_t>(mesh + (forced ? kMeshListFirst : kMeshStripFirst));
}

// Returns 0 after merging, 1 when there is nothing to merge and kGsFail when the data is refused.
// In the last two cases the data is unchanged, because nothing is written until the plan is
// complete and the rewrite itself allocates nothing.
int32_t gmd_merge_meshes(uint8_t* data, size_t size, bool forced) {
    using namespace model_prepare_detail;
    tables t;
    if (!open_tables(data, size, &t)) return kGsFail;
    // Merging is defined for 8-bit palette lists; without a palette pool there is nothing to share.
    if (t.palette_bytes == 0 || t.palette_width != 1 || t.mesh_count < 2) return 1;
    try {
        std::vector<uint8_t> mergeable(t.mesh_count);
        for (uint32_t i = 0; i < t.mesh_count; ++i) {
            skin_buffer skin;
            // Only a mesh with its own palette and a readable packed skin can have its blend
            // indices renumbered.
            mergeable[i] = t.field(i, kMeshPaletteFlag) != 0 && skin_of(t, t.field(i, kMeshVertexBuffer), &skin);
        }
        // Index values are copied as they are, so a run must share buffer and base vertex for them
        // to keep their meaning; material and value must match because one record will stand for
        // the run.
        auto same_key = [&](uint32_t a, uint32_t b) {
            if (!mergeable[a] || !mergeable[b]) return false;
            for (uint32_t at : {kMeshMaterial, kMeshVertexBuffer, kMeshBaseVertex, kMeshValue})
                if (t.field(a, at) != t.field(b, at)) return false;
            return true;
        };
        bool any = false;
        for (uint32_t i = 0; i + 1 < t.mesh_count && !any; ++i) any = same_key(i, i + 1);
        if (!any) return 1;
        // The renumbering maps old numbers to new ones: a mesh's number must be its place.
        for (uint32_t i = 0; i < t.mesh_count; ++i)
            if (t.field(i, kMeshNumber) != i) return kGsFail;

        std::vector<uint8_t> new_palettes;
        std::vector<uint16_t> new_indices;
        std::vector<run_head> heads;
        std::vector<vertex_job> jobs;
        std::vector<uint8_t> merged_away(t.mesh_count, 0);
        vertex_owners owners(t.buffer_count);
        std::vector<uint16_t> merged, list;
        // Runs of one go through here too: the index data is rebuilt as a whole, so their first
        // index may move.
        auto take_range = [&](uint32_t first, uint32_t count) {
            if (uint64_t(first) + count > t.index_count) return false;
            for (uint32_t k = 0; k < count; ++k) new_indices.push_back(load<uint16_t>(t.indices + 2 * (size_t(first) + k)));
            return true;
        };
        for (uint32_t i = 0; i < t.mesh_count;) {
            uint32_t end = i + 1;
            while (end < t.mesh_count && same_key(end - 1, end)) ++end;
            run_head h{};
            h.mesh = i;
            // One index range for the run: lists back to back when forced, else strips with restarts.
            const uint32_t start = uint32_t(new_indices.size());
            for (uint32_t m = i; m < end; ++m) {
                if (forced) {
                    if (!take_range(t.field(m, kMeshListFirst), t.field(m, kMeshListCount))) return kGsFail;
                } else {
                    // The restart goes between strips only: strips of 5 and 7 indices make 13.
                    if (m > i) new_indices.push_back(kIndexRestart);
                    if (!take_range(t.field(m, kMeshStripFirst), t.field(m, kMeshStripCount))) return kGsFail;
                }
                // The result is copied over the old index data, so it may not outgrow it. Added
                // restarts can cause that when the old strips were stored tightly or shared.
                if (new_indices.size() > t.index_count) return kGsFail;
            }
            const uint32_t total = uint32_t(new_indices.size()) - start;
            // The kind that was not built gets kMergedRangeCount and first index 0, as its old
            // range no longer matches the rebuilt data.
            h.list_count = forced ? total : kMergedRangeCount;
            h.list_first = forced ? start : 0;
            h.strip_count = forced ? kMergedRangeCount : total;
            h.strip_first = forced ? 0 : start;

            if (t.field(i, kMeshPaletteFlag) != 0) {
                // The first mesh's list opens the merged palette, so its indices stay right and it
                // needs no job.
                if (!read_list(t, t.field(i, kMeshPaletteOffset), &merged)) return kGsFail;
                if (end - i > 1) {
                    skin_buffer skin;
                    skin_of(t, t.field(i, kMeshVertexBuffer), &skin);
                    for (uint32_t m = i; m < end; ++m) {
                        if (m > i && !read_list(t, t.field(m, kMeshPaletteOffset), &list)) return kGsFail;
                        const std::vector<uint16_t>& own = m == i ? merged : list;
                        vertex_job job{m, {}};
                        // For the first mesh the loop does not run. Otherwise each bone is looked
                        // up or appended: merged {3, 7} with own {7, 9} becomes {3, 7, 9}, mapping
                        // 0 to 1 and 1 to 2. An 8-bit list has at most 255 entries, so k stays
                        // inside map.
                        for (size_t k = 0; k < own.size() && m > i; ++k) {
                            auto at = std::find(merged.begin(), merged.end(), own[k]);
                            if (at == merged.end()) {
                                if (merged.size() == kPaletteWindow) return kGsFail;  // a byte index cannot reach it
                                merged.push_back(own[k]);
                                at = merged.end() - 1;
                            }
                            job.map[k] = uint8_t(at - merged.begin());
                        }
                        uint64_t first;
                        uint32_t count;
                        // The owner is the mesh, not the palette, because each mesh of the run has
                        // its own map.
                        if (!mesh_vertices(t, m, skin, &first, &count) ||
                            !owners.claim(t.field(m, kMeshVertexBuffer), skin.count, first, count, int32_t(m)))
                            return kGsFail;
                        for (uint64_t v = first; v < first + count; ++v)
                            if (!check_vertex(skin.vertices + v * skin.stride, skin.weights_at, own.size())) return kGsFail;
                        if (m > i) {
                            jobs.push_back(job);
                            merged_away[m] = 1;
                        }
                    }
                }
                // The merged palette, shared with an identical one stored before.
                uint32_t offset = 0;
                bool found = false;
                // Steps by count bytes from list head to list head, so a match cannot start among
                // another list's bones.
                for (size_t at = 0; at < new_palettes.size(); at += 1 + size_t(new_palettes[at])) {
                    if (new_palettes[at] == merged.size() &&
                        std::equal(merged.begin(), merged.end(), new_palettes.begin() + at + 1,
                                   [](uint16_t a, uint8_t b) { return a == b; })) {
                        offset = uint32_t(at), found = true;
                        break;
                    }
                }
                if (!found) {
                    if (merged.size() > 255) return kGsFail;  // an 8-bit list counts at most 255 bones
                    offset = uint32_t(new_palettes.size());
                    new_palettes.push_back(uint8_t(merged.size()));
                    for (uint16_t b : merged) {
                        if (b > 0xFF) return kGsFail;
                        new_palettes.push_back(uint8_t(b));
                    }
                    if (new_palettes.size() > t.palette_bytes) return kGsFail;
                }
                h.palette = true;
                h.palette_offset = offset;
                h.palette_flag = uint32_t(merged.size());
            }
            heads.push_back(h);
            i = end;
        }

        // New numbers for the survivors, material ranges and object mesh lists in the new numbering.
        std::vector<uint16_t> remap(t.mesh_count, 0xFFFF);
        // Number of kept meshes before each old number, with one extra entry for the end. If mesh
        // 2 of 5 is merged away this is 0, 1, 2, 2, 3, 4, so a material with first mesh 1 and 3
        // meshes becomes first 1 with 3 - 1 = 2.
        std::vector<uint32_t> survivors_before(t.mesh_count + 1, 0);
        uint32_t next = 0;
        for (uint32_t i = 0; i < t.mesh_count; ++i) {
            survivors_before[i] = next;
            if (!merged_away[i]) remap[i] = uint16_t(next++);
        }
        survivors_before[t.mesh_count] = next;
        std::vector<uint32_t> material_ranges(size_t(t.material_count) * 2);
        for (uint32_t m = 0; m < t.material_count; ++m) {
            const uint8_t* rec = t.materials + size_t(m) * kGmdMaterialBytes;
            const uint32_t first = load<uint32_t>(rec + 12), count = load<uint32_t>(rec + 16);
            if (uint64_t(first) + count > t.mesh_count) return kGsFail;
            material_ranges[2 * m] = survivors_before[first];
            material_ranges[2 * m + 1] = survivors_before[first + count] - survivors_before[first];
        }
        std::vector<uint32_t> list_offsets;
        for (uint32_t o = 0; o < t.object_count && t.list_bytes != 0; ++o) {
            const uint32_t offset = load<uint32_t>(t.objects + size_t(o) * kGmdObjectBytes + 12);
            // An object's list has a 16-bit count within a 4-byte header, then 4-byte entries
            // whose second half is the mesh number.
            if (offset % 2 != 0 || uint64_t(offset) + 4 > t.list_bytes) return kGsFail;
            const uint32_t n = load<uint16_t>(t.lists + offset);
            if (uint64_t(offset) + 4 + uint64_t(n) * 4 > t.list_bytes) return kGsFail;
            for (uint32_t e = 0; e < n; ++e)
                if (load<uint16_t>(t.lists + offset + 4 + 4 * e + 2) >= t.mesh_count) return kGsFail;
            // Objects may share a list. It is kept once, since a second pass would renumber
            // numbers that are already new.
            if (std::find(list_offsets.begin(), list_offsets.end(), offset) == list_offsets.end()) list_offsets.push_back(offset);
        }

        // Everything is checked: rewrite.
        for (const vertex_job& job : jobs) {
            skin_buffer skin;
            skin_of(t, t.field(job.mesh, kMeshVertexBuffer), &skin);
            uint64_t first;
            uint32_t count;
            mesh_vertices(t, job.mesh, skin, &first, &count);
            for (uint64_t v = first; v < first + count; ++v) rewrite_vertex(skin.vertices + v * skin.stride, skin.weights_at, job.map, false);
        }
        for (const run_head& h : heads) {
            uint8_t* rec = t.mesh(h.mesh);
            store32(rec + kMeshListCount, h.list_count);
            store32(rec + kMeshListFirst, h.list_first);
            store32(rec + kMeshStripCount, h.strip_count);
            store32(rec + kMeshStripFirst, h.strip_first);
            // The third range was not carried into the new index data, so its old position would
            // point at unrelated indices.
            store32(rec + kMeshThirdCount, 0);
            store32(rec + kMeshThirdFirst, 0);
            if (h.palette) {
                store32(rec + kMeshPaletteOffset, h.palette_offset);
                store32(rec + kMeshPaletteFlag, h.palette_flag);
            }
        }
        for (uint32_t i = 0; i < t.mesh_count; ++i)
            if (merged_away[i]) store32(t.mesh(i) + kMeshNumber, 0xFFFFFFFFu);
        // Going upwards is what makes this work: remap[i] is never above i, so a lower slot that
        // is written was already moved or merged away.
        for (uint32_t i = 0; i < t.mesh_count; ++i) {
            if (merged_away[i]) continue;
            if (remap[i] != i) std::memmove(t.mesh(remap[i]), t.mesh(i), kGmdMeshBytes);
            store32(t.mesh(remap[i]) + kMeshNumber, remap[i]);
        }
        std::memset(t.mesh(next), 0, size_t(t.mesh_count - next) * kGmdMeshBytes);
        store32(data + kGmdMeshTable + 4, next);
        for (uint32_t m = 0; m < t.material_count; ++m) {
            uint8_t* rec = t.materials + size_t(m) * kGmdMaterialBytes;
            store32(rec + 12, material_ranges[2 * m]);
            store32(rec + 16, material_ranges[2 * m + 1]);
        }
        for (uint32_t offset : list_offsets) {
            uint8_t* l = t.lists + offset;
            const uint32_t n = load<uint16_t>(l);
            uint32_t kept = 0;
            for (uint32_t e = 0; e < n; ++e) {
                const uint16_t mesh = load<uint16_t>(l + 4 + 4 * e + 2);
                if (remap[mesh] == 0xFFFF) continue;
                const uint16_t first_value = load<uint16_t>(l + 4 + 4 * e);
                store16(l + 4 + 4 * kept, first_value);
                store16(l + 4 + 4 * kept + 2, remap[mesh]);
                ++kept;
            }
            std::memset(l + 4 + 4 * kept, 0, size_t(n - kept) * 4);
            store16(l, uint16_t(kept));
        }
        // Both copies fit because the plan compared their sizes with the old pools.
        if (!new_indices.empty()) std::memcpy(t.indices, new_indices.data(), new_indices.size() * 2);
        store32(data + kGmdIndexData + 4, uint32_t(new_indices.size()));
        if (!new_palettes.empty()) std::memcpy(t.palettes, new_palettes.data(), new_palettes.size());
        return 0;
    } catch (const std::bad_alloc&) {
        return kGsFail;
    }
}

// Collects the bones of the palette lists into one shared palette where each list sees a window of
// at most 256 entries, reachable by a byte index. If no mesh has a list, each object gets a window
// of one bone instead. On success the caller owns table and widened and releases them with
// gmd_packed_palettes_free.
int32_t gmd_pack_palettes(uint8_t* data, size_t size, gmd_packed_palettes* out) {
    using namespace model_prepare_detail;
    *out = gmd_packed_palettes{};
    tables t;
    if (!open_tables(data, size, &t) || g_gs_context == nullptr) return kGsFail;
    isl_allocator* allocator = g_gs_context->current_allocator;
    try {
        bool with_lists = false;
        for (uint32_t i = 0; i < t.mesh_count; ++i) with_lists = with_lists || t.field(i, kMeshPaletteFlag) != 0;

        std::vector<uint32_t> mesh_list(t.mesh_count, 0xFFFFFFFFu);  // list number of each mesh
        std::vector<std::vector<uint16_t>> lists;                   // by list number
        std::vector<uint16_t> palette;
        struct window {
            uint32_t start, size;
        };
        std::vector<window> windows;
        std::vector<std::vector<uint16_t>> positions;  // global position of each list entry
        std::vector<uint8_t> widened;

        if (with_lists) {
            // Lists numbered by first use, widened into the copy handed back.
            std::vector<uint32_t> offsets;
            // One 32-bit byte offset per mesh comes first, 0xFFFFFFFF for a mesh without a list;
            // the lists follow as 16-bit count and bones. With 3 meshes the first list is at 12,
            // and if it has 2 bones the next is at 18.
            widened.assign(size_t(t.mesh_count) * 4, 0xFF);
            std::vector<uint32_t> widened_at;
            std::vector<uint16_t> bones;
            for (uint32_t i = 0; i < t.mesh_count; ++i) {
                if (t.field(i, kMeshPaletteFlag) == 0) continue;
                const uint32_t offset = t.field(i, kMeshPaletteOffset);
                const auto known = std::find(offsets.begin(), offsets.end(), offset);
                uint32_t number = uint32_t(known - offsets.begin());
                if (known == offsets.end()) {
                    if (!read_list(t, offset, &bones)) return kGsFail;
                    offsets.push_back(offset);
                    lists.push_back(bones);
                    widened_at.push_back(uint32_t(widened.size()));
                    uint8_t entry[2];
                    store16(entry, uint16_t(bones.size()));
                    widened.insert(widened.end(), entry, entry + 2);
                    for (uint16_t b : bones) {
                        store16(entry, b);
                        widened.insert(widened.end(), entry, entry + 2);
                    }
                }
                mesh_list[i] = number;
                // The address is taken afresh because the inserts may have moved the vector's
                // storage.
                store32(widened.data() + 4 * size_t(i), widened_at[number]);
            }
            const uint32_t k = uint32_t(lists.size());
            if (k > 0xFFFF) return kGsFail;
            std::vector<uint32_t> order(k);
            for (uint32_t i = 0; i < k; ++i) order[i] = i;
            // Long lists go first and take the low positions while the palette is still short. The
            // stable sort keeps first-use order among equal lengths, so the same data gives the
            // same table.
            std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return lists[a].size() > lists[b].size(); });
            // First pass: every bone once, first occurrence wins.
            std::unordered_map<uint16_t, uint32_t> first_place;
            positions.resize(k);
            for (uint32_t n : order) {
                for (uint16_t b : lists[n]) {
                    auto [it, added] = first_place.emplace(b, uint32_t(palette.size()));
                    if (added) palette.push_back(b);
                    positions[n].push_back(uint16_t(it->second));
                }
            }
            // Entries from here on are extra copies made below; the search for a copy starts no
            // lower.
            const uint32_t first_pass = uint32_t(palette.size());
            windows.assign(k, {0, 0});
            for (uint32_t n : order) {
                std::vector<uint16_t>& pos = positions[n];
                if (pos.empty()) continue;
                std::vector<uint16_t> distinct = lists[n];
                std::sort(distinct.begin(), distinct.end());
                if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() > long(kPaletteWindow))
                    return kGsFail;  // no window of 256 can hold the list
                uint32_t largest = *std::max_element(pos.begin(), pos.end());
                uint32_t smallest = *std::min_element(pos.begin(), pos.end());
                // Positions 10 and 300 lie 290 apart. With 320 bones in the palette, 10 moves to a
                // new copy at 320; 300 and 320 then make a window with start 300 and size 21.
                if (largest >= kPaletteWindow && largest - smallest >= kPaletteWindow) {
                    // Entries below the window move up: to a later copy of their bone made by this step, else
                    // to a new copy at the end.
                    for (uint32_t rounds = 0;; ++rounds) {
                        const auto low = std::min_element(pos.begin(), pos.end());
                        if (largest - *low < kPaletteWindow) break;
                        // Each move can raise largest and push other entries out of the window, so
                        // the loop repeats; the bound ends a search that does not settle, and
                        // positions must fit 16 bits.
                        if (rounds > 4 * kPaletteWindow * kPaletteWindow || palette.size() >= 0xFFFF) return kGsFail;
                        const uint16_t bone = lists[n][size_t(low - pos.begin())];
                        uint32_t place = 0xFFFFFFFFu;
                        for (uint32_t q = std::max<uint32_t>(first_pass, uint32_t(*low) + 1); q < palette.size(); ++q)
                            if (palette[q] == bone) {
                                place = q;
                                break;
                            }
                        if (place == 0xFFFFFFFFu) {
                            place = uint32_t(palette.size());
                            palette.push_back(bone);
                        }
                        *low = uint16_t(place);
                        largest = std::max(largest, place);
                    }
                    smallest = *std::min_element(pos.begin(), pos.end());
                }
                // When the positions all lie below kPaletteWindow the window starts at 0 and they
                // serve as indices unchanged: a largest of 40 gives size 41.
                windows[n] = largest < kPaletteWindow ? window{0, largest + 1} : window{smallest, largest - smallest + 1};
            }
        } else {
            // Every mesh drawn with its object's node: one window of one bone per object.
            if (t.object_count > 0xFFFF) return kGsFail;
            for (uint32_t o = 0; o < t.object_count; ++o) {
                palette.push_back(model_bytes::low16(t.objects + size_t(o) * kGmdObjectBytes + 4));
                windows.push_back({o, 1});
            }
        }
        if (palette.size() > 0xFFFF) return kGsFail;

        // The vertices of every mesh with a list are rewritten once, to window-relative indices.
        std::vector<uint32_t> object_meshes;  // (object, mesh) pairs of the list-less form
        // Here the owner is the list number, so meshes with the same list may share vertices: they
        // are renumbered by the same map.
        vertex_owners owners(t.buffer_count);
        for (uint32_t i = 0; i < t.mesh_count && with_lists; ++i) {
            if (mesh_list[i] == 0xFFFFFFFFu) continue;
            skin_buffer skin;
            uint64_t first;
            uint32_t count;
            if (!skin_of(t, t.field(i, kMeshVertexBuffer), &skin) || !mesh_vertices(t, i, skin, &first, &count) ||
                !owners.claim(t.field(i, kMeshVertexBuffer), skin.count, first, count, int32_t(mesh_list[i])))
                return kGsFail;
            for (uint64_t v = first; v < first + count; ++v)
                if (!check_vertex(skin.vertices + v * skin.stride, skin.weights_at, lists[mesh_list[i]].size())) return kGsFail;
        }
        if (!with_lists) {
            for (uint32_t o = 0; o < t.object_count && t.list_bytes != 0; ++o) {
                const uint32_t offset = load<uint32_t>(t.objects + size_t(o) * kGmdObjectBytes + 12);
                if (offset % 2 != 0 || uint64_t(offset) + 4 > t.list_bytes) return kGsFail;
                const uint32_t n = load<uint16_t>(t.lists + offset);
                if (uint64_t(offset) + 4 + uint64_t(n) * 4 > t.list_bytes) return kGsFail;
                for (uint32_t e = 0; e < n; ++e) {
                    const uint32_t mesh = load<uint16_t>(t.lists + offset + 4 + 4 * e + 2);
                    if (mesh >= t.mesh_count) return kGsFail;
                    object_meshes.push_back(o);
                    object_meshes.push_back(mesh);
                }
            }
        }

        // The packed table: records at their list numbers, the zero record, the palette size, the palette.
        const uint32_t k = uint32_t(windows.size()), g = uint32_t(palette.size());
        // Records take 8 * k, the zero record 8, the size 2 and the palette 2 * g, rounded up to
        // 16: 2 lists and 5 bones need 36 bytes and get 51 & ~15 = 48. The 31 sets a minimum for
        // palettes of fewer than 3 bones.
        const uint32_t bytes = (8 * k + std::max<uint32_t>(31, 2 * g + 25)) & ~15u;
        auto* table = static_cast<uint8_t*>(allocator->allocate(bytes, 16));
        if (table == nullptr) return kGsFail;
        uint8_t* copy = nullptr;
        if (!widened.empty()) {
            copy = static_cast<uint8_t*>(allocator->allocate(widened.size(), 16));
            if (copy == nullptr) {
                allocator->free(table);
                return kGsFail;
            }
            std::memcpy(copy, widened.data(), widened.size());
        }
        // The zeros matter: a leading 0 is how gmd_palette_bones tells a packed record from a
        // 16-bit list, and the padding gets defined contents.
        std::memset(table, 0, bytes);
        for (uint32_t n = 0; n < k; ++n) {
            // Counts the records from this one to the zero record; a reader finds the palette from
            // it without knowing k.
            store16(table + 8 * n + 2, uint16_t(k - n));
            store16(table + 8 * n + 4, uint16_t(windows[n].start));
            store16(table + 8 * n + 6, uint16_t(windows[n].size));
        }
        store16(table + 8 * k + 8, uint16_t(g));
        for (uint32_t i = 0; i < g; ++i) store16(table + 8 * k + 10 + 2 * i, palette[i]);

        // Rewrite the data.
        std::vector<std::vector<uint8_t>> done(t.buffer_count);
        for (uint32_t i = 0; i < t.mesh_count && with_lists; ++i) {
            const uint32_t n = mesh_list[i];
            if (n == 0xFFFFFFFFu) continue;
            const uint32_t vb = t.field(i, kMeshVertexBuffer);
            skin_buffer skin;
            skin_of(t, vb, &skin);
            uint64_t first;
            uint32_t count;
            mesh_vertices(t, i, skin, &first, &count);
            uint8_t map[256] = {};
            // The difference fits a byte because a window spans at most 256 positions. Map entries
            // past the list stay 0.
            for (size_t e = 0; e < positions[n].size(); ++e) map[e] = uint8_t(positions[n][e] - windows[n].start);
            if (done[vb].empty()) done[vb].assign(skin.count, 0);
            for (uint64_t v = first; v < first + count; ++v) {
                if (done[vb][v]) continue;  // shared with a mesh of the same list
                done[vb][v] = 1;
                // Fill gives the influences after a zero weight an index from the new numbering
                // instead of leaving an old one.
                rewrite_vertex(skin.vertices + v * skin.stride, skin.weights_at, map, true);
            }
            store32(t.mesh(i) + kMeshPaletteOffset, 8 * n);
        }
        for (size_t p = 0; p < object_meshes.size(); p += 2) {
            store32(t.mesh(object_meshes[p + 1]) + kMeshPaletteFlag, 1);
            store32(t.mesh(object_meshes[p + 1]) + kMeshPaletteOffset, 8 * object_meshes[p]);
        }
        out->table = table;
        out->table_bytes = bytes;
        out->list_count = k;
        out->palette_size = g;
        out->widened = copy;
        out->widened_bytes = uint32_t(widened.size());
        return 0;
    } catch (const std::bad_alloc&) {
        return kGsFail;
    }
}

// Frees through the current allocator, so the one used for packing must be current again. The
// struct is reset, so a second call finds nothing to free.
void gmd_packed_palettes_free(gmd_packed_palettes* packed) {
    if (packed == nullptr || g_gs_context == nullptr) return;
    if (packed->table != nullptr) g_gs_context->current_allocator->free(packed->table);
    if (packed->widened != nullptr) g_gs_context->current_allocator->free(packed->widened);
    *packed = gmd_packed_palettes{};
}

// Finds the bones behind an offset in a plain list or a packed record, with entries counted in
// units of width. A false return leaves first null and count 0, and a range that would pass the
// end of the table is refused.
bool gmd_palette_bones(const uint8_t* table, uint32_t entries, uint32_t width, uint32_t offset, const uint8_t** first,
                       uint32_t* count) {
    using model_bytes::load;
    *first = nullptr;
    *count = 0;
    if (table == nullptr || (width != 1 && width != 2) || offset % width != 0) return false;
    auto read = [&](uint64_t unit) -> uint32_t { return width == 2 ? load<uint16_t>(table + 2 * unit) : table[unit]; };
    const uint64_t unit = offset / width;
    if (unit >= entries) return false;
    const uint32_t head = read(unit);
    // In a 16-bit table a head of 0 marks a packed record; in an 8-bit one it is an empty list.
    if (head != 0 || width == 1) {
        if (unit + 1 + head > entries) return false;
        *first = table + (unit + 1) * width;
        *count = head;
        return true;
    }
    // A packed record: 0, records left, window start, window size; the palette follows the zero record.
    if (unit + 4 > entries) return false;
    // Record 1 of 2 starts at unit 4 with 1 record left; with window start 3 this gives 4 + 4 + 5
    // + 3 = 16, the palette's first bone being at unit 13.
    const uint64_t bones = unit + 4 * uint64_t(read(unit + 1)) + 5 + read(unit + 2);
    const uint32_t size = read(unit + 3);
    if (bones + size > entries) return false;
    *first = table + bones * 2;
    *count = size;
    return true;
}

// Adds up the vertex buffers, each rounded to whole pages, and one shared amount for indices. 0
// means that a table could not be read, though data without buffers and meshes gives 0 as well.
uint64_t gmd_memory_estimate(const cgs_gmd_view& data) {
    using model_bytes::load;
    const uint8_t *buffers, *meshes;
    uint32_t buffer_count, mesh_count;
    if (!data.table(kGmdVertexBufferTable, kGmdVertexBufferBytes, &buffers, &buffer_count) ||
        !data.table(kGmdMeshTable, kGmdMeshBytes, &meshes, &mesh_count))
        return 0;
    auto page = [](uint64_t n) { return (n + 4095) & ~uint64_t(4095); };
    uint64_t total = 0;
    for (uint32_t i = 0; i < buffer_count; ++i) total += page(load<uint32_t>(buffers + size_t(i) * kGmdVertexBufferBytes + 20));
    uint64_t indices = 0;
    for (uint32_t i = 0; i < mesh_count; ++i) {
        const uint8_t* m = meshes + size_t(i) * kGmdMeshBytes;
        // The largest of the three ranges stands for the mesh, whichever is drawn, plus 2 more
        // indices. Meshes of 300 and 210 give 514 indices, 1028 bytes, so one page.
        indices += uint64_t(std::max({load<uint32_t>(m + 16), load<uint32_t>(m + 24), load<uint32_t>(m + 32)})) + 2;
    }
    return total + page(2 * indices);
}

}  // namespace vqd
