// The route search of the chase path graph: a uniform-cost search from a start node to a goal node, or a
// flood that reports the node farthest by route cost when no goal is given. Edges are taken only in the
// directions their masks permit for the caller's kind mask, and walls laid across the path just in front of
// a fighter and its opponent either close the edges they touch (hard) or make them 10,000 dearer. The result
// stays in the graph: every reached node's search parent and cost, and the path links of the found route.
#pragma once

#include <cstdint>

#include "engine/collision/shape_records.h"

class CChasePathEdge;
class CChasePathNode;
class Fighter;
class PathEdge;
class PathGroup;
class PathNode;

constexpr float kChaseWallPenalty = 10000.0f;
constexpr float kChaseClosedCost = 10000000.0f;
constexpr float kChaseWallRadius = 0.5f;
constexpr float kChaseWallReach = 8.0f;
constexpr float kChaseWallShare = 0.95f;
constexpr uint32_t kChaseListGrowth = 16;

// A node list that grows by max(capacity + 16, count + 1) entries from the game heap.
class ChaseNodeList {
public:
    ChaseNodeList() = default;
    ChaseNodeList(const ChaseNodeList&) = delete;
    ChaseNodeList& operator=(const ChaseNodeList&) = delete;
    ~ChaseNodeList() { Free(); }

    bool Append(PathNode* node);
    bool Contains(const PathNode* node) const;
    void RemoveAt(uint32_t index);
    void Free();
    PathNode* At(uint32_t index) const { return index < count ? entries[index] : nullptr; }

    PathNode** entries = nullptr;
    uint32_t capacity = 0;
    uint32_t count = 0;
};

// A wall across the path: start with the radius in w, unit direction, end with the length in w; and the
// bounding sphere (centre, radius in w).
struct ChaseWall {
    ct::segment capsule{};
    ct::vec4 sphere{};
};

class CChasePathFinder {
public:
    CChasePathFinder() = default;
    CChasePathFinder(const CChasePathFinder&) = delete;
    CChasePathFinder& operator=(const CChasePathFinder&) = delete;
    virtual ~CChasePathFinder() = default;

    void Search(PathGroup* group, CChasePathNode* start, CChasePathNode* goal, int32_t avoid, int32_t hard,
                Fighter* fighter, uint32_t kindMask);
    // One expansion; true when the search is done.
    bool Step();
    // Takes the first open node of lowest search cost out of the list, keeping the order of the rest; null
    // when the list is empty.
    static PathNode* PopCheapest(ChaseNodeList& open);

    // The wall across the path just in front of b as seen from a (their path anchors).
    static ChaseWall BuildWall(Fighter* a, Fighter* b);
    // Whether the edge touches the wall (inclusive), its axis widened by the edge radius.
    static bool EdgeTouchesWall(const PathEdge* edge, const ChaseWall& wall, float edgeRadius);
    // The point a distance along the forward direction from a node (first edge leaving each node from its
    // end 0) and the edge it lies on (null when the node has no forward edge).
    static void GetPointAhead(float* out, CChasePathEdge** edgeOut, CChasePathNode* start, float distance);

    uint32_t avoid = 0;
    uint32_t hard = 0;
    CChasePathNode* result = nullptr;
    CChasePathNode* start = nullptr;
    CChasePathNode* goal = nullptr;
    ChaseNodeList open;
    ChaseNodeList closed;
    ChaseWall wallA;
    ChaseWall wallB;
    bool wallsBuilt = false;
    PathEdge* fighterEdge = nullptr;
    uint32_t kindMask = 0;
};
