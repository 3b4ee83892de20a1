/*
 * Puts each field of a description at its fixed byte, so the result depends neither on the host's
 * byte order nor on struct padding.
 */
#include "tests/support/hostess_record_writer.h"

namespace zelk_test {

namespace {

// Writes the lowest byte first and never grows the string, which must already cover at + bytes.
void PutLE(std::string& out, size_t at, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

}  // namespace

std::string write_hostess_record(const HostessRecordDesc& d) {
    // Bytes 2-7, 20-23, 43-47 and 69-71 belong to no field and stay zero.
    std::string out(72, '\0');
    out[0] = char(d.affection);
    out[1] = char(d.maximum);
    PutLE(out, 8, d.presentMask, 8);
    PutLE(out, 16, d.seenMask, 4);
    PutLE(out, 24, d.flags, 8);
    PutLE(out, 32, d.rumourMask, 8);
    out[40] = char(d.image);
    out[41] = char(d.costume);
    out[42] = char(d.colour);
    PutLE(out, 48, d.accessoryMask, 8);
    PutLE(out, 56, d.visits, 4);
    PutLE(out, 60, d.spent, 4);
    PutLE(out, 64, d.lastPresent, 2);
    out[66] = char(d.lastImage);
    out[67] = char(d.usedImages);
    out[68] = char(d.imageCountdown);
    return out;
}

}  // namespace zelk_test
