// The jellyfish tank: 200 jellyfish that drift, turn and bounce softly off the tank's walls, all simulated
// every frame and the first 50 drawn. One mesh geometry owns them, updates them and draws their opaque
// parts; one sort geometry per jellyfish draws its translucent parts in the depth-sorted passes, so each is
// sorted by its own depth. The tank's extent is fixed here, not read from the record.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;
struct StagePartRecord;

constexpr int32_t kJellyFishCount = 200;
constexpr int32_t kJellyFishDrawn = 50;
// The tank's walls.
constexpr float kJellyFishMinX = -3.095f;
constexpr float kJellyFishMaxX = 6.595f;
constexpr float kJellyFishMinY = 1.0f;
constexpr float kJellyFishMaxY = 3.1f;
constexpr float kJellyFishWallPush = 0.0025f;

class CStagePartsJellyFishSortGeometry;

struct JellyFishInstance {
    void Init(IStagePartMesh* mesh, CStagePartsJellyFishSortGeometry* sort, const float position[4]);
    void RandomizeVelocity();
    // One frame of drifting, turning and bouncing.
    void Step();
    // With flag 0 the jellyfish is hidden; else its box is tested and its depth handed to its sort geometry.
    void UpdateVisibility(int32_t flag);
    void DrawOpaque();
    void DrawSort();
    void DrawLuminance();

    float position[4] = {};
    float scale[4] = {1, 1, 1, 0};
    float boundsCentre[4] = {};
    float halfExtents[4] = {};
    float rotation[4] = {0, 0, 0, 1};
    int32_t visible = 1;
    float velocity[4] = {};
    int32_t heading = 0;
    int32_t spin = 0;
    IStagePartMesh* mesh = nullptr;
    CStagePartsJellyFishSortGeometry* sortGeometry = nullptr;
    int32_t lightCount = 0;
    uint16_t lightIds[2] = {0xFFFF, 0xFFFF};

private:
    // Poses the mesh at the jellyfish on the calling thread's matrix stack and runs `draw` with the palette.
    template <typename Draw>
    void DrawPosed(Draw draw);
};

class CStagePartsJellyFishSortGeometry : public CStagePartsGeometry {
public:
    void DrawSortLuminance() override;
    void DrawSort() override;
    JellyFishInstance* jellyfish = nullptr;
};

class CStagePartsJellyFishMeshGeometry : public CStagePartsGeometry {
public:
    CStagePartsJellyFishMeshGeometry(IStagePartMesh* mesh, CStagePartsJellyFishSortGeometry* const* sorts);
    ~CStagePartsJellyFishMeshGeometry() override;

    void Update() override;
    void ClipSetup() override;
    void DrawOpaque() override;
    // Draws every jellyfish's luminance; no render node calls it (the sorted luminance pass draws them).
    virtual void DrawAllLuminance();

    JellyFishInstance* jellyfish[kJellyFishCount] = {};
};

class CStagePartsJellyFish : public CStageParts {
public:
    CStagePartsJellyFish() = default;
    ~CStagePartsJellyFish() override = default;
    void SetupFromRecord(uint16_t id, StagePartRecord* record) override;

    CStagePartsJellyFishMeshGeometry* meshGeometry = nullptr;
};

// The swarm stands still and is not drawn while the mission has attribute bit 29 or the club-training
// game's dress-up editor is in mode 0.
bool JellyFishFrozen();
