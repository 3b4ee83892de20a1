/*
 * Produces the aura's test data in two byte orders: the tone table big-endian, the flame and cap
 * records little-endian. Fields are appended in stored order, so the sequence of the put calls is
 * the format, and moving one shifts everything after it. Floats go through bits() to keep their
 * exact pattern.
 */
#include "tests/support/aura_data_writer.h"

#include <cstring>

#include "engine/gs/gs_context.h"
#include "engine/gs/name_table.h"
#include "src/fighter/name_key.h"

namespace zelk_test {
namespace {

uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

void put_be(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void put_le(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(uint8_t(v >> s));
}

// A negative size keeps the whole record. A smaller size cuts it, even in the middle of a word,
// and a larger one pads it with zeros.
void finish(std::vector<uint8_t>& out, int64_t size) {
    if (size >= 0) out.resize(size_t(size));
}

}  // namespace

// Each row takes 1 + 13 + 12 = 26 words, or 104 bytes, so row n starts at byte 104 * n.
std::vector<uint8_t> aura_tone_table(const std::vector<aura_tone_row>& rows) {
    static const float unread[13] = {0.5f, 0, 0, 0, 0.2f, 0.3f, 0.9f, 1, 1, 1.6f, 0.5f, 0.6f, 1.6f};
    std::vector<uint8_t> out;
    for (const aura_tone_row& r : rows) {
        put_be(out, r.kind);
        for (float f : unread) put_be(out, bits(f));
        put_be(out, r.blend1);
        put_be(out, bits(r.shading1));
        put_be(out, bits(r.offsetA1));
        put_be(out, bits(r.offsetB1));
        put_be(out, r.filled);
        put_be(out, r.tone1);
        put_be(out, r.layer2);
        put_be(out, r.tone2);
        put_be(out, r.blend2);
        put_be(out, bits(r.shading2));
        put_be(out, bits(r.offsetA2));
        put_be(out, bits(r.offsetB2));
    }
    return out;
}

// The full record is 20 words (80 bytes), with the version as an integer between the growth and
// cross-position floats.
std::vector<uint8_t> aura_flame_record(int32_t tone, const aura_flame_words& w, int64_t size) {
    std::vector<uint8_t> out;
    put_le(out, 1016);
    put_le(out, uint32_t(tone));
    put_le(out, w.boneA);
    for (float f : w.offsetA) put_le(out, bits(f));
    put_le(out, w.boneB);
    for (float f : w.offsetB) put_le(out, bits(f));
    for (float f : {w.lifetime, w.fadeBase, w.fadeGain, w.dissolveMin, w.dissolveMax, w.growth}) put_le(out, bits(f));
    put_le(out, uint32_t(w.version));
    for (float f : {w.crossPosition, w.crossHalfWidth, w.last}) put_le(out, bits(f));
    finish(out, size);
    return out;
}

// The full record is 18 words (72 bytes); it shares the flame record's layout up to the second
// offset.
std::vector<uint8_t> aura_cap_record(int32_t tone, const aura_cap_words& w, int64_t size) {
    std::vector<uint8_t> out;
    put_le(out, 1017);
    put_le(out, uint32_t(tone));
    put_le(out, w.boneA);
    for (float f : w.offsetA) put_le(out, bits(f));
    put_le(out, w.boneB);
    for (float f : w.offsetB) put_le(out, bits(f));
    for (float f : {w.lifetime, w.radiusA, w.radiusB, w.shadeA, w.shadeB, w.scaleA, w.scaleB, w.last})
        put_le(out, bits(f));
    finish(out, size);
    return out;
}

// Rounds up to whole words, so a record cut to 10 bytes gives 3 words, the last one filled out
// with zeros. The bytes are copied unchanged, which yields the intended values on a little-endian
// host.
std::vector<uint32_t> aura_record_words(const std::vector<uint8_t>& record) {
    std::vector<uint32_t> words((record.size() + 3) / 4, 0);
    std::memcpy(words.data(), record.data(), record.size());
    return words;
}

// Key i is made from name i, so the order of the names must match the node order the test expects.
vqd::cgs_name_table* node_name_table(const std::vector<std::string>& names) {
    std::vector<vqd::gs_name_key> keys(names.size());
    for (size_t i = 0; i < names.size(); ++i) MakeNameKey(reinterpret_cast<uint8_t*>(&keys[i]), names[i].c_str());
    return vqd::cgs_name_table_acquire(keys.data(), uint32_t(keys.size()));
}

}  // namespace zelk_test
