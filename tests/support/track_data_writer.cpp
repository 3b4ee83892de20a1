/*
 * Appends the file strictly in order, with the counts ahead of the records they describe, and uses
 * one style layout for shared and inline records. The key function stands apart and turns a name
 * into the form used for lookups.
 */
#include "tests/support/track_data_writer.h"

#include <cctype>
#include <cstring>

namespace zelk_test {

namespace {
namespace track_data_writer {

// Shifting from the top byte down gives big-endian output on any host.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutF(std::vector<uint8_t>& out, float f) {
    uint32_t v = 0;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}
void PutStyle(std::vector<uint8_t>& out, const track_style& s) {
    out.insert(out.end(), s.colourA, s.colourA + 4);
    out.insert(out.end(), s.colourB, s.colourB + 4);
    PutF(out, s.spreadFirst);
    PutF(out, s.spreadLast);
    out.push_back(s.fadeStep);
    out.push_back(s.columnA);
    out.push_back(s.mode);
    out.push_back(s.byte19);
    PutF(out, s.scrollAlong);
    PutF(out, s.scrollAcross);
    Put32(out, s.flags);
    PutF(out, s.refraction);
    out.push_back(s.columnB);
    // These zeros bring the next float to offset 40 of the record, and the four at the end fill it
    // to 48 bytes.
    out.insert(out.end(), 3, 0);
    PutF(out, s.colourFactor);
    out.insert(out.end(), 4, 0);
}

}  // namespace track_data_writer
}  // namespace

std::vector<uint8_t> track_data_file(const std::vector<track_style>& shared, const std::vector<track_name_entry>& names,
                                     int32_t nameCountDelta, int32_t inlineCountDelta) {
    using namespace track_data_writer;
    std::vector<uint8_t> out;
    Put32(out, uint32_t(shared.size()));
    for (const track_style& s : shared) PutStyle(out, s);
    // Inline entries are counted in a pass of their own because the total precedes the entries.
    uint32_t inlines = 0;
    for (const track_name_entry& e : names) inlines += e.shared ? 0 : 1;
    Put32(out, uint32_t(int32_t(names.size()) + nameCountDelta));
    Put32(out, uint32_t(int32_t(inlines) + inlineCountDelta));
    for (const track_name_entry& e : names) {
        char name[12] = {};
        // A name of 12 bytes or more leaves no NUL, and a shorter one is padded with zeros.
        std::memcpy(name, e.name.data(), e.name.size() < 12 ? e.name.size() : 12);
        out.insert(out.end(), name, name + 12);
        out.push_back(e.shared ? 1 : 0);
        out.push_back(e.shared ? e.index : 0);
        // The entry length depends on the flag just written: 14 bytes when shared, 62 with the
        // inline record.
        if (!e.shared) PutStyle(out, e.style);
    }
    return out;
}

std::string track_style_key(const char* name) {
    char text[16] = {};
    // Stops at 15 characters so that the last byte stays NUL. The cast matters because toupper is
    // undefined for negative values other than EOF.
    for (size_t i = 0; i < 15 && name[i] != '\0'; ++i) text[i] = char(std::toupper(uint8_t(name[i])));
    std::string key(16, '\0');
    // Each half is reversed by itself: "road" becomes four NULs, then "DAOR", then eight NULs. The
    // key is always 16 bytes long, NULs included.
    for (int half = 0; half < 2; ++half)
        for (int k = 0; k < 8; ++k) key[size_t(half * 8 + k)] = text[half * 8 + 7 - k];
    return key;
}

}  // namespace zelk_test
