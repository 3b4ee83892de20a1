// The node-name table of the reactive objects' rigid-body and weapon-collision images: 32-byte zero-padded
// names after the records, the table's offset from the image start stored at a header field in the image's
// byte order. The names themselves are bytes and are never swapped.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

inline void append_name_table(std::vector<uint8_t>& out, uint32_t field, const std::vector<std::string>& names,
                              bool big) {
    if (names.empty()) return;
    uint32_t offset = uint32_t(out.size());
    for (const std::string& n : names) {
        uint8_t entry[32] = {};
        std::memcpy(entry, n.data(), n.size() < 31 ? n.size() : 31);
        out.insert(out.end(), entry, entry + 32);
    }
    if (big) offset = __builtin_bswap32(offset);
    std::memcpy(out.data() + field, &offset, 4);
}

}  // namespace zelk_test
