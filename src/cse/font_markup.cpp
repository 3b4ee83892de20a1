/*
 * Splits a terminated text into characters, line breaks and tags, one token for each call.
 * FontReadToken tests for the terminator, then line ends, then a tag, and hands what is left to
 * FontReadChar, which picks the UTF-8 or the Shift-JIS reader. For a non-null text the byte count
 * is 0 only at the terminator, so a caller can advance by it until it gets 0. Malformed bytes
 * still take at least one byte, which keeps such a loop moving.
 */
#include "src/cse/font_markup.h"

#include <cstring>

#include "engine/base/cp932_table.h"

namespace {
namespace font_markup {

bool Trail(uint8_t b) { return b >= 0x80 && b <= 0xBF; }

// After the ASCII case the code is preset to kFontNoCharacter, so each early return of 1 reports
// one bad byte and reading resumes at the next. Bytes are tested from left to right, and a
// terminator fails the test for a following byte, so nothing after it is read.
size_t ReadUtf8(const uint8_t* p, uint32_t* code) {
    const uint8_t b = p[0];
    if (b < 0x80) {
        *code = b;
        return 1;
    }
    *code = kFontNoCharacter;
    // 0xC0 and 0xC1 are left out because they could only spell codes below 0x80 in two bytes. C3
    // A9 gives 3 << 6 | 0x29 = 0xE9.
    if (b >= 0xC2 && b <= 0xDF) {
        if (!Trail(p[1])) return 1;
        *code = (uint32_t{b} & 0x1F) << 6 | (p[1] & 0x3F);
        return 2;
    }
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0 the higher lower bound refuses codes that fit in two bytes; after ED the lower
        // upper bound refuses the surrogates 0xD800 to 0xDFFF. E3 81 82 gives 0x3042.
        const uint8_t low = b == 0xE0 ? 0xA0 : 0x80, high = b == 0xED ? 0x9F : 0xBF;
        if (p[1] < low || p[1] > high || !Trail(p[2])) return 1;
        *code = (uint32_t{b} & 0x0F) << 12 | uint32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3F);
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // These bounds keep the result between 0x10000 and 0x10FFFF.
        const uint8_t low = b == 0xF0 ? 0x90 : 0x80, high = b == 0xF4 ? 0x8F : 0xBF;
        if (p[1] < low || p[1] > high || !Trail(p[2]) || !Trail(p[3])) return 1;
        *code = (uint32_t{b} & 0x07) << 18 | uint32_t{p[1] & 0x3Fu} << 12 | uint32_t{p[2] & 0x3Fu} << 6 | (p[3] & 0x3F);
        return 4;
    }
    return 1;
}

size_t ReadSjis(const uint8_t* p, uint32_t* code) {
    const uint8_t b = p[0];
    if (b < 0x80) {
        *code = b;
        return 1;
    }
    // Half-width katakana take one byte: 0xB1 becomes 0xFF61 + 0x10 = 0xFF71.
    if (b >= 0xA1 && b <= 0xDF) {
        *code = 0xFF61u + (b - 0xA1u);
        return 1;
    }
    *code = kFontNoCharacter;
    const uint8_t t = p[1];
    // The terminator is below 0x40, so a lead byte at the end of the text takes only itself.
    if (t < 0x40 || t > 0xFC || t == 0x7F) return 1;
    uint16_t value = 0;
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
        // Lead bytes 0x81 to 0x9F are rows 0 to 30 and 0xE0 to 0xEF rows 31 to 46, closing the gap
        // between them. 82 A0 is row 1, column 0x60, so entry 192 + 96 = 288.
        const int row = b < 0xA0 ? b - 0x81 : b - 0xE0 + 31;
        value = vqd::cp932_forward[row * 192 + t - 0x40];
    } else if (b >= 0xFA && b <= 0xFC) {
        value = vqd::cp932_ibm_forward[(b - 0xFA) * 192 + t - 0x40];
    } else {
        return 1;
    }
    // A pair with a zero table entry still takes both bytes but stays kFontNoCharacter.
    if (value != 0) *code = value;
    return 2;
}

// A name of a tag: letters, digits, '_', '-' and '/', at least one, fewer than kFontTagNameChars. The slash is
// in the input system's own names: the koi-koi game's context is "Hanafuda/oichobaku".
size_t ReadName(const char* p, char* out) {
    size_t n = 0;
    while ((p[n] >= 'A' && p[n] <= 'Z') || (p[n] >= 'a' && p[n] <= 'z') || (p[n] >= '0' && p[n] <= '9') || p[n] == '_' ||
           p[n] == '-' || p[n] == '/') {
        // At most 47 characters fit before the terminator. A longer name fails the tag instead of
        // being cut.
        if (n + 1 >= kFontTagNameChars) return 0;
        out[n] = p[n];
        ++n;
    }
    out[n] = '\0';
    return n;
}

// Decimal digits (at most six) into value; the digits it took, 0 when none.
size_t ReadNumber(const char* p, int32_t* value) {
    size_t n = 0;
    int32_t v = 0;
    while (p[n] >= '0' && p[n] <= '9') {
        // Six digits keep the value at or below 999999, so it can't overflow. A seventh digit
        // fails the whole number.
        if (n == 6) return 0;
        v = v * 10 + (p[n] - '0');
        ++n;
    }
    *value = v;
    return n;
}

bool Starts(const char* p, const char* word, size_t* length) {
    *length = std::strlen(word);
    return std::strncmp(p, word, *length) == 0;
}

// The tag at p (p[0] is '<'): its length up to and with the '>', 0 when it is none.
size_t ReadTag(const char* p, FontToken* out) {
    size_t n = 0;
    if (Starts(p + 1, "Color:", &n)) {
        const char* q = p + 1 + n;
        size_t k = 0;
        if (Starts(q, "Default>", &k)) {
            out->kind = kFontTokenColourDefault;
            return 1 + n + k;
        }
        k = ReadNumber(q, &out->value);
        if (k == 0) return 0;
        if (q[k] == '>') {
            out->kind = kFontTokenColour;
            return 1 + n + k + 1;
        }
        // Four components, red, green, blue and alpha, each 0-255: a colour of its own, not the palette's.
        uint32_t channels[4] = {};
        // The first component was already read above, so only later rounds step over a comma.
        // <Color:255,128,0,255> ends as code 0xFFFF8000, with alpha in the top byte.
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                if (q[k] != ',') return 0;
                q += k + 1;
                k = ReadNumber(q, &out->value);
                if (k == 0) return 0;
            }
            if (out->value > 255) return 0;
            channels[i] = static_cast<uint32_t>(out->value);
        }
        if (q[k] != '>') return 0;
        out->kind = kFontTokenColourRgba;
        out->value = 0;
        out->code = channels[3] << 24 | channels[0] << 16 | channels[1] << 8 | channels[2];
        return static_cast<size_t>(q + k + 1 - p);
    }
    if (Starts(p + 1, "Sign:", &n)) {
        const char* q = p + 1 + n;
        const size_t k = ReadNumber(q, &out->value);
        if (k == 0 || q[k] != '>') return 0;
        out->kind = kFontTokenSign;
        return 1 + n + k + 1;
    }
    if (Starts(p + 1, "FontW", &n)) {
        const char* q = p + 1 + n;
        const size_t k = ReadNumber(q, &out->value);
        if (k == 0 || q[k] != '>' || out->value == 0 || out->value > 400) return 0;
        out->kind = kFontTokenWidth;
        return 1 + n + k + 1;
    }
    if (Starts(p + 1, "Action:", &n)) {
        const char* q = p + 1 + n;
        size_t k = ReadName(q, out->name);
        if (k == 0) return 0;
        q += k;
        out->context[0] = '\0';
        out->mode = false;
        if (*q == ',' || *q == '@') {
            // The separator sets the mode, and a name must follow it: "<Action:NAME,>" is no tag.
            out->mode = *q == '@';
            ++q;
            while (*q == ' ') ++q;
            k = ReadName(q, out->context);
            if (k == 0) return 0;
            q += k;
        }
        if (*q != '>') return 0;
        out->kind = kFontTokenAction;
        return static_cast<size_t>(q + 1 - p);
    }
    return 0;
}

}  // namespace font_markup
}  // namespace

size_t FontReadChar(const char* text, bool sjis, uint32_t* code) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    if (p == nullptr || p[0] == 0) {
        *code = 0;
        return 0;
    }
    return sjis ? font_markup::ReadSjis(p, code) : font_markup::ReadUtf8(p, code);
}

size_t FontReadToken(const char* text, bool sjis, FontToken* out) {
    *out = FontToken{};
    if (text == nullptr || text[0] == '\0') return 0;
    if (text[0] == '\n') {
        out->kind = kFontTokenBreak;
        return 1;
    }
    if (text[0] == '\r') {
        if (text[1] == '\n') {
            out->kind = kFontTokenBreak;
            return 2;
        }
        out->kind = kFontTokenSkip;
        return 1;
    }
    if (text[0] == '<') {
        // ReadTag may fill fields before it finds the tag broken, so it writes to a scratch token
        // and the caller's token stays clean when '<' turns out to be a character.
        FontToken tag;
        const size_t n = font_markup::ReadTag(text, &tag);
        if (n != 0) {
            *out = tag;
            return n;
        }
    }
    out->kind = kFontTokenChar;
    return FontReadChar(text, sjis, &out->code);
}
