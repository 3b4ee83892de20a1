#include "src/tool_src/sweep_edge.h"
#include "engine/collision/shape_math.h"

namespace {

using ct::cross;
using ct::dot;
using ct::splat;
using ct::vec4;

// beta and gamma of x in the triangle (a, b, c); no tolerance: a degenerate triangle gives NaN or infinities,
// whose comparisons are all false.
void Weights(const vec4& a, const vec4& b, const vec4& c, const vec4& x, float* beta, float* gamma) {
    const vec4 f1 = b - a, f2 = c - a, r = x - a;
    const float g11 = dot(f1, f1), g12 = dot(f1, f2), g22 = dot(f2, f2);
    const float r1 = dot(r, f1), r2 = dot(r, f2);
    const float h = g22 * g11 - g12 * g12;
    *beta = (r1 * g22 - r2 * g12) / h;
    *gamma = (r2 * g11 - r1 * g12) / h;
}

bool InsideTriangle(const vec4& a, const vec4& b, const vec4& c, const vec4& x) {
    float beta = 0.0f, gamma = 0.0f;
    Weights(a, b, c, x, &beta, &gamma);
    return beta >= 0.0f && gamma >= 0.0f && beta + gamma <= 1.0f;  // the boundary counts as inside
}

bool InsidePolygon(const vec4* v, int m, const vec4& x) {
    if (InsideTriangle(v[0], v[1], v[2], x)) return true;
    return m == 4 && InsideTriangle(v[0], v[2], v[3], x);
}

void Offer(float t, const vec4& x, SweepHit* hit) {
    if (hit->hit != 0 && !(t < hit->time.x)) return;  // an equal time keeps the contact found first
    hit->hit = 1;
    hit->time = splat(t);
    hit->point = x;
}

void SweepEdgePolygon(const vec4& p0, const vec4& p1, const vec4& d, const vec4& sweepNormal, const vec4* v, int m,
                      const vec4& n, SweepHit* hit) {
    // 1. The polygon on one side of the sweep plane.
    float k[4] = {};
    bool allAbove = true, allBelow = true;
    for (int i = 0; i < m; ++i) {
        k[i] = dot(sweepNormal, v[i] - p0);
        allAbove = allAbove && k[i] > 0.0f;
        allBelow = allBelow && k[i] < 0.0f;
    }
    if (allAbove || allBelow) return;
    // 2. The swept area on one side of the polygon's plane.
    const auto dist = [&](const vec4& x) { return dot(n, x - v[0]); };
    const vec4 p0e = p0 + d, p1e = p1 + d;
    const float d0 = dist(p0), d1 = dist(p1), d0e = dist(p0e), d1e = dist(p1e);
    if ((d0 > 0.0f && d1 > 0.0f && d0e > 0.0f && d1e > 0.0f) || (d0 < 0.0f && d1 < 0.0f && d0e < 0.0f && d1e < 0.0f))
        return;
    const vec4 e = p1 - p0;
    // 3. The edge already through the polygon at its start.
    if (d0 * d1 <= 0.0f) {
        const vec4 x = p0 - e * (d0 / (d1 - d0));
        if (InsidePolygon(v, m, x)) {
            if (hit->hit != 0 && !(hit->time.x > 0.0f)) return;
            hit->hit = 1;
            hit->time = splat(0.0f);
            hit->point = x;
            return;
        }
    }
    // 4. The polygon's edges through the swept area.
    const float a = dot(e, e), b = dot(e, d), c = dot(d, d);
    const float g = c * a - b * b;
    for (int i = 0; i < m; ++i) {
        const int j = (i + 1) % m;
        if (!(k[i] * k[j] <= 0.0f)) continue;
        const vec4 x = v[i] - (v[j] - v[i]) * (k[i] / (k[j] - k[i]));
        const vec4 r = x - p0;
        const float p = dot(r, e), q = dot(r, d);
        const float s = (p * c - q * b) / g, t = (q * a - p * b) / g;
        if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f) Offer(t, x, hit);
    }
    // 5. One endpoint's path through the polygon's face: the one nearer the plane's back.
    const bool first = dot(e, n) >= 0.0f;
    const vec4& end = first ? p0 : p1;
    const float ds = first ? d0 : d1, de = first ? d0e : d1e;
    if (!(ds * de <= 0.0f)) return;
    const float nd = dot(n, d);
    const vec4 x = end - d * (ds / nd);
    if (InsidePolygon(v, m, x)) Offer(-ds / nd, x, hit);
}

}  // namespace

void SweepEdgeTriangle(const vec4& p0, const vec4& p1, const vec4& d, const vec4& sweepNormal, const vec4& v0,
                       const vec4& v1, const vec4& v2, const vec4& n, SweepHit* hit) {
    const vec4 v[3] = {v0, v1, v2};
    SweepEdgePolygon(p0, p1, d, sweepNormal, v, 3, n, hit);
}

void SweepEdgeQuadrangle(const vec4& p0, const vec4& p1, const vec4& d, const vec4& sweepNormal, const vec4& v0,
                         const vec4& v1, const vec4& v2, const vec4& v3, const vec4& n, SweepHit* hit) {
    const vec4 v[4] = {v0, v1, v2, v3};
    SweepEdgePolygon(p0, p1, d, sweepNormal, v, 4, n, hit);
}

void BarycentricWeights(const vec4& a, const vec4& b, const vec4& c, const vec4& p, vec4* u, vec4* v, vec4* w) {
    float beta = 0.0f, gamma = 0.0f;
    Weights(a, b, c, p, &beta, &gamma);
    *v = splat(beta);
    *w = splat(gamma);
    *u = splat(1.0f - beta - gamma);
}

void KeepEarliestHit(const vec4& time, const vec4& point, SweepHit* hit) {
    const bool earlier = time.x < hit->time.x || time.y < hit->time.y || time.z < hit->time.z || time.w < hit->time.w;
    if (hit->hit != 0 && !earlier) return;
    hit->hit = 1;
    hit->time = time;
    hit->point = point;
}
