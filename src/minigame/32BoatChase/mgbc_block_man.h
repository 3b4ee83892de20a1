// The boat chase's obstacle manager: builds the course's obstacles from the course file's records, binds
// each kind to its stage mesh, sets their water level and damage, runs their update, visibility and draw
// passes, and tells the boat manager what a collision contact hit and what the hit costs.
#pragma once

#include <cstdint>

#include "src/minigame/32BoatChase/mgbc_block.h"
#include "src/minigame/32BoatChase/mgbc_types.h"

constexpr int32_t kBcBlockCapacity = 256;
// The stage mesh of each obstacle kind, by kind.
constexpr uint16_t kBcBlockMeshIds[eBcBlockKindCount] = {10, 11, 8, 9, 7, 12};

class CMgBcBlockMan {
public:
    CMgBcBlockMan() = default;
    virtual ~CMgBcBlockMan();
    CMgBcBlockMan(const CMgBcBlockMan&) = delete;
    CMgBcBlockMan& operator=(const CMgBcBlockMan&) = delete;

    // Takes `count` 32-byte records (big-endian, swapped in place) that the caller has checked fit its
    // buffer, replacing every obstacle. Null changes nothing; a count outside 0-256 is refused (false) and
    // changes nothing either.
    bool Load(void* records, int32_t count);
    void DeleteAll();
    void BindModels();
    void LoadHitFactors();
    void SetSeaLevel(float y);
    void Update();
    void UpdateVisibility();
    void DrawShadowBrightness();
    void DrawOpaque();
    void DrawShadowLayer0();
    void DrawShadowLayer1();
    void DrawSorted();
    void DrawFading();
    // A contact of the player's boat with a collision primitive: the owner's reaction and the damage the
    // hit does (round(strength × the kind's factor)); the record is left as it is when no obstacle owns it.
    void HitTest(BcHitReaction* reaction, uint32_t primitive, const float* point, float speed);
    // Empties the slots and zeroes meshes and factors without deleting anything.
    void Clear();

    int32_t GetCount() const { return m_count; }
    CMgBcBlockBase* GetBlock(int32_t i) const { return i >= 0 && i < kBcBlockCapacity ? m_blocks[i] : nullptr; }
    IStagePartMesh* GetMesh(int32_t kind) const { return kind >= 0 && kind < eBcBlockKindCount ? m_meshes[kind] : nullptr; }
    float GetHitFactor(int32_t kind) const { return kind >= 0 && kind < eBcBlockKindCount ? m_factors[kind] : 0.0f; }

private:
    template <class Step>
    void ForEach(Step step);

    CMgBcBlockBase* m_blocks[kBcBlockCapacity] = {};
    int32_t m_count = 0;
    IStagePartMesh* m_meshes[eBcBlockKindCount] = {};
    float m_factors[eBcBlockKindCount] = {};
};
