// Edge detours: while a conversation closes a street edge, two rings of points run around the closed area,
// one on each side of the edge. The points become temporary path nodes and edges of the default street
// group so that walkers go around the talk; neighbouring detours are joined (merged where points coincide,
// bridged where their circles overlap) and everything is deleted again when the edge reopens.
#pragma once

#include <cstdint>

#include "src/entity/entity.h"
#include "src/wanderer/path_graph.h"

class PathEdge;
class PathNode;

// Point flags.
constexpr uint32_t kDetourPointLinkDuplicate = 0x00800000u;  // its link would repeat its own ring edge
constexpr uint32_t kDetourPointLinked = 0x01000000u;         // link edges were made from this point
constexpr uint32_t kDetourPointMerged = 0x02000000u;         // shares the node of its merged cluster
constexpr uint32_t kDetourPointCoincident = 0x04000000u;     // within 0.1 of a point of another ring
constexpr uint32_t kDetourPointBridged = 0x08000000u;        // a bridge joins it to another ring
constexpr uint32_t kDetourPointTrimmed = 0x10000000u;        // beyond a bridge towards a free ring end
constexpr uint32_t kDetourPointEnd = 0x40000000u;            // stands for one of the closed edge's end nodes
constexpr uint32_t kDetourPointSmall = 0x80000000u;          // radius below 0.25

constexpr uint32_t kDetourRingCapacity = 64;
constexpr uint32_t kDetourClusterCapacity = 32;
constexpr uint32_t kDetourIdPoolSize = 255;
constexpr uint32_t kDetourIdBase = 0xFB0000;
constexpr uint32_t kDetourNoId = 0xFFFFFFFFu;
constexpr float kDetourSmallRadius = 0.25f;
constexpr float kDetourMergeDistance = 0.1f;

// A segment {origin, unit direction, end with the length in w}.
struct DetourSegment {
    EntityVec4 origin;
    EntityVec4 direction;
    EntityVec4 end;
};

struct DetourPoint;
struct DetourLink;

// One end of a link, kept in its point's link list.
struct DetourLinkEnd {
    PathLink link;
    DetourPoint* point = nullptr;
};

struct DetourPoint {
    EntityVec4 position;
    float radius = 0;
    uint32_t flags = 0;
    uint32_t nodeId = kDetourNoId;
    uint32_t edgeId = kDetourNoId;  // the edge from this point to the next of its ring
    PathList links;

    bool Has(uint32_t bit) const { return (flags & bit) != 0; }
    // Unlinks every link from both of its points and frees it.
    void DeleteLinks();
};

// A merge (kind 1) or bridge (kind 0) between a point A of the ring that made it and a point B of another.
struct DetourLink {
    DetourLinkEnd ends[2];
    uint32_t kind = 0;
    uint32_t edgeId = kDetourNoId;

    DetourPoint* A() const { return ends[0].point; }
    DetourPoint* B() const { return ends[1].point; }
    DetourPoint* Other(const DetourPoint* p) const { return ends[0].point == p ? ends[1].point : ends[0].point; }
};

// What the closing copies from a closed edge onto every edge of its detour.
struct DetourEdgeProperties {
    float density = 0;
    const char* modelName = nullptr;
    uint32_t recordFlags = 0;
    uint32_t derivedFlags = 0;

    void ApplyTo(PathEdge* edge) const;
};

class DetourRing {
public:
    DetourRing() = default;
    ~DetourRing();
    DetourRing(const DetourRing&) = delete;
    DetourRing& operator=(const DetourRing&) = delete;

    // Inserts a point in order along the segment; null when the ring is full.
    DetourPoint* AddPoint(const DetourSegment& segment, const EntityVec4& position, float radius);
    // Drops a small first (then last) point unless it is an end point.
    void TrimEnds();
    void Join(DetourRing& other);
    void TrimBeyondBridges();
    void MergeCoincidentPoints();
    void CreateNodes(PathEdge* closedEdge);
    void CreateEdges(PathEdge* closedEdge);
    // The nearest edge of the ring to p (its point and measure); null when the ring has none.
    PathEdge* FindNearestEdge(EntityVec4* outPoint, float* outDistance, const EntityVec4& p) const;
    bool OwnsEdge(uint32_t edgeId) const;
    void SuspendWalkers() const;
    void ApplyEdgeProperties(const DetourEdgeProperties& properties) const;

    uint64_t Count() const { return m_count; }
    DetourPoint* At(uint64_t i) const { return i < m_count ? m_points[i] : nullptr; }
    void RemoveAt(uint64_t i);
    // Deletes the ring's edges, links, points and the nodes no edge uses any more; the ring ends up empty.
    void Clear();

    DetourPoint** m_array = m_points;
    uint64_t m_count = 0;
    DetourPoint* m_points[kDetourRingCapacity] = {};
    int32_t m_disabled = 0;
};

class PathEdgeDetour {
public:
    PathEdgeDetour() = default;
    // Ring 0 is emptied before ring 1.
    ~PathEdgeDetour() { Destroy(); }
    PathEdgeDetour(const PathEdgeDetour&) = delete;
    PathEdgeDetour& operator=(const PathEdgeDetour&) = delete;

    void Join(PathEdgeDetour& other);
    void TrimBeyondBridges();
    void MergeCoincidentPoints();
    void CreateNodes(PathEdge* closedEdge);
    void CreateEdges(PathEdge* closedEdge);
    PathEdge* FindNearestEdge(EntityVec4* outPoint, const EntityVec4& p) const;
    bool OwnsEdge(const PathEdge* edge) const;
    // Destroys ring 0 and then ring 1 (their contents; the rings stay empty).
    void Destroy();

    DetourRing rings[2];
};

// A process-wide free list of 255 entity numbers.
class DetourIdPool {
public:
    DetourIdPool() { Reset(); }
    void Reset();
    // The next free index, or -1 when all are taken.
    int32_t Take();
    void Give(uint32_t index);
    uint32_t Used() const { return m_used; }

private:
    uint8_t m_next[kDetourIdPoolSize];
    bool m_taken[kDetourIdPoolSize];  // guards against giving a number back twice
    uint32_t m_head = 0;
    uint32_t m_used = 0;
};
DetourIdPool& DetourNodeIds();
DetourIdPool& DetourEdgeIds();

// Builds a detour edge between two nodes (half-width 0: the node's radius) with an id from the edge pool;
// null when a node is missing or no id is left. The caller adds it to a group.
PathEdge* CreateDetourEdge(uint32_t nodeA, uint32_t nodeB, float w0, float w1);
// Destroys and frees the detour the pointer holds and clears the pointer.
void FreeDetour(PathEdgeDetour** pointer);
// The closed edge's detour, or null.
inline PathEdgeDetour* DetourOf(const PathEdge* edge) { return static_cast<PathEdgeDetour*>(edge->m_detour); }
// Gives the edge a new, empty detour (freeing any it had) and lets edges free detours; null when out of memory.
PathEdgeDetour* CreateDetourFor(PathEdge* edge);
// Tells the walkers on every edge of both rings that the detour goes away (navigator bit 28).
void SuspendDetourWalkers(PathEdge* closedEdge);
