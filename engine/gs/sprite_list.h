// 2-D sprites as textured quads: the sprite description, the corner builder, the vertex writers of the
// four quad vertex formats, and the sprite list (a byte buffer of linked records with a 64-bit sort key)
// with its sorting, collection and copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vqd {

class cgs_device_context;

// The description a quad is built from (texture as a handle, 1-based; 0 = none; low 16 bits used).
struct gs_sprite_desc {
    uint32_t texture;
    uint32_t word1;
    float width, height;
    float uv[4];   // left u, top v, right u, bottom v
    float uv2[4];  // second UV set (two-UV formats only)
};
static_assert(sizeof(gs_sprite_desc) == 48);

// Flags word of a quad.
constexpr uint32_t kSpritePivotMask = 0xF;
constexpr uint32_t kSpriteBlendShift = 4;
constexpr uint32_t kSpriteTwoCorners = 1u << 6;
constexpr uint32_t kSpriteFourCorners = 1u << 7;
constexpr uint32_t kSpriteTwoColours = 1u << 8;
constexpr uint32_t kSpriteTwoUvSets = 1u << 9;
constexpr uint32_t kSpriteAngleShift = 16;

// Corners: x, y and one or two colours.
struct gs_sprite_corner {
    float x, y;
    uint32_t colour;
};
struct gs_sprite_corner_c2 {
    float x, y;
    uint32_t colour, colour2;
};
static_assert(sizeof(gs_sprite_corner) == 12 && sizeof(gs_sprite_corner_c2) == 16);

// The blend mode (of the graphics layer's table) of a blend selector 0-3.
constexpr uint32_t kSpriteBlendModes[4] = {1, 2, 5, 0};

// Corner builders: two or four corners into `out`; the flags with bit 7 added when four were produced.
uint32_t gs_sprite_corners(const gs_sprite_desc* d, const void* position, uint32_t flags, gs_sprite_corner* out);
uint32_t gs_sprite_corners_c2(const gs_sprite_desc* d, const void* position, uint32_t flags,
                              gs_sprite_corner_c2* out);
// Vertex writers: four vertices of 24, 28, 32 or 36 bytes from the corners the builder made (flags
// bit 7: four corners, else two), with the given z.
void gs_sprite_vertices_uv1(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags);
void gs_sprite_vertices_uv1_c2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags);
void gs_sprite_vertices_uv2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags);
void gs_sprite_vertices_uv2_c2(void* out, const gs_sprite_desc* d, const void* corners, float z, uint32_t flags);

// A record of the list (a byte layout in the list buffer).
struct gs_sprite_record {
    uint32_t flags;  // as the corner builder returned them
    int32_t link;    // address of the previous record minus the address of this field; 0 in the first
    uint16_t texture;
    uint16_t pixel_shader;
    uint32_t key_high;  // (flags & 0x3B0) | sort rank << 16
    // the UV rectangle(s), then the corners
    uint64_t key() const;
    const float* uvs() const;
    const uint8_t* corners() const;
};
static_assert(sizeof(gs_sprite_record) == 16);

// The smallest record a list holds: a one-UV header and two one-colour corners.
constexpr uint32_t kSpriteRecordMinBytes = 32 + 2 * 12;

struct cgs_sprite_list {
    uint8_t* buffer;
    gs_sprite_record* last;
    uint32_t capacity;
    uint32_t used;
    uint32_t count;

    // Appends a quad: shader word (pixel shader in bits 16-31), description, position argument (one
    // anchor corner, or two or four corners with flag bit 6 or 7), sort rank, flags. A full list drops it.
    void add_uv1(uint32_t shader_word, const gs_sprite_desc* d, const void* position, uint16_t rank, uint32_t flags);
    void add_uv1_c2(uint32_t shader_word, const gs_sprite_desc* d, const void* position, uint16_t rank,
                    uint32_t flags);
    void add_uv2(uint32_t shader_word, const gs_sprite_desc* d, const void* position, uint16_t rank, uint32_t flags);
    void add_uv2_c2(uint32_t shader_word, const gs_sprite_desc* d, const void* position, uint16_t rank,
                    uint32_t flags);
    // Sorts and relinks the records: flags bit 0 descending by key, else bit 1 ascending, else nothing.
    void sort(uint32_t flags);
    // Copies the list into a block of `size` bytes (header in its first 32 bytes); the new list, or null
    // when the block is smaller than used + 32.
    cgs_sprite_list* copy_to(void* block, size_t size) const;
    // Draws every record on the executing thread's device-context wrapper (flags: bit 2 depth test when a
    // depth target is bound, bits 3-4 the cull column, bit 10 the second vertex-shader set); the list is
    // left as it was.
    void render(cgs_device_context* wrapper, uint32_t flags) const;
    // Draws the list on the calling thread's render context: mode bit 2 depth test without write (else no
    // test); bits 3/4 cull column 0/1 (else 2); bits 0/1 sort descending/ascending.
    void draw_all(uint32_t mode);
    void reset() { last = nullptr, used = 0, count = 0; }
};
static_assert(sizeof(cgs_sprite_list) <= 32);

// Fills `out` (room for count) with the records in append order, then sorts it by flags as above; the
// number of records written.
uint32_t cgs_sprite_list_collect(const gs_sprite_record** out, const gs_sprite_record* last, uint32_t count,
                                 uint32_t flags);
// Stable merge sorts of record pointers by key (scratch of count pointers, or null for a temporary).
void gs_sort_records_desc(const gs_sprite_record** records, uint32_t count, const gs_sprite_record** scratch);
void gs_sort_records_asc(const gs_sprite_record** records, uint32_t count, const gs_sprite_record** scratch);
void gs_sprite_record_clear_link(gs_sprite_record* record);

// The quad of a one-UV, one-colour record as four 24-byte vertices at depth z.
void gs_sprite_record_vertices_uv1(void* out, const gs_sprite_record* record, float z);

}  // namespace vqd
