// Builds rows of soft cubes in the second gallery's cube world the way a block builder does: one vertex
// per lattice point and one edge per lattice segment, shared by the cubes that touch them, neighbours
// linked along x, the creation references of vertices and edges dropped at the end (the cubes keep theirs).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "src/minigame/31Shooting2/shooting2_cube_world.h"

namespace shooting2_fixture {

// `count` cubes of edge `size` along +x, the first with its minimum corner at `origin`.
inline std::vector<MGShooting::MGShooting2Cube*> BuildCubeRow(MGShooting::MGShooting2CubeWorld& w, int32_t count,
                                                              MGShooting::ShootingVec4 origin = {0, 1, 0, 1},
                                                              float size = 1.0f) {
    using namespace MGShooting;
    std::map<int32_t, MGShooting2CubeVertex*> points;
    std::map<std::pair<int32_t, int32_t>, MGShooting2CubeEdge*> segments;
    auto point = [&](int32_t x, int32_t y, int32_t z) {
        const int32_t k = (x * 2 + y) * 2 + z;
        if (points[k] == nullptr)
            points[k] = w.CreateVertex(
                {origin.x + float(x) * size, origin.y + float(y) * size, origin.z + float(z) * size, origin.w});
        return k;
    };
    std::vector<MGShooting2Cube*> cubes;
    for (int32_t c = 0; c < count; ++c) {
        MGShooting2CubeParts parts;
        int32_t keys[8];
        for (int32_t i = 0; i < 8; ++i) {
            keys[i] = point(c + (i & 1), (i >> 1) & 1, (i >> 2) & 1);
            parts.corners[i] = points[keys[i]];
        }
        for (int32_t e = 0; e < 12; ++e) {
            const ShootingCubeEdgeShape& s = kShootingCubeEdges[e];
            MGShooting2CubeEdge*& edge = segments[{keys[s.a], keys[s.b]}];
            if (edge == nullptr) edge = w.CreateEdge(s.axis, 0.0f, points[keys[s.a]], points[keys[s.b]]);
            parts.edges[e] = edge;
        }
        cubes.push_back(w.CreateCube(parts));
        if (c > 0) cubes[c - 1]->LinkNeighbour(kCubePlusX, cubes[c]);
    }
    for (auto& [k, v] : points) v->Release();
    for (auto& [k, e] : segments) e->Release();
    return cubes;
}

}  // namespace shooting2_fixture
