// The point sources of the second gallery's two seamless cell patterns: each hands the triangulation nine
// copies of its sites (the tile and its eight neighbours), so that the cells of the central copy close and
// continue across the tile border on the other side.
#pragma once

#include <cstdint>

#include "src/minigame/31Shooting2/shooting2_delaunay.h"

namespace MGShooting {

// The ground's sites: a random square, a spiral or a hexagonal tile, chosen by the play count.
class MGShooting2GroundSetUpPatternArg final : public MGShooting2DelaunayTriangulation::SetUpArg {
public:
    static constexpr uint32_t kMaxSites = 32;

    struct Site {
        float shade;
        float borderScale;
        float bevelScale;
        float x, y;
    };

    MGShooting2GroundSetUpPatternArg();
    uint32_t GetPointCount() const override { return 9 * m_count; }
    float* GetPoint(float* out, uint32_t index) const override;

    void MakeRandomPattern();
    void MakeSpiralPattern();
    void MakeHexPattern();

    float m_minX, m_maxX, m_minY, m_maxY;
    float m_width = 0.0f, m_height = 0.0f;
    uint32_t m_count = 0;
    Site m_sites[kMaxSites];

private:
    void FinishSite(Site& site, float bevelBase);
};

// The enemy cubes' sites: a mirrored pattern or a hexagonal one, alternating over the program run.
class MGShooting2PatternSetUpArg final : public MGShooting2DelaunayTriangulation::SetUpArg {
public:
    static constexpr uint32_t kMaxSites = 64;

    MGShooting2PatternSetUpArg();
    uint32_t GetPointCount() const override { return 9 * m_count; }
    float* GetPoint(float* out, uint32_t index) const override;

    void MakeMirrorPattern();
    void MakeHexPattern();

    uint32_t m_count = 0;
    float m_width = 0.0f, m_height = 0.0f;
    float m_refX = 0.0f, m_refY = 0.0f;
    float m_sites[kMaxSites][2] = {};

    // Picks the kind of the next pattern and rises with every one built; 0 at program start.
    static inline uint32_t s_counter = 0;
};

}  // namespace MGShooting
