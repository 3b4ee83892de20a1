// The blood manager (action 46): the decal splashes a hard hit leaves on the floor and on nearby walls. A
// splash is a set of drops thrown out around a point, laid flat onto the ground (or onto a wall), that grow,
// stay, fade and vanish; a splash whose drops land close together on flat ground is drawn as one pool.
// The manager owns every splash in 64 slots and the 16 parameter records the splashes are made from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/action/action_base.h"
#include "src/util/math_helper.h"

namespace ct {
struct hit_result;
}

constexpr int32_t kActionIdBloodManager = 46;
constexpr int32_t kBloodSlots = 64;
constexpr int32_t kBloodParamRecords = 16;
constexpr uint32_t kBloodParamBytes = 76;
constexpr int32_t kBloodSerials = 512;
// No splash holds more drops than can be alive at once.
constexpr uint32_t kBloodMaxDrops = 512;
// Effect-file rows: parameter records, colour, normal and displacement textures.
constexpr int32_t kBloodParamRow = 16;
constexpr int32_t kBloodColourRow = 7;
constexpr int32_t kBloodNormalRow = 8;
constexpr int32_t kBloodHeightRow = 20;
constexpr int32_t kBloodTextureColumns = 16;
constexpr uint32_t kBloodGroundCastMask = 8;

// Flag bits of a record.
constexpr uint32_t kBloodFlagShaderValues = 0x1;
constexpr uint32_t kBloodFlagRandomStart = 0x2;
constexpr uint32_t kBloodFlagRandomTarget = 0x4;
constexpr uint32_t kBloodFlagRandomDistance = 0x8;

// One splash description: 19 words, big-endian in a file, native in memory.
struct BloodParam {
    int32_t texture = 0;  // column of the texture rows (1-6 name a set)
    int32_t mode = 0;     // 0 all round, 1 cone, 2 box, 3 placed later at the origin
    uint32_t dropCount = 5;
    int32_t startFrame = 5;
    int32_t spreadFrames = 90;
    int32_t growthFrames = 60;
    int32_t fadeDelay = 80;
    uint32_t fadeFrames = 30;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float direction = 0.0f;  // degrees
    float spread = 0.0f;     // degrees (cone) or half-extent (box)
    float distance = 0.5f;
    float startSize = 0.25f;
    float targetSize = 1.0f;
    float sizeRange = 0.0f;
    uint32_t flags = 0;
    float shaderA = 16.0f;
    float shaderB = 1.0f;
};
static_assert(sizeof(BloodParam) == kBloodParamBytes);

// Copies a parameter file over a record: at most the record's 76 bytes, whole big-endian words only; a
// shorter file replaces the leading words and the rest keeps what the record held. The words copied.
uint32_t ReadBloodParam(BloodParam* record, const void* bytes, size_t size);

struct BloodDrop {
    Brix::vec4 position = {};
    float alpha = 255.0f;  // 0 = dead
    int32_t pitch = -0x4000;
    int32_t tilt = 0;
    int32_t spin = 0;
    float size = 0.0f;
    float growth = 0.0f;
    float targetSize = 0.0f;
    int32_t serial = -1;
    uint8_t startFrame = 0;
    uint8_t fadeFrame = 0;
    uint8_t placed = 0;
};

class CActBloodManager;

class BloodSplash {
public:
    BloodSplash() = default;
    ~BloodSplash();
    BloodSplash(const BloodSplash&) = delete;
    BloodSplash& operator=(const BloodSplash&) = delete;

    // Makes the drops from the record at the placement (row-vector matrix, translation in elements 12-14);
    // false when the drop array cannot be had.
    bool Init(CActBloodManager* manager, const BloodParam& record, const float* matrix, bool wall);
    void Update(float dt);
    bool IsFinished() const;
    void SetMatrix(const float* matrix);
    // Draws the decals (or the pool) in the blood pass.
    void Draw() const;
    void RenderPoolMaps() const;

    // Lays a drop on the ground below it; a drop without flat, plain ground dies.
    void LandDrop(BloodDrop& drop) const;
    void LandDropOnWall(BloodDrop& drop, const Brix::vec4& origin) const;

    int32_t texture = 0;
    BloodDrop* drops = nullptr;
    uint32_t dropCount = 0;
    float age = 0.0f;
    float spreadFrames = 0.0f;
    float growthFrames = 0.0f;
    float fadeRate = 0.0f;
    float matrix[16] = {};
    Brix::vec4 offset = {};
    Brix::vec4 sprayDirection = {};
    Brix::vec4 poolPoint = {};
    Brix::vec4 floorDisplacement = {};
    int32_t poolSpin = 0;
    int32_t poolMode = 0;
    int32_t mode = 0;
    float heightOffset = 0.0f;
    uint32_t flags = 0;
    float shaderA = 0.0f;
    float shaderB = 0.0f;

private:
    void ReLandDrop(BloodDrop& drop) const;
    void PlaceDrop(BloodDrop& drop, uint32_t i, const BloodParam& record, const Brix::vec4& spray, bool wall);
};

class CActBloodManager final : public CActionBase {
public:
    CActBloodManager(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActBloodManager() override;

    void PostUpdate() override;
    void Draw() override;
    uint32_t Query(uint32_t* out) override;
    void CreateDrawNode() override;

    // A ground splash from a copy of the record in the first free slot; its slot, or -1 when all 64 are taken.
    int32_t Spawn(const BloodParam& record, const float* matrix);
    // Up to eight splashes (four on the ground, four on walls) for a hit at the position in the direction.
    void SpawnFromHit(const Brix::vec4& position, const Brix::vec4& direction);
    void Clear();
    void Remove(int32_t slot);
    // True for a negative slot, a slot past the table or an empty one.
    bool IsSlotFree(int32_t slot) const;
    void SetSplashMatrix(int32_t slot, const float* matrix);
    int32_t FindFreeSlot() const;
    bool HasSplash() const { return splashCount > 0; }
    void KillDropBySerial(int32_t serial);
    // The next drop serial (killing the drop that held it) and the serial counter advanced.
    int32_t TakeSerial();

    BloodSplash* splashes[kBloodSlots] = {};
    int32_t splashCount = 0;
    int32_t dropSerial = 0;
    BloodParam records[kBloodParamRecords];
    int32_t recordsLoaded = 0;

private:
    int32_t Create(const BloodParam& record, const float* matrix, bool wall);
    void LoadRecords();
};

// The live blood manager, or null.
CActBloodManager* GetBloodManager();
// Global entries for the fighters, heat actions and missions; nothing without a manager.
void SpawnBloodFromHit(const Brix::vec4& position, const Brix::vec4& direction);
void ClearBlood();
// True while a story-flag triple turns blood off (first flag set, the other two clear).
bool IsBloodSuppressed();

// The segment against the stage collision (mask 0xFFFF); false without stage collision or without a hit.
bool TestStageSegment(const Brix::vec4& from, const Brix::vec4& to, ct::hit_result* hit);
// The ray form: from the origin along the unit direction for the length.
bool TestStageSweep(const Brix::vec4& origin, const Brix::vec4& direction, float length, ct::hit_result* hit);

// The collision the blood asks: a line against the world and a segment against the stage. Both default to
// the real queries; tests script them.
struct BloodCollision {
    Brix::vec4 (*line)(uint8_t* hitFlag, const Brix::vec4& from, const Brix::vec4& to, uint32_t mask,
                       ct::hit_result* hit);
    bool (*stageSegment)(const Brix::vec4& from, const Brix::vec4& to, ct::hit_result* hit);
    bool (*hasStageCollision)();
};
BloodCollision& BloodCollisionQueries();
