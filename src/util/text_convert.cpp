/*
 * Converts text between Shift-JIS (code page 932), UTF-8 and UTF-16 one character at a time, with
 * a single UTF-16 unit as the middle form. The string functions loop over the character functions:
 * they drop what has no counterpart, stop before a character that would not fit whole, and write a
 * terminator, returning the length without it. The character functions report failure through
 * their counts, and the loops then take a step of their own so that they keep moving. The
 * full-width conversion stands apart and works on UTF-16 alone.
 */
#include "src/util/text_convert.h"

#include <algorithm>
#include <cstring>

#include "engine/base/cp932_table.h"
#include "engine/base/heap.h"
#include "src/util/math_helper.h"

namespace Brix {
namespace {

constexpr int32_t kCategoryInstance = 2;

constexpr char16_t kHalfKatakanaFirst = 0xFF61;
constexpr char16_t kHalfKatakanaLast = 0xFF9F;
constexpr char16_t kHalfVoicingSign = 0xFF9E;
constexpr char16_t kHalfSemiVoicingSign = 0xFF9F;

// Full-width compatibility forms of U+FF61-U+FF9F.
constexpr char16_t kFullKatakana[63] = {
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3,
    0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC,
    0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF,
    0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF,
    0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD,
    0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF,
    0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9, 0x30EA,
    0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C,
};

struct combined_form {
    char16_t half;
    char16_t full;
};

// Half-width katakana followed by the voicing sign: VU and the KA, SA, TA and HA rows.
constexpr combined_form kVoiced[] = {
    {0xFF73, 0x30F4},
    {0xFF76, 0x30AC}, {0xFF77, 0x30AE}, {0xFF78, 0x30B0}, {0xFF79, 0x30B2}, {0xFF7A, 0x30B4},
    {0xFF7B, 0x30B6}, {0xFF7C, 0x30B8}, {0xFF7D, 0x30BA}, {0xFF7E, 0x30BC}, {0xFF7F, 0x30BE},
    {0xFF80, 0x30C0}, {0xFF81, 0x30C2}, {0xFF82, 0x30C5}, {0xFF83, 0x30C7}, {0xFF84, 0x30C9},
    {0xFF8A, 0x30D0}, {0xFF8B, 0x30D3}, {0xFF8C, 0x30D6}, {0xFF8D, 0x30D9}, {0xFF8E, 0x30DC},
};
// ... and followed by the semi-voicing sign: the HA row.
constexpr combined_form kSemiVoiced[] = {
    {0xFF8A, 0x30D1}, {0xFF8B, 0x30D4}, {0xFF8C, 0x30D7}, {0xFF8D, 0x30DA}, {0xFF8E, 0x30DD},
};

bool is_half_katakana_byte(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// The UTF-16 unit of a code (a one-byte half-width katakana, or lead byte in the high half), read from
// the engine's code page tables; 0 where the code page defines none.
char16_t unit_of_code(uint16_t code) {
    // ASCII also gives 0 here, so callers must handle it first. The katakana bytes A1 to DF run in
    // step with U+FF61 to U+FF9F.
    if (code <= 0xFF) {
        return is_half_katakana_byte(static_cast<uint8_t>(code)) ? static_cast<char16_t>(kHalfKatakanaFirst + (code - 0xA1))
                                                                 : 0;
    }
    const int lead = code >> 8;
    const int trail = code & 0xFF;
    // Also catches a terminator in the trail position, and keeps the index from falling into the
    // row before.
    if (trail < 0x40) return 0;
    // Each lead byte owns 192 entries, for trails 40 to FF: code 82A0 is entry 1 * 192 + 96 = 288.
    if (lead >= 0x81 && lead <= 0x9F) return vqd::cp932_forward[(lead - 0x81) * 192 + trail - 0x40];
    // Leads 81 to 9F fill rows 0 to 30 of the same table, so E0 carries on at row 31.
    if (lead >= 0xE0 && lead <= 0xEF) return vqd::cp932_forward[(lead - 0xE0 + 31) * 192 + trail - 0x40];
    if (lead >= 0xFA && lead <= 0xFC) return vqd::cp932_ibm_forward[(lead - 0xFA) * 192 + trail - 0x40];
    return 0;  // 0xA0, 0xF0-0xF9 (the user-defined area), 0xFD-0xFF
}

// The smallest code of a unit, or 0 when the code page has none. The engine's reverse table is sorted
// by (unit, code), so the first entry of a unit holds its smallest double-byte code; half-width
// katakana have one-byte codes, smaller than any double-byte one.
uint16_t code_of_unit(char16_t unit) {
    if (unit >= kHalfKatakanaFirst && unit <= kHalfKatakanaLast) return static_cast<uint16_t>(0xA1 + (unit - kHalfKatakanaFirst));
    const uint16_t* first = vqd::cp932_keys;
    const uint16_t* last = vqd::cp932_keys + vqd::kCp932PairCount;
    // The binary search needs the keys sorted; the index of a hit also finds its code, stored as
    // two bytes, high byte first.
    const uint16_t* found = std::lower_bound(first, last, static_cast<uint16_t>(unit));
    if (found == last || *found != unit) return 0;
    const uint8_t* code = vqd::cp932_codes + 2 * (found - first);
    return static_cast<uint16_t>((code[0] << 8) | code[1]);
}

// Writes one to three bytes and no terminator, so out needs room for three: U+3042 becomes E3 81
// 82.
int encode_utf8(char* out, char16_t unit) {
    if (unit < 0x80) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    if (unit < 0x800) {
        out[0] = static_cast<char>(0xC0 | (unit >> 6));
        out[1] = static_cast<char>(0x80 | (unit & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | (unit >> 12));
    out[1] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (unit & 0x3F));
    return 3;
}

// Bytes to step over a Shift-JIS character the table lacks, never past the terminator.
int skip_unknown_sjis(const char* in) {
    uint8_t lead = static_cast<uint8_t>(in[0]);
    // Stepping two bytes when the second is the terminator would carry the caller's loop past the
    // end of the text.
    if (lead < 0x80 || is_half_katakana_byte(lead) || in[1] == '\0') return 1;
    return 2;
}

char16_t to_fullwidth_unit(char16_t c) {
    if (c == u' ') return 0x3000;
    // Both quotes must be tested before the general range, which would turn them into U+FF02 and
    // U+FF07. The range itself takes U+0041 to U+FF21.
    if (c == u'"') return 0x201D;
    if (c == u'\'') return 0x2019;
    if (c > 0x20 && c < 0x7F) return static_cast<char16_t>(0xFF01 + (c - 0x21));
    if (c >= kHalfKatakanaFirst && c <= kHalfKatakanaLast) return kFullKatakana[c - kHalfKatakanaFirst];
    return c;
}

template <size_t N>
char16_t find_combined(const combined_form (&table)[N], char16_t half) {
    for (const combined_form& f : table) {
        if (f.half == half) return f.full;
    }
    return 0;
}

}  // namespace

// Returns the bytes read, or -1 with out untouched when the code page defines nothing. A
// terminator converts like any ASCII character and returns 1, so loops must test for the end
// first.
int sjis_char_to_utf16(char16_t* out, const char* in) {
    uint8_t lead = static_cast<uint8_t>(in[0]);
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    if (is_half_katakana_byte(lead)) {
        *out = unit_of_code(lead);
        return 1;
    }
    const char16_t unit = unit_of_code(static_cast<uint16_t>((lead << 8) | static_cast<uint8_t>(in[1])));
    if (unit == 0) return -1;
    *out = unit;
    return 2;
}

// Returns the bytes written, 1 or 2, without a terminator, or -1 when the unit has no code.
int utf16_char_to_sjis(char* out, char16_t in) {
    if (in < 0x80) {
        out[0] = static_cast<char>(in);
        return 1;
    }
    const uint16_t code = code_of_unit(in);
    if (code == 0) return -1;
    if (code <= 0xFF) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

// Failure is 0 here, not -1, and the length is then 0 as well.
int sjis_char_to_utf8(const char* in, char* out, int* out_length) {
    char16_t unit = 0;
    int consumed = sjis_char_to_utf16(&unit, in);
    if (consumed < 0) {
        *out_length = 0;
        return 0;
    }
    *out_length = encode_utf8(out, unit);
    return consumed;
}

// Two failures differ: -1 means the bytes form no sequence read here, while a positive return with
// length 0 means a character without a Shift-JIS code, to be stepped over whole.
int utf8_char_to_sjis(const char* in, char* out, int* out_length) {
    out[0] = out[1] = 0;
    *out_length = 0;
    uint8_t lead = static_cast<uint8_t>(in[0]);
    char16_t unit;
    int consumed;
    if (lead < 0x80) {
        unit = lead;
        consumed = 1;
    } else if (lead < 0xC0 || lead >= 0xF0) {
        // A stray continuation byte, or the lead of a four-byte character, which would not fit one
        // UTF-16 unit. As utf8_to_sjis then steps a single byte, the continuation bytes that
        // follow drop out here too.
        return -1;
    } else {
        consumed = lead < 0xE0 ? 2 : 3;
        unit = lead < 0xE0 ? (lead & 0x1F) : (lead & 0x0F);
        // A continuation byte out of range (the terminator included) ends the sequence early.
        for (int k = 1; k < consumed; ++k) {
            uint8_t b = static_cast<uint8_t>(in[k]);
            if ((b & 0xC0) != 0x80) return -1;
            // Each continuation byte adds six bits: for E3 81 82 the unit goes from 3 to C1 to
            // 3042, in hex.
            unit = static_cast<char16_t>((unit << 6) | (b & 0x3F));
        }
    }
    char bytes[2] = {0, 0};
    int length = utf16_char_to_sjis(bytes, unit);
    if (length > 0) {
        out[0] = bytes[0];
        out[1] = bytes[1];
        *out_length = length;
    }
    return consumed;
}

int sjis_to_utf16(char16_t* out, int size, const char* in) {
    if (out == nullptr || size <= 0) return 0;
    int n = 0;
    while (*in != '\0' && n < size - 1) {
        char16_t unit = 0;
        int consumed = sjis_char_to_utf16(&unit, in);
        if (consumed < 0) {
            in += skip_unknown_sjis(in);
            continue;
        }
        out[n++] = unit;
        in += consumed;
    }
    out[n] = 0;
    return n;
}

int utf16_to_sjis(char* out, int size, const char16_t* in) {
    if (out == nullptr || size <= 0) return 0;
    int n = 0;
    for (; *in != 0; ++in) {
        char bytes[2];
        int length = utf16_char_to_sjis(bytes, *in);
        if (length < 0) continue;
        // Stops rather than split a two-byte character: with size 4 only 3 bytes are free, so a
        // second one would not fit and the result has 2 bytes.
        if (n + length > size - 1) break;
        std::memcpy(out + n, bytes, static_cast<size_t>(length));
        n += length;
    }
    out[n] = '\0';
    return n;
}

int utf8_to_sjis(char* out, int size, const char* in) {
    if (out == nullptr || size <= 0) return 0;
    int n = 0;
    while (*in != '\0') {
        char bytes[2];
        int length = 0;
        int consumed = utf8_char_to_sjis(in, bytes, &length);
        if (consumed < 0) {
            ++in;  // a byte that starts no sequence this converter reads
            continue;
        }
        in += consumed;
        // Read correctly but without a Shift-JIS code, so the character is left out.
        if (length == 0) continue;
        if (n + length > size - 1) break;
        std::memcpy(out + n, bytes, static_cast<size_t>(length));
        n += length;
    }
    out[n] = '\0';
    return n;
}

int sjis_to_utf8(char* out, int size, const char* in) {
    if (out == nullptr || size <= 0) return 0;
    int n = 0;
    while (*in != '\0') {
        char bytes[3];
        int length = 0;
        int consumed;
        // Tested before the normal path, which would copy the three ASCII characters as they are.
        // The tests stop at the first mismatch, so nothing after a terminator is read.
        if (in[0] == '(' && in[1] == 'R' && in[2] == ')') {
            length = encode_utf8(bytes, kRegisteredSign);
            consumed = 3;
        } else {
            consumed = sjis_char_to_utf8(in, bytes, &length);
            if (consumed == 0) {
                in += skip_unknown_sjis(in);
                continue;
            }
        }
        if (n + length > size - 1) break;
        std::memcpy(out + n, bytes, static_cast<size_t>(length));
        n += length;
        in += consumed;
    }
    out[n] = '\0';
    return n;
}

// The caller owns the copy and releases it with delete[]; null in gives null out.
char* dup_utf8_as_sjis(const char* text) {
    if (text == nullptr) return nullptr;
    // Shift-JIS never needs more bytes than the UTF-8 it came from.
    size_t size = std::strlen(text) + 1;
    char* copy = nullptr;
    {
        // Only the allocation runs under this category; the end of the block pops it before the
        // conversion.
        vqd::heap_push_category(kCategoryInstance, 0);
        const MemoryCategoryScopeExit pop;  // also when the allocation throws
        copy = new char[size];
    }
    utf8_to_sjis(copy, static_cast<int>(size), text);
    return copy;
}

int to_fullwidth(char16_t* out, int capacity, const char16_t* in) {
    if (out == nullptr || capacity <= 0) return 0;
    int n = 0;
    while (*in != 0 && n < capacity - 1) {
        char16_t c = in[0];
        char16_t combined = 0;
        // in[1] is readable because in[0] is not the terminator. U+FF76 U+FF9E joins into U+30AC;
        // U+FF71 U+FF9E has no joined form, so letter and sign become U+30A2 and U+309B
        // separately.
        if (in[1] == kHalfVoicingSign) combined = find_combined(kVoiced, c);
        else if (in[1] == kHalfSemiVoicingSign) combined = find_combined(kSemiVoiced, c);
        if (combined != 0) {
            out[n++] = combined;
            in += 2;
            continue;
        }
        out[n++] = to_fullwidth_unit(c);
        ++in;
    }
    out[n] = 0;
    return n;
}

}  // namespace Brix
