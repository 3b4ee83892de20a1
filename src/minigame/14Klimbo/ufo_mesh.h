// One of the booth's 80 models: a mesh loader with the world placement the booth draws it at, the light
// direction it is lit with and, for the few free meshes that take part in the scene passes, its render
// element.
#pragma once

#include <cstdint>

#include "src/file/file_mesh.h"
#include "src/mesh.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace mg_ufo {

class render_element;

// Light 0 of light set 1 while a mesh is drawn: 0 leaves it as it is.
constexpr int32_t kLightModeKeep = 0;

class mesh : public CFileMeshT<CMesh> {
public:
    // Loaded from the booth's pack in heap category 12, load mode 1.
    explicit mesh(const char* path) : CFileMeshT<CMesh>(path, 12, 0, nullptr, 1, 1, 0, 0, 0, nullptr) {}
    ~mesh() override = default;

    bux::mat44 matrix = bux::mat_identity();
    bux::vec4 position{};
    bux::vec4 rotation = bux::quat_identity();
    render_element* renderElement = nullptr;
    uint32_t drawFlags = 0;
    int32_t lightMode = kLightModeKeep;
    uint64_t reserved = 0;
};

// The light direction of a light mode (1-3); null for mode 0 and anything else.
const float* LightModeDirection(int32_t mode);

}  // namespace mg_ufo
