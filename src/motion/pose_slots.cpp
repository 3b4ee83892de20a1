/*
 * Blends, adds, copies and mirrors whole poses held in numbered slots, bone by bone. PoseSlots
 * methods turn slot numbers into pointers with Slot and do nothing when one is out of range; the
 * blends and rotation layers then pass their chosen bones to LerpOne or AddRotationOne, which rest
 * on QuatNormalize and QuatMul. The output slot may also be an input of a blend or sum, but not of
 * MirrorPose, which reads bones in another order than it writes them. MirrorMatrices applies the
 * same reflection to finished matrices by way of quaternions.
 */
#include "src/motion/pose_slots.h"

#include <cmath>
#include <cstring>

namespace {
namespace pose_slot_math {

float Dot4(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]; }

// The rotation is built in a local array before it is stored, so a may be the same transform as b
// or c. The weight is not clamped: values outside 0 to 1 extrapolate.
void LerpOne(Motion::BoneTransform* a, const Motion::BoneTransform& b, const Motion::BoneTransform& c, float w,
             bool translation) {
    if (translation)
        for (int k = 0; k < 4; ++k) a->translation[k] = b.translation[k] + (c.translation[k] - b.translation[k]) * w;
    // A quaternion and its negative are the same rotation, so c is flipped onto b's side to blend
    // along the shorter arc. With b = (0, 0, 0, 1), c = (0, 0, 0, -1) and w = 0.5 the plain blend
    // would cancel to zero; flipped, it stays (0, 0, 0, 1).
    const float sign = Dot4(b.rotation, c.rotation) < 0.0f ? -1.0f : 1.0f;
    float r[4];
    for (int k = 0; k < 4; ++k) r[k] = b.rotation[k] + (sign * c.rotation[k] - b.rotation[k]) * w;
    Motion::QuatNormalize(r);
    std::memcpy(a->rotation, r, sizeof r);
}

// Layers a scaled part of c's rotation on top of b's. For c = 90 degrees about x, (0.707, 0, 0,
// 0.707), and w = 0.5, p is (0.354, 0, 0, 0.854), normalised to (0.383, 0, 0, 0.924), which is 45
// degrees; w = -0.5 gives -45 degrees.
void AddRotationOne(Motion::BoneTransform* a, const Motion::BoneTransform& b, const Motion::BoneTransform& c, float w) {
    float q[4] = {c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
    if (!(w > 0.0f)) q[0] = -q[0], q[1] = -q[1], q[2] = -q[2];  // the inverse rotation
    if (q[3] < 0.0f)
        for (float& v : q) v = -v;
    // A weight of 0 takes the inverse branch above, but f = 0 then makes p the identity, so b's
    // rotation comes through unchanged.
    const float f = std::fabs(w);
    float p[4] = {q[0] * f, q[1] * f, q[2] * f, 1.0f + (q[3] - 1.0f) * f};
    Motion::QuatNormalize(p);
    float r[4];
    Motion::QuatMul(r, p, b.rotation);
    std::memcpy(a->rotation, r, sizeof r);
}

}  // namespace pose_slot_math
}  // namespace

namespace Motion {

BoneTransform IdentityTransform() { return BoneTransform{{0, 0, 0, 0}, {0, 0, 0, 1}}; }

// The product applies b first and then a, so swapping the arguments changes the result. Locals
// hold the four components until the end, which lets out be the same array as a or b.
void QuatMul(float* out, const float* a, const float* b) {
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

void QuatNormalize(float* q) {
    const float n = std::sqrt(pose_slot_math::Dot4(q, q));
    // Written as a negated comparison so that a NaN length also ends in the identity, as a zero
    // quaternion does, instead of being divided through.
    if (!(n > 1e-20f)) {
        q[0] = q[1] = q[2] = 0.0f;
        q[3] = 1.0f;
        return;
    }
    for (int k = 0; k < 4; ++k) q[k] /= n;
}

// Computes q v q* with v as a quaternion of zero w. The conjugate equals the inverse only for a
// unit q; another length scales the result by its square. Three floats are written, so callers set
// a fourth themselves.
void QuatRotate(float* out, const float* q, const float* v) {
    const float p[4] = {v[0], v[1], v[2], 0.0f};
    const float conj[4] = {-q[0], -q[1], -q[2], q[3]};
    float t[4], r[4];
    QuatMul(t, q, p);
    QuatMul(r, t, conj);
    out[0] = r[0], out[1] = r[1], out[2] = r[2];
}

void QuatToMatrix(float* m, const float* q, const float* t) {
    static const float kAxes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int row = 0; row < 3; ++row) {
        QuatRotate(m + 4 * row, q, kAxes[row]);
        m[4 * row + 3] = 0.0f;
    }
    m[12] = t != nullptr ? t[0] : 0.0f;
    m[13] = t != nullptr ? t[1] : 0.0f;
    m[14] = t != nullptr ? t[2] : 0.0f;
    m[15] = 1.0f;
}

// Each branch divides by a value derived from the largest usable component, which keeps s away
// from zero. For 180 degrees about x the diagonal is 1, -1, -1 and the trace -1, so the second
// branch runs: s = 4, q[0] = 1 and q[3] = 0. The 3 x 3 part is expected to be a pure rotation; the
// translation is not read.
void MatrixToQuat(float* q, const float* m) {
    // Rows are the images of the axes: element (row r, column c) of the column form is m[4c + r].
    auto at = [m](int r, int c) { return m[4 * c + r]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q[3] = 0.25f * s;
        q[0] = (at(2, 1) - at(1, 2)) / s;
        q[1] = (at(0, 2) - at(2, 0)) / s;
        q[2] = (at(1, 0) - at(0, 1)) / s;
    } else if (at(0, 0) > at(1, 1) && at(0, 0) > at(2, 2)) {
        const float s = std::sqrt(1.0f + at(0, 0) - at(1, 1) - at(2, 2)) * 2.0f;
        q[3] = (at(2, 1) - at(1, 2)) / s;
        q[0] = 0.25f * s;
        q[1] = (at(0, 1) + at(1, 0)) / s;
        q[2] = (at(0, 2) + at(2, 0)) / s;
    } else if (at(1, 1) > at(2, 2)) {
        const float s = std::sqrt(1.0f + at(1, 1) - at(0, 0) - at(2, 2)) * 2.0f;
        q[3] = (at(0, 2) - at(2, 0)) / s;
        q[0] = (at(0, 1) + at(1, 0)) / s;
        q[1] = 0.25f * s;
        q[2] = (at(1, 2) + at(2, 1)) / s;
    } else {
        const float s = std::sqrt(1.0f + at(2, 2) - at(0, 0) - at(1, 1)) * 2.0f;
        q[3] = (at(1, 0) - at(0, 1)) / s;
        q[0] = (at(0, 2) + at(2, 0)) / s;
        q[1] = (at(1, 2) + at(2, 1)) / s;
        q[2] = 0.25f * s;
    }
    QuatNormalize(q);
}

void PoseSlots::LerpSlots(uint32_t a, uint32_t b, uint32_t c, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc) return;
    for (uint32_t i = 0; i < bones; ++i) pose_slot_math::LerpOne(&pa[i], pb[i], pc[i], w, true);
}

void PoseSlots::LerpSlotsMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc || !mask) return;
    for (uint32_t i = 0; i < bones; ++i)
        if (MaskHas(mask, i)) pose_slot_math::LerpOne(&pa[i], pb[i], pc[i], w, true);
}

void PoseSlots::LerpSlotsRootAndRotations(uint32_t a, uint32_t b, uint32_t c, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc) return;
    for (uint32_t i = 0; i < bones; ++i) pose_slot_math::LerpOne(&pa[i], pb[i], pc[i], w, i == 0);
}

// weights runs parallel to list, entry for entry. A bone number past the skeleton is skipped
// together with its weight, while only a negative number ends the loop, so the list must hold one.
void PoseSlots::LerpSlotsWeighted(uint32_t a, uint32_t b, uint32_t c, const int32_t* list, const float* weights) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc || !list) return;
    for (uint32_t k = 0; list[k] >= 0; ++k)
        if (uint32_t(list[k]) < bones) pose_slot_math::LerpOne(&pa[list[k]], pb[list[k]], pc[list[k]], weights[k], true);
}

void PoseSlots::LerpSlotToward(uint32_t a, uint32_t b, const BoneTransform* t, const uint32_t* mask, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b);
    if (!pa || !pb || !t || !mask) return;
    for (uint32_t i = 0; i < bones; ++i)
        if (MaskHas(mask, i)) pose_slot_math::LerpOne(&pa[i], pb[i], t[i], w, true);
}

// Rotations are summed as raw numbers and do not stay unit length: identity plus identity at w = 1
// gives (0, 0, 0, 2). Normalise before using such a slot as a rotation.
void PoseSlots::AddSlots(uint32_t a, uint32_t b, uint32_t c, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc) return;
    for (uint32_t i = 0; i < bones; ++i)
        for (int k = 0; k < 4; ++k) {
            pa[i].translation[k] = pb[i].translation[k] + pc[i].translation[k] * w;
            pa[i].rotation[k] = pb[i].rotation[k] + pc[i].rotation[k] * w;
        }
}

void PoseSlots::AddSlotsMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc || !mask) return;
    for (uint32_t i = 0; i < bones; ++i)
        if (MaskHas(mask, i))
            for (int k = 0; k < 4; ++k) {
                pa[i].translation[k] = pb[i].translation[k] + pc[i].translation[k] * w;
                pa[i].rotation[k] = pb[i].rotation[k] + pc[i].rotation[k] * w;
            }
}

// The result is 1.0 even when a slot is out of range and nothing was written, so it cannot serve
// as a success flag.
float PoseSlots::AddRotation(uint32_t a, uint32_t b, uint32_t c, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc) return 1.0f;
    for (uint32_t i = 0; i < bones; ++i) pose_slot_math::AddRotationOne(&pa[i], pb[i], pc[i], w);
    return 1.0f;
}

float PoseSlots::AddRotationMasked(uint32_t a, uint32_t b, uint32_t c, const uint32_t* mask, float w) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b), *pc = Slot(c);
    if (!pa || !pb || !pc || !mask) return 1.0f;
    for (uint32_t i = 0; i < bones; ++i)
        if (MaskHas(mask, i)) pose_slot_math::AddRotationOne(&pa[i], pb[i], pc[i], w);
    return 1.0f;
}

void PoseSlots::CopyToSlotMasked(uint32_t a, const BoneTransform* t, const uint32_t* mask) const {
    BoneTransform* pa = Slot(a);
    if (!pa || !t || !mask) return;
    for (uint32_t i = 0; i < bones; ++i)
        if (MaskHas(mask, i)) pa[i] = t[i];
}

void PoseSlots::Copy(uint32_t a, uint32_t b) const {
    BoneTransform *pa = Slot(a), *pb = Slot(b);
    if (pa && pb && pa != pb) std::memcpy(pa, pb, sizeof(BoneTransform) * bones);
}

// A slot b out of range arrives as a null pointer, which CopyToSlotMasked turns into no copy.
void PoseSlots::CopyMaskedFrom(uint32_t a, uint32_t b, const uint32_t* mask) const { CopyToSlotMasked(a, Slot(b), mask); }

void PoseSlots::ResetSlot(uint32_t a) const {
    BoneTransform* pa = Slot(a);
    for (uint32_t i = 0; pa && i < bones; ++i) pa[i] = IdentityTransform();
}

// Zeroes the rotations too, which makes the slot a neutral term for AddSlots but not a valid pose;
// ResetSlot gives the identity pose instead.
void PoseSlots::ClearSlot(uint32_t a) const {
    BoneTransform* pa = Slot(a);
    if (pa) std::memset(pa, 0, sizeof(BoneTransform) * bones);
}

// Working within one slot is refused because a bone could be read after its partner had
// overwritten it. With mirror = {0, 2, 1}, bone 1 takes bone 2's transform and bone 2 takes bone
// 1's.
void PoseSlots::MirrorPose(uint32_t dst, uint32_t src, const int32_t* mirror) const {
    BoneTransform *pd = Slot(dst), *ps = Slot(src);
    if (!pd || !ps || pd == ps || !mirror) return;
    for (uint32_t i = 0; i < bones; ++i) {
        // A mirror entry outside the skeleton falls back to the bone itself, which is still
        // reflected.
        const int32_t m = mirror[i] >= 0 && uint32_t(mirror[i]) < bones ? mirror[i] : int32_t(i);
        BoneTransform t = ps[m];
        // Reflecting across x negates the x offset and the turns about y and z, while a turn about
        // x keeps its sense.
        t.translation[0] = -t.translation[0];
        t.rotation[1] = -t.rotation[1];
        t.rotation[2] = -t.rotation[2];
        pd[i] = t;
    }
}

bool MirrorMatrices(float* matrices, uint32_t count, const int32_t* mirror) {
    if (matrices == nullptr || mirror == nullptr || count > kMaxMirrorBones) return false;
    // The whole table is checked before anything is written, so a refusal leaves the matrices as
    // they were.
    for (uint32_t i = 0; i < count; ++i)
        if (mirror[i] < 0 || uint32_t(mirror[i]) >= count) return false;
    // Results gather here because a later bone may still need a matrix that an earlier one would
    // replace. The buffer is 16 KB per thread, and its size is why count is limited to
    // kMaxMirrorBones.
    static thread_local float result[kMaxMirrorBones][16];
    for (uint32_t i = 0; i < count; ++i) {
        const float* m = matrices + 16 * size_t(mirror[i]);
        float q[4];
        // Passing through a quaternion keeps rotation and translation only; scale in the source
        // matrix is not carried over.
        MatrixToQuat(q, m);
        q[1] = -q[1];
        q[2] = -q[2];
        const float t[3] = {-m[12], m[13], m[14]};
        QuatToMatrix(result[i], q, t);
    }
    std::memcpy(matrices, result, sizeof(float) * 16 * count);
    return true;
}

}  // namespace Motion
