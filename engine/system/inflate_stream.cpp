#include "engine/system/inflate_stream.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>

namespace vqd {
namespace inflate_detail {

// A decode-table entry: bits 0-7 the code bits it consumes, bits 8-11 the extra bits that follow (or, in
// a link to a second-level table, that table's index bits), bits 12-15 its kind, bits 16-31 its value (a
// literal byte, a length or distance base, a code-length symbol, or a second-level table's offset).
constexpr uint32_t kLiteral = 0x8000;
constexpr uint32_t kEndOfBlock = 0x4000;
constexpr uint32_t kLink = 0x2000;
constexpr uint32_t kInvalid = 0x1000;

constexpr uint32_t kLitBits = 10;
constexpr uint32_t kDistBits = 8;
constexpr uint32_t kCodeLengthBits = 7;
constexpr uint32_t kMaxBits = 15;

// Second-level room: every first-level slot that holds longer codes has at least two of them under it in
// a complete code, so at most half of the symbols need a second-level table.
constexpr uint32_t kLitTableSize = (1u << kLitBits) + 144u * (1u << (kMaxBits - kLitBits));
constexpr uint32_t kDistTableSize = (1u << kDistBits) + 16u * (1u << (kMaxBits - kDistBits));

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

inline uint32_t LitLenEntry(uint32_t symbol) {
    if (symbol < 256) return symbol << 16 | kLiteral;
    if (symbol == 256) return kEndOfBlock;
    if (symbol < 286) return uint32_t(kLengthBase[symbol - 257]) << 16 | uint32_t(kLengthExtra[symbol - 257]) << 8;
    return kInvalid;  // 286 and 287 have codes in the fixed table but mean nothing
}
inline uint32_t DistEntry(uint32_t symbol) {
    if (symbol < 30) return uint32_t(kDistBase[symbol]) << 16 | uint32_t(kDistExtra[symbol]) << 8;
    return kInvalid;
}
inline uint32_t CodeLengthEntry(uint32_t symbol) { return symbol << 16; }

enum class TableKind { kCodeLengths, kLitLen, kDist };

inline uint32_t ReverseBits(uint32_t code, uint32_t length) {
    uint32_t r = 0;
    for (uint32_t i = 0; i < length; ++i) {
        r = (r << 1) | (code & 1);
        code >>= 1;
    }
    return r;
}

// Builds the decode table of a canonical code from its code lengths. Refuses an over-subscribed set and
// an incomplete one, except (as zlib allows for literal/length and distance codes) a lone one-bit code.
// A set without any code gives a table in which every lookup is invalid.
bool BuildTable(uint32_t* table, uint32_t capacity, uint32_t primary, const uint8_t* lengths, uint32_t n, TableKind kind) {
    uint32_t count[kMaxBits + 1] = {};
    for (uint32_t i = 0; i < n; ++i) ++count[lengths[i]];
    count[0] = 0;
    uint32_t longest = kMaxBits;
    while (longest > 0 && count[longest] == 0) --longest;
    const uint32_t slots = 1u << primary;
    for (uint32_t i = 0; i < slots; ++i) table[i] = kInvalid;
    if (longest == 0) return kind != TableKind::kCodeLengths;
    int32_t left = 1;
    for (uint32_t len = 1; len <= kMaxBits; ++len) {
        left = left * 2 - int32_t(count[len]);
        if (left < 0) return false;
    }
    if (left > 0 && (kind == TableKind::kCodeLengths || longest != 1)) return false;

    uint32_t next[kMaxBits + 2] = {};
    uint32_t code = 0;
    for (uint32_t len = 1; len <= kMaxBits; ++len) {
        code = (code + count[len - 1]) << 1;
        next[len] = code;
    }
    const uint32_t second = longest > primary ? longest - primary : 0;
    uint32_t nextSecond = slots;
    for (uint32_t symbol = 0; symbol < n; ++symbol) {
        const uint32_t len = lengths[symbol];
        if (len == 0) continue;
        const uint32_t reversed = ReverseBits(next[len]++, len);
        const uint32_t entry = kind == TableKind::kLitLen ? LitLenEntry(symbol)
                               : kind == TableKind::kDist ? DistEntry(symbol)
                                                          : CodeLengthEntry(symbol);
        if (len <= primary) {
            for (uint32_t i = reversed; i < slots; i += 1u << len) table[i] = entry | len;
            continue;
        }
        const uint32_t slot = reversed & (slots - 1);
        if ((table[slot] & kLink) == 0) {
            if (nextSecond + (1u << second) > capacity) return false;
            for (uint32_t i = 0; i < (1u << second); ++i) table[nextSecond + i] = kInvalid;
            table[slot] = nextSecond << 16 | kLink | second << 8 | primary;
            nextSecond += 1u << second;
        }
        const uint32_t start = table[slot] >> 16;
        const uint32_t rest = len - primary;
        for (uint32_t i = reversed >> primary; i < (1u << second); i += 1u << rest) table[start + i] = entry | rest;
    }
    return true;
}

// The bit buffer: bits are taken from the low end. Past the end of the input it reads zero bytes and
// counts them, so that a stream that needed them is found to be cut short.
struct BitReader {
    const uint8_t* in;
    const uint8_t* end;
    uint64_t bits = 0;
    uint32_t count = 0;
    uint32_t phantom = 0;

    // At least 56 bits in the buffer afterwards. Bits above `count` are either zero or the true next bits.
    inline void Refill() {
        if (count >= 56) return;
        if (end - in >= 8) {
            uint64_t word;
            std::memcpy(&word, in, 8);
            bits |= word << count;
            in += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56) {
            uint64_t byte = 0;
            if (in < end) {
                byte = *in++;
            } else {
                ++phantom;
            }
            bits |= byte << count;
            count += 8;
        }
    }
    inline uint32_t Peek(uint32_t n) const { return uint32_t(bits) & ((1u << n) - 1); }
    inline void Drop(uint32_t n) {
        bits >>= n;
        count -= n;
    }
    // Whether every bit taken so far came from the input.
    bool Sound() const { return uint64_t(phantom) * 8 <= count; }
};

inline uint32_t Decode(const uint32_t* table, uint32_t primary, BitReader& r) {
    uint32_t e = table[r.Peek(primary)];
    if ((e & kLink) != 0) {
        r.Drop(primary);
        e = table[(e >> 16) + r.Peek((e >> 8) & 0xF)];
    }
    r.Drop(e & 0xFF);
    return e;
}

struct Tables {
    uint32_t lit[kLitTableSize];
    uint32_t dist[kDistTableSize];
};

const Tables& FixedTables() {
    static const Tables* fixed = [] {
        static Tables t;
        uint8_t lengths[288];
        for (uint32_t i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        BuildTable(t.lit, kLitTableSize, kLitBits, lengths, 288, TableKind::kLitLen);
        for (uint32_t i = 0; i < 32; ++i) lengths[i] = 5;
        BuildTable(t.dist, kDistTableSize, kDistBits, lengths, 32, TableKind::kDist);
        return &t;
    }();
    return *fixed;
}

bool ReadDynamicTables(BitReader& r, Tables& t) {
    r.Refill();
    const uint32_t nlen = r.Peek(5) + 257;
    r.Drop(5);
    const uint32_t ndist = r.Peek(5) + 1;
    r.Drop(5);
    const uint32_t ncode = r.Peek(4) + 4;
    r.Drop(4);
    if (nlen > 286 || ndist > 30) return false;
    uint8_t codeLengths[19] = {};
    for (uint32_t i = 0; i < ncode; ++i) {
        if (r.count < 3) r.Refill();
        codeLengths[kCodeLengthOrder[i]] = uint8_t(r.Peek(3));
        r.Drop(3);
    }
    uint32_t codeTable[1u << kCodeLengthBits];
    if (!BuildTable(codeTable, 1u << kCodeLengthBits, kCodeLengthBits, codeLengths, 19, TableKind::kCodeLengths)) return false;
    uint8_t lengths[286 + 30];
    const uint32_t n = nlen + ndist;
    uint32_t i = 0;
    while (i < n) {
        if (r.count < 14) r.Refill();
        const uint32_t e = codeTable[r.Peek(kCodeLengthBits)];
        if ((e & kInvalid) != 0) return false;
        r.Drop(e & 0xFF);
        const uint32_t symbol = e >> 16;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        uint32_t repeat;
        if (symbol == 16) {
            if (i == 0) return false;
            value = lengths[i - 1];
            repeat = 3 + r.Peek(2);
            r.Drop(2);
        } else if (symbol == 17) {
            repeat = 3 + r.Peek(3);
            r.Drop(3);
        } else {
            repeat = 11 + r.Peek(7);
            r.Drop(7);
        }
        if (repeat > n - i) return false;
        std::memset(lengths + i, value, repeat);
        i += repeat;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    return BuildTable(t.lit, kLitTableSize, kLitBits, lengths, nlen, TableKind::kLitLen) &&
           BuildTable(t.dist, kDistTableSize, kDistBits, lengths + nlen, ndist, TableKind::kDist);
}

// Decodes the codes of one block up to and including its end code.
bool DecodeBlock(BitReader& r, const Tables& t, uint8_t* start, uint8_t*& out, uint8_t* end) {
    uint8_t* o = out;
    for (;;) {
        // 48 bits cover the longest length code, its extra bits, distance code and extra bits.
        if (r.count < 48) r.Refill();
        const uint32_t e = Decode(t.lit, kLitBits, r);
        if ((e & kLiteral) != 0) {
            if (o == end) return false;
            *o++ = uint8_t(e >> 16);
            continue;
        }
        if ((e & (kEndOfBlock | kInvalid)) != 0) {
            out = o;
            return (e & kInvalid) == 0;
        }
        const uint32_t extra = (e >> 8) & 0xF;
        const uint32_t length = (e >> 16) + r.Peek(extra);
        r.Drop(extra);
        const uint32_t d = Decode(t.dist, kDistBits, r);
        if ((d & kInvalid) != 0) return false;
        const uint32_t dextra = (d >> 8) & 0xF;
        const uint32_t distance = (d >> 16) + r.Peek(dextra);
        r.Drop(dextra);
        if (distance > size_t(o - start) || length > size_t(end - o)) return false;
        const uint8_t* src = o - distance;
        if (size_t(end - o) >= size_t(length) + 8) {
            // Room past the match: copy in whole words and let the last one run over.
            if (distance >= 8) {
                uint8_t* stop = o + length;
                do {
                    std::memcpy(o, src, 8);
                    o += 8;
                    src += 8;
                } while (o < stop);
                o = stop;
                continue;
            }
            if (distance == 1) {
                std::memset(o, *src, length);
                o += length;
                continue;
            }
        }
        for (uint32_t k = 0; k < length; ++k) o[k] = src[k];
        o += length;
    }
}

bool StoredBlock(BitReader& r, uint8_t*& out, uint8_t* end) {
    r.Drop(r.count & 7);
    r.Refill();
    const uint32_t len = r.Peek(16);
    const uint32_t nlen = uint32_t(r.bits >> 16) & 0xFFFF;
    r.Drop(32);
    if (len != (~nlen & 0xFFFF) || len > size_t(end - out)) return false;
    // The buffer holds whole bytes here; the last `phantom` of them were never in the input.
    const int64_t buffered = int64_t(r.count / 8) - int64_t(r.phantom);
    if (buffered < 0) return false;
    uint32_t left = len;
    const uint32_t fromBuffer = uint64_t(buffered) < left ? uint32_t(buffered) : left;
    for (uint32_t k = 0; k < fromBuffer; ++k) {
        *out++ = uint8_t(r.bits);
        r.Drop(8);
    }
    left -= fromBuffer;
    if (left == 0) return true;
    if (r.count != 0 || size_t(r.end - r.in) < left) return false;
    std::memcpy(out, r.in, left);
    out += left;
    r.in += left;
    r.bits = 0;
    return true;
}

}  // namespace inflate_detail

bool inflate_zlib_exact(uint8_t* output, uint32_t raw, const uint8_t* input, uint32_t length) {
    using namespace inflate_detail;
    if (input == nullptr || length < 2 || (output == nullptr && raw != 0)) return false;
    const uint32_t cmf = input[0], flg = input[1];
    if ((cmf << 8 | flg) % 31 != 0 || (cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (flg & 0x20) != 0) return false;
    BitReader r{input + 2, input + length};
    uint8_t* out = output;
    uint8_t* const end = output + raw;
    Tables dynamic;
    bool last = false;
    do {
        r.Refill();
        last = (r.bits & 1) != 0;
        const uint32_t type = uint32_t(r.bits >> 1) & 3;
        r.Drop(3);
        bool ok = false;
        if (type == 0) {
            ok = StoredBlock(r, out, end);
        } else if (type == 1) {
            ok = DecodeBlock(r, FixedTables(), output, out, end);
        } else if (type == 2) {
            ok = ReadDynamicTables(r, dynamic) && DecodeBlock(r, dynamic, output, out, end);
        }
        if (!ok || !r.Sound()) return false;
    } while (!last);
    r.Drop(r.count & 7);
    r.Refill();
    uint32_t check = 0;
    for (int k = 0; k < 4; ++k) {
        check = check << 8 | uint32_t(r.bits & 0xFF);
        r.Drop(8);
    }
    if (!r.Sound() || out != end) return false;
    return uint32_t(adler32(1, output, raw)) == check;
}

}  // namespace vqd
