// Test skeletons for the cloth: named bones with rest transforms and a writable palette, and a line cast that
// hits a flat floor at a chosen height (or nothing).
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/cloth_obj.h"
#include "src/fighter/name_key.h"

namespace cloth_test {

struct Skeleton {
    std::vector<std::string> names;
    std::vector<uint8_t> keys;            // 32 per bone
    std::vector<float> rot, trans;        // 4 per bone
    std::vector<float> palette;           // 16 per bone (model space)
    uint8_t changed = 0;
    ClothModel model;

    // Bones in order; each rests at `trans` from its parent with no rotation. The palette starts as the
    // model-space rest pose when every bone hangs from the one before it (chain), else identity plus offset.
    explicit Skeleton(const std::vector<std::pair<std::string, std::array<float, 3>>>& bones) {
        for (const auto& [name, t] : bones) {
            names.push_back(name);
            uint8_t key[32];
            MakeNameKey(key, name.c_str());
            keys.insert(keys.end(), key, key + 32);
            rot.insert(rot.end(), {0, 0, 0, 1});
            trans.insert(trans.end(), {t[0], t[1], t[2], 1});
            const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1};
            palette.insert(palette.end(), m, m + 16);
        }
        Bind();
    }
    void Bind() {
        model.bones = reinterpret_cast<float(*)[4][4]>(palette.data());
        model.boneCount = uint32_t(names.size());
        model.boneNames = reinterpret_cast<const uint8_t(*)[32]>(keys.data());
        model.restRotation = reinterpret_cast<const float(*)[4]>(rot.data());
        model.restTranslation = reinterpret_cast<const float(*)[4]>(trans.data());
        model.paletteChanged = &changed;
    }
    float* Bone(uint32_t i) { return &palette[i * 16]; }
    void SetTranslation(uint32_t i, float x, float y, float z) {
        Bone(i)[12] = x;
        Bone(i)[13] = y;
        Bone(i)[14] = z;
    }
};

inline float g_floorHeight = -1000.0f;
inline bool FloorCast(const float from[4], const float to[4], float hit[4]) {
    if (!(from[1] >= g_floorHeight && to[1] <= g_floorHeight)) return false;
    hit[0] = from[0];
    hit[1] = g_floorHeight;
    hit[2] = from[2];
    hit[3] = 1;
    return true;
}

// Installs the flat floor cast for one test and restores the previous cast afterwards.
struct FloorScope {
    ClothLineCastFn saved;
    explicit FloorScope(float height) : saved(g_clothLineCast) {
        g_floorHeight = height;
        g_clothLineCast = FloorCast;
    }
    ~FloorScope() { g_clothLineCast = saved; }
};

inline float Dist(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace cloth_test
