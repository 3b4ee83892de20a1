// Semantic codes: 1-4 position, 5-8 blend weights, 9-12 blend indices, 13-16 normals, 17-20 tangents,
// 21-24 binormals, 25-32 colours, 33-64 texture coordinates.
#include "engine/gs/vertex_semantic.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

namespace vqd {

namespace {

// Maps semantic names to numeric codes and back through one table built on first use, and packs
// 32-bit words into a tagged byte stream and unpacks them again. The family list drives both
// directions: it generates the name of each code and most of the reverse-lookup rows. The split
// and find helpers use a separate list of base names with its own numbering. In the packed stream
// the first byte of a record tells its kind and length, so packer and unpacker must agree on the
// same tag ranges.
struct family {
    const char* base;
    uint32_t first_code;
    uint32_t count;
    bool numbered_from_zero;  // "COLOR0" rather than "COLOR" for index 0
};
// The order matters: the table constructor takes the first six entries as the unnumbered families
// and adds the first COLOR and TEXCOORD rows by hand.
constexpr family kFamilies[] = {
    {"POSITION", 1, 4, false}, {"BLENDWEIGHT", 5, 4, false}, {"BLENDINDICES", 9, 4, false},
    {"NORMAL", 13, 4, false},  {"TANGENT", 17, 4, false},    {"BINORMAL", 21, 4, false},
    {"COLOR", 25, 8, true},    {"TEXCOORD", 33, 32, true},
};

struct lookup_row {
    const char* name;
    uint32_t index;
    uint32_t code;
};

// The reverse-lookup rows in search order: the common index-0 (and colour 1, texture 0-7) rows first,
// then the system names that carry no code, then every other index in code order.
struct lookup_table {
    // Exactly filled: 6 + 2 + 8 common rows, SV_POSITION, 13 names without a code and 48 remaining
    // indices make 78. add does not check the bound, so a new name or family needs a larger array.
    lookup_row rows[78];
    uint32_t count = 0;
    // The zero fill also terminates the names, since the digits are written over the terminator
    // that strcpy left. The longest, such as BLENDINDICES3, takes 14 of the 16 bytes.
    char names[kGsSemanticCodeCount][16] = {};

    void add(const char* name, uint32_t index, uint32_t code) { rows[count++] = {name, index, code}; }

    lookup_table() {
        for (const family& f : kFamilies) {
            for (uint32_t i = 0; i < f.count; ++i) {
                char* n = names[f.first_code + i];
                std::strcpy(n, f.base);
                if (i != 0 || f.numbered_from_zero) {
                    const size_t at = std::strlen(n);
                    if (i >= 10) n[at] = char('0' + i / 10), n[at + 1] = char('0' + i % 10);
                    else n[at] = char('0' + i);
                }
            }
        }
        std::strcpy(names[0], "-UNUSED-");
        for (uint32_t f = 0; f < 6; ++f) add(kFamilies[f].base, 0, kFamilies[f].first_code);
        add("COLOR", 0, 25);
        add("COLOR", 1, 26);
        for (uint32_t i = 0; i < 8; ++i) add("TEXCOORD", i, 33 + i);
        add("SV_POSITION", 0, 1);
        // These names resolve to code 0, which a caller of gs_semantic_code cannot tell from a
        // name that was not found.
        for (const char* system : {"SV_VertexID", "SV_InstanceID", "S_POSITION", "S_VERTEX_ID", "S_INSTANCE_ID",
                                   "S_RENDER_TARGET_INDEX", "S_VIEWPORT_INDEX", "SV_ViewportArrayIndex",
                                   "SV_RenderTargetArrayIndex", "SV_SampleIndex", "SV_Coverage", "SV_IsFrontFace",
                                   "(no_name)"})
            add(system, 0, 0);
        for (const family& f : kFamilies) {
            // Starts after the indices added above: 2 for COLOR, 8 for TEXCOORD, 1 for the others.
            const uint32_t from = f.first_code == 25 ? 2 : f.first_code == 33 ? 8 : 1;
            for (uint32_t i = from; i < f.count; ++i) add(f.base, i, f.first_code + i);
        }
    }
};

const lookup_table& semantic_table() {
    static const lookup_table t;
    return t;
}

// The position plus one is the number that gs_find_semantic returns, so reordering changes
// results. These numbers are not the semantic codes: NORMAL is 2 here, but its code is 13.
constexpr const char* kBaseNames[10] = {"POSITION", "NORMAL",   "COLOR",        "TEXCOORD",    "TANGENT",
                                        "BINORMAL", "BLENDINDICES", "BLENDWEIGHT", "PSIZE", "POSITIONT"};

}  // namespace

const char* gs_semantic_code_name(uint32_t code) {
    return semantic_table().names[code < kGsSemanticCodeCount ? code : 0];
}

uint32_t gs_semantic_code(const char* name, uint32_t index) {
    if (name == nullptr) return 0;
    const lookup_table& t = semantic_table();
    // Name and index must match the same row, so the name is passed without its digits:
    // ("TEXCOORD", 3) gives 36, while ("TEXCOORD3", 0) gives 0.
    for (uint32_t i = 0; i < t.count; ++i)
        if (t.rows[i].index == index && strcasecmp(t.rows[i].name, name) == 0) return t.rows[i].code;
    return 0;
}

uint32_t gs_split_semantic(char* out, const char* semantic) {
    uint32_t index = 0, n = 0;
    for (const char* p = semantic; *p != 0; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // Digits count wherever they stand, so "A1B2" gives "AB" and 12.
            index = index * 10 + uint32_t(c - '0');
        } else if (n < 63) {
            out[n++] = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        }
    }
    out[n] = 0;
    return index;
}

uint32_t gs_find_semantic(const char* name) {
    // The comparison is case-sensitive and covers the whole name, because each base name and its
    // terminator fit in 16 characters. gs_split_semantic supplies the upper case it needs.
    for (uint32_t i = 0; i < 10; ++i)
        if (std::strncmp(name, kBaseNames[i], 16) == 0) return i + 1;
    return 0;
}

uint32_t gs_find_semantic_split(const char* semantic, uint32_t* index) {
    char base[64];
    const uint32_t i = gs_split_semantic(base, semantic);
    if (index != nullptr) *index = i;
    return gs_find_semantic(base);
}

const char* gs_semantic_name(uint32_t n) { return n >= 1 && n <= 10 ? kBaseNames[n - 1] : nullptr; }

// ---- bytecode packing

namespace {
uint32_t read_word(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

size_t gs_pack_bytecode(uint8_t* out, const void* words, size_t size) {
    const auto* in = static_cast<const uint8_t*>(words);
    const size_t n = size / 4;
    size_t at = 0;
    // The position advances even without an output, so a measuring call returns the same size as a
    // writing one.
    auto put = [&](uint32_t byte) {
        if (out != nullptr) out[at] = static_cast<uint8_t>(byte);
        ++at;
    };
    size_t i = 0;
    while (i < n) {
        const uint32_t w = read_word(in + i * 4);
        if (w > 0x1FFFFF) {
            // Words too wide for 21 bits start a run, which goes on while the words exceed 0xFFFF.
            // It stops at 31 words because the run header has five bits for the count.
            size_t end = i + 1;
            while (end < n && end - i < 31 && read_word(in + end * 4) > 0xFFFF) ++end;
            bool small = true;
            // When each word of the run is below 2^29, its top five bits fit beside a tag and no
            // header is needed: 0x12345678 becomes F2 34 56 78. Otherwise one header precedes
            // plain words: 0x3F800000 alone becomes C1 3F 80 00 00.
            for (size_t k = i; k < end; ++k) small = small && read_word(in + k * 4) < 0x20000000;
            if (!small) put(0xC0 | uint32_t(end - i));
            for (size_t k = i; k < end; ++k) {
                const uint32_t v = read_word(in + k * 4);
                put(small ? 0xE0 | (v >> 24) : v >> 24);
                put(v >> 16), put(v >> 8), put(v);
            }
            i = end;
        } else if (w == 0) {
            // A zero run is just its length, kept to 63 so that the byte stays below the 0x40 tag.
            size_t end = i + 1;
            while (end < n && end - i < 63 && read_word(in + end * 4) == 0) ++end;
            put(uint32_t(end - i));
            i = end;
        } else {
            // The shortest form that holds the word: 5 becomes 85, 300 becomes 61 2C, and 0x12345
            // becomes 41 23 45.
            if (w <= 63) {
                put(0x80 | w);
            } else if (w <= 8191) {
                put(0x60 | (w >> 8)), put(w);
            } else {
                put(0x40 | (w >> 16)), put(w >> 8), put(w);
            }
            ++i;
        }
    }
    return at;
}

size_t gs_unpack_bytecode(void* output, const uint8_t* p, size_t packed_size) {
    auto* out = static_cast<uint8_t*>(output);
    size_t words = 0, at = 0;
    auto emit = [&](uint32_t w) {
        if (out != nullptr) {
            uint8_t* q = out + words * 4;
            q[0] = uint8_t(w), q[1] = uint8_t(w >> 8), q[2] = uint8_t(w >> 16), q[3] = uint8_t(w >> 24);
        }
        ++words;
    };
    // The tag ranges are tested in ascending order, so each branch relies on the ones before it
    // having failed. Lengths are checked before any operand byte is read, and a record that is cut
    // short emits nothing.
    while (at < packed_size) {
        const uint32_t b0 = p[at];
        // A record cut short by the end of the stream ends the unpacking.
        if (b0 < 0x40) {
            for (uint32_t k = 0; k < b0; ++k) emit(0);
            at += 1;
        } else if (b0 < 0x60) {
            if (at + 3 > packed_size) break;
            emit((b0 & 0x1F) << 16 | uint32_t(p[at + 1]) << 8 | p[at + 2]);
            at += 3;
        } else if (b0 < 0x80) {
            if (at + 2 > packed_size) break;
            emit((b0 & 0x1F) << 8 | p[at + 1]);
            at += 2;
        } else if (b0 < 0xC0) {
            emit(b0 & 0x3F);
            at += 1;
        } else if (b0 < 0xE0) {
            const uint32_t count = b0 & 0x1F;
            if (at + 1 + size_t(count) * 4 > packed_size) break;
            for (uint32_t k = 0; k < count; ++k) {
                const uint8_t* q = p + at + 1 + k * 4;
                emit(uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3]);
            }
            at += 1 + size_t(count) * 4;
        } else {
            if (at + 4 > packed_size) break;
            emit((b0 & 0x1F) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3]);
            at += 4;
        }
    }
    return words * 4;
}

}  // namespace vqd
