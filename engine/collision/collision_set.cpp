/*
 * Validates a collision set block and converts it in place, so that the typed views can read it
 * directly. prepare_set works on a native-order copy of the header: it checks the layout first,
 * then swaps bytes, upgrades old polygon records and checks the contents, which are readable only
 * after those two steps. The prepared mark is written last, once everything has passed. A block
 * that fails the layout check has not been modified, while one that fails the content check may
 * already be converted.
 */
#include "engine/collision/collision_set.h"

#include <cstring>
#include <vector>

namespace ct {

namespace {
namespace collision_set {

// Cells are numbered from 1 and cell n starts at cell_offset + 64 n, so even with cell_offset 0
// the first cell begins right after the header.
constexpr uint32_t kSetHeaderSize = 64;
constexpr uint32_t kCellSize = 64;
constexpr uint64_t kPolygonBytes = 32 + 16 + 16 + 4;  // record, bounding sphere, second array, attribute
constexpr uint64_t kVertexBytes = 12;

uint32_t swap32(uint32_t v) { return __builtin_bswap32(v); }
uint16_t swap16(uint16_t v) { return static_cast<uint16_t>(v >> 8 | v << 8); }

void swap_words(uint8_t* p, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        w = swap32(w);
        std::memcpy(p, &w, 4);
    }
}

void swap_halves(uint8_t* p, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i, p += 2) {
        uint16_t h;
        std::memcpy(&h, p, 2);
        h = swap16(h);
        std::memcpy(p, &h, 2);
    }
}

// An array of `bytes` at `offset` lies inside the body and is 4-byte aligned.
bool array_fits(uint32_t offset, uint64_t bytes, uint64_t body_start, uint64_t body_end) {
    // The sum is formed in 64 bits, so a large offset cannot wrap around and pass.
    return offset % 4 == 0 && offset >= body_start && offset + bytes <= body_end;
}

// The header's counts and offsets against the block size; the body's start and length.
bool check_layout(const set_header& h, uint32_t size, uint64_t* body_start, uint64_t* body_length) {
    if (h.cell_count == 0 || h.cell_count > kSetMaxCells || h.cell_offset % 4 != 0) return false;
    const uint64_t polygons = uint64_t(h.triangle_count) + h.quad_count;
    // The body follows the last cell. With cell_offset 0, 2 cells, 10 polygons and 8 vertices it
    // starts at 192, is 680 + 96 = 776 bytes long and ends at 968, which must not exceed the block
    // size.
    const uint64_t start = uint64_t(h.cell_offset) + kCellSize * (uint64_t(h.cell_count) + 1);
    const uint64_t length = polygons * kPolygonBytes + uint64_t(h.vertex_count) * kVertexBytes;
    const uint64_t end = start + length;
    if (end > size) return false;
    if (!array_fits(h.polygon_offset, polygons * 32, start, end)) return false;
    if (!array_fits(h.sphere_offset, polygons * 16, start, end)) return false;
    if (!array_fits(h.extra_offset, polygons * 16, start, end)) return false;
    if (!array_fits(h.attribute_offset, polygons * 4, start, end)) return false;
    if (!array_fits(h.vertex_offset, uint64_t(h.vertex_count) * kVertexBytes, start, end)) return false;
    *body_start = start;
    *body_length = length;
    return true;
}

// Takes counts and offsets from h, the header copy already in native order, because the first step
// here changes the header inside the block.
void swap_block(uint8_t* block, const set_header& h, uint64_t body_start, uint64_t body_length) {
    swap_words(block + 0x10, 12);
    for (uint64_t n = 1; n <= h.cell_count; ++n) {
        uint8_t* cell = block + h.cell_offset + kCellSize * n;
        // A cell is nine 32-bit words (36 = 0x24 bytes) followed by 14 halves, the neighbour and
        // child numbers; the halves need their own swap width.
        swap_words(cell, 9);
        swap_halves(cell + 0x24, 14);
    }
    // Every array in the body consists of 32-bit items, so one pass over the whole body swaps each
    // item once, whatever the order of the arrays.
    swap_words(block + body_start, body_length / 4);
    // Clears byte_order, so a later preparation does not swap the block back.
    block[0x05] = 0;
}

// Copies bit 6 to the given bit and leaves bit 6 as it is: mask 0x40 with bit 10 gives 0x440. A
// target bit already set stays set.
uint32_t bit6_to(uint32_t mask, int bit) { return mask | ((mask >> 6) & 1u) << bit; }

// Expects the block in native order and the version it was built with. Version 0x30000, for
// example, skips the repacking and receives bits 10 and 11 but not bit 9.
void upgrade(uint8_t* block, const set_header& h, uint32_t version) {
    set_polygon* poly = reinterpret_cast<set_polygon*>(block + h.polygon_offset);
    const uint64_t polygons = uint64_t(h.triangle_count) + h.quad_count;
    for (uint64_t i = 0; i < polygons; ++i) {
        set_polygon& p = poly[i];
        if (version < 0x20002) {
            if (i < h.triangle_count) {
                p.flags = 0x70000000;
            } else {
                // Four 24-bit indices with the mask bytes on top, repacked into three words.
                const uint32_t w0 = p.index[0], w1 = p.index[1], w2 = p.index[2], w3 = p.mask;
                // In these old records the mask field holds the fourth index. An index of 0x012345
                // is spread as 01, 23 and 45 over the top bytes of the three words, which is how
                // set_quad_index3 joins it again.
                const uint32_t fourth = w3 & 0xFFFFFFu;
                p.index[0] = (w0 & 0xFFFFFFu) | ((fourth >> 16) & 0xFF) << 24;
                p.index[1] = (w1 & 0xFFFFFFu) | ((fourth >> 8) & 0xFF) << 24;
                p.index[2] = (w2 & 0xFFFFFFu) | (fourth & 0xFF) << 24;
                p.mask = (w0 >> 24) << 24 | (w1 >> 24) << 16 | (w2 >> 24) << 8 | (w3 >> 24);
                p.flags = 0xF0000000;
            }
        }
        // These copies come after the repacking, because only then does an old quadrangle's mask
        // field hold its mask.
        if (version < 0x40002) p.mask = bit6_to(p.mask, 10);
        if (version < 0x10002) p.mask = bit6_to(p.mask, 9);
        if (version < 0x50001) p.mask = bit6_to(p.mask, 11);
    }
}

// Cells, polygon runs, vertex indices and the child tree of a little-endian block.
bool check_content(const uint8_t* block, const set_header& h) {
    const uint32_t cells = h.cell_count;
    const uint64_t polygons = uint64_t(h.triangle_count) + h.quad_count;
    // register_set takes the bounds of a current-version set from its last two vertices, so both
    // must exist.
    if (h.version >= kSetVersionCurrent && h.vertex_count < 2) return false;
    std::vector<uint8_t> parents(uint64_t(cells) + 1, 0);
    for (uint32_t n = 1; n <= cells; ++n) {
        const set_cell& c = *reinterpret_cast<const set_cell*>(block + h.cell_offset + kCellSize * uint64_t(n));
        for (uint16_t nb : c.neighbour) {
            if (nb > cells) return false;
        }
        if (c.child[0] != 0) {
            for (uint16_t ch : c.child) {
                // A cell with a first child must have all eight. Cell 1 may not be a child, since
                // it is read as the root.
                if (ch == 0 || ch > cells || ch == 1) return false;
                if (++parents[ch] > 1) return false;  // a cell has one parent: the cells form a tree
            }
        } else {
            // A walker reads a triangle run as triangles and a quadrangle run as quadrangles, so each run
            // stays within its own kind.
            if (c.triangle_count != 0 && uint64_t(c.first_triangle) + c.triangle_count > h.triangle_count) {
                return false;
            }
            // Quadrangle runs are numbered in the shared polygon array, after the triangles: with
            // 10 triangles and 4 quadrangles a run must stay within 10 to 13. An empty run passes
            // whatever its first number is.
            if (c.quad_count != 0 &&
                (c.first_quad < h.triangle_count || uint64_t(c.first_quad) + c.quad_count > polygons)) {
                return false;
            }
        }
    }
    // Depth of every cell below the cells that have no parent; a cell never reached lies on a cycle.
    std::vector<uint8_t> depth(uint64_t(cells) + 1, 0);
    std::vector<uint32_t> queue;
    queue.reserve(cells);
    for (uint32_t n = 1; n <= cells; ++n) {
        if (parents[n] == 0) {
            queue.push_back(n);
            depth[n] = 1;
        }
    }
    for (size_t head = 0; head < queue.size(); ++head) {
        const uint32_t n = queue[head];
        const set_cell& c = *reinterpret_cast<const set_cell*>(block + h.cell_offset + kCellSize * uint64_t(n));
        if (c.child[0] == 0) continue;
        // Parentless cells have depth 1, so a cell at depth 33 may exist but must be a leaf, which
        // is kSetMaxDepth levels below the root.
        if (depth[n] > kSetMaxDepth) return false;
        for (uint16_t ch : c.child) {
            depth[ch] = static_cast<uint8_t>(depth[n] + 1);
            queue.push_back(ch);
        }
    }
    if (queue.size() != cells) return false;
    const set_polygon* poly = reinterpret_cast<const set_polygon*>(block + h.polygon_offset);
    for (uint64_t i = 0; i < polygons; ++i) {
        const int corners = i < h.triangle_count ? 3 : 4;
        for (int k = 0; k < corners; ++k) {
            // A triangle's index uses the whole word, a quadrangle's only the low 24 bits plus the
            // spread fourth index.
            const uint32_t index = corners == 3 ? poly[i].index[k] : set_quad_index(poly[i], k);
            if (index >= h.vertex_count) return false;
        }
    }
    return true;
}

}  // namespace collision_set
}  // namespace

int32_t prepare_set(void* block, uint32_t size) {
    using namespace collision_set;
    // The block is read through pointers to 32-bit records, hence the alignment demand.
    if (block == nullptr || reinterpret_cast<uintptr_t>(block) % 4 != 0 || size < kSetHeaderSize) return kSetFail;
    uint8_t* bytes = static_cast<uint8_t*>(block);
    set_header h;
    std::memcpy(&h, bytes, sizeof h);
    if (h.tag != kSetTag) return kSetFail;
    const bool big = h.byte_order != 0;
    if (big) {
        // Word 4 is offset 0x10, where the byte-order dependent part of the header begins; tag and
        // version before it are read as they are.
        uint32_t* words = reinterpret_cast<uint32_t*>(&h) + 4;
        for (int i = 0; i < 12; ++i) words[i] = swap32(words[i]);
    }
    uint64_t body_start = 0, body_length = 0;
    if (!check_layout(h, size, &body_start, &body_length)) return kSetFail;
    const bool prepared = !big && h.prepared == kSetPreparedMark &&
                          (h.version == kSetVersionOld || h.version == kSetVersionCurrent);
    if (big) swap_block(bytes, h, body_start, body_length);
    if (!prepared) {
        // A plain 3 stands for major version 3 and is widened so the comparisons in upgrade work.
        const uint32_t version = h.version == 3 ? 0x30000 : h.version;
        upgrade(bytes, h, version);
        h.version = version < kSetVersionCurrent ? kSetVersionOld : kSetVersionCurrent;
        // Stored along with the upgrade and before the content check, so a block that fails there
        // is not repacked a second time if it is passed in again.
        std::memcpy(bytes + 0x08, &h.version, 4);
    }
    if (!check_content(bytes, h)) return kSetFail;
    if (!prepared) std::memcpy(bytes + 0x0C, &kSetPreparedMark, 4);
    return big ? 1 : 0;
}

}  // namespace ct
