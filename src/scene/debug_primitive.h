// Debug primitive draw requests (kind 0 a box, 13 a sphere, 14 an arrow) with their matrices, as stage
// authors' test gimmicks issue them. The shipped configuration draws none of them: the requests are only
// counted by kind and the last matrix kept, so that their callers can be followed.
#pragma once

#include <cstdint>
#include <cstring>

struct DebugPrimitiveLog {
    int32_t counts[16] = {};
    float lastMatrix[4][4] = {};
    int32_t lastKind = -1;
};
inline DebugPrimitiveLog g_DebugPrimitiveLog;

inline void DebugPrimitive(int32_t kind, const float matrix[4][4]) {
    if (kind >= 0 && kind < 16) ++g_DebugPrimitiveLog.counts[kind];
    g_DebugPrimitiveLog.lastKind = kind;
    std::memcpy(g_DebugPrimitiveLog.lastMatrix, matrix, sizeof g_DebugPrimitiveLog.lastMatrix);
}
