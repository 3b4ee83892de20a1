// The few vector steps the developer tools' geometry tests share: component-wise sums and scales on all four
// components, dot and cross products on x, y and z only.
#pragma once

#include "engine/collision/shape_records.h"

namespace tool_vec {

inline ct::vec4 Sub(const ct::vec4& a, const ct::vec4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline ct::vec4 Add(const ct::vec4& a, const ct::vec4& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline ct::vec4 Scale(const ct::vec4& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot(const ct::vec4& a, const ct::vec4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ct::vec4 Cross(const ct::vec4& a, const ct::vec4& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline ct::vec4 Splat(float s) { return {s, s, s, s}; }

}  // namespace tool_vec
