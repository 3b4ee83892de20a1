// The view volume's set-up and tests. The four side planes pass through the eye, so a plane distance is
// just normal . point; the four are evaluated together from the transposed rows.
#include "src/scene/culling.h"

#include <cmath>
#include <cstring>

#include "engine/base/angle.h"
#include "engine/base/matrix_affine.h"

namespace {
namespace view_volume {

// Decides whether boxes, spheres and points may show in a perspective view. SetPerspective turns
// the lens into depth limits and four outward side normals, which the later tests read and the
// near override partly replaces for a while. World-space and model-space shapes are first carried
// into view space, the model matrix being folded into the view matrix, and end in IsBoxVisible or
// IsViewSphereVisible. A shape passes when its signed distance to each plane is no more than its
// reach along that normal, so one touching or crossing a plane counts as visible.
float FastInvSqrt(float x) {
    // A reciprocal square root estimate refined by one Newton step.
    float r = 1.0f / std::sqrt(x);
    // An exact root is a fixed point of this step: x = 4 gives r = 0.5, and 0.5 * 0.5 * (3 - 4 *
    // 0.25) is 0.5 again.
    return r * 0.5f * (3.0f - x * r * r);
}

// Writes three components only, so out[3] keeps its old value until Normalise clears it. out must
// not overlap a or b, since they are still read after out[0] is written.
void Cross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Needs a vector of non-zero length: for a zero one the estimate is infinite and the result NaN.
void Normalise(float* v) {
    const float r = FastInvSqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] *= r;
    v[1] *= r;
    v[2] *= r;
    v[3] = 0.0f;
}

// p * M with the translation row.
void TransformPoint(const float* p, const float (*m)[4], float* out) {
    // Gathering the result here first lets out be the same array as p.
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = p[0] * m[0][k] + p[1] * m[1][k] + p[2] * m[2][k] + m[3][k];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    out[3] = 0.0f;
}

// Leaves out the translation row, as fits directions and half-extent vectors; any scale in the
// matrix carries over into their length.
void TransformVector(const float* v, const float (*m)[4], float* out) {
    float r[3];
    for (int k = 0; k < 3; ++k) r[k] = v[0] * m[0][k] + v[1] * m[1][k] + v[2] * m[2][k];
    out[0] = r[0];
    out[1] = r[1];
    out[2] = r[2];
    out[3] = 0.0f;
}

// model * view: every row through the view's 3x3, the translation row through the full view.
void Compose(const float (*model)[4], const float (*view)[4], float (*out)[4]) {
    for (int i = 0; i < 3; ++i) TransformVector(model[i], view, out[i]);
    TransformPoint(model[3], view, out[3]);
    // TransformPoint leaves 0 in the fourth component, so the corner of the matrix is set
    // afterwards.
    out[3][3] = 1.0f;
}

}  // namespace view_volume
}  // namespace

void QuaternionToRows(const float* q, float (*rows)[4]) {
    float m[4][4];
    vqd::MatrixFromQuat(m, q);
    // Only three rows are copied because callers such as IsQuatBoxVisible pass an array of exactly
    // three.
    std::memcpy(rows, m, 3 * sizeof m[0]);
}

// Until SetPerspective runs, both depth limits are 0 and the normals are zero, so the side tests
// pass everything and only shapes reaching z = 0 are accepted.
CCullingFOV::CCullingFOV() {
    std::memset(m_planes, 0, sizeof m_planes);
    for (int i = 0; i < 4; ++i) {
        m_nearDepth[i] = m_farDepth[i] = m_savedNear[i] = 0.0f;
        m_planeX[i] = m_planeY[i] = m_planeZ[i] = 0.0f;
    }
    m_nearOverridden = 0;
}

void CCullingFOV::SetPerspective(uint32_t fovAngle, float nearDistance, float farDistance, float aspect) {
    using namespace view_volume;
    // Halving the angle gives the slope from the view axis to the top edge: 0x4000, a quarter
    // turn, becomes 0x2000 and t = 1.
    const float t = vqd::angle16_tan(static_cast<int32_t>((fovAngle & 0xFFFF) >> 1));
    // The corner directions lie at z = +1, behind the eye, so each is the mirror image of a
    // visible corner. The order of the operands below makes the normals point outward: with t = 1
    // and aspect 1, Cross(A, B) is (2, 0, 2), or about (0.707, 0, 0.707) at unit length. A point
    // at (3, 0, -2) then has distance 0.707 and lies outside on the right.
    const float D[4] = {t * aspect, t, 1, 0}, A[4] = {-t * aspect, t, 1, 0};
    const float B[4] = {-t * aspect, -t, 1, 0}, C[4] = {t * aspect, -t, 1, 0};
    Cross(A, B, m_planes[0]);
    Cross(C, D, m_planes[1]);
    Cross(D, A, m_planes[2]);
    Cross(B, C, m_planes[3]);
    for (auto& p : m_planes) Normalise(p);
    for (int i = 0; i < 4; ++i) {
        // Depths are negative in front of the eye, so distances 1 and 100 are stored as -1 and
        // -100, and the near limit is the larger number.
        m_nearDepth[i] = -nearDistance;
        m_farDepth[i] = -farDistance;
        m_planeX[i] = m_planes[i][0];
        m_planeY[i] = m_planes[i][1];
        m_planeZ[i] = m_planes[i][2];
    }
    // The saved near depth belongs to the old lens; clearing the flag keeps a later RestoreNear
    // from bringing it back.
    m_nearOverridden = 0;
}

void CCullingFOV::SetNearOverride(float nearDepth) {
    // Saving only on the first call stops a second override from storing the first one's depth as
    // the original.
    if (m_nearOverridden == 0) {
        std::memcpy(m_savedNear, m_nearDepth, sizeof m_savedNear);
        m_nearOverridden = 1;
    }
    for (float& d : m_nearDepth) d = nearDepth;
}

void CCullingFOV::RestoreNear() {
    if (m_nearOverridden == 0) return;
    std::memcpy(m_nearDepth, m_savedNear, sizeof m_nearDepth);
    m_nearOverridden = 0;
}

// The rows of a are half-extent vectors from the centre c, all in view space. The result is
// conservative: a box outside near an edge of the volume can still return 1, because each plane is
// tested on its own.
int32_t CCullingFOV::IsBoxVisible(float* depth, const float* c, const float (*a)[4]) const {
    if (depth != nullptr) *depth = c[2];
    // Half the box's length along z. With limits -1 and -100, a centre at z = -101 with e = 0.5
    // reaches only -100.5 and is rejected as too far.
    const float e = std::fabs(a[0][2]) + std::fabs(a[1][2]) + std::fabs(a[2][2]);
    if (m_nearDepth[0] < c[2] - e || c[2] + e < m_farDepth[0]) return 0;
    int32_t visible = 1;
    for (int i = 0; i < 4; ++i) {
        const float nx = m_planeX[i], ny = m_planeY[i], nz = m_planeZ[i];
        // The box's reach along this normal is the sum of its half axes' absolute projections, so
        // the signs of the axes do not matter.
        const float radius = std::fabs(nx * a[0][0] + ny * a[0][1] + nz * a[0][2]) +
                             std::fabs(nx * a[1][0] + ny * a[1][1] + nz * a[1][2]) +
                             std::fabs(nx * a[2][0] + ny * a[2][1] + nz * a[2][2]);
        visible &= (nx * c[0] + ny * c[1] + nz * c[2] <= radius) ? 1 : 0;
    }
    return visible;
}

int32_t CCullingFOV::IsViewSphereVisible(float* depth, const float* c, float r) const {
    if (depth != nullptr) *depth = c[2];
    if (m_nearDepth[0] < c[2] - r || c[2] + r < m_farDepth[0]) return 0;
    int32_t visible = 1;
    for (int i = 0; i < 4; ++i) visible &= (m_planeX[i] * c[0] + m_planeY[i] * c[1] + m_planeZ[i] * c[2] <= r) ? 1 : 0;
    return visible;
}

// With radius 0 a point lying exactly on a plane still counts as visible.
int32_t CCullingFOV::IsViewPointVisible(float* depth, const float* p) const { return IsViewSphereVisible(depth, p, 0.0f); }

// Only the centre is transformed; the radius is used as given, so the view matrix must not scale.
int32_t CCullingFOV::IsSphereVisible(float* depth, const float* centre, float radius, const float (*view)[4]) const {
    float c[4];
    view_volume::TransformPoint(centre, view, c);
    return IsViewSphereVisible(depth, c, radius);
}

int32_t CCullingFOV::IsSphereVisible(float* depth, const float* centreAndRadius, const float (*view)[4]) const {
    return IsSphereVisible(depth, centreAndRadius, centreAndRadius[3], view);
}

// The centre takes the translation and the axes do not, which keeps the axes relative to the
// centre.
int32_t CCullingFOV::IsBoxAxesVisible(float* depth, const float* centre, const float (*axes)[4],
                                      const float (*view)[4]) const {
    using namespace view_volume;
    float c[4], a[3][4];
    TransformPoint(centre, view, c);
    for (int i = 0; i < 3; ++i) TransformVector(axes[i], view, a[i]);
    return IsBoxVisible(depth, c, a);
}

int32_t CCullingFOV::IsAabbVisible(float* depth, const float* centre, const float* h, const float (*view)[4]) const {
    const float axes[3][4] = {{h[0], 0, 0, 0}, {0, h[1], 0, 0}, {0, 0, h[2], 0}};
    return IsBoxAxesVisible(depth, centre, axes, view);
}

int32_t CCullingFOV::IsAabbVisible(float* depth, const float (*box)[4], const float (*view)[4]) const {
    return IsAabbVisible(depth, box[0], box[1], view);
}

// box holds the centre, the half extents and the quaternion, in that order. Multiplying rotation
// row i by half extent i gives the half-extent vectors that IsBoxAxesVisible expects.
int32_t CCullingFOV::IsQuatBoxVisible(float* depth, const float (*box)[4], const float (*view)[4]) const {
    float rows[3][4];
    QuaternionToRows(box[2], rows);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) rows[i][k] *= box[1][i];
    return IsBoxAxesVisible(depth, box[0], rows, view);
}

// The combined matrix takes the view's place in the world-space test, so scale in the model matrix
// enlarges the box and the depth output is still a view z.
int32_t CCullingFOV::IsModelBoxAxesVisible(float* depth, const float* centre, const float (*axes)[4],
                                           const float (*model)[4], const float (*view)[4]) const {
    float mv[4][4];
    view_volume::Compose(model, view, mv);
    return IsBoxAxesVisible(depth, centre, axes, mv);
}

int32_t CCullingFOV::IsOrientedBoxVisible(float* depth, const float* centre, const float* h, const float (*model)[4],
                                          const float (*view)[4]) const {
    const float axes[3][4] = {{h[0], 0, 0, 0}, {0, h[1], 0, 0}, {0, 0, h[2], 0}};
    return IsModelBoxAxesVisible(depth, centre, axes, model, view);
}

int32_t CCullingFOV::IsOrientedBoxVisible(float* depth, const float (*box)[4], const float (*model)[4],
                                          const float (*view)[4]) const {
    return IsOrientedBoxVisible(depth, box[0], box[1], model, view);
}

// Returns the shared array itself, so a write through the pointer changes what later callers read.
// It starts at the origin with w = 1.
float* CullingCameraPosition() {
    static float position[4] = {0, 0, 0, 1};
    return position;
}
