#include "engine/model/gmd_format.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/gs/gs_context.h"
#include "engine/model/model_instance.h"
#include "engine/model/vertex_format.h"

namespace vqd {

namespace {
namespace gmd_format_detail {

constexpr uint32_t kHeaderWordsFrom = 48;  // words 48-255 are 32-bit words in the file's order
constexpr uint32_t kExtBWords = 8;         // half floats at the start of extension B

uint16_t bswap16(uint16_t v) { return uint16_t(v >> 8 | v << 8); }
uint32_t bswap32(uint32_t v) { return __builtin_bswap32(v); }

void swap16_at(uint8_t* p) { std::swap(p[0], p[1]); }
void swap32_at(uint8_t* p) {
    std::swap(p[0], p[3]);
    std::swap(p[1], p[2]);
}
void swap64_at(uint8_t* p) {
    for (int i = 0; i < 4; ++i) std::swap(p[i], p[7 - i]);
}
void swap16_run(uint8_t* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) swap16_at(p + 2 * i);
}
void swap32_run(uint8_t* p, uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) swap32_at(p + 4 * i);
}

// Reads of the file before preparation, in its byte order.
struct file_reader {
    const uint8_t* base;
    bool swapped;
    uint16_t u16(size_t at) const {
        uint16_t v;
        std::memcpy(&v, base + at, 2);
        return swapped ? bswap16(v) : v;
    }
    uint32_t u32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, base + at, 4);
        return swapped ? bswap32(v) : v;
    }
    uint64_t u64(size_t at) const {
        uint64_t v;
        std::memcpy(&v, base + at, 8);
        return swapped ? __builtin_bswap64(v) : v;
    }
};

// One table of the header: where its offset field is and how its size is counted.
enum class sizing : uint8_t { records, bytes, open_end };
struct table_field {
    uint32_t field;
    uint32_t record_bytes;
    sizing how;
};
constexpr table_field kTables[] = {
    {kGmdNodeTable, kGmdNodeBytes, sizing::records},
    {kGmdObjectTable, kGmdObjectBytes, sizing::records},
    {kGmdMeshTable, kGmdMeshBytes, sizing::records},
    {kGmdMaterialTable, kGmdMaterialBytes, sizing::records},
    {kGmdColourTable, kGmdColourBytes, sizing::records},
    {kGmdBoneTable, kGmdBoneMatrixBytes, sizing::records},
    {kGmdVertexBufferTable, kGmdVertexBufferBytes, sizing::records},
    {kGmdVertexData, 1, sizing::open_end},
    {kGmdTextureTable, kGmdNameKeyBytes, sizing::records},
    {kGmdShaderTable, kGmdNameKeyBytes, sizing::records},
    {kGmdNodeNameTable, kGmdNameKeyBytes, sizing::records},
    {kGmdIndexData, 2, sizing::records},
    {kGmdObjectMeshLists, 1, sizing::bytes},
    {kGmdPaletteLists, 1, sizing::bytes},
    {kGmdMaterialExtA, kGmdMaterialBytes, sizing::records},
    {kGmdValueTable, 2, sizing::records},
};

// The header as the file means it (native order), and where each table lies.
struct located {
    uint64_t start = 0;  // byte position in the file; 0 = absent
    uint64_t bytes = 0;
    uint32_t count = 0;
};

struct header_copy {
    uint8_t h[kGmdHeaderBytes];
    uint32_t version() const { return load32(8); }
    uint32_t load32(size_t at) const {
        uint32_t v;
        std::memcpy(&v, h + at, 4);
        return v;
    }
    int32_t offset(uint32_t field) const { return int32_t(load32(field)); }
};

// The table at a header field: false when its offset is negative or it runs outside the file.
bool locate(const header_copy& hc, uint32_t field, uint32_t record_bytes, sizing how, size_t size, located* out) {
    *out = located{};
    const int32_t offset = hc.offset(field);
    if (offset == 0) return true;
    // Tables follow the header: one inside it would be converted over the header's own fields.
    if (offset < int32_t(kGmdHeaderBytes) || uint64_t(offset) > size) return false;
    out->start = uint64_t(offset);
    const uint64_t room = size - out->start;
    switch (how) {
        case sizing::records: out->count = hc.load32(field + 4); out->bytes = uint64_t(out->count) * record_bytes; break;
        case sizing::bytes: out->bytes = hc.load32(field + 4); break;
        case sizing::open_end: out->bytes = room; break;
    }
    return out->bytes <= room;
}

struct layout {
    located t[sizeof kTables / sizeof kTables[0]];
    located ext_b;
    const located& at(uint32_t field) const {
        for (size_t i = 0; i < sizeof kTables / sizeof kTables[0]; ++i)
            if (kTables[i].field == field) return t[i];
        return t[0];
    }
};

bool locate_all(const header_copy& hc, size_t size, layout* l) {
    for (size_t i = 0; i < sizeof kTables / sizeof kTables[0]; ++i)
        if (!locate(hc, kTables[i].field, kTables[i].record_bytes, kTables[i].how, size, &l->t[i])) return false;
    l->ext_b = located{};
    if (hc.version() >= kGmdExtBVersion) {
        // As many extension B records as extension A has.
        const int32_t offset = hc.offset(kGmdMaterialExtB);
        if (offset != 0) {
            if (offset < int32_t(kGmdHeaderBytes) || uint64_t(offset) > size) return false;
            l->ext_b.start = uint64_t(offset);
            l->ext_b.count = l->at(kGmdMaterialExtA).count;
            l->ext_b.bytes = uint64_t(l->ext_b.count) * kGmdMaterialBytes;
            if (l->ext_b.bytes > size - l->ext_b.start) return false;
        }
    }
    return true;
}

// Vertex buffer i of the file: its count, format, and where its data lies; false when the data runs
// outside the vertex data or, when it must be converted, the format cannot describe it.
struct vertex_range {
    uint32_t count;
    uint64_t format;
    uint64_t start;
};

bool vertex_buffer_at(const file_reader& r, const layout& l, uint32_t i, bool convert, vertex_range* out) {
    const located& records = l.at(kGmdVertexBufferTable);
    const located& data = l.at(kGmdVertexData);
    const size_t rec = size_t(records.start) + size_t(i) * kGmdVertexBufferBytes;
    out->count = r.u32(rec + 4);
    out->format = r.u64(rec + 8);
    const uint32_t offset = r.u32(rec + 16), bytes = r.u32(rec + 20);
    if (data.start == 0) {
        if (bytes != 0 || (convert && out->count != 0)) return false;
        out->start = 0;
        return true;
    }
    if (uint64_t(offset) + bytes > data.bytes) return false;
    out->start = data.start + offset;
    if (convert && out->count != 0) {
        const uint32_t stride = vertex_format_stride(out->format);
        if (stride == 0 || uint64_t(out->count) * stride > bytes) return false;
    }
    return true;
}

// The index every old-version mesh takes as its lowest index: the one stored at its strip's first index.
// False when a non-empty strip starts outside the index data; an empty strip that points nowhere gives 0.
bool lowest_index_of(const file_reader& r, const layout& l, uint32_t mesh, uint32_t* out) {
    const located& meshes = l.at(kGmdMeshTable);
    const located& indices = l.at(kGmdIndexData);
    const size_t rec = size_t(meshes.start) + size_t(mesh) * kGmdMeshBytes;
    const uint32_t strip_count = r.u32(rec + 32), strip_first = r.u32(rec + 36);
    *out = 0;
    if (indices.start != 0 && strip_first < indices.count) {
        *out = r.u16(size_t(indices.start) + size_t(strip_first) * 2);
        return true;
    }
    return strip_count == 0;
}

// Swaps every table of a byte-swapped file to native order.
void swap_tables(uint8_t* d, const layout& l, bool wide_palettes) {
    auto each = [&](uint32_t field, uint32_t record_bytes, auto&& fn) {
        const located& t = l.at(field);
        if (t.start == 0) return;
        for (uint32_t i = 0; i < t.count; ++i) fn(d + t.start + uint64_t(i) * record_bytes);
    };
    each(kGmdNodeTable, kGmdNodeBytes, [](uint8_t* p) { swap32_run(p, 32); });
    each(kGmdObjectTable, kGmdObjectBytes, [](uint8_t* p) { swap32_run(p, 16); });
    each(kGmdMeshTable, kGmdMeshBytes, [](uint8_t* p) { swap32_run(p, 16); });
    // The four parameter bytes at 28 are not a word: they are swapped back.
    each(kGmdMaterialTable, kGmdMaterialBytes, [](uint8_t* p) {
        swap32_run(p, 32);
        swap32_at(p + 28);
    });
    each(kGmdMaterialExtA, kGmdMaterialBytes, [](uint8_t* p) {
        swap32_run(p, 16);
        swap16_run(p + 64, 30);
        swap32_at(p + 124);
    });
    if (l.ext_b.start != 0)
        for (uint32_t i = 0; i < l.ext_b.count; ++i) {
            uint8_t* p = d + l.ext_b.start + uint64_t(i) * kGmdMaterialBytes;
            swap16_run(p, kExtBWords);
            swap32_at(p + 16);
        }
    each(kGmdColourTable, kGmdColourBytes, [](uint8_t* p) { swap16_run(p, 2); });
    each(kGmdBoneTable, kGmdBoneMatrixBytes, [](uint8_t* p) { swap32_run(p, 16); });
    for (uint32_t field : {kGmdTextureTable, kGmdShaderTable, kGmdNodeNameTable})
        each(field, kGmdNameKeyBytes, [](uint8_t* p) { swap16_at(p); });
    for (uint32_t field : {kGmdIndexData, kGmdValueTable}) {
        const located& t = l.at(field);
        if (t.start != 0) swap16_run(d + t.start, t.count);
    }
    const located& lists = l.at(kGmdObjectMeshLists);
    if (lists.start != 0) swap16_run(d + lists.start, lists.bytes / 2);
    const located& palettes = l.at(kGmdPaletteLists);
    if (wide_palettes && palettes.start != 0) swap16_run(d + palettes.start, palettes.bytes / 2);
}

}  // namespace gmd_format_detail
}  // namespace

bool gmd_has_magic(const void* data, size_t size) {
    if (data == nullptr || size < kGmdHeaderBytes) return false;
    uint32_t magic;
    std::memcpy(&magic, data, 4);
    return magic == kGmdMagic;
}

bool gmd_is_prepared(const void* data, size_t size) {
    return gmd_has_magic(data, size) && static_cast<const uint8_t*>(data)[7] != 0;
}

int32_t gmd_header_fixup(void* data, size_t size) {
    using namespace gmd_format_detail;
    if (!gmd_has_magic(data, size)) return kGsFail;
    auto* d = static_cast<uint8_t*>(data);
    if (d[7] != 0) return 1;
    const bool swapped = d[5] != 0;
    const uint32_t platform = d[4];

    // The header in native order, looked at before anything in the file changes.
    header_copy hc;
    std::memcpy(hc.h, d, kGmdHeaderBytes);
    if (swapped) {
        swap32_at(hc.h + 8);
        swap32_at(hc.h + 12);
        swap16_at(hc.h + 16);
        swap32_run(hc.h + kHeaderWordsFrom, (kGmdHeaderBytes - kHeaderWordsFrom) / 4);
    }
    const uint32_t version = hc.version();
    if (version < kGmdMinimumVersion) return kGsFail;
    layout l;
    if (!locate_all(hc, size, &l)) return kGsFail;
    const bool wide_palettes = (hc.load32(kGmdModelFlags) & kGmdWidePalettes) != 0;

    // Records whose contents lead elsewhere: the vertex buffers' data, the old meshes' first strip index.
    const file_reader before{d, swapped};
    const bool convert = vertex_platform_big_endian(platform) != vertex_platform_big_endian(kGmdPreparedPlatform);
    const located& vb = l.at(kGmdVertexBufferTable);
    for (uint32_t i = 0; i < vb.count; ++i) {
        vertex_range r;
        if (!vertex_buffer_at(before, l, i, convert, &r)) return kGsFail;
    }
    const located& meshes = l.at(kGmdMeshTable);
    if (version < kGmdLowestIndexVersion)
        for (uint32_t i = 0; i < meshes.count; ++i) {
            uint32_t lowest;
            if (!lowest_index_of(before, l, i, &lowest)) return kGsFail;
        }

    // Everything is in range: convert.
    std::memcpy(d + 8, hc.h + 8, 8 + 2);
    std::memcpy(d + kHeaderWordsFrom, hc.h + kHeaderWordsFrom, kGmdHeaderBytes - kHeaderWordsFrom);
    if (swapped) swap_tables(d, l, wide_palettes);
    const file_reader native{d, false};
    for (uint32_t i = 0; i < vb.count; ++i) {
        uint8_t* rec = d + vb.start + uint64_t(i) * kGmdVertexBufferBytes;
        if (swapped) {
            swap32_run(rec, 2);
            swap64_at(rec + 8);
            swap32_run(rec + 16, 3);
        }
        // Tables that overlap can make a record read differently now; such a record is checked again.
        vertex_range r;
        if (!vertex_buffer_at(native, l, i, convert, &r)) return kGsFail;
        if (convert && r.count != 0 && !vertex_format_swap(d + r.start, r.format, r.count, platform, kGmdPreparedPlatform))
            return kGsFail;
    }
    if (version < kGmdLowestIndexVersion)
        for (uint32_t i = 0; i < meshes.count; ++i) {
            uint32_t lowest;
            if (!lowest_index_of(native, l, i, &lowest)) return kGsFail;
            std::memcpy(d + meshes.start + uint64_t(i) * kGmdMeshBytes + 60, &lowest, 4);
        }

    // File offsets become self-relative (absent stays 0).
    auto relative = [&](uint32_t field) {
        int32_t offset;
        std::memcpy(&offset, d + field, 4);
        if (offset == 0) return;
        offset -= int32_t(field);
        std::memcpy(d + field, &offset, 4);
    };
    for (const table_field& t : kTables) relative(t.field);
    if (version >= kGmdExtBVersion) relative(kGmdMaterialExtB);

    d[4] = uint8_t(kGmdPreparedPlatform);
    d[5] = 0;
    d[7] = kGmdPreparedMark;
    return 0;
}

}  // namespace vqd
