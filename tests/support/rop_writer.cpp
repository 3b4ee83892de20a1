/*
 * Serialises a RopSpec into one growing byte vector: header, rows, a zeroed run of offset tables,
 * then the blocks, whose positions are patched into the tables as they are appended. rop_build
 * drives this through Out, which holds the bytes and the chosen byte order. rop_row and
 * rop_redirect help a caller prepare rows beforehand. A table entry whose block is not written
 * stays 0.
 */
#include "tests/support/rop_writer.h"

#include <cstdio>
#include <cstring>

#include "src/reactive_object/kind_key.h"

namespace zelk_test {

namespace {
namespace rop_writer_detail {

struct Out {
    std::vector<uint8_t> bytes;
    bool big;
    void align4() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    uint32_t here() const { return uint32_t(bytes.size()); }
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
    // Overwrites a word that is already there; it does not grow the vector, so pos + 4 must not
    // pass the end.
    void set(uint32_t pos, uint32_t v) {
        if (big) v = __builtin_bswap32(v);
        std::memcpy(bytes.data() + pos, &v, 4);
    }
    // The padding after the terminator keeps the next block on a 4-byte boundary: "abc" takes 4
    // bytes, "abcd" takes 8.
    uint32_t text(const std::string& s) {
        const uint32_t at = here();
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
        align4();
        return at;
    }
    uint32_t raw(const std::vector<uint8_t>& b) {
        align4();
        const uint32_t at = here();
        bytes.insert(bytes.end(), b.begin(), b.end());
        align4();
        return at;
    }
};

void put_row(Out& o, const ArmsParameter& row) {
    uint8_t r[kArmsParameterRowBytes];
    std::memcpy(r, &row, sizeof r);
    if (o.big) {
        // The key as two big-endian 64-bit numbers reads as the text.
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 4; ++i) std::swap(r[half * 8 + i], r[half * 8 + 7 - i]);
        for (uint32_t at = 16; at < 284; at += 4) {
            if (at >= 188 && at < 220) continue;  // colours stay in the file's order
            uint32_t v;
            std::memcpy(&v, r + at, 4);
            v = __builtin_bswap32(v);
            std::memcpy(r + at, &v, 4);
        }
    }
    o.bytes.insert(o.bytes.end(), r, r + sizeof r);
}

}  // namespace rop_writer_detail
}  // namespace

ArmsParameter rop_row(const char* name, int32_t model) {
    ArmsParameter row;
    // put_row copies the row's raw bytes into the file, so the whole row is zeroed before the
    // fields that need -1 are set.
    std::memset(&row, 0, sizeof row);
    MakeUpperNameKey16(name, row.name_key);
    for (int32_t& b : row.broken_forms) b = -1;
    row.fragment_kind = -1;
    row.durability = -1;
    row.charges = -1;
    row.model = model;
    row.coli_set = -1;
    row.sub_model = -1;
    row.companion_kind = -1;
    for (int32_t& s : row.sound_ids) s = -1;
    for (int32_t& e : row.effect_ids) e = -1;
    row.class_params[1] = -1;
    std::snprintf(row.label, sizeof row.label, "%s", name);
    return row;
}

uint32_t rop_redirect(int32_t own_time, uint32_t a, uint32_t b) {
    // The top two bits hold own_time + 1, so own_time runs from -1 to 2; a and b keep 15 bits
    // each. Time 0 with a = 5 and b = 7 gives 0x40028007.
    return (uint32_t(own_time + 1) << 30) | ((a & 0x7FFF) << 15) | (b & 0x7FFF);
}

std::vector<uint8_t> rop_build(const RopSpec& spec, bool big) {
    using rop_writer_detail::Out;
    Out o{{}, big};
    const uint32_t m = uint32_t(spec.models.size()), k = uint32_t(spec.textures.size()),
                   l = uint32_t(spec.coli_sets.size());
    const bool inline_layout = spec.version >= kArmsInlineVersion;
    o.put(0x524F5020u);
    o.put(0);
    // Written as a single byte after the word is in place, so the flag sits at byte 5 in both byte
    // orders.
    o.bytes[5] = big ? 1 : 0;
    o.put(spec.version);
    o.put(0);  // stage-set offset, set below
    o.put(uint32_t(spec.rows.size()));
    o.put(m);
    o.put(k);
    o.put(l);
    for (const ArmsParameter& row : spec.rows) rop_writer_detail::put_row(o, row);
    const uint32_t attach_table = o.here();
    const uint32_t coli_table = attach_table + 4 * m;
    const uint32_t rigid_table = coli_table + 4 * m;
    // Without the inline layout the collision and rigid-body tables do not exist, and the list
    // table takes the place right behind the attachment table.
    const uint32_t list_table = inline_layout ? rigid_table + 4 * m : coli_table;
    const uint32_t name_table = list_table + 4 * m;
    const uint32_t texture_name_table = name_table + 4 * m;
    const uint32_t coli_name_table = texture_name_table + 4 * k;
    const uint32_t size_word = coli_name_table + 4 * l;
    // Must match the span of the tables above, or the first block would land inside them. Inline
    // with m = 2, k = 1, l = 0 gives 13 words: size_word is 44 bytes after attach_table and its
    // pair ends at 52.
    const uint32_t words = (inline_layout ? 5 : 3) * m + k + l + 2;
    for (uint32_t i = 0; i < words; ++i) o.put(0);
    for (uint32_t i = 0; i < m; ++i) {
        const RopModel& model = spec.models[i];
        if (model.has_attach) {
            o.set(attach_table + 4 * i, o.here());
            for (const auto& list : model.lists) o.put(uint32_t(list.size()));
            for (const auto& list : model.lists)
                for (const RopPoint& p : list) {
                    for (float f : p.position) o.putf(f);
                    for (float f : p.rotation) o.putf(f);
                }
        }
        if (model.has_textures) {
            o.set(list_table + 4 * i, o.here());
            o.put(uint32_t(model.textures.size()));
            for (uint32_t t : model.textures) o.put(t);
        }
        // text appends before the body of set runs, so set takes the data pointer after any
        // reallocation.
        if (!model.name.empty()) o.set(name_table + 4 * i, o.text(model.name));
        // The layout test matters beyond skipping the image: in the older layout coli_table equals
        // list_table and rigid_table equals name_table, so these writes would overwrite other
        // entries.
        if (inline_layout && !model.collision.empty()) o.set(coli_table + 4 * i, o.raw(model.collision));
        if (inline_layout && !model.rigid_body.empty()) o.set(rigid_table + 4 * i, o.raw(model.rigid_body));
    }
    for (uint32_t i = 0; i < k; ++i) o.set(texture_name_table + 4 * i, o.text(spec.textures[i].name));
    for (uint32_t i = 0; i < l; ++i) o.set(coli_name_table + 4 * i, o.text(spec.coli_sets[i]));
    o.set(size_word, o.here());
    for (const RopModel& model : spec.models) o.put(model.size);
    o.set(size_word + 4, o.here());
    for (const RopTexture& t : spec.textures) o.put(t.size);
    if (spec.has_stage_set) {
        // Header word 3 can be filled only now that the set's position is known; without a set it
        // stays 0.
        o.set(12, o.here() - spec.stage_offset_shift);
        o.put(spec.stage_bits);
        for (uint32_t w : spec.stage_words) o.put(w);
    }
    return o.bytes;
}

}  // namespace zelk_test
