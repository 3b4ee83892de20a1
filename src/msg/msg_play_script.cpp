/*
 * Converts big-endian message images into the machine's byte order in place, and reads and writes
 * the packed bit-fields of their talks. The work takes two passes: Checker walks header, tables,
 * messages, talks and steps without changing the image, then Convert walks the same tree and
 * rewrites it with no bounds tests of its own. Convert must therefore run only on bytes that
 * Checker accepted, and a record type added to one walk has to be added to the other. Bit 0 of the
 * first byte marks a finished conversion and stops a second one. The talk field accessors depend
 * on the converted bit layout.
 */
#include "src/msg/msg_play_script.h"

#include <cstdio>
#include <vector>

#include "engine/base/heap.h"
#include "engine/system/debug_output.h"
#include "src/msg/language_index.h"

namespace {
namespace msg_image {

// The widths of the fields of each bit-field byte, in field order (most significant first in the file).
constexpr uint8_t kHeader0[] = {1, 7};
constexpr uint8_t kHeader1[] = {4, 4};
constexpr uint8_t kHeader2[] = {5, 3};
constexpr uint8_t kEntry8[] = {3, 2, 3};
constexpr uint8_t kEntry9[] = {4, 4};
constexpr uint8_t kEntry10[] = {5, 3};
constexpr uint8_t kEvent2[] = {1, 1, 6};
constexpr uint8_t kTalkWidths[kMsgTalkFieldCount] = {4, 4, 1, 1, 1, 3, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1, 1, 2};
// Byte (12 + n) of a talk holds fields kTalkFirst[n] .. kTalkFirst[n + 1] - 1.
constexpr int32_t kTalkFirst[5] = {0, 2, 8, 14, 20};

// A byte whose fields run from the top bit down, laid again from bit 0 up.
uint8_t RepackRange(uint8_t stored, const uint8_t* widths, size_t n) {
    // With widths {1, 1, 6}, a stored 0x40 gives 0 from bit 7, then 1 from bit 6, which is laid at
    // bit 1, so the result is 0x02. Fields change place but keep their own bit order. The widths
    // must add up to 8, as each byte's share of kTalkWidths does, or bits are lost.
    uint32_t out = 0;
    int32_t top = 8;
    int32_t low = 0;
    for (size_t i = 0; i < n; ++i) {
        top -= widths[i];
        const uint32_t value = (uint32_t(stored) >> top) & ((1u << widths[i]) - 1u);
        out |= value << low;
        low += widths[i];
    }
    return uint8_t(out);
}
template <size_t N>
uint8_t Repack(uint8_t stored, const uint8_t (&widths)[N]) {
    return RepackRange(stored, widths, N);
}

uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
// Built with shifts and stored through memcpy, the value ends up in the machine's order whatever
// that is, and p needs no alignment.
void Swap16(uint8_t* p) {
    const uint16_t v = Be16(p);
    std::memcpy(p, &v, 2);
}
void Swap32(uint8_t* p) {
    const uint32_t v = Be32(p);
    std::memcpy(p, &v, 4);
}
// Swaps a file offset and makes it self-relative to its own field.
void Relocate(uint8_t* base, uint8_t* field) {
    // A field at offset 8 that holds 24 becomes 16, the distance MsgOffsetTarget adds to the
    // field's own address. Zero stays zero because it means absent. The file offset is lost here,
    // so callers that still need it read it beforehand.
    const int32_t v = int32_t(Be32(field));
    const int32_t rel = v != 0 ? int32_t(int64_t(v) - (field - base)) : 0;
    std::memcpy(field, &rel, 4);
}

// How a talk attribute's payload is converted: 16-bit and 32-bit fields at payload offsets 4-11.
enum class Payload : uint8_t { W32_4, H4_H6, H6, H4_H6_W8, H6_W8, W8, W4_H8, H4, W4_W8, H4_W8, H6_H8_H10, Bytes };

Payload PayloadOf(int32_t code) {
    switch (code) {
    case 2: case 5: case 6: return Payload::H4_H6;
    case 44: return Payload::H6;
    case 3: case 7: case 8: return Payload::H4_H6_W8;
    case 21: return Payload::H6_W8;
    case 52: return Payload::W8;
    case 24: case 25: case 28: case 37: case 40: case 42: case 59: return Payload::W4_H8;
    case 18: case 22: case 31: case 33: case 34: case 39: case 45: case 54: return Payload::H4;
    case 9: case 38: return Payload::W4_W8;
    case 41: return Payload::H4_W8;
    case 43: return Payload::H6_H8_H10;
    case 11: case 14: case 15: case 16: case 17: case 29: case 30: case 49: case 50: case 51: case 53: case 56:
    case 57: return Payload::Bytes;
    default: return Payload::W32_4;
    }
}

// The code is passed in because the attribute's own copy has been swapped by now. Bytes that a
// layout does not name, such as +8 to +11 under W32_4, keep their file order.
void ConvertPayload(uint8_t* attr, int32_t code) {
    switch (PayloadOf(code)) {
    case Payload::W32_4: Swap32(attr + 4); break;
    case Payload::H4_H6: Swap16(attr + 4); Swap16(attr + 6); break;
    case Payload::H6: Swap16(attr + 6); break;
    case Payload::H4_H6_W8: Swap16(attr + 4); Swap16(attr + 6); Swap32(attr + 8); break;
    case Payload::H6_W8: Swap16(attr + 6); Swap32(attr + 8); break;
    case Payload::W8: Swap32(attr + 8); break;
    case Payload::W4_H8: Swap32(attr + 4); Swap16(attr + 8); break;
    case Payload::H4: Swap16(attr + 4); break;
    case Payload::W4_W8: Swap32(attr + 4); Swap32(attr + 8); break;
    case Payload::H4_W8: Swap16(attr + 4); Swap32(attr + 8); break;
    case Payload::H6_H8_H10: Swap16(attr + 6); Swap16(attr + 8); Swap16(attr + 10); break;
    case Payload::Bytes: break;
    }
}

// Checks a big-endian image before anything is changed: every array inside the image, 4-aligned and apart
// from every other record (so nothing is converted twice), every text terminated inside it.
class Checker {
public:
    // `claimed` marks the bytes already taken by records, from `base` on (an image inside a larger file
    // shares the file's marks).
    Checker(const uint8_t* bytes, size_t size, std::vector<uint8_t>& claimed, size_t base)
        : bytes_(bytes), size_(size), claimed_(claimed), base_(base) {}

    bool Image() {
        // The header is bounded before its counts are read, and below each array is accepted
        // before its records are followed, which keeps the reads inside the image.
        if (size_ < sizeof(SMsgHeader) || !Claim(0, sizeof(SMsgHeader))) return Fail("no header");
        const uint32_t msgCount = Be16(bytes_ + 6);
        const uint32_t msgs = Be32(bytes_ + 8);
        const uint32_t tableCount = Be16(bytes_ + 16);
        const uint32_t nameCount = Be16(bytes_ + 18);
        const uint32_t names = Be32(bytes_ + 20);
        if (!Array(Be32(bytes_ + 12), tableCount, 16)) return Fail("table");
        if (!Array(names, nameCount, 4)) return Fail("name table");
        for (uint32_t i = 0; names != 0 && i < nameCount; ++i)
            if (!Text(Be32(bytes_ + names + 4 * i))) return Fail("voice name");
        if (!Array(msgs, msgCount, 12)) return Fail("messages");
        for (uint32_t m = 0; msgs != 0 && m < msgCount; ++m) {
            const uint8_t* e = bytes_ + msgs + 12 * m;
            const uint32_t talks = Be32(e + 4);
            if (!Array(talks, e[2], 16)) return Fail("talks");
            for (uint32_t t = 0; talks != 0 && t < e[2]; ++t)
                if (!Talk(bytes_ + talks + 16 * t)) return false;
        }
        return true;
    }

private:
    bool Talk(const uint8_t* talk) {
        const uint32_t attrs = Be32(talk);
        const uint32_t steps = Be32(talk + 4);
        if (!Array(attrs, talk[8], 12)) return Fail("attributes");
        if (!Array(steps, talk[9], 12)) return Fail("steps");
        for (uint32_t s = 0; steps != 0 && s < talk[9]; ++s) {
            const uint8_t* step = bytes_ + steps + 12 * s;
            if (!Text(Be32(step + 4))) return Fail("step text");
            if (!Array(Be32(step + 8), step[2], 16)) return Fail("events");
        }
        return true;
    }
    // `count` records of `width` bytes at `offset` (0: absent).
    bool Array(uint32_t offset, uint32_t count, uint32_t width) {
        if (offset == 0) return true;
        if (count == 0) return offset <= size_;
        // Testing offset against size_ first keeps size_ - offset from wrapping, and the 64-bit
        // product keeps a large count from overflowing. Alignment is measured from the start of
        // the image, not of the file around it.
        if (offset % 4 != 0 || offset >= size_ || uint64_t(count) * width > size_ - offset) return false;
        return Claim(offset, size_t(count) * width);
    }
    bool Claim(size_t at, size_t n) {
        // Bounds are tested by the callers, not here. A refusal part-way leaves the marks already
        // made, so the marks mean little once an image has been refused.
        for (size_t i = base_ + at; i < base_ + at + n; ++i) {
            if (claimed_[i] != 0) return false;
            claimed_[i] = 1;
        }
        return true;
    }
    // Texts are not claimed, so several records may share one string.
    bool Text(uint32_t offset) const {
        return offset == 0 || (offset < size_ && std::memchr(bytes_ + offset, 0, size_ - offset) != nullptr);
    }
    static bool Fail(const char* what) {
        vqd::debug_print("ConvertMsgImage: bad %s; image refused\n", what);
        return false;
    }

    const uint8_t* bytes_;
    size_t size_;
    std::vector<uint8_t>& claimed_;
    size_t base_;
};

// The conversion of a checked image.
void Convert(uint8_t* base) {
    base[0] = Repack(base[0], kHeader0);
    base[1] = Repack(base[1], kHeader1);
    base[2] = Repack(base[2], kHeader2);
    // Counts and offsets are read before the call that rewrites them, here and at each level
    // below. Read afterwards, they would come out byte-reversed or relative to their own field.
    const uint16_t msgCount = Be16(base + 6);
    Swap16(base + 6);
    const uint32_t msgs = Be32(base + 8);
    Relocate(base, base + 8);
    const uint16_t tableCount = Be16(base + 16);
    Swap16(base + 16);
    const uint32_t table = Be32(base + 12);
    Relocate(base, base + 12);
    for (uint32_t i = 0; table != 0 && i < 4u * tableCount; ++i) Swap32(base + table + 4 * i);
    const uint16_t nameCount = Be16(base + 18);
    Swap16(base + 18);
    const uint32_t names = Be32(base + 20);
    Relocate(base, base + 20);

    for (uint32_t m = 0; msgs != 0 && m < msgCount; ++m) {
        uint8_t* e = base + msgs + 12 * m;
        Swap16(e);
        e[8] = Repack(e[8], kEntry8);
        e[9] = Repack(e[9], kEntry9);
        e[10] = Repack(e[10], kEntry10);
        const uint32_t talks = Be32(e + 4);
        Relocate(base, e + 4);
        for (uint32_t t = 0; talks != 0 && t < e[2]; ++t) {
            uint8_t* talk = base + talks + 16 * t;
            const uint32_t steps = Be32(talk + 4);
            Relocate(base, talk + 4);
            for (int32_t b = 0; b < 4; ++b)
                talk[12 + b] = RepackRange(talk[12 + b], kTalkWidths + kTalkFirst[b], size_t(kTalkFirst[b + 1] - kTalkFirst[b]));
            for (uint32_t s = 0; steps != 0 && s < talk[9]; ++s) {
                uint8_t* step = base + steps + 12 * s;
                Swap16(step);
                Relocate(base, step + 4);
                const uint32_t events = Be32(step + 8);
                Relocate(base, step + 8);
                for (uint32_t v = 0; events != 0 && v < step[2]; ++v) {
                    uint8_t* ev = base + events + 16 * v;
                    Swap16(ev + 6);
                    ev[2] = Repack(ev[2], kEvent2);
                    // This test needs the repack above it: the wide mark is at bit 6 in the file
                    // and at bit 1 afterwards. A wide event has one 32-bit value at +8, and
                    // swapping it as two 16-bit halves would leave the halves exchanged.
                    if ((ev[2] & 2u) != 0) {
                        Swap32(ev + 8);
                    } else {
                        Swap16(ev + 8);
                        Swap16(ev + 10);
                    }
                    Swap32(ev + 12);
                }
            }
            const uint32_t attrs = Be32(talk);
            if (attrs != 0) {
                Relocate(base, talk);
                for (uint32_t a = 0; a < talk[8]; ++a) {
                    uint8_t* attr = base + attrs + 12 * a;
                    const int32_t code = int32_t(Be32(attr));
                    Swap32(attr);
                    if (code >= 0 && code <= 59) ConvertPayload(attr, code);
                }
            }
        }
    }
    for (uint32_t i = 0; names != 0 && i < nameCount; ++i) Relocate(base, base + names + 4 * i);
    // Set after byte 0 was repacked, since the repack would have moved it. From here on both
    // conversion entry points leave the image as it is.
    base[0] |= 1u;
}

}  // namespace msg_image
}  // namespace

// Field 7 falls in fields[1], which holds fields 2 to 7; the widths of fields 2 to 6 add up to 7,
// so it is bit 7. The talk must be converted already. A null talk or an n out of range reads as 0.
int32_t GetMsgTalkField(const SMsgTalk* talk, int32_t n) {
    using namespace msg_image;
    if (talk == nullptr || n < 0 || n >= kMsgTalkFieldCount) return 0;
    int32_t byte = 0;
    while (n >= kTalkFirst[byte + 1]) ++byte;
    int32_t low = 0;
    for (int32_t i = kTalkFirst[byte]; i < n; ++i) low += kTalkWidths[i];
    return (talk->fields[byte] >> low) & ((1 << kTalkWidths[n]) - 1);
}

void SetMsgTalkField(SMsgTalk* talk, int32_t n, int32_t value) {
    using namespace msg_image;
    if (talk == nullptr || n < 0 || n >= kMsgTalkFieldCount) return;
    int32_t byte = 0;
    while (n >= kTalkFirst[byte + 1]) ++byte;
    int32_t low = 0;
    for (int32_t i = kTalkFirst[byte]; i < n; ++i) low += kTalkWidths[i];
    // Storing 5 in the two-bit field 11 (byte 2, low 3) gives mask 0x18 and a shifted value of
    // 0x28; 0x08 remains, so the field holds 1. The other fields of the byte pass through ~mask.
    const uint32_t mask = ((1u << kTalkWidths[n]) - 1u) << low;
    talk->fields[byte] = uint8_t((talk->fields[byte] & ~mask) | ((uint32_t(value) << low) & mask));
}

bool ConvertMsgImage(void* image, size_t size, bool fresh) {
    using namespace msg_image;
    if (image == nullptr || size < sizeof(SMsgHeader)) return false;
    auto* base = static_cast<uint8_t*>(image);
    // Tested before the check, which would read converted counts as big-endian. In a file this bit
    // is the lowest of byte 0's seven-bit field, so a raw image that has it set cannot be told
    // from a converted one.
    if ((base[0] & 1u) != 0) {
        if (!fresh) return true;
        vqd::debug_print("ConvertMsgImage: the file's converted bit is set; image refused\n");
        return false;
    }
    std::vector<uint8_t> claimed(size, 0);
    Checker check(base, size, claimed, 0);
    if (!check.Image()) return false;
    Convert(base);
    return true;
}

bool CheckEmbeddedMsgImage(const uint8_t* file, size_t fileSize, size_t at, std::vector<uint8_t>& claimed) {
    using namespace msg_image;
    // The marks are indexed from the start of the file, so there must be one for each file byte.
    // This call only checks; the bytes stay big-endian until ConvertCheckedMsgImage runs.
    if (file == nullptr || at >= fileSize || claimed.size() != fileSize) return false;
    if ((file[at] & 1u) != 0) {
        vqd::debug_print("ConvertMsgImage: the file's converted bit is set; image refused\n");
        return false;
    }
    Checker check(file + at, fileSize - at, claimed, at);
    return check.Image();
}

void ConvertCheckedMsgImage(void* image) {
    auto* base = static_cast<uint8_t*>(image);
    // No size is taken and no bounds are tested, so the image must have passed the check first. An
    // image reached twice is converted on the first call only.
    if (base != nullptr && (base[0] & 1u) == 0) msg_image::Convert(base);
}

void ClearMsgTalkFlags(void* image, size_t size, int32_t alsoField7) {
    // The setter addresses fields by their converted places, so a raw image is converted first,
    // and a refused one has no flag cleared.
    if (!ConvertMsgImage(image, size)) return;
    auto* header = static_cast<SMsgHeader*>(image);
    for (int32_t m = 0; m < header->msgCount; ++m) {
        SMsgEntry* entry = header->Message(m);
        for (int32_t t = 0; entry != nullptr && t < entry->talkCount; ++t) {
            SMsgTalk* talk = entry->Talk(t);
            if (talk == nullptr) continue;
            SetMsgTalkField(talk, 17, 0);
            if (alsoField7 != 0 && GetMsgTalkField(talk, 6) != 0) SetMsgTalkField(talk, 7, 0);
        }
    }
}

CFileMsgPlay::CFileMsgPlay(const char* pathArg) : CFileBase(pathArg, vqd::eHEAP_CATEGORY_MSG, 0, 0) {}

void CFileMsgPlay::OnLoaded(uint32_t, int32_t, uint32_t) {
    // Cleared first so that a failed or refused load leaves no earlier pointer behind. The image
    // lies inside the loader's own buffer.
    image = nullptr;
    if (result != 1 || buffer == nullptr) return;
    if (ConvertMsgImage(buffer, size, true)) image = static_cast<SMsgHeader*>(buffer);
    else vqd::debug_print("CFileMsgPlay: %s refused\n", path);
}

void BuildMsgScriptPath(char* out, size_t capacity, uint32_t uid) {
    // The uid is written in hex here, so 26 gives uid0000001a.msg. The encounter path below writes
    // it in decimal: 1, 2 and 34 give 01_02_00000034.msg.
    std::snprintf(out, capacity, "data/wdr%s/msg/uid%08x.msg", GetLanguageSuffix(), uid);
}

void BuildEncountScriptPath(char* out, size_t capacity, int32_t a, int32_t b, uint32_t uid) {
    std::snprintf(out, capacity, "data/wdr%s/encount/%02d_%02d_%08u.msg", GetLanguageSuffix(), a, b, uid);
}
