// The table's stage-mesh entities: one mesh of the current stage area, found by its id, shown as an object of
// its own under a world matrix its owner sets (every card carries one), drawn in the scene passes the stage
// gimmicks draw in.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_blackjack {

// The mesh of the current stage area with that id, or null (no stage, or no such mesh).
IStagePartMesh* FindBJStageMesh(int32_t id);

class CStagePartsBlackjackGeometry final : public CStagePartsGeometry {
public:
    // Picks the pass-4 draw below apart from the engine's pass-10 hook of the same name.
    struct ShadowMapStates {};
    static constexpr ShadowMapStates kInShadowMapStates{};

    explicit CStagePartsBlackjackGeometry(IStagePartMesh* m);
    ~CStagePartsBlackjackGeometry() override = default;

    // The mesh's draws, one for each scene pass it is drawn in.
    // Pass 1: the shadow caster bounds (only while casting shadows).
    void AddShadowCaster();
    // Pass 2: the depth draw of a shadow caster.
    void DrawMasked();
    // Pass 4: the mesh in the shadow map's states.
    void DrawOpaque(ShadowMapStates);
    // Pass 10: the lit nodes.
    void DrawLit();
    // Pass 12: the blended nodes.
    void DrawBlended();

    // The stage parts' pass hooks the render nodes call, each running the draw of its pass.
    void ClipSetup() override { AddShadowCaster(); }
    void DrawShadow() override { DrawMasked(); }
    void DrawLuminance() override { DrawOpaque(kInShadowMapStates); }
    void DrawOpaque() override { DrawLit(); }
    void DrawSort() override { DrawBlended(); }

    IStagePartMesh* mesh = nullptr;
    float world[4][4] = {};
    uint32_t enabled = 0;
    uint32_t castsShadow = 0;

private:
    void BindLightsHere() const;
};

class CBJEntity : public Entity {
public:
    explicit CBJEntity(int32_t id);
    ~CBJEntity() override = default;

    // The owner's matrix and flags for the next draws: visible enables the draws, on top casts the shadow.
    void SetDrawMatrix(const float* matrix, int32_t visible, int32_t onTop);

    CStagePartsBlackjackGeometry* geometry = nullptr;
    int32_t meshId = -1;
};

class CBJEntityCard final : public CBJEntity {
public:
    explicit CBJEntityCard(int32_t id) : CBJEntity(id) {}
    ~CBJEntityCard() override = default;
};

}  // namespace mng_blackjack
