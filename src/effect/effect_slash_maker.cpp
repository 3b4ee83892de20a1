/*
 * Turns the recent poses of a weapon bone into the two edges of a slash ribbon. Push fills a small
 * ring of matrices and times, and the makers read it newest first, carrying the blade tip into
 * world space. For an arc or a straight slash the differences between tips give speed, plane and
 * radius, which the shape block then bends and limits; a thrust uses the newest pose alone. A
 * maker clears m_count on entry and sets it to the capacity only on success, so after a failure
 * GetSample has nothing to hand out.
 */
#include "src/effect/effect_slash_maker.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/fast_math.h"
#include "src/wanderer/random15.h"

namespace {
namespace slash_maker {

constexpr float kEpsilon = 1.1920929e-7f;
constexpr float kPi = 3.14159265358979f;

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(V3 a) { return std::sqrt(Dot(a, a)); }
// The unit vector, or zero for a vector too short to have a direction.
V3 Unit(V3 a) {
    const float l = Length(a);
    return l > kEpsilon ? a * (1.0f / l) : V3{};
}
V3 WithLength(V3 a, float length) { return Unit(a) * length; }
V3 Load(const float* p) { return {p[0], p[1], p[2]}; }
void Store(float* out, V3 v) { out[0] = v.x, out[1] = v.y, out[2] = v.z, out[3] = 1.0f; }

V3 Translation(const float (&m)[4][4]) { return {m[3][0], m[3][1], m[3][2]}; }
// Applies only the upper 3x3 part, so directions turn with the bone but don't pick up its
// position; points go through TransformPoint.
V3 Rotate3(V3 v, const float (&m)[4][4]) {
    return {v.x * m[0][0] + v.y * m[1][0] + v.z * m[2][0], v.x * m[0][1] + v.y * m[1][1] + v.z * m[2][1],
            v.x * m[0][2] + v.y * m[1][2] + v.z * m[2][2]};
}
V3 TransformPoint(V3 v, const float (&m)[4][4]) { return Rotate3(v, m) + Translation(m); }

// v rotated right-handedly about the unit axis a by angle.
V3 RotateAbout(V3 v, V3 a, float angle) {
    float s = 0.0f, c = 1.0f;
    vqd::math_sincos(&s, &c, angle);
    return v * c + Cross(a, v) * s + a * (Dot(a, v) * (1.0f - c));
}

V3 Tip(const EffectMatrixTrack& track, const float* tip, uint32_t k) { return TransformPoint(Load(tip), track.Matrix(k)); }

V3 TipDirection(const float* tip) {
    const V3 t = Load(tip);
    return Length(t) > kEpsilon ? Unit(t) : V3{0, 0, 1};
}

// The difference of two sample times as a divisor: equal times give no motion instead of infinities.
V3 Velocity(V3 from, V3 to, float dt) { return std::fabs(dt) > kEpsilon ? (to - from) * (1.0f / dt) : V3{}; }

void SetSample(EffectSlashSample& sample, float parameter, V3 inner, V3 outer) {
    sample = {};
    sample.parameter = parameter;
    Store(sample.inner, inner);
    Store(sample.outer, outer);
}

// Runs from 0 to 1 with both ends included, so 64 samples step by 1/63. A single sample gets 0
// instead of a division by zero.
float Ratio(uint32_t i, uint32_t n) { return n > 1 ? float(i) / float(n - 1) : 0.0f; }

}  // namespace slash_maker
}  // namespace

// The capacity is clamped to 1..4 here and in both readers, so the three agree on the slot
// arithmetic. After the call `write` names the next slot to fill, which is the oldest sample once
// the ring is full.
void EffectMatrixTrack::Push(const float (&matrix)[4][4], float time) {
    const uint32_t cap = std::clamp<uint32_t>(capacity, 1, kCapacity);
    write %= cap;
    std::copy(&matrix[0][0], &matrix[0][0] + 16, &matrices[write][0][0]);
    times[write] = time;
    write = (write + 1) % cap;
    count = std::min(count + 1, cap);
}

const float (&EffectMatrixTrack::Matrix(uint32_t k) const)[4][4] {
    const uint32_t cap = std::clamp<uint32_t>(capacity, 1, kCapacity);
    // The newest sample sits just behind `write`. With cap 4, write 1 and k 2 this is (1 + 8 - 1 -
    // 2) % 4 = 2; the added cap * 2 keeps the unsigned sum from wrapping below zero.
    return matrices[(write % cap + cap * 2 - 1 - k % cap) % cap];
}

float EffectMatrixTrack::Time(uint32_t k) const {
    const uint32_t cap = std::clamp<uint32_t>(capacity, 1, kCapacity);
    return times[(write % cap + cap * 2 - 1 - k % cap) % cap];
}

// Adds up the tip's steps projected on the blade direction of the older pose, each older step
// weighing 0.8 of the one before. Four samples moving 1 unit along the blade per step score 1 +
// 0.8 + 0.64 = 2.44. Sample times play no part, so this measures distance, not speed.
float EffectSlashThrustScore(const EffectMatrixTrack& track, const float* tip) {
    using namespace slash_maker;
    const uint32_t n = std::min<uint32_t>(4, track.count);
    const V3 direction = TipDirection(tip);
    float score = 0.0f, weight = 1.0f;
    for (uint32_t k = 0; k + 1 < n; ++k, weight *= 0.8f)
        score += weight * Dot(Tip(track, tip, k) - Tip(track, tip, k + 1), Rotate3(direction, track.Matrix(k + 1)));
    return score;
}

bool EffectSlashCircleCentre(float* centre, const float* a, const float* b, const float* c) {
    using namespace slash_maker;
    const V3 p1 = Load(a), p2 = Load(b), p3 = Load(c);
    const V3 n = Cross(p2 - p1, p3 - p2);
    // The cross product scales with both chord lengths, so three nearly equal points count as a
    // line too. `centre` is left untouched on this path.
    if (Length(n) <= kEpsilon) return false;
    const V3 nu = Unit(n);
    // Two rows say that the centre is equally far from p3 and p1, and from p3 and p2; these alone
    // allow a whole line of points. The third row picks the one in the plane of the three points.
    const V3 r0 = (p3 - p1) * 2.0f, r1 = (p3 - p2) * 2.0f;
    double m[3][4] = {{r0.x, r0.y, r0.z, Dot(p3, p3) - Dot(p1, p1)},
                      {r1.x, r1.y, r1.z, Dot(p3, p3) - Dot(p2, p2)},
                      {nu.x, nu.y, nu.z, Dot(nu, p1)}};
    // Gauss-Jordan elimination with row pivoting leaves a diagonal matrix, so each coordinate is a
    // single division afterwards. For (1,0,0), (0,1,0) and (-1,0,0) it yields the origin.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        if (m[pivot][col] == 0.0) return false;
        if (pivot != col) std::swap(m[pivot], m[col]);
        for (int r = 0; r < 3; ++r) {
            if (r == col) continue;
            const double f = m[r][col] / m[col][col];
            for (int k = col; k < 4; ++k) m[r][k] -= f * m[col][k];
        }
    }
    centre[0] = float(m[0][3] / m[0][0]);
    centre[1] = float(m[1][3] / m[1][1]);
    centre[2] = float(m[2][3] / m[2][2]);
    centre[3] = 1.0f;
    return true;
}

bool EffectSlashArcMaker::Make(const EffectSlashMakerInput& in) {
    using namespace slash_maker;
    m_count = 0;
    if (in.track == nullptr || in.track->count <= 2) return false;
    const EffectMatrixTrack& track = *in.track;
    V3 h = Tip(track, in.tip, 0);
    const V3 f = Tip(track, in.tip, 1), g = Tip(track, in.tip, 2);
    float hc[4], fc[4] = {f.x, f.y, f.z, 1}, gc[4] = {g.x, g.y, g.z, 1}, centre[4];
    Store(hc, h);
    if (!EffectSlashCircleCentre(centre, hc, fc, gc)) return MakeStraight(in);
    V3 c = Load(centre);
    V3 v = Velocity(f, h, track.Time(0) - track.Time(1));
    // The order of the factors makes a positive angle about this axis turn the tip in its
    // direction of motion. The sample loop relies on that sign.
    const V3 a = Unit(Cross(h - c, v));
    const EffectSlashShape& shape = in.shape;
    const float B = in.duration, W = in.width;
    if (shape.CONT != 0.0f) {
        const V3 anchor = Load(in.anchor);
        const float D = Length(anchor - c);
        if (D > kEpsilon) {
            const float r = Length(h - c);
            // CONT blends the centre towards the point at distance r from the anchor on the line
            // to the old centre; at 1 it lands there. The tip is replaced by the anchor outright
            // for any non-zero CONT.
            c = c + (anchor - (anchor - c) * (r / D) - c) * shape.CONT;
            h = anchor;
        }
    }
    // ACOF pushes the centre away from the tip, so a positive value flattens the arc while the tip
    // stays on it.
    V3 E = c + Unit(c - h) * shape.ACOF;
    V3 F = h - E;
    float R = Length(F);
    float s = Length(v);
    if (s > kEpsilon && B > kEpsilon) {
        const float S0 = 2.0f * s * B;
        float S = S0;
        // Limits on the ribbon's length are applied by changing the speed, as B must stay the time
        // span. With s 10 and B 0.1 the length is 2; LMIN 3 raises s to 15, and LMAX 2.5 then
        // lowers it to 12.5, so LMAX wins.
        if (shape.LMIN > S0) s = shape.LMIN / (2.0f * B), S = shape.LMIN;
        if (shape.LMAX > 0.0f && shape.LMAX < S) s = shape.LMAX / (2.0f * B);
    }
    // Keeping R at or above this bounds the whole sweep to 2 pi / ALIM: ALIM 2 allows half a turn.
    // ALIM 0 sets no bound.
    const float Rmin = shape.ALIM / kPi * s * B;
    if (R < Rmin && R > kEpsilon) {
        // A tight circle is widened about the tip: the centre moves away from it.
        F = WithLength(F, Rmin);
        E = h - F;
        R = Rmin;
    }
    if (R <= kEpsilon) return false;  // no radius to lay an arc on
    const float L = s * B / R;
    const float theta = 2.0f * L;
    const float q = W / R + 1.0f;
    V3 m{};
    float spread = 0.0f;
    if (std::fabs(theta) >= 2.0f * kPi) {
        // A full turn or more climbs along the axis instead of overlapping itself.
        m = a * (theta * 0.015915494f);
        // Half the number of turns times W / R. The radius scale runs from 1 + spread down to 1 -
        // spread, so a sweep of two turns separates its ends by 2W in radius.
        spread = theta * 0.07957747f * (W / R);
    }
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const float rho = Ratio(i, m_capacity);
        // Sample 0 lies L ahead of the tip at parameter -B and the last lies L behind it at +B.
        // The tip itself falls at rho 0.5.
        const float angle = L - 2.0f * L * rho;
        const V3 Z = RotateAbout(F, a, angle) * (1.0f + spread - 2.0f * spread * rho);
        const V3 at = E - m * 0.5f + m * rho;
        SetSample(m_samples[i], 2.0f * B * rho - B, at + Z, at + Z * q);
    }
    m_count = m_capacity;
    return true;
}

bool EffectSlashArcMaker::MakeStraight(const EffectSlashMakerInput& in) {
    using namespace slash_maker;
    m_count = 0;
    if (in.track == nullptr || in.track->count <= 2) return false;
    const EffectMatrixTrack& track = *in.track;
    const V3 tip0 = Tip(track, in.tip, 0);
    // Measured over two steps, from the third newest tip to the newest, where Make uses only the
    // latest step.
    V3 v = Velocity(Tip(track, in.tip, 2), tip0, track.Time(0) - track.Time(2));
    const float s = Length(v);
    V3 l = tip0 - Translation(track.Matrix(0));
    const float B = in.duration, W = in.width;
    if (s > kEpsilon) {
        // Removes the part of the blade vector along the motion, so the width is laid at right
        // angles to the path. A blade moving exactly along itself leaves nothing, and the ribbon
        // then has no width.
        l = l - v * (Dot(l, v) / (s * s));
        if (B > kEpsilon) {
            const float S0 = 2.0f * B * s;
            if (in.shape.LMIN > S0) v = WithLength(v, in.shape.LMIN / (2.0f * B));
            if (in.shape.LMAX > 0.0f && in.shape.LMAX < std::max(in.shape.LMIN, S0))
                v = WithLength(v, in.shape.LMAX / (2.0f * B));
        }
    }
    const V3 d = v * B;
    const V3 side = (Length(l) > kEpsilon ? Unit(l) : l) * W;
    const V3 anchor = Load(in.anchor);
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const float rho = Ratio(i, m_capacity);
        const V3 inner = anchor + d - d * (2.0f * rho);
        SetSample(m_samples[i], 2.0f * B * rho - B, inner, inner + side);
    }
    m_count = m_capacity;
    return true;
}

bool EffectSlashLinearMaker::Make(const EffectSlashMakerInput& in) {
    using namespace slash_maker;
    m_count = 0;
    if (in.track == nullptr || in.track->count < 1) return false;
    const EffectMatrixTrack& track = *in.track;
    const V3 d = (Tip(track, in.tip, 0) - Translation(track.Matrix(0))) * 2.5f;
    const V3 u = Length(d) > kEpsilon ? Unit(d) : V3{0, 0, 1};
    // A blade along the up axis has no side against it: take the side against x instead.
    V3 side = Cross(u, V3{0, 1, 0});
    if (Length(side) <= kEpsilon) side = Cross(u, V3{1, 0, 0});
    const V3 e = Unit(side) * in.width;
    // These three draws advance a shared generator, so their number and order affect whatever
    // draws from it next.
    const float r1 = float(Random15()) / 32767.0f;
    const float r2 = float(Random15()) / 32767.0f;
    const float r3 = float(Random15()) / 32767.0f;
    const float B = in.duration;
    const float phi0 = 2.0f * kPi * r1;
    // The twist is at least half a turn and grows with the duration by up to pi * B more.
    const float turn = kPi + kPi * B * r2;
    const float o0 = r3 - 0.5f;
    const V3 anchor = Load(in.anchor);
    for (uint32_t i = 0; i < m_capacity; ++i) {
        const float rho = Ratio(i, m_capacity);
        const V3 Y = RotateAbout(e, u, phi0 + turn * rho);
        const V3 X = anchor + d * B - d * (2.0f * B * rho);
        // The edge offset slides from o0 to -0.5, so the ribbon starts off-centre and ends centred
        // on the blade line. With o0 0.3 the edges go from 0.3 and 1.3 to -0.5 and 0.5 widths.
        const float o = o0 - (0.5f + o0) * rho;
        SetSample(m_samples[i], 2.0f * B * rho, X + Y * o, X + Y * (o + 1.0f));
    }
    m_count = m_capacity;
    return true;
}
