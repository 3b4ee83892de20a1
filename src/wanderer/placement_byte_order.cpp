#include "src/wanderer/placement_byte_order.h"

#include <cstring>
#include <initializer_list>

namespace {

// One pass over a payload's fields: the check pass only reads and verifies, the apply pass writes. Running the
// same layout twice keeps bad data from leaving a half-converted payload behind.
class PlacementFixPass {
public:
    PlacementFixPass(const PlacementFixupData& d, size_t payload, bool apply)
        : m_d(d), m_payload(payload), m_apply(apply) {}

    bool ok() const { return m_ok; }

    uint32_t u32(size_t field) {
        uint32_t v = 0;
        if (!Fits(field, 4)) return 0;
        uint8_t* p = m_d.data + m_payload + field;
        v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
        if (m_apply) std::memcpy(p, &v, 4);
        return v;
    }
    uint16_t u16(size_t field) {
        if (!Fits(field, 2)) return 0;
        uint8_t* p = m_d.data + m_payload + field;
        const uint16_t v = uint16_t((p[0] << 8) | p[1]);
        if (m_apply) std::memcpy(p, &v, 2);
        return v;
    }
    uint8_t byte(size_t field) {
        if (!Fits(field, 1)) return 0;
        return m_d.data[m_payload + field];
    }
    void words(size_t from, size_t count) {
        for (size_t i = 0; i < count && m_ok; ++i) u32(from + 4 * i);
    }
    // A reference-table index becomes the offset from the field to the entry's target (0 for -1 or an entry 0).
    // The check pass resolves every reference and the apply pass writes those results: hostile data may put the
    // table where this payload's own writes would change it before a later reference is read.
    void ref(size_t field) {
        if (!Fits(field, 4)) return;
        if (m_apply) {
            if (m_refCount >= kRefSlots) return Fail();
            std::memcpy(m_d.data + m_payload + field, &m_refs[m_refCount++], 4);
            return;
        }
        const uint32_t index = ReadBig(field);
        int32_t result = 0;
        if (index != 0xFFFFFFFFu) {
            if (index >= m_d.tableCount) return Fail();
            const size_t entry = m_d.tableOffset + size_t(index) * 4;
            int32_t rel;
            std::memcpy(&rel, m_d.data + entry, 4);
            if (rel != 0) {
                const int64_t target = int64_t(entry) + rel;
                if (target < 0 || uint64_t(target) >= m_d.size) return Fail();
                result = int32_t(target - int64_t(m_payload + field));
            }
        }
        if (m_refCount >= kRefSlots) return Fail();
        m_refs[m_refCount++] = result;
    }
    // The apply pass takes the check pass's references.
    void TakeReferences(const PlacementFixPass& check) {
        std::memcpy(m_refs, check.m_refs, sizeof(m_refs));
        m_refCount = 0;
    }
    // An offset from the payload start becomes the offset from the field (0 stays 0); returns the block's place
    // inside data (0 when none). With positiveOnly, a value that is not above 0 is only reversed.
    size_t pofs(size_t field, bool positiveOnly = false) {
        if (!Fits(field, 4)) return 0;
        const uint32_t stored = ReadBig(field);
        const int32_t v = int32_t(stored);
        int32_t result = v;
        size_t block = 0;
        if (positiveOnly ? v > 0 : v != 0) {
            const int64_t target = int64_t(m_payload) + v;
            if (target < 0 || uint64_t(target) >= m_d.size) {
                Fail();
                return 0;
            }
            block = size_t(target);
            result = v - int32_t(field);
        }
        if (m_apply) std::memcpy(m_d.data + m_payload + field, &result, 4);
        return block;
    }
    // Reverses count words at an absolute place of data; the words may not overlap the payload's first
    // `keep` bytes (they would scramble fields just converted).
    void wordsAt(size_t at, size_t count, size_t keep) {
        if (at > m_d.size || count > (m_d.size - at) / 4) return Fail();
        if (at < m_payload + keep && at + 4 * count > m_payload) return Fail();
        if (!m_apply) return;
        for (size_t i = 0; i < count; ++i) {
            uint8_t* p = m_d.data + at + 4 * i;
            const uint32_t v = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
            std::memcpy(p, &v, 4);
        }
    }
    // Reverses one 16-bit number at an absolute place of data, under wordsAt's rule.
    void u16At(size_t at, size_t keep) {
        if (at > m_d.size || m_d.size - at < 2) return Fail();
        if (at < m_payload + keep && at + 2 > m_payload) return Fail();
        if (!m_apply) return;
        uint8_t* p = m_d.data + at;
        const uint16_t v = uint16_t((p[0] << 8) | p[1]);
        std::memcpy(p, &v, 2);
    }
    void put32(size_t field, uint32_t v) {
        if (Fits(field, 4) && m_apply) std::memcpy(m_d.data + m_payload + field, &v, 4);
    }

private:
    bool Fits(size_t field, size_t n) {
        if (!m_ok) return false;
        if (m_payload > m_d.size || field + n > m_d.size - m_payload) {
            Fail();
            return false;
        }
        return true;
    }
    uint32_t ReadBig(size_t field) const {
        const uint8_t* p = m_d.data + m_payload + field;
        return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
    }
    void Fail() { m_ok = false; }

    static constexpr int32_t kRefSlots = 8;  // the most references a layout has

    const PlacementFixupData& m_d;
    size_t m_payload;
    bool m_apply;
    bool m_ok = true;
    int32_t m_refs[kRefSlots] = {};
    int32_t m_refCount = 0;
};

void PlacementFixHeader(PlacementFixPass& f) {
    f.u32(0x00);
    f.u32(0x04);
    f.u32(0x08);
    f.u16(0x0C);
}

void PlacementFixKind0(PlacementFixPass& f) {
    for (size_t r : {0x10, 0x14, 0x18, 0x1C}) f.ref(r);
    f.u32(0x20);
    f.u32(0x24);
    const uint8_t mask = f.byte(0x2B);
    f.words(0x2C, 4);
    for (size_t r : {0x3C, 0x40, 0x44, 0x48}) f.ref(r);
    size_t at = 0x4C;
    for (int bit = 0; bit < 8; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        f.u32(at);
        at += 4;
    }
}
void PlacementFixKind1(PlacementFixPass&) {}
void PlacementFixKind5(PlacementFixPass& f) {
    f.u16(0x10);
    f.u16(0x12);
    f.u16(0x14);
    f.u32(0x18);
    f.u32(0x1C);
}
void PlacementFixKind8(PlacementFixPass& f) {
    f.u32(0x10);
    f.ref(0x14);
    f.u16(0x18);
}
void PlacementFixKind9(PlacementFixPass& f) {
    f.words(0x10, 3);
    f.ref(0x1C);
    f.words(0x20, 2);
    f.u16(0x28);
    f.u16(0x2A);
    f.u32(0x2C);
}
void PlacementFixKind10(PlacementFixPass& f) {
    const uint16_t count = f.u16(0x12);
    if (count == 0) return;
    f.put32(0x14, 4);  // the words follow at 0x18, 4 bytes on from this field
    f.words(0x18, count);
}
void PlacementFixKind11(PlacementFixPass& f) {
    f.words(0x10, 16);
    f.u16(0x50);
    f.words(0x54, 3);
}
void PlacementFixKind13(PlacementFixPass& f) {
    f.u32(0x1C);
    f.u16(0x20);
    f.u16(0x22);
}
void PlacementFixKind44(PlacementFixPass& f) { f.u32(0x10); }
void PlacementFixKind48(PlacementFixPass& f) {
    f.words(0x10, 6);
    f.words(0x2C, 3);
}
// Returns the third block's place inside the data (0 when none).
size_t PlacementFixGenericPart(PlacementFixPass& f) {
    f.ref(0x10);
    f.ref(0x14);
    f.ref(0x18);
    f.u32(0x1C);
    const uint16_t count = f.u16(0x20);
    f.u16(0x22);
    const size_t block = f.pofs(0x24);
    f.pofs(0x28, true);
    const size_t third = f.pofs(0x2C);
    f.u16(0x30);
    f.u16(0x32);
    if (block != 0 && count != 0) f.wordsAt(block, count, 0x34);
    return third;
}
void PlacementFixGeneric(PlacementFixPass& f) { PlacementFixGenericPart(f); }
// An interest (kind 17) keeps its 24-byte block in the generic part's third block: the radius and the
// spot's local offset (four floats), the spot's heading (16 bits, two bytes of padding) and the scenario
// flag. The block is read as numbers, so it is turned with the rest.
// Kinds that keep numbers in the third block, read as numbers by their managers: a sound sphere (kind 26)
// its radius, a stream range (kind 29) two words and four floats, a seamless-encounter safety range (kind 43)
// two corners of three floats.
template <size_t Words>
void PlacementFixWordBlock(PlacementFixPass& f) {
    const size_t block = PlacementFixGenericPart(f);
    if (block != 0) f.wordsAt(block, Words, 0x34);
}
void PlacementFixKind17(PlacementFixPass& f) {
    const size_t block = PlacementFixGenericPart(f);
    if (block == 0) return;
    f.wordsAt(block, 4, 0x34);
    f.u16At(block + 16, 0x34);
    f.wordsAt(block + 20, 1, 0x34);
}

using PlacementFixFn = void (*)(PlacementFixPass&);
constexpr uint32_t kPlacementFixKinds = 49;

struct PlacementFixTable {
    PlacementFixFn fn[kPlacementFixKinds] = {};
    constexpr PlacementFixTable() {
        fn[0] = PlacementFixKind0;
        fn[1] = PlacementFixKind1;
        fn[5] = PlacementFixKind5;
        fn[8] = PlacementFixKind8;
        fn[9] = PlacementFixKind9;
        fn[10] = PlacementFixKind10;
        fn[11] = PlacementFixKind11;
        fn[13] = PlacementFixKind13;
        fn[44] = PlacementFixKind44;
        fn[48] = PlacementFixKind48;
        for (uint32_t k : {6u, 7u, 12u, 14u, 15u, 16u, 39u, 42u}) fn[k] = PlacementFixGeneric;
        fn[17] = PlacementFixKind17;
        fn[26] = PlacementFixWordBlock<1>;
        fn[29] = fn[43] = PlacementFixWordBlock<6>;
    }
};
constexpr PlacementFixTable kPlacementFixTable{};

}  // namespace

bool HasPlacementPayloadLayout(uint32_t kind) {
    return kind < kPlacementFixKinds && kPlacementFixTable.fn[kind] != nullptr;
}

int32_t FixUpPlacementPayload(uint32_t kind, const PlacementFixupData& data, size_t payloadOffset) {
    if (!HasPlacementPayloadLayout(kind) || payloadOffset == kPlacementNoPayload) return kPlacementFixupOk;
    if (data.data == nullptr || payloadOffset >= data.size) return kPlacementFixupBadData;
    if (data.tableOffset > data.size || data.tableCount > (data.size - data.tableOffset) / 4)
        return kPlacementFixupBadData;
    const PlacementFixFn fn = kPlacementFixTable.fn[kind];
    PlacementFixPass check(data, payloadOffset, false);
    PlacementFixHeader(check);
    fn(check);
    if (!check.ok()) return kPlacementFixupBadData;
    PlacementFixPass apply(data, payloadOffset, true);
    apply.TakeReferences(check);
    PlacementFixHeader(apply);
    fn(apply);
    return kPlacementFixupOk;
}
