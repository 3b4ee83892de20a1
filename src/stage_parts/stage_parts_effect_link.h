// Effect links (part types "Ripple", "SeaBottom", "SeaTop", "WaterPool", "WindowRain", "Searchlight"): parts
// that draw nothing themselves but place environment effects at their record's points and tie them to the
// part's life: ripples every active frame, the stage mesh as the sea's bottom or surface, reflective water
// planes and window rain while active, searchlight beams for the part's life.
#pragma once

#include <cstdint>

#include "src/effect/effect_reflection.h"
#include "src/effect/effect_sea.h"
#include "src/effect/effect_searchlight.h"
#include "src/stage_parts/stage_parts.h"

class EffectWindowRain;
class IStagePartMesh;
struct StagePartRecord;
namespace stage {
class CStageArea;
}

// ---- ripples

struct RippleSource {
    float position[4];
    float size1;
    float size2;
};

class CStagePartsRipple : public CStageParts {
public:
    ~CStagePartsRipple() override;
    // One source per point with the two sizes of the type parameters (none when they are missing).
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    // Emits one ripple per source each active frame.
    void UpdateGeometries() override;

    RippleSource* m_sources = nullptr;
    uint32_t m_count = 0;
};

// ---- the sea's bottoms and surfaces

class CStagePartsSeaBottom : public CStageParts {
public:
    ~CStagePartsSeaBottom() override;
    // Links the record's stage mesh (a missing mesh makes no link).
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    void Activate() override;
    void Deactivate() override;
    // Whether the part links into the surfaces (else the bottoms).
    virtual int32_t IsSurface() const { return 0; }

    int32_t m_linked = 0;  // joined the sea effect's floors or tops
    // The part's registration with the sea itself (drawn and measured while the part is active).
    SeaClient m_client;
};

class CStagePartsSeaTop : public CStagePartsSeaBottom {
public:
    int32_t IsSurface() const override { return 1; }
};

// ---- reflective water planes

class CStagePartsWaterPool : public CStageParts {
public:
    ~CStagePartsWaterPool() override;
    // The mesh and one matrix per point; no mesh, no pool.
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    // Enters one plane per point (once).
    void Activate() override;
    void Deactivate() override;
    void DestroyPlanes();

    IStagePartMesh* m_mesh = nullptr;
    uint32_t m_count = 0;
    float (*m_matrices)[4][4] = nullptr;
    ReflectionSurface* m_planes = nullptr;
};

// ---- window rain

class CStagePartsWindowRain : public CStageParts {
public:
    ~CStagePartsWindowRain() override;
    // Keeps the id, the record and the area being placed until activation.
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;
    // One window-rain instance per point on the record's mesh (once; none without the mesh).
    void Activate() override;
    void Deactivate() override;
    void DestroyInstances();

    uint16_t m_id = 0;
    StagePartRecord* m_record = nullptr;
    stage::CStageArea* m_area = nullptr;  // the area the part was placed in (it outlives the part)
    EffectWindowRain** m_instances = nullptr;
    uint32_t m_count = 0;
};

// ---- searchlights

class CStagePartsSearchlight : public CStageParts {
public:
    ~CStagePartsSearchlight() override;
    // One searchlight per point, sized by the mesh's bounding radius (1.0 without a mesh).
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;

    EffectSearchlightElem** m_lights = nullptr;
    uint32_t m_count = 0;
};
