// The visible objects of the billiard scene (balls, cues, the aiming arrow, the pocket-choice marker and the
// reward planes): entities drawn through a stage-parts geometry with up to four draw layers and a set of
// stage-parts render nodes, one per scene pass they draw in.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/minigame/05Billiard/billiard_draw_layers.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_billiard {

// One draw layer: the scene places and shows an object through the active layer (the last one in use).
struct BilliardDrawLayer {
    int32_t visible = 0;
    float position[4] = {};
    float rotation[4] = {};  // quaternion
    float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

class CStagePartsBilliardGeometry final : public CStagePartsGeometry, public IBilliardLayeredGeometry {
public:
    explicit CStagePartsBilliardGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {}

    // Moves layer 0 (not the geometry's own position).
    void SetPosition(const EntityVec4& position) override;
    // Uses k + 1 layers (8-bit); raising the count shifts the layers up so layer 0 keeps its values.
    void SetLayerCount(uint8_t k) override;
    uint8_t GetLayerCount() const override { return uint8_t(layerCount); }
    BilliardDrawLayer& ActiveLayer() { return layers[ActiveIndex()]; }
    const BilliardDrawLayer& ActiveLayer() const { return layers[ActiveIndex()]; }
    // The layer drawn: the last one in use (layer 0 for a count that wrapped to 0).
    uint32_t ActiveIndex() const { return layerCount == 0 ? 0 : (layerCount - 1) & 3; }
    // One frame of the trail: each layer in use takes the one after it, the oldest going first, so the
    // layers before the active one keep the frames before it; the count stays.
    void AdvanceHistory();
    // The active layer's matrix translated by its position in its own frame, then turned by its rotation.
    void GetLayerMatrix(float out[4][4]) const;

    void ClipSetup() override;          // pass 1: the shadow-caster box
    void DrawShadow() override;         // pass 2
    void DrawLuminance() override;      // pass 4
    void DrawSortLuminance() override;  // pass 5
    void DrawOpaque() override;         // pass 10
    void DrawSort() override;           // pass 12
    void DrawGlare() override;          // pass 13

    IStagePartMesh* m_mesh;
    float casterExtent[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t layerCount = 1;
    BilliardDrawLayer layers[4];

private:
    bool Shown() const;
    void DrawParts(uint32_t bits, bool textureOnly);
};

// The pocket-choice marker's geometry: drawn only in the depth-sorted pass, under a matrix its owner writes.
class CStagePartsArrowGeometry final : public CStagePartsGeometry {
public:
    explicit CStagePartsArrowGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {}
    void DrawSort() override;
    IStagePartMesh* m_mesh;
    float matrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// The entity over a billiard geometry: a position goes to the geometry when there is one.
template <class G>
class CBilliardEntity : public Entity {
public:
    void SetPosition(const EntityVec4& position, int64_t = 0, int64_t = 0) override {
        if (m_geometry != nullptr) m_geometry->SetPosition(EntityVec4(position));
    }
    G* GetBilliardGeometry() const { return m_geometry; }

protected:
    G* m_geometry = nullptr;
};

// An object drawn from a stage mesh of the current area (a missing mesh still gives the geometry and its
// seven render nodes; it then draws nothing).
class CBilliardEntityStageParts : public CBilliardEntity<CStagePartsBilliardGeometry> {
public:
    explicit CBilliardEntityStageParts(uint16_t meshId);
};

class CBilliardEntityBall final : public CBilliardEntityStageParts {
public:
    using CBilliardEntityStageParts::CBilliardEntityStageParts;
};
class CBilliardEntityCue final : public CBilliardEntityStageParts {
public:
    using CBilliardEntityStageParts::CBilliardEntityStageParts;
};
class CBilliardEntityArrow final : public CBilliardEntityStageParts {
public:
    using CBilliardEntityStageParts::CBilliardEntityStageParts;
};
// Reward plane n (mesh n + 101), shown from the start.
class CBilliardEntityRewardPlane final : public CBilliardEntityStageParts {
public:
    explicit CBilliardEntityRewardPlane(int32_t n);
};

// The pocket-choice marker over its own loaded mesh.
class CBilliardEntityMesh final : public CBilliardEntity<CStagePartsArrowGeometry> {
public:
    explicit CBilliardEntityMesh(IStagePartMesh* mesh);
};

// The stage mesh of the current area with this id (null when none).
IStagePartMesh* FindBilliardStageMesh(uint16_t meshId);

// Every entity of the billiard scene, created in the scene's order: the aiming arrow (mesh 110, shown), the
// pocket-choice marker, two cues (mesh 999), the sixteen balls (meshes 0-15), the three reward planes (hidden
// until a prize is shown), one more ball and the four four-ball balls (meshes 0, 17, 16, 16). Each is named
// after its class and registered.
class CBilliardSceneEntities {
public:
    // The marker's mesh is loaded by the presentation; null draws nothing.
    explicit CBilliardSceneEntities(IStagePartMesh* markerMesh = nullptr);
    ~CBilliardSceneEntities();
    CBilliardSceneEntities(const CBilliardSceneEntities&) = delete;
    CBilliardSceneEntities& operator=(const CBilliardSceneEntities&) = delete;
    // Shows reward plane n (1-3) and hides the others; 0 hides all.
    void ShowRewardPlane(int32_t n);

    CBilliardEntityArrow* arrow = nullptr;
    CBilliardEntityMesh* marker = nullptr;
    CBilliardEntityCue* cues[2] = {};
    CBilliardEntityBall* balls[16] = {};
    CBilliardEntityRewardPlane* rewardPlanes[3] = {};
    CBilliardEntityBall* extraBall = nullptr;
    CBilliardEntityBall* fourBall[4] = {};
};

// The layered geometries of the entities, as the scene changes their layer counts around a replay.
void FillBilliardEntityGeometries(const CBilliardSceneEntities& entities, BilliardEntityGeometries& out);

// The entities of the running scene (null outside one).
CBilliardSceneEntities* GetBilliardSceneEntities();

}  // namespace mng_billiard
