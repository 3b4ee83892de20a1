/*
 * Expands a 64-bit vertex format word into an ordered list of elements with byte offsets, then
 * answers questions about stride, element words, conversion and byte order from that list. The
 * walk function is the single judge of whether a word is valid, and the name parser passes its
 * finished words through it too. Writing a name and testing for packed skin read the bits directly
 * and skip that check. Layouts live on the caller's stack and nothing is kept between calls, so
 * the functions need no set order.
 */
#include "engine/model/vertex_format.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/base/half_float.h"

namespace vqd {

namespace {
namespace vertex_format_detail {

// What an element holds.
enum kind : uint8_t { kPosition, kWeights, kIndices, kNormal, kTangent, kBinormal, kColour0, kColour1, kTexcoord };

// Component encodings of one element as read and written.
enum encoding : uint8_t { kFloat, kHalf, kUbyte, kUnorm, kBiased, kRawBytes };

struct element {
    kind what;
    encoding enc;
    uint8_t components;  // stored components (bytes encodings store four)
    uint8_t slot;        // texture coordinate slot
    // Bytes from the start of the vertex; element_word divides it by 4 for the packed form.
    uint32_t offset;
    uint32_t bytes;
    uint32_t code;
    // Semantic id with the stream number already worked in; see walk for the ranges.
    uint32_t semantic;
};

// Sixteen entries are the most walk can add: position, weights, indices, normal, tangent,
// binormal, two colours and eight texture coordinate sets. That is why add has no bounds check; a
// new element kind needs a larger array.
struct layout {
    element e[16];
    uint32_t count = 0;
    // Also the offset of the next element while the layout is being filled.
    uint32_t stride = 0;
};

// The caller keeps n within 1-4; a larger n would read past the table.
uint32_t float_code(uint32_t n) {
    static constexpr uint32_t kCodes[5] = {0, kVfCodeFloat1, kVfCodeFloat2, kVfCodeFloat3, kVfCodeFloat4};
    return kCodes[n];
}

// Size and code of an element stored as n floats, n half floats (2 or 4 only) or four bytes; false when
// the combination has no encoding.
bool sized(encoding enc, uint32_t n, uint32_t* bytes, uint32_t* code) {
    switch (enc) {
        case kFloat:
            if (n < 1 || n > 4) return false;
            *bytes = 4 * n, *code = float_code(n);
            return true;
        case kHalf:
            // Two or four halves keep the size a multiple of 4. Every other encoding does so too,
            // and element_word relies on it when it stores offsets in 4-byte units.
            if (n != 2 && n != 4) return false;
            *bytes = 2 * n, *code = n == 2 ? kVfCodeHalf2 : kVfCodeHalf4;
            return true;
        case kUbyte:
        case kRawBytes: *bytes = 4, *code = kVfCodeUbyte4; return true;
        // Both share one format code, so the element word cannot tell them apart. The bias matters
        // only to read_element and write_element.
        case kUnorm:
        case kBiased: *bytes = 4, *code = kVfCodeUnorm4; return true;
    }
    return false;
}

// Places one element at the current end of the vertex. Three floats followed by four normalised
// bytes get offsets 0 and 12 and leave the stride at 16. On failure the count and stride stay as
// they were.
bool add(layout& l, kind what, encoding enc, uint32_t n, uint32_t slot, uint32_t semantic) {
    element& e = l.e[l.count];
    uint32_t bytes = 0, code = 0;
    if (!sized(enc, n, &bytes, &code)) return false;
    // Byte encodings occupy four bytes whatever count was asked for, so all four are read and
    // written during conversion.
    if (enc == kUbyte || enc == kUnorm || enc == kBiased || enc == kRawBytes) n = 4;
    e = {what, enc, uint8_t(n), uint8_t(slot), l.stride, bytes, code, semantic};
    l.stride += bytes;
    ++l.count;
    return true;
}

// Normal, tangent and binormal: 0 three floats, 1 four half floats, 2 unsigned bytes, 3 biased bytes.
bool add_vector(layout& l, kind what, uint32_t enc, uint32_t semantic) {
    static constexpr encoding kEnc[4] = {kFloat, kHalf, kUbyte, kBiased};
    // Half floats use four components because sized refuses three.
    static constexpr uint32_t kCount[4] = {3, 4, 4, 4};
    return add(l, what, kEnc[enc], kCount[enc], 0, semantic);
}

// Colours and weights: 0 floats, 1 half floats, 3 normalised bytes; 2 has no encoding.
bool colour_encoding(uint32_t enc, encoding* out) {
    static constexpr encoding kEnc[4] = {kFloat, kHalf, kFloat, kUnorm};
    // The third table entry is only a filler; this test returns before it can be read.
    if (enc == 2) return false;
    *out = kEnc[enc];
    return true;
}

// Texture coordinate descriptor: components {2, 3, 4, 1}; 0 floats, 1 half floats, 2 bytes, 3 normalised.
bool add_texcoord(layout& l, uint32_t descriptor, uint32_t slot, uint32_t stream) {
    static constexpr uint32_t kComponents[4] = {2, 3, 4, 1};
    static constexpr encoding kEnc[4] = {kFloat, kHalf, kUbyte, kUnorm};
    // The low two bits pick the component count and the high two the encoding. Descriptor 6 is
    // binary 0110: entry 2 gives four components, entry 1 gives half floats, so 8 bytes.
    // Descriptors 5 and 7 ask for three halves or one and fail in sized.
    return add(l, kTexcoord, kEnc[(descriptor >> 2) & 3], kComponents[descriptor & 3], slot, 33 + 8 * stream + slot);
}

// Walks the word's elements in their fixed order; false for an invalid word.
bool walk(uint64_t f, layout& l) {
    // Starts from an empty layout so that callers may pass a used one. When the result is false
    // the layout can hold the elements added before the fault and must not be used.
    l = layout{};
    // The stream number only shifts the semantic ids. Each kind owns a separate range: position
    // 1-4, weights 5-8, indices 9-12, normal 13-16, tangent 17-20, binormal 21-24, colours 25-32,
    // texture coordinates 33-64. All fit the seven bits of the element word.
    const uint32_t stream = uint32_t(f >> kVfStreamShift) & 3;
    const uint32_t position = uint32_t(f & kVfPositionCount);
    // The three-bit field can hold 5 to 7, which describe no position.
    if (position > 4) return false;
    if (position != 0 && !add(l, kPosition, (f & kVfPositionHalf) ? kHalf : kFloat, position, 0, 1 + stream))
        return false;
    const uint32_t weights = uint32_t(f >> kVfWeightShift) & 7;
    if (weights > 4) return false;
    if (weights != 0) {
        encoding enc;
        if (!colour_encoding(uint32_t(f >> 7) & 3, &enc) || !add(l, kWeights, enc, weights, 0, 5 + stream)) return false;
    }
    if ((f & kVfIndices) && !add(l, kIndices, kRawBytes, 4, 0, 9 + stream)) return false;
    if ((f & kVfNormal) && !add_vector(l, kNormal, uint32_t(f >> 11) & 3, 13 + stream)) return false;
    if ((f & kVfTangent) && !add_vector(l, kTangent, uint32_t(f >> 14) & 3, 17 + stream)) return false;
    if ((f & kVfBinormal) && !add_vector(l, kBinormal, uint32_t(f >> 17) & 3, 21 + stream)) return false;
    for (uint32_t c = 0; c < 2; ++c) {
        // Each colour has a presence bit with its encoding in the two bits above. There are two
        // ids per stream, so the second colour of stream 1 is 25 + 2 + 1 = 28.
        const uint32_t bit = c == 0 ? 21 : 24;
        if (!((f >> bit) & 1)) continue;
        encoding enc;
        if (!colour_encoding(uint32_t(f >> (bit + 1)) & 3, &enc) || !add(l, c == 0 ? kColour0 : kColour1, enc, 4, 0, 25 + 2 * stream + c))
            return false;
    }
    const uint32_t sets = uint32_t(f >> kVfSetCountShift) & 15;
    if (sets > 8) return false;
    // Without descriptors the sets are two floats each in slots 0, 1, 2 and so on, and bits 32-63
    // are ignored.
    if (!(f & kVfSlotDescriptors)) {
        for (uint32_t s = 0; s < sets; ++s)
            if (!add(l, kTexcoord, kFloat, 2, s, 33 + 8 * stream + s)) return false;
        return true;
    }
    // Slots may have gaps, and a set keeps its slot number in the semantic. With two sets and
    // descriptors 0, 15, 0 the elements are slots 0 and 2, ids 33 and 35 in stream 0, stored next
    // to each other. Descriptors after the last counted set are not looked at.
    uint32_t counted = 0;
    for (uint32_t s = 0; s < 8 && counted < sets; ++s) {
        const uint32_t d = uint32_t(f >> (32 + 4 * s)) & 15;
        if (d == kVfEmptySlot) continue;
        if (!add_texcoord(l, d, s, stream)) return false;
        ++counted;
    }
    // Fewer used slots than the set count makes the word invalid.
    return counted == sets;
}

// Three float normals at byte 12 in slot 0 give 13 | 0x5A2 << 7 | 3 << 24 = 0x0302D10D. The
// largest vertex walk can produce is 232 bytes, so the offset in 4-byte units fits its eight bits.
uint32_t element_word(const element& e, uint32_t input_slot, uint32_t stream_flag) {
    return e.semantic | e.code << 7 | (input_slot & 15) << 19 | (stream_flag & 1) << 23 | (e.offset / 4) << 24;
}

// ---------------------------------------------------------------- names

struct cursor {
    // Reading position in a zero-terminated name. Each method moves it only on a match, and the
    // terminator matches nothing, so it cannot run past the end.
    const char* p;
    bool eat(char c) {
        if (*p != c) return false;
        ++p;
        return true;
    }
    bool eat(const char* s) {
        const size_t n = std::strlen(s);
        if (std::strncmp(p, s, n) != 0) return false;
        p += n;
        return true;
    }
    // The digit's value, or -1 with nothing consumed so that the caller can use its default.
    int digit(char lo, char hi) {
        if (*p < lo || *p > hi) return -1;
        return *p++ - '0';
    }
};

// Encoding letter of normal, tangent and binormal.
uint64_t vector_encoding(cursor& c) {
    // Case matters here: a small s is an encoding, while a capital S starts the second colour.
    if (c.eat('h')) return 1;
    if (c.eat('u')) return 2;
    if (c.eat('s')) return 3;
    return 0;
}

// Colour letters: "f" floats, "h" half floats, nothing bytes.
uint64_t colour_letter(cursor& c) {
    if (c.eat('f')) return 0;
    if (c.eat('h')) return 1;
    return 3;
}

// One slot descriptor of the name; -1 for an unknown one.
int slot_descriptor(cursor& c) {
    // Returns the value add_texcoord takes apart: component entry plus four times the encoding.
    // "4n" is 2 + 4 * 3 = 14 and "1" is entry 3.
    switch (*c.p) {
        case '0': ++c.p; return int(kVfEmptySlot);
        case '1': ++c.p; return 3;
        case '3': ++c.p; return 1;
        case '2': ++c.p; return c.eat('h') ? 4 : 0;
        case '4':
            ++c.p;
            if (c.eat('h')) return 6;
            if (c.eat('n')) return 14;
            if (c.eat('u')) return 10;
            return 2;
        default: return -1;
    }
}

// One stream from "GS" to the end of its slot descriptors; false when it does not parse.
bool parse_stream(cursor& c, uint64_t* word) {
    // Letters are optional but must come in the order walk lays out the elements. The word is
    // stored only after the whole stream has parsed.
    uint64_t f = 0;
    if (!c.eat("GS")) return false;
    const int stream = c.digit('0', '3');
    if (stream > 0) f |= uint64_t(stream) << kVfStreamShift;
    if (c.eat('P')) {
        const int n = c.digit('0', '4');
        // "P" without a digit means three components, the same as leaving it out; "P0" is needed
        // to have no position.
        const uint64_t count = n < 0 ? 3 : uint64_t(n);
        f |= count;
        if (c.eat('h')) f |= kVfPositionHalf;
    } else {
        f |= 3;
    }
    if (c.eat('W')) {
        const int n = c.digit('1', '4');
        f |= uint64_t(n < 0 ? 1 : n) << kVfWeightShift;
        if (c.eat('h')) f |= uint64_t(1) << 7;
        else if (c.eat('n')) f |= uint64_t(3) << 7;
    }
    if (c.eat('I')) f |= kVfIndices;
    if (c.eat('N')) f |= kVfNormal | vector_encoding(c) << 11;
    if (c.eat('T')) f |= kVfTangent | vector_encoding(c) << 14;
    if (c.eat('B')) f |= kVfBinormal | vector_encoding(c) << 17;
    if (c.eat('D')) f |= kVfColour0 | colour_letter(c) << 22;
    if (c.eat('S')) f |= kVfColour1 | colour_letter(c) << 25;
    if (!c.eat("VTX")) return false;
    const int sets = c.digit('0', '8');
    const uint32_t set_count = sets < 0 ? 1 : uint32_t(sets);
    f |= uint64_t(set_count) << kVfSetCountShift;
    // "_" followed by anything but the next stream starts the slot descriptors.
    if (c.p[0] == '_' && c.p[1] != '_' && std::strncmp(c.p + 1, "GS", 2) != 0) {
        ++c.p;
        f |= kVfSlotDescriptors;
        uint32_t counted = 0;
        // Reads until as many used slots as sets have been seen, so "VTX2_202h" fills slots 0 and
        // 2 and leaves slot 1 empty. The word has room for eight descriptors, and a name that
        // needs a ninth is rejected.
        for (uint32_t slot = 0; counted < set_count; ++slot) {
            if (slot >= 8) return false;
            const int d = slot_descriptor(c);
            if (d < 0) return false;
            f |= uint64_t(d) << (32 + 4 * slot);
            if (d != int(kVfEmptySlot)) ++counted;
        }
    }
    // A word that names elements must be a valid one; the empty word is allowed.
    if (f != 0) {
        // Catches combinations the letters allow but no encoding supports, such as "GSPhVTX",
        // which asks for three half floats.
        layout l;
        if (!walk(f, l)) return false;
    }
    *word = f;
    return true;
}

void put(char*& o, const char* s) {
    while (*s) *o++ = *s++;
}

const char* descriptor_text(uint32_t d) {
    // Several descriptors share a text because byte encodings store four components anyway.
    // Descriptor 8 is written "4u" and parses back as 10: a different word with the same layout.
    static const char* const kText[16] = {"2", "3", "4", "1", "2h", "3", "4h", "1", "4u", "4u", "4u", "4u",
                                          "4n", "4n", "4n", "0"};
    return kText[d & 15];
}

// ---------------------------------------------------------------- conversion

struct vertex_values {
    float v[16][4];       // by kind, texture coordinates from index 8 on by slot
    uint8_t indices[4];
    bool has[16];
};

// Rows follow the order of kind. They fill whole elements the source lacks and also single
// components, so a position read from three floats keeps w = 1.
constexpr float kDefaults[9][4] = {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {1, 0, 0, 1},
                                   {0, 0, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}};

uint32_t value_index(const element& e) { return e.what == kTexcoord ? 8u + e.slot : uint32_t(e.what); }

// Changes only the components the element stores, so the defaults must be loaded first. Values are
// copied with memcpy because vertex data need not be aligned.
void read_element(const element& e, const uint8_t* p, vertex_values& out) {
    const uint32_t k = value_index(e);
    out.has[k] = true;
    float* v = out.v[k];
    for (uint32_t i = 0; i < e.components; ++i) {
        switch (e.enc) {
            case kFloat: std::memcpy(&v[i], p + 4 * i, 4); break;
            case kHalf: {
                uint16_t h;
                std::memcpy(&h, p + 2 * i, 2);
                v[i] = half_to_float(h);
                break;
            }
            case kUbyte: v[i] = float(p[i]); break;
            case kUnorm: v[i] = float(p[i]) / 255.0f; break;
            // Maps 0 to -1, 127 to 0 and 254 to 1; 255 lands just above 1 and is written back as
            // 255.
            case kBiased: v[i] = float(p[i]) / 127.0f - 1.0f; break;
            case kRawBytes: out.indices[i] = p[i]; break;
        }
    }
}

uint8_t to_byte(float x) {
    // Rounds by the current floating-point mode, which by default takes ties to the even number:
    // 2.5 gives 2. The limits are applied before the cast because casting an out-of-range float is
    // undefined.
    const float r = std::nearbyint(x);
    if (!(r >= 0.0f)) return 0;  // also NaN
    return r > 255.0f ? 255 : uint8_t(r);
}

void write_element(const element& e, uint8_t* p, const vertex_values& in) {
    const float* v = in.v[value_index(e)];
    for (uint32_t i = 0; i < e.components; ++i) {
        switch (e.enc) {
            case kFloat: std::memcpy(p + 4 * i, &v[i], 4); break;
            case kHalf: {
                const uint16_t h = float_to_half(v[i]);
                std::memcpy(p + 2 * i, &h, 2);
                break;
            }
            case kUbyte: p[i] = to_byte(v[i]); break;
            case kUnorm: p[i] = to_byte(v[i] * 255.0f); break;
            case kBiased: p[i] = to_byte(v[i] * 127.0f + 127.0f); break;
            case kRawBytes: p[i] = in.indices[i]; break;
        }
    }
}

// Reverses each component on its own. Byte encodings are left alone since single bytes have no
// order.
void swap_element(const element& e, uint8_t* p) {
    if (e.enc == kFloat) {
        for (uint32_t i = 0; i < e.components; ++i) {
            uint8_t* q = p + 4 * i;
            std::swap(q[0], q[3]);
            std::swap(q[1], q[2]);
        }
    } else if (e.enc == kHalf) {
        for (uint32_t i = 0; i < e.components; ++i) std::swap(p[2 * i], p[2 * i + 1]);
    }
}

}  // namespace vertex_format_detail
}  // namespace

uint32_t vertex_format_stride(uint64_t format) {
    vertex_format_detail::layout l;
    return vertex_format_detail::walk(format, l) ? l.stride : 0;
}

uint32_t vertex_format_elements(uint32_t (&out)[kVfMaxElements], uint64_t format) {
    std::memset(out, 0, sizeof out);
    vertex_format_detail::layout l;
    if (!vertex_format_detail::walk(format, l)) return 0;
    // The input slot is 0 even if the word carries a stream number; that number shows only in the
    // semantic.
    for (uint32_t i = 0; i < l.count; ++i) out[i] = vertex_format_detail::element_word(l.e[i], 0, 0);
    return l.count;
}

uint32_t vertex_format_elements_multi(uint32_t (&out)[kVfMaxElements], const uint64_t* formats, uint32_t stream_flags) {
    std::memset(out, 0, sizeof out);
    if (formats == nullptr) return 0;
    uint32_t n = 0;
    for (uint32_t j = 0; j < kVfMaxStreams; ++j) {
        // A zero first word is accepted and adds nothing; later ones end the list. The array must
        // therefore hold sixteen words or end with a zero.
        if (j > 0 && formats[j] == 0) break;
        vertex_format_detail::layout l;
        // The room is checked before a stream's words are written, so the result is complete or
        // entirely cleared.
        if (!vertex_format_detail::walk(formats[j], l) || n + l.count > kVfMaxElements) {
            std::memset(out, 0, sizeof out);
            return 0;
        }
        const uint32_t flag = j == 0 ? 0 : (stream_flags >> j) & 1;
        for (uint32_t i = 0; i < l.count; ++i) out[n++] = vertex_format_detail::element_word(l.e[i], j, flag);
    }
    return n;
}

uint32_t vertex_format_parse(uint64_t (&formats)[kVfMaxStreams], uint32_t* stream_flags, const char* name) {
    std::memset(formats, 0, sizeof formats);
    if (stream_flags != nullptr) *stream_flags = 0;
    if (name == nullptr) return 0;
    vertex_format_detail::cursor c{name};
    // Bit j of the mask marks a stream without the flag; the first stream starts out marked.
    // "GSVTX__GSNVTX_GSNVTX" ends with mask 3 and n = 3, so the flags are ~3 & 7 = 4: only the
    // third stream is flagged.
    uint32_t n = 0, mask = 1;
    for (;;) {
        // The limit is tested first because formats[n] would lie outside the array at 16. One bad
        // stream discards the whole name.
        if (n == kVfMaxStreams || !vertex_format_detail::parse_stream(c, &formats[n])) {
            std::memset(formats, 0, sizeof formats);
            return 0;
        }
        ++n;
        if (*c.p == 0) break;
        // The next stream follows directly, after "_" or after "__".
        if (c.eat("__")) mask |= 1u << n;
        else c.eat('_');
    }
    if (stream_flags != nullptr) *stream_flags = ~mask & ((n >= 32 ? 0u : (1u << n)) - 1);
    return n;
}

uint32_t vertex_format_elements_from_name(uint32_t (&out)[kVfMaxElements], const char* name) {
    std::memset(out, 0, sizeof out);
    uint64_t formats[kVfMaxStreams];
    uint32_t flags = 0;
    const uint32_t streams = vertex_format_parse(formats, &flags, name);
    uint32_t n = 0;
    // Runs over the parsed stream count, so a zero word in the middle keeps its input slot instead
    // of ending the list.
    for (uint32_t j = 0; j < streams; ++j) {
        vertex_format_detail::layout l;
        if (!vertex_format_detail::walk(formats[j], l) || n + l.count > kVfMaxElements) {
            std::memset(out, 0, sizeof out);
            return 0;
        }
        for (uint32_t i = 0; i < l.count; ++i) out[n++] = vertex_format_detail::element_word(l.e[i], j, (flags >> j) & 1);
    }
    return n;
}

char* vertex_format_name(char* out, uint64_t f) {
    using vertex_format_detail::put;
    char* o = out;
    put(o, "GS");
    const uint32_t stream = uint32_t(f >> kVfStreamShift) & 3;
    if (stream != 0) *o++ = char('0' + stream);
    const uint32_t position = uint32_t(f & kVfPositionCount) & 7;
    // Three components are what the parser assumes without a "P", so they are not written.
    if (position != 3) {
        *o++ = 'P';
        *o++ = char('0' + position);
        if (f & kVfPositionHalf) *o++ = 'h';
    }
    const uint32_t weights = uint32_t(f >> kVfWeightShift) & 7;
    if (weights != 0) {
        *o++ = 'W';
        if (weights >= 2) *o++ = char('0' + weights);
        const uint32_t enc = uint32_t(f >> 7) & 3;
        if (enc == 1) *o++ = 'h';
        if (enc == 3) *o++ = 'n';
    }
    if (f & kVfIndices) *o++ = 'I';
    static constexpr char kVectorLetter[4] = {0, 'h', 'u', 's'};
    const struct {
        uint64_t bit;
        uint32_t shift;
        char letter;
    } vectors[3] = {{kVfNormal, 11, 'N'}, {kVfTangent, 14, 'T'}, {kVfBinormal, 17, 'B'}};
    for (const auto& v : vectors) {
        if (!(f & v.bit)) continue;
        *o++ = v.letter;
        if (const char e = kVectorLetter[(f >> v.shift) & 3]) *o++ = e;
    }
    for (uint32_t c = 0; c < 2; ++c) {
        const uint32_t bit = c == 0 ? 21 : 24;
        if (!((f >> bit) & 1)) continue;
        *o++ = c == 0 ? 'D' : 'S';
        const uint32_t enc = uint32_t(f >> (bit + 1)) & 3;
        if (enc == 0) *o++ = 'f';
        if (enc == 1) *o++ = 'h';
    }
    put(o, "VTX");
    const uint32_t sets = uint32_t(f >> kVfSetCountShift) & 15;
    if (sets == 0) *o++ = '0';
    else if (sets > 1) *o++ = char('0' + (sets > 9 ? 9 : sets));
    // Stops after the same number of used slots at which parse_stream stops reading.
    if (f & kVfSlotDescriptors) {
        *o++ = '_';
        uint32_t counted = 0;
        for (uint32_t s = 0; s < 8 && counted < sets; ++s) {
            const uint32_t d = uint32_t(f >> (32 + 4 * s)) & 15;
            put(o, vertex_format_detail::descriptor_text(d));
            if (d != kVfEmptySlot) ++counted;
        }
    }
    *o = 0;
    return out;
}

uint32_t vertex_format_convert(void* destination, uint64_t destination_format, const void* source,
                               uint64_t source_format, uint32_t count) {
    using namespace vertex_format_detail;
    if (destination == nullptr || source == nullptr) return 0;
    layout from, to;
    // Both words are checked before the destination is touched.
    if (!walk(source_format, from) || !walk(destination_format, to)) return 0;
    if (source_format == destination_format) {
        std::memmove(destination, source, size_t(count) * from.stride);
        return count;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(destination);
    // The sign needs a stored tangent and binormal. Encoding 2 is excluded because its values are
    // read as 0 to 255 and carry no sign.
    const bool handedness = (source_format & kVfTangent) && (source_format & kVfBinormal) &&
                            ((source_format >> 17) & 3) != 2;
    for (uint32_t i = 0; i < count; ++i) {
        // Each vertex is read completely before it is written. Converting in place from the same
        // address therefore works while the destination stride is not larger; otherwise source
        // vertices would be overwritten before they are read.
        vertex_values v{};
        for (uint32_t k = 0; k < 16; ++k) std::memcpy(v.v[k], kDefaults[k < 8 ? k : 8], sizeof v.v[k]);
        for (uint32_t e = 0; e < from.count; ++e) read_element(from.e[e], in + size_t(i) * from.stride + from.e[e].offset, v);
        if (handedness) {
            const float* n = v.v[kNormal];
            const float* t = v.v[kTangent];
            const float* b = v.v[kBinormal];
            const float cross[3] = {n[1] * t[2] - n[2] * t[1], n[2] * t[0] - n[0] * t[2], n[0] * t[1] - n[1] * t[0]};
            const float dot = b[0] * cross[0] + b[1] * cross[1] + b[2] * cross[2];
            // Replaces any w read from the source. With normal (0,1,0) and tangent (1,0,0) the
            // cross product is (0,0,-1), so a binormal of (0,0,1) gives -1.
            v.v[kTangent][3] = dot >= 0.0f ? 1.0f : -1.0f;
        }
        for (uint32_t e = 0; e < to.count; ++e) write_element(to.e[e], out + size_t(i) * to.stride + to.e[e].offset, v);
    }
    return count;
}

bool vertex_platform_big_endian(uint32_t platform) {
    return platform == 1 || platform == 2 || platform == 3 || platform == 6;
}

bool vertex_format_swap(void* data, uint64_t format, uint32_t count, uint32_t from_platform, uint32_t to_platform) {
    if (from_platform == to_platform || vertex_platform_big_endian(from_platform) == vertex_platform_big_endian(to_platform))
        return true;
    vertex_format_detail::layout l;
    // An invalid word counts as failure only when there are vertices to convert.
    if (!vertex_format_detail::walk(format, l)) return format == 0 || count == 0;
    auto* p = static_cast<uint8_t*>(data);
    // Reversing bytes undoes itself, so the same loop serves both directions.
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t e = 0; e < l.count; ++e) vertex_format_detail::swap_element(l.e[e], p + size_t(i) * l.stride + l.e[e].offset);
    return true;
}

bool vertex_format_packed_skin(uint64_t format) {
    // Looks at the weight and index bits only and does not tell whether the rest of the word is
    // valid.
    return ((format >> kVfWeightShift) & 7) == 4 && ((format >> 7) & 3) == 3 && (format & kVfIndices) != 0;
}

}  // namespace vqd
