// Builds ".sfg" stage configuration images for tests: the tag's four letters, the version word 2 and the data
// size (both big-endian, the format's only byte order), then the data. The size written can be overridden to
// make a header that claims more than the file holds.
#pragma once

#include <cstdint>
#include <string>

namespace zelk_test {

inline std::string SfgImage(const std::string& tag4, const std::string& data, int64_t sizeField = -1) {
    const uint32_t size = sizeField < 0 ? uint32_t(data.size()) : uint32_t(sizeField);
    std::string out = tag4.substr(0, 4);
    out.resize(4, ' ');
    out += std::string("\0\0\0\x02", 4);
    out += std::string(4, '\0');
    out += char(size >> 24);
    out += char(size >> 16);
    out += char(size >> 8);
    out += char(size);
    return out + data;
}

}  // namespace zelk_test
