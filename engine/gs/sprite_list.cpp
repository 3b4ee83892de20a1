/*
 * Builds the corners of textured quads, expands them into vertices, and packs quads as
 * variable-length records into one byte buffer. The add functions all go through append, which
 * writes a header and lets build place the corners straight after it. Records are chained from the
 * last back to the first by relative offsets, so collecting walks backwards and fills its array
 * from the end. Sorting orders pointers by the 64-bit key; only the list's own sort writes the new
 * order back into the links.
 */
#include "engine/gs/sprite_list.h"

#include <cstring>
#include <vector>

#include "engine/base/angle.h"

namespace vqd {

namespace {
namespace sprite_list {

// Share of the width and height lying left of and above the anchor: entry 0 anchors the top left,
// 4 the centre, 8 the bottom right.
constexpr float kPivots[9][2] = {{0, 0},   {0.5f, 0}, {1, 0},   {0, 0.5f}, {0.5f, 0.5f},
                                 {1, 0.5f}, {0, 1},   {0.5f, 1}, {1, 1}};

// One corner in either size: x, y and up to two colours.
struct corner {
    float x, y;
    uint32_t colour[2];
};

// The returned flags tell a reader how many corners were made. Ready corners are copied unchanged,
// and four win over two when both bits are set; otherwise position holds one anchor, whose colours
// go to each corner. out needs room for four corners with bit 7 or a nonzero angle, else for two.
template <typename C>
uint32_t build(const gs_sprite_desc* d, const void* position, uint32_t flags, C* out) {
    if (flags & kSpriteFourCorners) {
        std::memcpy(out, position, 4 * sizeof(C));
        return flags;
    }
    if (flags & kSpriteTwoCorners) {
        std::memcpy(out, position, 2 * sizeof(C));
        return flags;
    }
    C anchor;
    std::memcpy(&anchor, position, sizeof anchor);
    // A pivot past the table is outside the data model; it is read as the last entry.
    const uint32_t pivot = (flags & kSpritePivotMask) > 8 ? 8 : (flags & kSpritePivotMask);
    // With anchor x 100, width 64 and pivot 4, left is 100 - 64 * 0.5 = 68 and right is 132.
    const float left = anchor.x - d->width * kPivots[pivot][0];
    const float top = anchor.y - d->height * kPivots[pivot][1];
    const float right = left + d->width, bottom = top + d->height;
    const uint32_t angle = flags >> kSpriteAngleShift;
    if (angle != 0) {
        // The shared table, as every other user of a 16-bit angle: quarter turns come out exact.
        const float c = angle16_cos(int32_t(angle)), s = angle16_sin(int32_t(angle));
        // Top left, bottom left, bottom right, top right: write_vertices assigns the UVs in this
        // same order.
        const float xs[4] = {left, left, right, right}, ys[4] = {top, bottom, bottom, top};
        for (int i = 0; i < 4; ++i) {
            // The offset from the anchor is rotated, so the anchor stays put for any pivot. With
            // cosine 0 and sine 1, (10, 0) becomes (0, 10).
            const float dx = xs[i] - anchor.x, dy = ys[i] - anchor.y;
            out[i] = anchor;
            out[i].x = anchor.x + dx * c - dy * s;
            out[i].y = anchor.y + dy * c + dx * s;
        }
        // A rotated quad cannot be rebuilt from two corners, so bit 7 has to tell readers that
        // four are stored.
        return flags | kSpriteFourCorners;
    }
    out[0] = anchor;
    out[0].x = left;
    out[0].y = top;
    out[1] = anchor;
    out[1].x = right;
    out[1].y = bottom;
    return flags;
}

// Four vertices: x, y, z, colour(s), UV set(s).
void write_vertices(uint8_t* out, const float* uv, const float* uv2, const uint8_t* corners, uint32_t corner_size,
                    bool two_colours, float z, uint32_t flags) {
    corner c[4];
    // A 12-byte corner leaves the second colour at the zero set by the initialiser.
    auto read = [&](int i) {
        corner k{};
        std::memcpy(&k, corners + size_t(i) * corner_size, corner_size);
        return k;
    };
    if (flags & kSpriteFourCorners) {
        for (int i = 0; i < 4; ++i) c[i] = read(i);
    } else {
        // a counts as top left and b as bottom right. The missing corners swap only x, so the top
        // edge takes its colours from a and the bottom edge from b.
        const corner a = read(0), b = read(1);
        c[0] = a;
        c[1] = b, c[1].x = a.x;
        c[2] = b;
        c[3] = a, c[3].x = b.x;
    }
    // Indices into left, top, right, bottom: vertex 1, the bottom left, reads uv[0] and uv[3].
    const int us[4] = {0, 0, 2, 2}, vs[4] = {1, 3, 3, 1};
    for (int i = 0; i < 4; ++i) {
        const float xyz[3] = {c[i].x, c[i].y, z};
        std::memcpy(out, xyz, 12);
        out += 12;
        std::memcpy(out, &c[i].colour[0], 4);
        out += 4;
        if (two_colours) {
            std::memcpy(out, &c[i].colour[1], 4);
            out += 4;
        }
        const float t[2] = {uv[us[i]], uv[vs[i]]};
        std::memcpy(out, t, 8);
        out += 8;
        if (uv2 != nullptr) {
            const float t2[2] = {uv2[us[i]], uv2[vs[i]]};
            std::memcpy(out, t2, 8);
            out += 8;
        }
    }
}

void append(cgs_sprite_list* l, uint32_t shader_word, const gs_sprite_desc* d, const void* position, uint16_t rank,
            uint32_t flags, uint32_t format_bits) {
    if (l->buffer == nullptr || d == nullptr || position == nullptr) return;
    const bool two_uv = (format_bits & kSpriteTwoUvSets) != 0;
    const bool two_colours = (format_bits & kSpriteTwoColours) != 0;
    const uint32_t f = flags | format_bits;
    const uint32_t header = two_uv ? 48 : 32;
    // The sum is widened to 64 bits so that it cannot wrap round and pass the check.
    if (uint64_t(l->used) + header > l->capacity) return;
    uint8_t* at = l->buffer + l->used;
    l->used += header;
    auto* r = reinterpret_cast<gs_sprite_record*>(at);
    r->flags = f;
    r->link = 0;
    r->texture = static_cast<uint16_t>(d->texture);
    r->pixel_shader = static_cast<uint16_t>(shader_word >> 16);
    // The mask keeps the blend selector, bit 7 and the two format bits. The rank lands in key bits
    // 48-63 and so outweighs the rest when sorting. The key uses the flags as passed in: bit 7
    // added by build for a rotated quad appears in flags but not here.
    r->key_high = (f & 0x3B0) | uint32_t{rank} << 16;
    std::memcpy(at + 16, d->uv, 16);
    if (two_uv) std::memcpy(at + 32, d->uv2, 16);
    uint32_t build_flags = f;
    // build ignores the angle of ready corners, so it is cleared before sizing. Otherwise two
    // corners with an angle would reserve space for four.
    if (flags & (kSpriteTwoCorners | kSpriteFourCorners)) build_flags &= 0xFFFF;
    const bool four = (build_flags & kSpriteFourCorners) != 0 || (build_flags >> kSpriteAngleShift) != 0;
    const uint32_t corner_size = two_colours ? 16 : 12;
    const uint32_t corners = corner_size * (four ? 4 : 2);
    if (uint64_t(l->used) + corners > l->capacity) return;  // the header stays, unlinked and uncounted
    uint8_t* block = l->buffer + l->used;
    l->used += corners;
    r->flags = two_colours ? build(d, position, build_flags, reinterpret_cast<gs_sprite_corner_c2*>(block))
                           : build(d, position, build_flags, reinterpret_cast<gs_sprite_corner*>(block));
    // The offset runs from this link field to the start of the previous record. After a first
    // record of 56 bytes at offset 0, the second has its link at 60 and stores -60.
    if (l->last != nullptr)
        r->link = static_cast<int32_t>(reinterpret_cast<uint8_t*>(l->last) - reinterpret_cast<uint8_t*>(&r->link));
    ++l->count;
    l->last = r;
}

// The result ends up in a. A scratch passed in needs n entries and must not overlap a.
void merge_sort(const gs_sprite_record** a, uint32_t n, const gs_sprite_record** scratch, bool descending) {
    if (n < 2) return;
    std::vector<const gs_sprite_record*> temporary;
    if (scratch == nullptr) {
        temporary.resize(n);
        scratch = temporary.data();
    }
    // Bottom-up runs of 1, 2, 4 ...; on equal keys the earlier record stays first.
    const gs_sprite_record** from = a;
    const gs_sprite_record** to = scratch;
    for (uint32_t width = 1; width < n; width *= 2) {
        for (uint32_t lo = 0; lo < n; lo += 2 * width) {
            // Clamping to n handles a short tail: for n = 5 and width 4, the runs are entries 0-3
            // and entry 4 alone.
            const uint32_t mid = lo + width < n ? lo + width : n;
            const uint32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            uint32_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi) {
                const uint64_t ki = from[i]->key(), kj = from[j]->key();
                const bool take_right = descending ? kj > ki : kj < ki;
                to[k++] = take_right ? from[j++] : from[i++];
            }
            while (i < mid) to[k++] = from[i++];
            while (j < hi) to[k++] = from[j++];
        }
        const gs_sprite_record** t = from;
        from = to;
        to = t;
    }
    // The arrays swap roles after each pass, so an odd number of passes ends in scratch: n = 5
    // takes three, of widths 1, 2 and 4.
    if (from != a) std::memcpy(a, from, sizeof(*a) * n);
}

const gs_sprite_record* previous_of(const gs_sprite_record* r) {
    if (r->link == 0) return nullptr;
    return reinterpret_cast<const gs_sprite_record*>(reinterpret_cast<const uint8_t*>(&r->link) + r->link);
}

}  // namespace sprite_list
}  // namespace

// Reads texture, pixel_shader and key_high as one number, which relies on them staying adjacent
// from byte 8. In little-endian order texture is the lowest part.
uint64_t gs_sprite_record::key() const {
    uint64_t k;
    std::memcpy(&k, reinterpret_cast<const uint8_t*>(this) + 8, 8);
    return k;
}
const float* gs_sprite_record::uvs() const {
    return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(this) + 16);
}
const uint8_t* gs_sprite_record::corners() const {
    return reinterpret_cast<const uint8_t*>(this) + ((flags & kSpriteTwoUvSets) ? 48 : 32);
}

uint32_t gs_sprite_corners(const gs_sprite_desc* d, const void* position, uint32_t flags, gs_sprite_corner* out) {
    return sprite_list::build(d, position, flags, out);
}
uint32_t gs_sprite_corners_c2(const gs_sprite_desc* d, const void* position, uint32_t flags,
                              gs_sprite_corner_c2* out) {
    return sprite_list::build(d, position, flags, out);
}

void gs_sprite_vertices_uv1(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags) {
    sprite_list::write_vertices(static_cast<uint8_t*>(out), d->uv, nullptr, static_cast<const uint8_t*>(corners),
                                12, false, z, flags);
}
void gs_sprite_vertices_uv1_c2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags) {
    sprite_list::write_vertices(static_cast<uint8_t*>(out), d->uv, nullptr, static_cast<const uint8_t*>(corners),
                                16, true, z, flags);
}
void gs_sprite_vertices_uv2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags) {
    sprite_list::write_vertices(static_cast<uint8_t*>(out), d->uv, d->uv2, static_cast<const uint8_t*>(corners), 12,
                                false, z, flags);
}
void gs_sprite_vertices_uv2_c2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags) {
    sprite_list::write_vertices(static_cast<uint8_t*>(out), d->uv, d->uv2, static_cast<const uint8_t*>(corners), 16,
                                true, z, flags);
}

// Fits only records with neither format bit set, because the 12-byte corner and single UV set are
// fixed here.
void gs_sprite_record_vertices_uv1(void* out, const gs_sprite_record* r, float z) {
    sprite_list::write_vertices(static_cast<uint8_t*>(out), r->uvs(), nullptr, r->corners(), 12, false, z, r->flags);
}

void cgs_sprite_list::add_uv1(uint32_t w, const gs_sprite_desc* d, const void* p, uint16_t rank, uint32_t flags) {
    sprite_list::append(this, w, d, p, rank, flags, 0);
}
void cgs_sprite_list::add_uv1_c2(uint32_t w, const gs_sprite_desc* d, const void* p, uint16_t rank, uint32_t flags) {
    sprite_list::append(this, w, d, p, rank, flags, kSpriteTwoColours);
}
void cgs_sprite_list::add_uv2(uint32_t w, const gs_sprite_desc* d, const void* p, uint16_t rank, uint32_t flags) {
    sprite_list::append(this, w, d, p, rank, flags, kSpriteTwoUvSets);
}
void cgs_sprite_list::add_uv2_c2(uint32_t w, const gs_sprite_desc* d, const void* p, uint16_t rank, uint32_t flags) {
    sprite_list::append(this, w, d, p, rank, flags, kSpriteTwoColours | kSpriteTwoUvSets);
}

uint32_t cgs_sprite_list_collect(const gs_sprite_record** out, const gs_sprite_record* last, uint32_t count,
                                 uint32_t flags) {
    uint32_t n = 0;
    // The first walk counts, stopping at count so that out cannot overflow; the second needs the
    // total to fill from the back. For a chain C, B, A it writes out[2] = C, out[1] = B, out[0] =
    // A.
    for (const gs_sprite_record* r = last; r != nullptr && n < count; r = sprite_list::previous_of(r)) ++n;
    uint32_t i = n;
    for (const gs_sprite_record* r = last; r != nullptr && i > 0; r = sprite_list::previous_of(r)) out[--i] = r;
    if (flags & 1)
        gs_sort_records_desc(out, n, nullptr);
    else if (flags & 2)
        gs_sort_records_asc(out, n, nullptr);
    return n;
}

void gs_sort_records_desc(const gs_sprite_record** r, uint32_t n, const gs_sprite_record** scratch) {
    sprite_list::merge_sort(r, n, scratch, true);
}
void gs_sort_records_asc(const gs_sprite_record** r, uint32_t n, const gs_sprite_record** scratch) {
    sprite_list::merge_sort(r, n, scratch, false);
}

// A zero link ends the backward walk, so records before this one are no longer reached through it.
void gs_sprite_record_clear_link(gs_sprite_record* record) {
    if (record != nullptr) record->link = 0;
}

void cgs_sprite_list::sort(uint32_t flags) {
    if (count < 2 || (flags & 3) == 0) return;
    std::vector<const gs_sprite_record*> order(count);
    const uint32_t n = cgs_sprite_list_collect(order.data(), last, count, flags);
    for (uint32_t i = 0; i < n; ++i) {
        auto* r = const_cast<gs_sprite_record*>(order[i]);
        // No record moves. The predecessor in sorted order may lie later in the buffer, so an
        // offset can now be positive.
        r->link = i == 0 ? 0
                         : static_cast<int32_t>(reinterpret_cast<const uint8_t*>(order[i - 1]) -
                                                reinterpret_cast<const uint8_t*>(&r->link));
    }
    if (n != 0) last = const_cast<gs_sprite_record*>(order[n - 1]);
}

cgs_sprite_list* cgs_sprite_list::copy_to(void* block, size_t size) const {
    if (block == nullptr || size < size_t(used) + 32) return nullptr;
    auto* b = static_cast<uint8_t*>(block);
    auto* copy = reinterpret_cast<cgs_sprite_list*>(b);
    std::memset(b, 0, 32);
    copy->buffer = b + 32;
    // With capacity equal to used, the copy has no free space and a later add to it is dropped.
    copy->capacity = copy->used = used;
    copy->count = count;
    // Links are relative, so the copied bytes need no relinking; last is an absolute pointer and
    // is carried over by its offset in the buffer.
    if (used != 0) std::memcpy(copy->buffer, buffer, used);
    copy->last = last != nullptr ? reinterpret_cast<gs_sprite_record*>(copy->buffer + (reinterpret_cast<uint8_t*>(last) - buffer))
                                 : nullptr;
    return copy;
}

}  // namespace vqd
