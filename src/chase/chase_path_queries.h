// Queries on the chase path graph besides the route search: the route cost between two nodes.
#pragma once

#include <cstdint>

class PathNode;

// The cheapest route cost from start to goal over every edge both ways (direction masks, walls and stop
// values ignored): 1 and the cost when the goal is reachable, else 0 and cost 0.
int32_t ChasePathCost(float* cost, PathNode* start, PathNode* goal);
