// The 4-float vectors of the batting centre's balls and paths; the fourth component plays no part in the
// arithmetic.
#pragma once

#include <cmath>

struct MGBattingVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

inline MGBattingVec operator+(MGBattingVec a, MGBattingVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z, 0.0f}; }
inline MGBattingVec operator-(MGBattingVec a, MGBattingVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}; }
inline MGBattingVec operator*(MGBattingVec a, float s) { return {a.x * s, a.y * s, a.z * s, 0.0f}; }
inline float Dot3(MGBattingVec a, MGBattingVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length3(MGBattingVec a) { return std::sqrt(Dot3(a, a)); }
