// Writer of small prepared "GSGM" model data for tests: the 256-byte header with its name key, version and
// prepared flag, a mesh table and a texture name table with self-relative offsets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zelk_test {

struct gmd_spec {
    std::string name = "model";
    uint32_t version = 0x30007;
    uint32_t meshes = 1;
    std::vector<std::string> textures;
};

// The 32-byte name key: 16-bit sum of the lower-cased name bytes, then up to 30 of them.
std::vector<uint8_t> gmd_name_key(const std::string& name);
std::vector<uint8_t> gmd_build(const gmd_spec& spec);
// A 2 x 2 24-bit TGA image.
std::string tga_2x2();

}  // namespace zelk_test
