// Builds stage occlusion files for tests (little-endian, the format's only byte order): a 16-byte header
// with the occluder count, then one 256-byte record per occluder holding its four world corners at offsets
// 48 + 48k. The count can be overridden and the file cut short to make malformed files.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zelk_test {

using OccluderQuad = std::array<std::array<float, 3>, 4>;

inline std::string OcclusionFile(const std::vector<OccluderQuad>& quads, int64_t countOverride = -1,
                                 size_t cutBytes = 0) {
    std::string out(16 + quads.size() * 256, '\0');
    const uint32_t count = countOverride >= 0 ? uint32_t(countOverride) : uint32_t(quads.size());
    for (int i = 0; i < 4; ++i) out[size_t(i)] = char((count >> (8 * i)) & 0xFF);
    for (size_t q = 0; q < quads.size(); ++q)
        for (size_t k = 0; k < 4; ++k) {
            const float corner[4] = {quads[q][k][0], quads[q][k][1], quads[q][k][2], 1.0f};
            for (int c = 0; c < 4; ++c) {
                uint32_t bits;
                std::memcpy(&bits, &corner[c], 4);
                for (int b = 0; b < 4; ++b) out[16 + q * 256 + 48 + k * 48 + size_t(c) * 4 + size_t(b)] = char((bits >> (8 * b)) & 0xFF);
            }
        }
    out.resize(out.size() > cutBytes ? out.size() - cutBytes : 0);
    return out;
}

}  // namespace zelk_test
