/*
 * Converts zero-terminated text between Latin-1, Shift-JIS, UTF-8 and UTF-16, into caller buffers
 * or packed strings. UTF-16 is the hub: a route between two different narrow encodings first fills
 * a UTF-16 temporary and then encodes from it. A measuring call returns a count without the
 * terminator, so a caller adds 1 before allocating for the writing call. The packed forms, apart
 * from the plain UTF-8 copy, run the same converters into a scratch buffer and build the packed
 * string from that; if the scratch cannot be allocated, the handle becomes 0. Inputs are read at
 * once and must not be null.
 */
#include "engine/base/text_encoding.h"

#include <climits>
#include <cstring>
#include <memory>
#include <new>

#include "engine/base/cp932_table.h"
#include "engine/base/packed_string.h"

namespace vqd {

namespace {

using u8 = unsigned char;

// Bytes have to be read as unsigned: where char is signed, 0xE9 would be negative, fail the range
// tests below and widen to 0xFFE9 instead of 0x00E9.
const u8* text_bytes(const char* text) { return reinterpret_cast<const u8*>(text); }

// A null output or a size of 0 measures: no room limit and nothing written.
bool measuring(const void* out, int size) { return out == nullptr || size <= 0; }
// One element is held back for the terminator. INT_MAX while measuring lets the same loop count
// and write, because its room checks then do not stop it.
int room_of(const void* out, int size) { return measuring(out, size) ? INT_MAX : size - 1; }

bool is_sjis_lead(u8 b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }
bool is_half_katakana(u8 b) { return b >= 0xA1 && b <= 0xDF; }

// Value of a double-byte code; 0 where the code page defines none. Trail text_bytes below 0x40 are
// undefined: without this check their index would fall into the previous lead byte's row and
// yield a character of a different code.
char16_t sjis_pair_value(u8 lead, u8 trail) {
    if (trail < 0x40) return 0;
    // The two lead ranges are joined into one run of rows: 0x81-0x9F give 0-30 and 0xE0-0xEF
    // continue with 31-46. Callers must have checked the lead with is_sjis_lead.
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    // A row has 192 entries, one for each trail from 0x40 to 0xFF. Lead 0x82 with trail 0xA0 is
    // row 1, so the index is 192 + 96 = 288.
    const int index = row * 192 + (trail - 0x40);
    if (index < 0 || index >= kCp932ForwardCount) return 0;
    return cp932_forward[index];
}

size_t wide_length(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

// Scratch storage of the conversions: on the stack for ordinary texts, from the heap for long ones
// so a long input cannot exhaust the stack.
template <typename T>
class scratch {
public:
    // Check data() for null before use, since the heap path reports failure that way instead of
    // throwing. Only element 0 is initialised, so the buffer starts as an empty text. data_ may
    // point into the object itself, so an instance must stay where it was built.
    explicit scratch(size_t count) {
        if (count <= kInline) {
            data_ = inline_;
        } else {
            heap_.reset(new (std::nothrow) T[count]);
            data_ = heap_.get();
        }
        if (data_ && count > 0) data_[0] = 0;
    }
    T* data() { return data_; }

private:
    static constexpr size_t kInline = 1024;
    T inline_[kInline];
    std::unique_ptr<T[]> heap_;
    T* data_ = nullptr;
};

// Keeps a length that does not fit the int interface at INT_MAX instead of letting it turn
// negative, which measuring() would take for a request to count.
int clamp_size(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

// Narrow input -> UTF-16 temporary -> narrow output, the route of every narrow-to-narrow conversion.
template <typename To16, typename From16>
int via_utf16(char* out, int size, const char* in, To16 to16, From16 from16) {
    // The first pass only measures. The count may be higher than what the second pass writes, as
    // with Shift-JIS, which costs a little room but cannot cut the text.
    const int need = to16(nullptr, 0, in);
    scratch<char16_t> temp(static_cast<size_t>(need) + 1);
    if (temp.data() == nullptr) {
        // On a failed allocation a real output buffer still ends up as a valid empty string; a
        // measuring call has nothing to write to.
        if (!measuring(out, size)) out[0] = '\0';
        return 0;
    }
    to16(temp.data(), clamp_size(static_cast<size_t>(need) + 1), in);
    // The result comes from this last step alone, so the size limit and the measuring mode of the
    // outer call apply to the final encoding, not to the temporary.
    return from16(out, size, temp.data());
}

// Converts into a temporary of `count` elements and makes a packed narrow string of the result.
template <typename In, typename Convert>
packed_string* to_packed(packed_string* handle, const In* in, size_t count, Convert convert) {
    // count includes the terminator. A value that is too small shortens the text without an error,
    // so each caller has to pass the worst case of its conversion.
    scratch<char> temp(count);
    if (temp.data() == nullptr) {
        handle->handle = 0;
        return handle;
    }
    convert(temp.data(), clamp_size(count), in);
    // The temporary is gone once this function returns, so the packed string has to be built from
    // it here.
    return handle->create_new(temp.data());
}

template <typename Convert>
packed_wstring* to_packed_wide(packed_wstring* handle, const char* in, Convert convert) {
    // Rounds up to a multiple of 8 that is at least the length plus 1: 7 bytes give 8 elements, 8
    // bytes give 16. The narrow length serves as the estimate because ordinary characters take no
    // more units than they had bytes.
    const size_t count = (std::strlen(in) + 8) & ~size_t{7};
    scratch<char16_t> temp(count);
    if (temp.data() == nullptr) {
        handle->handle = 0;
        return handle;
    }
    convert(temp.data(), clamp_size(count), in);
    return handle->create(temp.data());
}

}  // namespace

// The open range [low, high) halves until it is empty, so a count of 0 gives null. With duplicates
// the result is whichever equal element is probed first. The position matters to utf16_to_sjis,
// which uses it as an index into a parallel table.
const uint16_t* u16_binary_search(const uint16_t* array, int count, const uint16_t* sought) {
    int low = 0;
    int high = count;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (array[middle] > *sought) {
            high = middle;
        } else if (array[middle] < *sought) {
            low = middle + 1;
        } else {
            return array + middle;
        }
    }
    return nullptr;
}

int latin1_to_utf16(char16_t* out, int size, const char* in) {
    const u8* s = text_bytes(in);
    if (measuring(out, size)) return clamp_size(std::strlen(in));
    const int room = size - 1;
    int n = 0;
    while (n < room && s[n] != 0) {
        // Latin-1 values equal the first 256 UTF-16 values, so widening the unsigned byte is the
        // whole conversion.
        out[n] = s[n];
        ++n;
    }
    out[n] = 0;
    return n;
}

int utf16_to_latin1(char* out, int size, const char16_t* in) {
    if (measuring(out, size)) return clamp_size(wide_length(in));
    const int room = size - 1;
    int n = 0;
    while (n < room && in[n] != 0) {
        // The test is per unit, so a character stored as a surrogate pair becomes two '?'. The
        // output therefore has one byte per input unit, which is why measuring can return the
        // plain length.
        out[n] = in[n] <= 0xFF ? static_cast<char>(in[n]) : '?';
        ++n;
    }
    out[n] = '\0';
    return n;
}

int sjis_to_utf16(char16_t* out, int size, const char* in) {
    const u8* s = text_bytes(in);
    if (measuring(out, size)) {
        // Every byte that is neither ASCII nor half-width katakana counts as a lead with the byte
        // after it, so the count is never below what the conversion writes.
        int count = 0;
        while (*s != 0) {
            ++count;
            // s[1] == 0 is tested so that a lead in the last position moves one byte only; a step
            // of two would jump over the terminator and read on behind it.
            if (*s < 0x80 || is_half_katakana(*s) || s[1] == 0) {
                ++s;
            } else {
                s += 2;
            }
        }
        return count;
    }
    const int room = size - 1;
    int n = 0;
    while (n < room && *s != 0) {
        const u8 b = *s;
        if (b < 0x80) {
            out[n++] = b;
            ++s;
        } else if (is_half_katakana(b)) {
            // Half-width katakana lie in one block in both encodings, so an offset is enough: 0xA1
            // + 0xFEC0 = 0xFF61 and 0xDF + 0xFEC0 = 0xFF9F.
            out[n++] = static_cast<char16_t>(b + 0xFEC0);
            ++s;
        } else if (is_sjis_lead(b)) {
            if (s[1] == 0) break;  // a lead byte without its trail ends the text
            out[n++] = sjis_pair_value(b, s[1]);
            s += 2;
        } else {
            ++s;  // 0x80, 0xA0, 0xF0-0xFF are no characters
        }
    }
    out[n] = 0;
    return n;
}

int utf16_to_sjis(char* out, int size, const char16_t* in) {
    const bool write = !measuring(out, size);
    const int room = room_of(out, size);
    int n = 0;
    for (const char16_t* p = in; *p != 0; ++p) {
        const char16_t u = *p;
        if (u <= 0x7F || (u >= 0xFF61 && u <= 0xFF9F)) {
            if (room - n < 1) break;
            // Adding 0x40 and keeping the low byte reverses the katakana offset of sjis_to_utf16:
            // 0xFF61 + 0x40 = 0xFFA1, stored as 0xA1.
            if (write) out[n] = static_cast<char>(u <= 0x7F ? u : (u + 0x40) & 0xFF);
            n += 1;
            continue;
        }
        const uint16_t key = u;
        // The search needs cp932_keys in ascending order. ASCII and half-width katakana were
        // handled above, so what is found here is written as two bytes.
        const uint16_t* found = u16_binary_search(cp932_keys, kCp932PairCount, &key);
        if (found != nullptr) {
            // A double-byte code is written whole or not at all. With one byte of room left the
            // text ends here, because a lone lead would otherwise take the terminator as its
            // trail.
            if (room - n < 2) break;
            if (write) {
                // Keys and codes are parallel tables with two code bytes per key, so key index 5
                // has its code at bytes 10 and 11. Reordering one table means reordering the
                // other.
                const uint8_t* code = cp932_codes + 2 * (found - cp932_keys);
                out[n] = static_cast<char>(code[0]);
                out[n + 1] = static_cast<char>(code[1]);
            }
            n += 2;
        } else {
            if (room - n < 1) break;
            if (write) out[n] = '?';
            n += 1;
        }
    }
    if (write) out[n] = '\0';
    return n;
}

int utf16_to_utf8(char* out, int size, const char16_t* in) {
    const bool write = !measuring(out, size);
    const int room = room_of(out, size);
    int n = 0;
    const char16_t* p = in;
    while (*p != 0) {
        const uint32_t u = *p;
        uint32_t code = u;
        int consumed = 1;
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (p[1] == 0) break;  // a surrogate as the last unit gives nothing
            const uint32_t low = p[1];
            // Both units are used up even when they do not form a valid high and low pair; the two
            // together then give a single '?'.
            consumed = 2;
            if (u <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits above the base 0x10000. D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600, which the default case below writes as F0 9F 98
                // 80.
                code = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
            } else {
                code = '?';
            }
        }
        const int need = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (room - n < need) break;  // no partial sequence
        if (write) {
            char* o = out + n;
            switch (need) {
                case 1:
                    o[0] = static_cast<char>(code);
                    break;
                case 2:
                    o[0] = static_cast<char>(0xC0 | (code >> 6));
                    o[1] = static_cast<char>(0x80 | (code & 0x3F));
                    break;
                case 3:
                    o[0] = static_cast<char>(0xE0 | (code >> 12));
                    o[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    o[2] = static_cast<char>(0x80 | (code & 0x3F));
                    break;
                default:
                    o[0] = static_cast<char>(0xF0 | (code >> 18));
                    o[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    o[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    o[3] = static_cast<char>(0x80 | (code & 0x3F));
                    break;
            }
        }
        n += need;
        p += consumed;
    }
    if (write) out[n] = '\0';
    return n;
}

// At most 259 bytes and a terminator are written, but the size is not passed in, so the caller
// must provide all 260 bytes.
int utf16_to_utf8_max(char* out, const char16_t* in) { return utf16_to_utf8(out, 260, in); }

int utf8_to_utf16(char16_t* out, int size, const char* in) {
    const bool write = !measuring(out, size);
    const int room = room_of(out, size);
    int n = 0;
    const u8* s = text_bytes(in);
    while (*s != 0) {
        const u8 b = *s;
        if (b >= 0xF0 && b <= 0xF7) {
            // A four-byte lead gives two units on every path below, so both must fit before
            // anything is read or written; half a surrogate pair is not stored.
            if (room - n < 2) break;
            char16_t high = '?';
            char16_t low = '?';
            // The following bytes are tested one after another, so none behind the terminator is
            // read. A sequence cut off by the end of the text gives two '?' and leaves s on the
            // terminator, which ends the loop.
            if (s[1] == 0) {
                s += 1;
            } else if (s[2] == 0) {
                s += 2;
            } else if (s[3] == 0) {
                s += 3;
            } else {
                const uint32_t code = (uint32_t{b} & 0x07) << 18 | (uint32_t{s[1]} & 0x3F) << 12 |
                                      (uint32_t{s[2]} & 0x3F) << 6 | (uint32_t{s[3]} & 0x3F);
                // Code points outside the surrogate-pair range cannot be paired: two '?' units.
                if (code >= 0x10000 && code <= 0x10FFFF) {
                    // Reverse of the pairing in utf16_to_utf8: 0x1F600 - 0x10000 = 0xF600, whose
                    // upper bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
                    high = static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
                    low = static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
                }
                s += 4;
            }
            if (write) {
                out[n] = high;
                out[n + 1] = low;
            }
            n += 2;
            continue;
        }
        if (room - n < 1) break;
        char16_t unit = '?';
        if (b < 0x80) {
            unit = b;
            s += 1;
        } else if (b >= 0xC0 && b <= 0xDF) {
            if (s[1] == 0) {
                s += 1;
            } else {
                // C3 A9 gives 3 << 6 | 0x29 = 0xE9. If the second byte is below 0x80 the unit
                // stays '?', and that byte is consumed along with the lead.
                if (s[1] >= 0x80) unit = static_cast<char16_t>((b & 0x1F) << 6 | (s[1] & 0x3F));
                s += 2;
            }
        } else if (b >= 0xE0 && b <= 0xEF) {
            if (s[1] == 0) {
                s += 1;
            } else if (s[2] == 0) {
                s += 2;
            } else {
                if (s[1] >= 0x80 && s[2] >= 0x80) {
                    // E2 82 AC gives 2 << 12 | 2 << 6 | 0x2C = 0x20AC. One byte below 0x80 in
                    // either trail position turns all three into a single '?'.
                    unit = static_cast<char16_t>((b & 0x0F) << 12 | (s[1] & 0x3F) << 6 | (s[2] & 0x3F));
                }
                s += 3;
            }
        } else {
            s += 1;  // a stray continuation byte or 0xF8-0xFF
        }
        if (write) out[n] = unit;
        n += 1;
    }
    if (write) out[n] = 0;
    return n;
}

int utf8_to_utf8(char* out, int size, const char* in) {
    const size_t length = std::strlen(in);
    if (measuring(out, size)) return clamp_size(length);
    const size_t n = length < static_cast<size_t>(size - 1) ? length : static_cast<size_t>(size - 1);
    // memmove allows out and in to overlap, for example when a text is shortened in its own
    // buffer. The length was taken before anything is overwritten.
    std::memmove(out, in, n);
    out[n] = '\0';
    return static_cast<int>(n);
}

int latin1_to_utf8(char* out, int size, const char* in) {
    return via_utf16(out, size, in, latin1_to_utf16, utf16_to_utf8);
}

int sjis_to_utf8(char* out, int size, const char* in) {
    return via_utf16(out, size, in, sjis_to_utf16, utf16_to_utf8);
}

int utf8_to_sjis(char* out, int size, const char* in) {
    return via_utf16(out, size, in, utf8_to_utf16, utf16_to_sjis);
}

int utf8_to_latin1(char* out, int size, const char* in) {
    return via_utf16(out, size, in, utf8_to_utf16, utf16_to_latin1);
}

packed_wstring* latin1_to_utf16_packed(packed_wstring* handle, const char* in) {
    return to_packed_wide(handle, in, latin1_to_utf16);
}

packed_wstring* sjis_to_utf16_packed(packed_wstring* handle, const char* in) {
    return to_packed_wide(handle, in, sjis_to_utf16);
}

packed_wstring* utf8_to_utf16_packed(packed_wstring* handle, const char* in) {
    return to_packed_wide(handle, in, utf8_to_utf16);
}

packed_string* latin1_to_utf8_packed(packed_string* handle, const char* in) {
    // A Latin-1 byte becomes at most two UTF-8 bytes. Adding 16 before rounding down to a multiple
    // of 16 leaves at least 2 * length + 1: length 7 gives 16, length 8 gives 32.
    return to_packed(handle, in, (2 * std::strlen(in) + 16) & ~size_t{15}, latin1_to_utf8);
}

packed_string* sjis_to_utf8_packed(packed_string* handle, const char* in) {
    // Sized by measuring: half-width katakana take three UTF-8 text_bytes per input byte, so a
    // temporary of twice the input would cut the text.
    const size_t count = static_cast<size_t>(sjis_to_utf8(nullptr, 0, in)) + 1;
    return to_packed(handle, in, count, sjis_to_utf8);
}

packed_string* utf8_to_latin1_packed(packed_string* handle, const char* in) {
    return to_packed(handle, in, (2 * std::strlen(in) + 16) & ~size_t{15}, utf8_to_latin1);
}

packed_string* utf8_to_sjis_packed(packed_string* handle, const char* in) {
    return to_packed(handle, in, (2 * std::strlen(in) + 16) & ~size_t{15}, utf8_to_sjis);
}

// No conversion is needed, so the text goes straight to the packed string without a scratch
// buffer.
packed_string* utf8_to_utf8_packed(packed_string* handle, const char* in) { return handle->create_new(in); }

packed_string* utf16_to_latin1_packed(packed_string* handle, const char16_t* in) {
    // One output byte per unit, so the length plus the terminator, rounded to 16, is enough.
    return to_packed(handle, in, (wide_length(in) + 16) & ~size_t{15}, utf16_to_latin1);
}

packed_string* utf16_to_sjis_packed(packed_string* handle, const char16_t* in) {
    // A unit becomes at most two bytes, the size of a double-byte code.
    return to_packed(handle, in, (2 * wide_length(in) + 16) & ~size_t{15}, utf16_to_sjis);
}

packed_string* utf16_to_utf8_packed(packed_string* handle, const char16_t* in) {
    // Four bytes per unit is more than needed: a single unit takes at most three, and a surrogate
    // pair takes four for its two units.
    return to_packed(handle, in, (4 * wide_length(in) + 16) & ~size_t{15}, utf16_to_utf8);
}

}  // namespace vqd
