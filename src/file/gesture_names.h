// The motion manager's gesture names: the gesture number registered for a name. Minimal for now (game
// data files and loaders: the motion manager's gesture-name table is not read): the names a caller
// registers, -1 for any other.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int32_t kGestureNamesStandIn = 32;
struct GestureNameStandIn {
    const char* name;
    int32_t number;
};
inline GestureNameStandIn g_GestureNamesStandIn[kGestureNamesStandIn] = {};

inline int32_t FindGestureByName(const char* name) {
    if (name == nullptr) return -1;
    for (const GestureNameStandIn& g : g_GestureNamesStandIn)
        if (g.name != nullptr && std::strcmp(g.name, name) == 0) return g.number;
    return -1;
}
