// The chips on the baccarat table: every bet shows as up to three stacks of chips on the bettor's bet spot.
// The pool owns the six chip meshes and fifty stack records; each seated bettor holds one record.
#pragma once

#include <cstdint>

class IStagePartMesh;

namespace mng_bakara {

constexpr int32_t kChipDenominations = 6;
constexpr int32_t kChipNoDenomination = 6;  // an empty stack
constexpr int32_t kChipStackRecords = 50;
constexpr int32_t kChipStackSlots = 10;
constexpr int32_t kChipsPerStack = 10;
constexpr int32_t kChipStacksLaid = 3;  // the places of a layout
constexpr int32_t kChipValues[kChipDenominations] = {1, 5, 25, 100, 500, 1000};
constexpr uint16_t kChipMeshIds[kChipDenominations] = {501, 505, 525, 600, 650, 999};
constexpr float kChipRise = 0.004f;

// The chip meshes the records draw from, by denomination (null while none is found).
extern IStagePartMesh* g_bakaraChipMeshes[kChipDenominations];

struct ChipStackSlot {
    int32_t denomination = kChipNoDenomination;
    int32_t count = 0;
    float position[4] = {};
    float offsetX[kChipsPerStack] = {};
    float offsetZ[kChipsPerStack] = {};
    float turn[kChipsPerStack] = {};  // degrees
};

class CChipStack {
public:
    CChipStack();
    void Clear();
    // Breaks the amount down (largest chips first, at most ten a stack) into stacks laid at the first free
    // places of the front row around the base, turned by the angle (degrees) about the vertical axis.
    void Build(const float base[4], int32_t amount, float angle, int32_t jitter);
    void Draw(float scale) const;
    // The amount the stacks show.
    int32_t Amount() const;

    ChipStackSlot stacks[kChipStackSlots];
    int32_t stackCount = 0;
    float base[4] = {};
    float offsets[kChipStackSlots][4];
    float angle = 0.0f;
    int32_t jitter = 0;
};

// The record as the bettors hold it.
struct ChipStackRecord final : CChipStack {};

class CChipPool {
public:
    CChipPool() = default;
    ~CChipPool() { Release(); }
    CChipPool(const CChipPool&) = delete;
    CChipPool& operator=(const CChipPool&) = delete;

    // Finds the meshes and lays out the records; 1 once the records exist (again 1 when already set up).
    int32_t Setup();
    // The next record not yet handed out; none once all fifty are (records are not given back).
    ChipStackRecord* Acquire();
    ChipStackRecord* Take() { return Acquire(); }
    // Scene pass 10: every handed-out record at scale 1.
    void DrawAll();
    void Draw() { DrawAll(); }
    void Release();

    int32_t used = 0;
    IStagePartMesh* meshes[kChipDenominations] = {};
    ChipStackRecord* records = nullptr;
    int32_t draws = 0;
};

}  // namespace mng_bakara
