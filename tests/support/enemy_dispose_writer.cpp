/*
 * Builds the file in one string: the 28-byte header, then each record filled at fixed offsets in
 * its own zeroed buffer, brought to the stride and appended. Numbers go through the big-endian
 * helpers, except two halves that are copied in memory order.
 */
#include "tests/support/enemy_dispose_writer.h"

#include <cstring>

#include "tests/support/human_data_writer.h"

namespace zelk_test {
namespace {
namespace dispose_writer {

void Be16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}
void Be32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
}
// A text longer than its field is cut with no terminating zero; a shorter one leaves the zeros
// already there.
void Text(std::string& b, size_t at, size_t bytes, const std::string& s) {
    for (size_t i = 0; i < s.size() && i < bytes; ++i) b[at + i] = s[i];
}

}  // namespace dispose_writer
}  // namespace

std::string write_enemy_dispose(const DisposeFileSpec& spec) {
    using namespace dispose_writer;
    std::string b(28, '\0');
    Be32(b, 0, spec.version);
    // A count of 0 or more is written even when it disagrees with the records that follow.
    Be32(b, 4, spec.count < 0 ? uint32_t(spec.records.size()) : uint32_t(spec.count));
    Be32(b, 8, spec.word8);
    Be32(b, 12, spec.record_size);
    for (size_t i = 0; i < 12; ++i) b[16 + i] = char(spec.ai[i]);
    for (const DisposeRecordSpec& r : spec.records) {
        std::string rec(176, '\0');
        Be32(rec, 0, r.flags);
        Text(rec, 4, 32, r.name);
        // The key must be 32 bytes long, or every later offset in the record shifts.
        rec.replace(40, 32, human_name_key(r.model, true));
        Text(rec, 72, 10, r.item);
        Be16(rec, 82, r.hp);
        Be32(rec, 84, r.kind_flags);
        Be16(rec, 88, r.points);
        Be16(rec, 90, r.height);
        for (size_t i = 0; i < 6; ++i) rec[92 + i] = char(r.bytes92[i]);
        std::memcpy(&rec[98], &r.half98, 2);  // carried as stored
        for (int i = 0; i < 4; ++i) {
            uint32_t v;
            std::memcpy(&v, &r.position[size_t(i)], 4);
            Be32(rec, 112 + 4 * size_t(i), v);
        }
        Be16(rec, 128, r.heading);
        rec[130] = char(r.byte130);
        rec[131] = char(r.wave);
        Text(rec, 132, 32, r.init_motion);
        Be32(rec, 164, r.entity_id);
        Be16(rec, 168, r.half168);
        std::memcpy(&rec[170], &r.half170, 2);
        // Done last, so the writes above have the full 176 bytes even when the stride is smaller.
        rec.resize(spec.record_size, '\0');
        b += rec;
    }
    return b;
}

}  // namespace zelk_test
