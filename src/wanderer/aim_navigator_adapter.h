// The point-walking chips' navigator over the path graph: an AimNavigator that plans and steps a
// PathFindingNavigator, reports its corridor, and picks the edge to go on from after an area cut (the
// closed edge's detour) or its restore (the closed edge the detour came from). The path-group manager
// installs it while the graph exists.
#pragma once

#include <cstdint>

#include "src/wanderer/path_graph.h"
#include "src/wanderer/walk_point.h"

class PathFindingNavigator;

// The walker is on a detour edge (set when an area cut moved it onto one, cleared when the detour went).
constexpr uint32_t kWalkerOnDetour = 0x8000000u;
// Edges with this record flag are corridors: a walker outside one is pulled back in.

// A new adapter (what the installed factory makes).
AimNavigator* CreatePathAimNavigator();
// The path-finding navigator an adapter made by CreatePathAimNavigator drives (null for other navigators).
PathFindingNavigator* PathNavigatorOf(AimNavigator* navigator);
// Installs (or removes) CreatePathAimNavigator as the chips' navigator factory.
void InstallPathAimNavigator();
void RemovePathAimNavigator();
