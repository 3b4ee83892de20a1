/*
 * Serialises a RopbSpec strictly front to back: header, groups where the version has them,
 * records, then the extra arrays of 0x10003. Nothing is patched afterwards except the byte-order
 * flag, so the record offset is computed before the records exist.
 */
#include "tests/support/ropb_writer.h"

#include <cstring>

#include "src/reactive_object/kind_key.h"

namespace zelk_test {

namespace {
namespace ropb_writer_detail {

struct Out {
    std::vector<uint8_t> bytes;
    bool big;
    void put(uint32_t v) {
        if (big) v = __builtin_bswap32(v);
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void putf(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put(v);
    }
    void pad128() {
        while (bytes.size() % 128 != 0) bytes.push_back(0);
    }
};

}  // namespace ropb_writer_detail
}  // namespace

std::vector<uint8_t> ropb_build(const RopbSpec& spec, bool big) {
    ropb_writer_detail::Out o{{}, big};
    const char* magic = spec.bad_magic ? "ROPX" : "ROPB";
    o.bytes.insert(o.bytes.end(), magic, magic + 4);
    o.put(0);
    o.bytes[5] = big ? 1 : 0;
    o.put(spec.version);
    o.put(0);
    const uint32_t n = uint32_t(spec.records.size());
    const bool v1 = spec.version == 0x10001;
    // Version 0x10001 keeps the record count in word 4. The others put the group count there, the
    // record count in word 5 and the record offset in word 6; two groups put the records at 32 +
    // 32 = 64.
    o.put(v1 ? n : uint32_t(spec.groups.size()));
    o.put(v1 ? 0 : n);
    const uint32_t record_offset = 32 + (v1 ? 0 : 16 * uint32_t(spec.groups.size()));
    o.put(v1 ? 0 : record_offset);
    o.put(0);
    if (!v1)
        for (const RopbGroup& g : spec.groups) {
            o.put(uint32_t(g.key));
            o.put(g.count);
            o.put(g.first);
            o.put(0);
        }
    for (const RopbPlacement& r : spec.records) {
        uint8_t key[16];
        MakeUpperNameKey16(r.kind.c_str(), key);
        // Each 8-byte half is reversed as one 64-bit number, so byte 0 trades with 7 and byte 8
        // with 15.
        if (big)
            for (int half = 0; half < 2; ++half)
                for (int i = 0; i < 4; ++i) std::swap(key[half * 8 + i], key[half * 8 + 7 - i]);
        o.bytes.insert(o.bytes.end(), key, key + 16);
        for (float f : r.position) o.putf(f);
        o.put(r.id);
        for (float f : r.rotation) o.putf(f);
    }
    if (spec.version == 0x10003) {
        // Padding is counted from the start of the file, and adds nothing when the size is already
        // a multiple of 128.
        o.pad128();
        for (const RopbPlacement& r : spec.records)
            for (float f : r.bounds) o.putf(f);
        o.pad128();
        for (uint32_t i = 0; i < n; ++i) o.bytes.push_back(0xEE);
        o.pad128();
        for (uint32_t i = 0; i < n; ++i) o.put(0xDDDDDDDDu);
    }
    return o.bytes;
}

}  // namespace zelk_test
