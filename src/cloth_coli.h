// Cloth colliders: capsule sets spanning two skeleton bones each, built from per-character collider tables
// with the bone ids remapped to the skeleton type, and re-placed from the animated bones every collision pass.
#pragma once

#include <cstdint>

// A placed capsule: start point with the radius in w, unit axis, end point with the length in w.
struct ClothCapsule {
    float start[4];
    float axis[4];
    float end[4];
};

// A capsule definition of a collider table. Ids 106 and above stand for a capsule attached to the cloth
// itself (the breast capsule).
struct ClothCapsuleDef {
    int32_t startBone;
    int32_t endBone;
    float radius;
    float startOffset[4];
    float endOffset[4];
    int32_t spare;
};

struct ClothColliderTable {
    const ClothCapsuleDef* capsules;
    uint32_t count;
};

constexpr int32_t kClothSelfCapsuleId = 106;
constexpr uint32_t kClothRemapSize = 73;

class CClothColi {
public:
    virtual ~CClothColi() = default;
};

class CClothColiCap : public CClothColi {
public:
    struct Def {
        float radius;
        float startOffset[4];
        float endOffset[4];
        int32_t spare;
    };
    struct State {
        int32_t startBone;
        int32_t endBone;
        float rows[8][4];  // start bone axes and start point, end bone axes and end point
    };
    explicit CClothColiCap(uint32_t count);
    ~CClothColiCap() override;
    CClothColiCap(const CClothColiCap&) = delete;
    CClothColiCap& operator=(const CClothColiCap&) = delete;

    uint32_t m_count = 0;
    ClothCapsule* m_capsules = nullptr;
    Def* m_defs = nullptr;
    State* m_states = nullptr;
};

// The bone-id remap table (reference skeleton id 0-72 to the bone index of a skeleton type) of a body type:
// 2 the body-letter 's' table, 3 the body-letter 'h' table, anything else the standard table.
const uint8_t* ClothRemapTable(int32_t bodyType);

// Body type and category from a model name: the third letter 'a' sets the category; the fourth gives the
// body type ('h' 3, 's' 2, 't' 1, other 0).
void ClothBodyTypeFromName(const char* modelName, int32_t* bodyType, int32_t* category);

// Remaps one capsule bone id as the capsule set build does.
int32_t ClothRemapBoneId(int32_t id, int32_t category, int32_t bodyType);
