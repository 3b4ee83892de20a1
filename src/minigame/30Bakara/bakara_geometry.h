// The geometry of every drawn baccarat table object (cards, shoe, side markers): a stage mesh drawn under a
// world matrix its owner writes each frame, shown only while its visible flag is set and casting a shadow
// only while its shadow flag is set as well.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_bakara {

class CStagePartsBakaraGeometry final : public CStagePartsGeometry {
public:
    explicit CStagePartsBakaraGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {}

    int32_t IsVisible(int32_t cameraIndex = 0) override;

    void AddShadowCaster();  // pass 1
    void DrawMasked();       // pass 2
    void DrawOpaque() override;  // pass 4: the opaque parts with the shadow map's use switched off
    void DrawLit();          // pass 10
    void DrawBlended();      // pass 12
    // The base's hooks of passes 5 and 13, which draw nothing for a table object.
    void DrawSortLuminance() override {}
    void DrawGlare() override {}

    IStagePartMesh* m_mesh;
    float world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int32_t visible = 0;
    int32_t shadow = 0;
    float lightPoint[4] = {};

private:
    bool Drawn() const { return visible != 0 && m_mesh != nullptr; }
    void DrawParts(uint32_t bits);
    void BindLightsAtPoint();
};

}  // namespace mng_bakara
