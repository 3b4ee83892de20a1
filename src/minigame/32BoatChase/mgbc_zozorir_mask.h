// The boat chase's event-mask action (182): draws a mask mesh of the stage, in the opaque pass, at up to four
// places that other parts register by a 16-byte key and switch on with a matrix (a cut-scene's boats, so
// that the mask stands in the picture wherever a boat is).
#pragma once

#include <cstdint>

#include "src/action/action_base.h"

class IStagePartMesh;

constexpr int32_t kActionIdMgBcZoZorirMask = 182;
constexpr int32_t kMgBcMaskEntries = 4;
constexpr uint32_t kMgBcMaskActive = 0x1;
constexpr uint32_t kMgBcMaskPassMask = 0x400;
constexpr uint32_t kMgBcMaskSortKey = 7;
constexpr uint16_t kMgBcMaskMeshId = 5;
constexpr uint16_t kMgBcMaskMeshIdFishingStage = 30;
constexpr int32_t kMgBcMaskFishingStage = 34;

struct BcMaskEntry {
    uint32_t key[4];
    float matrix[16];
    uint32_t flags;
};

class CActionMgBcZoZorirMask final : public CActionBase {
public:
    CActionMgBcZoZorirMask(int32_t id, int32_t priority, int32_t heapCategory, int32_t parentId);
    ~CActionMgBcZoZorirMask() override;
    void Update() override {}
    void Draw() override;
    void CreateDrawNode() override;

    // The first free entry takes the key (flags 0, identity matrix); nothing when all four are taken.
    void AddMask(const uint32_t* key);
    // Every entry holding the key is freed.
    void RemoveMask(const uint32_t* key);
    // The first entry holding the key is switched on with the calling thread's matrix-stack top, or off.
    void SetMaskActive(const uint32_t* key, bool on);
    void AllocateMasks();
    void FreeMasks();
    // The mask mesh of the current stage: mesh 30 on stage 34, else mesh 5; null without the stage or mesh.
    void FindMaskMesh();

    IStagePartMesh* GetMaskMesh() const { return m_mesh; }
    const BcMaskEntry* GetEntries() const { return m_entries; }

private:
    IStagePartMesh* m_mesh = nullptr;  // not owned
    BcMaskEntry* m_entries = nullptr;  // owned, kMgBcMaskEntries of them
};
