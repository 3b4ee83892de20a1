// The geometry of every drawn baccarat table object (cards, shoe, side markers): a stage mesh drawn under a
// world matrix its owner writes each frame, with a visible and a shadow flag.
// Minimal for now: the flags, the matrix and the light point are kept; the draw hooks come with the geometry.
#pragma once

#include <cstdint>

#include "src/stage_parts/stage_parts_geometry.h"

class IStagePartMesh;

namespace mng_bakara {

class CStagePartsBakaraGeometry final : public CStagePartsGeometry {
public:
    explicit CStagePartsBakaraGeometry(IStagePartMesh* mesh) : m_mesh(mesh) {}
    int32_t IsVisible(int32_t = 0) override { return visible; }

    IStagePartMesh* m_mesh;
    float world[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    int32_t visible = 0;
    int32_t shadow = 0;
    float lightPoint[4] = {};
};

}  // namespace mng_bakara
