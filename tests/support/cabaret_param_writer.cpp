/*
 * Streams both parameter images strictly in order, with no offsets or padding: a reader finds the
 * next item only by walking the counts and the NUL ends of the names before it.
 */
#include "tests/support/cabaret_param_writer.h"

namespace zelk_test {

namespace {

void PutName(std::string& out, const std::string& name) {
    out += name;
    out += '\0';
}

}  // namespace

std::string write_cabaret_scene_param(const std::vector<CabaretSceneRecordDesc>& records, int recordCount) {
    std::string out;
    // The count is one byte, so it wraps at 256: 300 records would store 44 while all 300 are
    // still written. An explicit count can likewise disagree with the records that follow.
    out += char(uint8_t(recordCount < 0 ? records.size() : size_t(recordCount)));
    for (const CabaretSceneRecordDesc& r : records) {
        for (const std::string* name : {&r.kind, &r.camera, &r.set, &r.next, &r.onOff}) PutName(out, *name);
        out += char(uint8_t(r.actorCount < 0 ? r.actors.size() : size_t(r.actorCount)));
        for (const auto& actor : r.actors)
            for (const std::string& name : actor) PutName(out, name);
    }
    return out;
}

std::string write_cabaret_common_param(const std::array<std::vector<CabaretCommonEntry>, 9>& sections,
                                       const std::array<int64_t, 9>& counts) {
    std::string out;
    for (size_t s = 0; s < sections.size(); ++s) {
        const uint32_t n = uint32_t(counts[s] < 0 ? sections[s].size() : size_t(counts[s]));
        // The shifts 24, 16, 8 and 0 put the high byte first: 258 becomes 00 00 01 02.
        for (int shift = 24; shift >= 0; shift -= 8) out += char(uint8_t(n >> shift));
        for (const CabaretCommonEntry& e : sections[s]) {
            for (const std::string& name : e.names) PutName(out, name);
            out.append(e.values.begin(), e.values.end());
        }
    }
    return out;
}

}  // namespace zelk_test
