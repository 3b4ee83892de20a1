// The path search over the pedestrian graph: a best-first route between two positions, the points at a given
// walking distance from a position, and the result lists that callers read right after a call. The search
// fields live in the nodes; the finders hold the nodes in three lists by search state.
#pragma once

#include <cstdint>

#include "src/wanderer/path_graph.h"

// Three lists of node search links, one per search state (0 unvisited, 1 open, 2 closed).
class PathAssociationList {
public:
    PathAssociationList() = default;
    virtual ~PathAssociationList();
    PathAssociationList(const PathAssociationList&) = delete;
    PathAssociationList& operator=(const PathAssociationList&) = delete;

    // Moves every open and closed node back to the tail of the unvisited list (state 0).
    void Reset();
    // Moves the node's link to the tail of the list of the new state (nothing when unchanged).
    void SetNodeState(PathNode* node, int32_t state);
    // Registers a node (state 0) and takes it out again.
    void Register(PathNode* node);
    void Unregister(PathNode* node);

    PathList m_lists[3];
};

class PathFinder : public PathAssociationList {
public:
    ~PathFinder() override = default;
    // The start-side node of the path to the destination, or null; the route is in FoundPath.
    PathNode* Search(PathGroup* group, PathEdge** startEdge, PathEdge** destinationEdge, const EntityVec4& start,
                     const EntityVec4& destination, float snapDistance, uint32_t snapFlags);
    // Fills ReachablePoints with the points at walking distance `distance` from position.
    void FindReachablePoints(PathGroup* group, const EntityVec4& position, float distance, float snapDistance,
                             uint32_t snapFlags);
    // Fills WallPoints with the boundary records of the walkable area within `distance` of position.
    void FindWallPoints(PathGroup* group, const EntityVec4& position, float distance, float snapDistance,
                        uint32_t snapFlags);

private:
    // Starts a budget walk from the point on the edge: both end nodes get their distances, the nearer one is the
    // start and the farther one is opened behind it. False when an end node is already in a search.
    bool SeedFromEdge(PathEdge* edge, const EntityVec4& snapped, float budget, PathNode** start, PathNode** far);
};

class ShutterFinder : public PathAssociationList {
public:
    ~ShutterFinder() override = default;
};

constexpr uint32_t kFoundPathCapacity = 128;
constexpr uint32_t kReachablePointsCapacity = 256;
constexpr uint32_t kPathSnapDestinationSight = 1;  // snap flag bit 0
constexpr uint32_t kPathSnapStartSight = 2;        // snap flag bit 1

// The last search's route, from the destination side (entry 0) to the start side.
extern PathNode* FoundPath[kFoundPathCapacity];
extern uint64_t FoundPathCount;
// The last reachable-points query's points.
extern EntityVec4 ReachablePoints[kReachablePointsCapacity];
extern uint64_t ReachablePointsCount;

void ClearFoundPath();
// The summed 3-D distances between consecutive nodes of FoundPath; 0 below two nodes.
float FoundPathLength();
// Removes every later point closer than d to an earlier one.
void ThinReachablePoints(float d);

// A boundary record of the wall-leaning walk: a point and the edge it lies on.
struct WallPoint {
    EntityVec4 point;
    PathEdge* edge;
};
constexpr uint32_t kWallPointsCapacity = 256;
extern WallPoint WallPoints[kWallPointsCapacity];
extern uint64_t WallPointsCount;
void ClearWallPoints();
// Appends one record; records beyond the list's room are dropped.
void AddWallPoint(const EntityVec4& point, PathEdge* edge);
