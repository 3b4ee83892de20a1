// The pedestrian path graph held by the path-group manager (action 28): nodes with a radius and an
// optional linked node, edges with widths and an attribute word, and the query for the points where
// edges cross a circle. Minimal for now: a graph that the owner fills and a crossing list it answers.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "src/entity/entity.h"

struct PathNode {
    EntityVec4 position;
    float radius = 0;
    PathNode* linked = nullptr;
};

struct PathEdge {
    int32_t heading = 0;
    EntityVec4 forward;  // unit direction from the first end to the second
    PathNode* ends[2] = {nullptr, nullptr};
    float length = 0;
    float width[2] = {0, 0};
    uint32_t attribute = 0;

    // The width value at a point: linear between the ends by the distance from the first end.
    float WidthAt(const EntityVec4& point) const {
        if (ends[0] == nullptr || length <= 0) return width[0];
        const float dx = point.x - ends[0]->position.x, dz = point.z - ends[0]->position.z;
        float t = std::sqrt(dx * dx + dz * dz) / length;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        return width[0] + (width[1] - width[0]) * t;
    }
};

struct PathCrossing {
    EntityVec4 point;
    PathEdge* edge = nullptr;
};

class PathGraph {
public:
    virtual ~PathGraph() = default;
    // Writes at most `capacity` crossings of edges with the circle; returns how many it wrote.
    virtual uint32_t FindCircleCrossings(const EntityVec4& /*centre*/, float /*radius*/, float /*height*/,
                                         int32_t /*mask*/, PathCrossing* out, uint32_t capacity) {
        uint32_t n = 0;
        for (const PathCrossing& c : m_crossings) {
            if (n >= capacity) break;
            out[n++] = c;
        }
        return n;
    }

    std::vector<PathCrossing> m_crossings;  // what the query answers while minimal
};

// The graph of the path-group manager, or null when it holds none.
inline PathGraph*& WandererPathGraphSlot() {
    static PathGraph* graph = nullptr;
    return graph;
}
inline PathGraph* GetWandererPathGraph() { return WandererPathGraphSlot(); }

// The team-observer record of a wall: through it the AI teams learn about the wall.
class TeamWall {
public:
    virtual ~TeamWall() = default;
    virtual void Notify(int32_t /*arg*/) { ++m_notifications; }
    int32_t m_state = 0;  // 0 none, 1 contact, 3 shape stored
    float m_vectors[3][4] = {};
    int32_t m_teamKind = 2;
    int32_t m_notifications = 0;
};

// The path-group manager's default group (the first street group), or null. Minimal for now: whoever builds
// the graph sets it.
inline Entity*& DefaultStreetPathGroupSlot() {
    static Entity* group = nullptr;
    return group;
}
