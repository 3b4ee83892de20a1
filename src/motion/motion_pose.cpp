/*
 * Keeps a skeleton's pose in two forms, a local rotation and translation per bone and a
 * model-space matrix per bone, and converts between them on demand. Two stale bits per bone say
 * which form is out of date. A getter that meets one rebuilds that bone from the other form,
 * climbing through the parents as needed. The edit methods first refresh what the edit must
 * preserve, then mark what it outdates, and hand out writable storage. The limb solvers at the end
 * are built on this: they read matrices, change local rotations, and let the stale bits carry the
 * change down the chain.
 */
#include "src/motion/motion_pose.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {
namespace motion_pose_impl {

constexpr float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr float kTurnEpsilon = 1.0f / 65536.0f;

// out = a (3 rows) x b (3x3 part), rows of four floats.
void MulAxes(float* out, const float* a, const float* b) {
    // The product is built in a temporary because callers pass the same array as out and a, as
    // ComputeMatrix does with m.
    float r[12];
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) r[4 * row + c] = a[4 * row] * b[c] + a[4 * row + 1] * b[4 + c] + a[4 * row + 2] * b[8 + c];
    for (int row = 0; row < 3; ++row) {
        out[4 * row] = r[4 * row], out[4 * row + 1] = r[4 * row + 1], out[4 * row + 2] = r[4 * row + 2];
        out[4 * row + 3] = 0.0f;
    }
}

// v (x, y, z) x the 3x3 part of m.
void MulPoint(float* out, const float* v, const float* m) {
    const float x = v[0] * m[0] + v[1] * m[4] + v[2] * m[8];
    const float y = v[0] * m[1] + v[1] * m[5] + v[2] * m[9];
    const float z = v[0] * m[2] + v[1] * m[6] + v[2] * m[10];
    out[0] = x, out[1] = y, out[2] = z;
}

// The inverse of the 3x3 part of m into inv (rows of four); false when singular.
bool InvertAxes(float* inv, const float* m) {
    const float a = m[0], b = m[1], c = m[2], d = m[4], e = m[5], f = m[6], g = m[8], h = m[9], i = m[10];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    // Written as a negated comparison so that a NaN determinant is refused too. The limit applies
    // to the cubed scale: axes scaled evenly by 1e-7 give about 1e-21 and count as singular. On
    // failure inv is left unwritten.
    if (!(std::fabs(det) > 1e-20f)) return false;
    const float s = 1.0f / det;
    const float r[12] = {(e * i - f * h) * s, (c * h - b * i) * s, (b * f - c * e) * s, 0,
                         (f * g - d * i) * s, (a * i - c * g) * s, (c * d - a * f) * s, 0,
                         (d * h - e * g) * s, (b * g - a * h) * s, (a * e - b * d) * s, 0};
    std::memcpy(inv, r, sizeof r);
    return true;
}

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The shortest rotation turning direction a into direction b; identity when they are opposite or degenerate.
void RotationBetween(float* q, const float* a, const float* b) {
    const float la = Length3(a), lb = Length3(b);
    q[0] = q[1] = q[2] = 0.0f;
    q[3] = 1.0f;
    if (!(la > 1e-12f) || !(lb > 1e-12f)) return;
    const float u[3] = {a[0] / la, a[1] / la, a[2] / la}, v[3] = {b[0] / lb, b[1] / lb, b[2] / lb};
    const float cosine = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    // Near-opposite directions have a vanishing cross product and so no usable axis. This limit
    // catches pairs within about 0.3 degrees of opposite and leaves q at identity.
    if (1.0f + cosine < kTurnEpsilon) return;
    q[0] = u[1] * v[2] - u[2] * v[1];
    q[1] = u[2] * v[0] - u[0] * v[2];
    q[2] = u[0] * v[1] - u[1] * v[0];
    // The cross product with 1 + cosine as the w part is an unnormalized quaternion of the wanted
    // angle, with no trigonometry needed. From x to y it is (0, 0, 1, 1), which normalizes to 90
    // degrees about z.
    q[3] = 1.0f + cosine;
    Motion::QuatNormalize(q);
}

// Weakens a rotation by blending it linearly with identity and normalizing. Weight 0 gives
// identity, 1 gives q, and 0.5 turns 90 degrees into 45; other weights are close to proportional,
// not exact. It suits the output of RotationBetween, whose w part is positive, so the blend can't
// pass through zero.
void ScaleFromIdentity(float* q, float w) {
    for (int k = 0; k < 3; ++k) q[k] *= w;
    q[3] = 1.0f + (q[3] - 1.0f) * w;
    Motion::QuatNormalize(q);
}

}  // namespace motion_pose_impl
}  // namespace

namespace Motion {

// Owning form. An empty or null skeleton still gets one-element arrays. Both stale bits start set
// over identity data, so a bone read before it is written resolves to identity from the root down.
Pose::Pose(const Skeleton* skeleton)
    : skeleton_(skeleton), scaledBone_(-1), count_(skeleton != nullptr ? skeleton->count : 0), owns_(true) {
    locals_ = new BoneTransform[count_ ? count_ : 1];
    matrices_ = new float[size_t(count_ ? count_ : 1) * 16];
    state_ = new uint8_t[count_ ? count_ : 1];
    for (uint32_t i = 0; i < count_; ++i) {
        locals_[i] = IdentityTransform();
        std::memcpy(matrices_ + 16 * i, motion_pose_impl::kIdentityMatrix, sizeof motion_pose_impl::kIdentityMatrix);
        state_[i] = kLocalStale | kMatrixStale;
    }
}

// Borrowing form: works directly in the caller's arrays, which must outlive the pose and hold an
// entry per bone. The zeroed state treats both forms as current, so if just one of them is filled
// in, the other must be invalidated before reading.
Pose::Pose(const Skeleton* skeleton, BoneTransform* locals, float* matrices, int32_t scaledBone)
    : skeleton_(skeleton),
      locals_(locals),
      matrices_(matrices),
      scaledBone_(scaledBone),
      count_(skeleton != nullptr ? skeleton->count : 0),
      owns_(false) {
    state_ = new uint8_t[count_ ? count_ : 1]();
}

Pose::~Pose() {
    if (owns_) {
        delete[] locals_;
        delete[] matrices_;
    }
    // The state array is allocated by both constructors, so it is freed even when the transforms
    // are borrowed.
    delete[] state_;
}

// A missing parent table, an index out of range and a bone naming itself all read as a root. The
// recursion between ComputeLocal and ComputeMatrix ends at such a bone, so parent links must lead
// to one.
uint16_t Pose::Parent(uint32_t i) const {
    const uint16_t p = skeleton_->parent != nullptr ? skeleton_->parent[i] : kNoBone;
    return p < count_ && p != i ? p : kNoBone;
}

// Calls f for the bones below i, not for i itself, and always for a bone before its children. The
// visited count caps the walk at the number of bones, so looping links can't hang it. Without the
// child and sibling tables nothing is visited, and edits then don't reach the bones below.
template <class F>
void Pose::ForDescendants(uint32_t i, F f) {
    if (skeleton_->firstChild == nullptr || skeleton_->nextSibling == nullptr) return;
    uint16_t stack[kMaxMirrorBones];
    uint32_t depth = 0;
    uint32_t visited = 0;
    uint16_t child = skeleton_->firstChild[i];
    while (true) {
        // Walk the sibling chain of the current level; each child's own children go on the stack.
        while (child < count_ && visited++ < count_) {
            f(child);
            if (skeleton_->firstChild[child] < count_ && depth < kMaxMirrorBones) stack[depth++] = skeleton_->firstChild[child];
            child = skeleton_->nextSibling[child];
        }
        if (depth == 0 || visited >= count_) return;
        child = stack[--depth];
    }
}

// Model matrix = local x parent, with row vectors and the translation in elements 12 to 14. A
// local offset of (1, 0, 0) under an unrotated parent at (0, 2, 0) lands at (1, 2, 0). Asking for
// the parent through GetMatrix refreshes stale ancestors first.
void Pose::ComputeMatrix(uint32_t i) {
    const uint16_t p = Parent(i);
    const BoneTransform& local = GetLocal(i);
    float* m = matrices_ + 16 * size_t(i);
    QuatToMatrix(m, local.rotation, local.translation);
    if (p != kNoBone) {
        const float* pm = GetMatrix(p);
        float t[3];
        motion_pose_impl::MulPoint(t, m + 12, pm);
        motion_pose_impl::MulAxes(m, m, pm);
        m[12] = t[0] + pm[12], m[13] = t[1] + pm[13], m[14] = t[2] + pm[14], m[15] = 1.0f;
    }
    state_[i] &= uint8_t(~kMatrixStale);
}

// Reverses ComputeMatrix by multiplying with the inverse of the parent's axes. If those are
// singular, the bone's model-space values are stored as its local unchanged.
void Pose::ComputeLocal(uint32_t i) {
    const uint16_t p = Parent(i);
    const float* m = matrices_ + 16 * size_t(i);
    float axes[12], t[3] = {m[12], m[13], m[14]};
    std::memcpy(axes, m, sizeof axes);
    if (p != kNoBone) {
        const float* pm = GetMatrix(p);
        float inv[12];
        if (motion_pose_impl::InvertAxes(inv, pm)) {
            const float d[3] = {t[0] - pm[12], t[1] - pm[13], t[2] - pm[14]};
            motion_pose_impl::MulPoint(t, d, inv);
            motion_pose_impl::MulAxes(axes, axes, inv);
        }
    }
    // This bone's matrix may carry scale, which a rotation quaternion can't hold, so its rows are
    // brought to unit length first. Rows of near-zero length are left alone. An index of -1
    // matches no bone.
    if (int32_t(i) == scaledBone_)
        for (int row = 0; row < 3; ++row) {
            const float n = motion_pose_impl::Length3(axes + 4 * row);
            if (n > 1e-20f)
                for (int k = 0; k < 3; ++k) axes[4 * row + k] /= n;
        }
    float full[16] = {};
    std::memcpy(full, axes, sizeof axes);
    BoneTransform& local = locals_[i];
    MatrixToQuat(local.rotation, full);
    local.translation[0] = t[0], local.translation[1] = t[1], local.translation[2] = t[2];
    state_[i] &= uint8_t(~kLocalStale);
}

const BoneTransform& Pose::GetLocal(uint32_t i) {
    if (state_[i] & kLocalStale) ComputeLocal(i);
    return locals_[i];
}

const float* Pose::GetMatrix(uint32_t i) {
    if (state_[i] & kMatrixStale) ComputeMatrix(i);
    return matrices_ + 16 * size_t(i);
}

// The caller must write through the reference before the next matrix read. A read in between would
// rebuild the matrix from the old local and clear its stale bit, and the later write would go
// unnoticed.
BoneTransform& Pose::EditLocal(uint32_t i) {
    GetLocal(i);
    // The bones below keep their locals; bring stale ones up to date before their matrices go stale.
    ForDescendants(i, [this](uint32_t d) { GetLocal(d); });
    // Marking waits until the refresh pass is over, since refreshing a child can rebuild its
    // parent's matrix and would clear a mark already set.
    state_[i] = kMatrixStale;
    ForDescendants(i, [this](uint32_t d) { state_[d] = kMatrixStale; });
    return locals_[i];
}

// Mode 1 lets the bones below move along; any other mode holds them in place in model space. Say
// the bone sits at the origin, unrotated, with a child at (1, 0, 0), and is moved by (0, 2, 0). In
// mode 1 the child ends at (1, 2, 0); otherwise it stays and its local becomes (1, -2, 0).
float* Pose::EditMatrix(uint32_t i, int32_t mode) {
    GetMatrix(i);
    if (mode == 1) {
        ForDescendants(i, [this](uint32_t d) { GetLocal(d); });
        ForDescendants(i, [this](uint32_t d) { state_[d] = kMatrixStale; });
    } else {
        ForDescendants(i, [this](uint32_t d) { GetMatrix(d); });
        ForDescendants(i, [this](uint32_t d) { state_[d] = kLocalStale; });
    }
    state_[i] = kLocalStale;
    const uint16_t p = Parent(i);
    if (p != kNoBone) {
        // The parent's local is about to be rederived from its matrix, so that matrix has to be
        // current before the bit is set.
        GetMatrix(p);
        state_[p] |= kLocalStale;
    }
    return matrices_ + 16 * size_t(i);
}

void Pose::SetLocal(uint32_t i, const BoneTransform& t) {
    EditLocal(i) = t;
}

BoneTransform* Pose::GetLocals() {
    for (uint32_t i = 0; i < count_; ++i) GetLocal(i);
    return locals_;
}

float* Pose::GetMatrices() {
    for (uint32_t i = 0; i < count_; ++i) GetMatrix(i);
    return matrices_;
}

// Refreshes the locals before dropping the matrices, so a caller may change some bones and leave
// the rest as they are.
BoneTransform* Pose::EditLocals() {
    GetLocals();
    std::memset(state_, kMatrixStale, count_);
    return locals_;
}

float* Pose::EditMatrices() {
    GetMatrices();
    std::memset(state_, kLocalStale, count_);
    return matrices_;
}

// Unlike EditLocals, this refreshes nothing first: whatever the locals hold now becomes the pose,
// and edits present just in the matrices are lost. It fits a caller that rewrites the locals of
// every bone.
BoneTransform* Pose::InvalidateMatrices() {
    std::memset(state_, kMatrixStale, count_);
    return locals_;
}

// The counterpart for matrices: they are taken as they stand, and pending local edits are dropped.
float* Pose::InvalidateLocals() {
    std::memset(state_, kLocalStale, count_);
    return matrices_;
}

void Pose::SetBindPose() {
    for (uint32_t i = 0; i < count_; ++i) locals_[i] = skeleton_->bind != nullptr ? skeleton_->bind[i] : IdentityTransform();
    std::memset(state_, kMatrixStale, count_);
}

// Bends the middle joint until the limb's length matches the distance to the target, then swings
// the root to point it there. The pole is the bend axis in the space of the middle bone's parent.
// Weight w blends both steps, from 0 for no change to 1 for the full solve.
void Pose::SolveTwoBone(uint32_t end, uint32_t middle, uint32_t root, const float* target, const float* pole, float w) {
    if (end >= count_ || middle >= count_ || root >= count_) return;
    const float* rm = GetMatrix(root);
    const float* mm = GetMatrix(middle);
    const float* em = GetMatrix(end);
    const float rm_t[3] = {rm[12], rm[13], rm[14]};
    const float rm_to_m[3] = {mm[12] - rm[12], mm[13] - rm[13], mm[14] - rm[14]};
    const float m_to_e[3] = {em[12] - mm[12], em[13] - mm[13], em[14] - mm[14]};
    const float to_target[3] = {target[0] - rm_t[0], target[1] - rm_t[1], target[2] - rm_t[2]};
    const float a = motion_pose_impl::Length3(rm_to_m), b = motion_pose_impl::Length3(m_to_e);
    const float c = motion_pose_impl::Length3(to_target);
    if (!(a > 1e-12f) || !(b > 1e-12f)) return;  // a zero-length bone has no angle to solve
    // Law of cosines for the angle at the middle joint. With both bones 1 long and the target at
    // 1.414, the cosine is 0 and the joint bends 90 degrees. A target 3 away gives -3.5, clamped
    // to -1, so the limb is straight and points at it without reaching it.
    float cosine = (a * a + b * b - c * c) / (2.0f * a * b);
    cosine = cosine < -1.0f ? -1.0f : cosine > 1.0f ? 1.0f : cosine;
    const float inner = std::acos(cosine);
    // The middle joint bends by pi - inner about the pole axis.
    float axis[3] = {pole[0], pole[1], pole[2]};
    const float la = motion_pose_impl::Length3(axis);
    if (!(la > 1e-12f)) return;
    const float half = 0.5f * (3.14159265358979f - inner);
    float bend[4] = {axis[0] / la * std::sin(half), axis[1] / la * std::sin(half), axis[2] / la * std::sin(half), std::cos(half)};
    BoneTransform& middleLocal = EditLocal(middle);
    float blended[4];
    // A quaternion and its negative are the same rotation; picking the sign nearer the current one
    // keeps the blend on the short way round.
    const float sign = bend[0] * middleLocal.rotation[0] + bend[1] * middleLocal.rotation[1] +
                               bend[2] * middleLocal.rotation[2] + bend[3] * middleLocal.rotation[3] < 0.0f
                           ? -1.0f
                           : 1.0f;
    // At full weight the bend replaces the middle's local rotation rather than adding to it, so
    // the length is exact for a limb that is straight at identity rotation.
    for (int k = 0; k < 4; ++k) blended[k] = middleLocal.rotation[k] + (sign * bend[k] - middleLocal.rotation[k]) * w;
    QuatNormalize(blended);
    std::memcpy(middleLocal.rotation, blended, sizeof blended);
    // Then the root turns so that the end points at the target.
    const float* em2 = GetMatrix(end);
    const float* rm2 = GetMatrix(root);
    const float to_end[3] = {em2[12] - rm2[12], em2[13] - rm2[13], em2[14] - rm2[14]};
    float turn[4];
    motion_pose_impl::RotationBetween(turn, to_end, to_target);
    motion_pose_impl::ScaleFromIdentity(turn, w);
    BoneTransform& rootLocal = EditLocal(root);
    // The turn is in model space; bring it into the root's parent space before composing.
    const uint16_t p = Parent(root);
    float localTurn[4] = {turn[0], turn[1], turn[2], turn[3]};
    if (p != kNoBone) {
        float pq[4];
        MatrixToQuat(pq, GetMatrix(p));
        // The conjugate is the inverse of a unit quaternion. Inverse x turn x parent keeps the
        // angle and re-expresses the axis: under a parent rotated 90 degrees about z, a
        // model-space turn about y becomes one about x.
        const float inv[4] = {-pq[0], -pq[1], -pq[2], pq[3]};
        float t1[4];
        QuatMul(t1, inv, turn);
        QuatMul(localTurn, t1, pq);
    }
    float r[4];
    QuatMul(r, localTurn, rootLocal.rotation);
    QuatNormalize(r);
    std::memcpy(rootLocal.rotation, r, sizeof r);
}

// Takes the two bones above end as the limb, and does nothing when end has fewer than two
// ancestors.
void Pose::SolveTwoBoneAt(uint32_t end, const float* target, const float* pole, float w) {
    if (end >= count_) return;
    const uint16_t middle = Parent(end);
    if (middle == kNoBone) return;
    const uint16_t root = Parent(middle);
    if (root == kNoBone) return;
    SolveTwoBone(end, middle, root, target, pole, w);
}

// Rotates the joint about its own origin so that end, a bone below it, points at the target.
// Distances don't change, so end lands on the target only if both are equally far from the joint.
// A target exactly behind leaves the joint as it is.
void Pose::TurnParentToward(uint32_t joint, uint32_t end, const float* target, float w) {
    if (target == nullptr || joint >= count_ || end >= count_) return;
    const float* jm = GetMatrix(joint);
    const float* em = GetMatrix(end);
    const float to_end[3] = {em[12] - jm[12], em[13] - jm[13], em[14] - jm[14]};
    const float to_target[3] = {target[0] - jm[12], target[1] - jm[13], target[2] - jm[14]};
    float turn[4];
    motion_pose_impl::RotationBetween(turn, to_end, to_target);
    motion_pose_impl::ScaleFromIdentity(turn, w);
    const uint16_t p = Parent(joint);
    float localTurn[4] = {turn[0], turn[1], turn[2], turn[3]};
    if (p != kNoBone) {
        float pq[4];
        MatrixToQuat(pq, GetMatrix(p));
        const float inv[4] = {-pq[0], -pq[1], -pq[2], pq[3]};
        float t1[4];
        QuatMul(t1, inv, turn);
        QuatMul(localTurn, t1, pq);
    }
    BoneTransform& local = EditLocal(joint);
    float r[4];
    QuatMul(r, localTurn, local.rotation);
    QuatNormalize(r);
    std::memcpy(local.rotation, r, sizeof r);
}

// Cyclic coordinate descent over two joints: the parent turns the bone toward the target, then the
// grandparent does so from the updated pose. The second turn disturbs the first, which is why
// further rounds bring the bone closer.
void Pose::AimChain(uint32_t bone, const float* target, uint32_t iterations) {
    if (bone >= count_ || target == nullptr) return;
    for (uint32_t n = 0; n < iterations; ++n) {
        const uint16_t parent = Parent(bone);
        if (parent == kNoBone) return;
        TurnParentToward(parent, bone, target, 1.0f);
        const uint16_t grand = Parent(parent);
        if (grand != kNoBone) TurnParentToward(grand, bone, target, 1.0f);
    }
}

}  // namespace Motion
