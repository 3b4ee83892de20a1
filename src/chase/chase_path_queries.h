// Queries on the chase path graph besides the route search: the route cost between two nodes, the signed
// distance along the path between two positions or two fighters (negative when the goal lies ahead along
// the path's forward direction), the nearest node in clear sight, line and corridor sight tests and the
// projection of a point onto a segment.
#pragma once

#include <cstdint>

class CChasePathEdge;
class CChasePathNode;
class Entity;
class Fighter;
class PathEdge;
class PathGroup;
class PathNode;

constexpr uint32_t kChaseLineMask = 0x113;
constexpr uint32_t kChaseDistanceSightMask = 0x153;
constexpr float kChaseSightHeight = 1.15f;

// The cheapest route cost from start to goal over every edge both ways (direction masks, walls and stop
// values ignored): 1 and the cost when the goal is reachable, else 0 and cost 0.
int32_t ChasePathCost(float* cost, PathNode* start, PathNode* goal);

// The signed path distance from a start position at its node to a goal position at its node: 1 when a
// distance was found. The first edge of the route is written only when the goal was reached.
int32_t ChasePathDistance(float* distance, PathEdge** firstEdge, PathGroup* group, PathNode* start, const float* s,
                          PathNode* goal, const float* g);
// ChasePathDistance from fighter A's node at its position to B's; 0 (outputs untouched) when a node or A's
// path group cannot be looked up.
int32_t ChaseFighterDistance(float* distance, PathEdge** firstEdge, Fighter* a, Fighter* b);

// The nearest node of the group in clear sight of p (lines raised by 1.15, mask 0x113); else, with the
// fallback flag, the nearest node; else null.
CChasePathNode* FindNearestChaseNode(PathGroup* group, const float* p, int32_t fallback);

// Both points are raised by height in place; nonzero when the raised segment (or, for the corridor, either
// side line half a width off it) touches collision of the mask.
int32_t IsChaseLineBlocked(float* a, float* b, uint32_t mask, float height);
int32_t IsChaseCorridorBlocked(float* a, float* b, float halfWidth, uint32_t mask, float height);

// dot(p - a, b - a) / |b - a|^2, not clamped; 0 when a and b coincide.
float ChaseSegmentParameter(const float* a, const float* b, const float* p);

// A free path point that is an escape point (flag 0x100); its number (999 when the node is not one).
bool IsChaseEscapePoint(const CChasePathNode* node);
uint32_t ChaseEscapePointNumber(const CChasePathNode* node);
