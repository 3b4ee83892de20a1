#include "src/minigame/30Bakara/bakara_card.h"

#include <cmath>

namespace mng_bakara {

namespace {

CVector CardAdd(const CVector& a, const CVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
CVector CardSub(const CVector& a, const CVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
CVector CardScale(const CVector& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
// A mark of no frames would divide by zero; every mark is meant to last at least one.
float CardFrames(int32_t frames) { return float(frames < 1 ? 1 : frames); }

bool CardProbeOverlaps(const CVector& at, const CCollision::CSphere& goal) {
    return CCollision::SpheresOverlap(CCollision::MakeSphere(at, kCardProbeRadius), goal);
}

}  // namespace

CVector CardQuatMul(const CVector& a, const CVector& b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

CVector CardSlerp(const CVector& a, const CVector& b, float t) {
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float ad = std::fabs(d);
    float wa = 1.0f - t, wb = t;
    if (ad < kSlerpLinearDot) {
        const float s = std::sqrt(1.0f - d * d);
        const float w = std::atan2(s, ad);
        wa = std::sin((1.0f - t) * w) / s;
        wb = std::sin(t * w) / s;
    }
    // Opposite signs name the same turn the short way round.
    if (d < 0.0f) wb = -wb;
    return CardAdd(CardScale(a, wa), CardScale(b, wb));
}

bool CardMark::HasArrived(const CVector& at) const {
    return CardProbeOverlaps(at, CCollision::MakeSphere(position, arrivalRadius));
}

bool CardMark::HasArrivedRelative(const CVector& at, const CVector& start) const {
    return CardProbeOverlaps(at, CCollision::MakeSphere(CardAdd(position, start), arrivalRadius));
}

void CardMark::Finish(CBKCard& card) const {
    card.position = relative != 0 ? CardAdd(position, card.position) : position;
    card.velocity = {};
    card.rotation = rotation;
}

void CardMark::FinishRelative(CBKCard& card, const CVector& start) const {
    card.position = CardAdd(position, start);
    card.velocity = {};
    card.rotation = rotation;
}

void CardMark::FinishOpen(CBKCard& card) const {
    card.velocity = {};
    card.rotation = rotation;
}

CBKCard::CBKCard(int32_t meshId) : faceMeshId(meshId) {}

void CBKCard::Reset() {
    rotation = kCardQuatIdentity;
    position = velocity = angularVelocity = {};
    tag = 0;
    shown = 0;
    shadow = 0;
    pivot = {};
    revealed = 0;
    state = kCardIdle;
    current = nullptr;
    t = step = 0.0f;
    startRotation = targetRotation = kCardQuatIdentity;
    for (const CardMark*& m : queue) m = nullptr;
    readIndex = writeIndex = count = 0;
    lastMark = returnMark = -1;
    hidden = 0;
}

bool CBKCard::PushMark(const CardMark* mark) {
    if (mark == nullptr || count >= kCardMarkRing) return false;
    queue[writeIndex] = mark;
    writeIndex = (writeIndex + 1) % kCardMarkRing;
    ++count;
    return true;
}

void CBKCard::Update() {
    if (state != kCardDealing) return;
    if (current != nullptr) {
        if (current->kind == kCardMarkMove)
            MoveStep();
        else if (current->kind == kCardMarkOpen)
            OpenStep();
        return;
    }
    if (count == 0) {
        state = kCardIdle;
        return;
    }
    const CardMark* m = queue[readIndex];
    queue[readIndex] = nullptr;
    readIndex = (readIndex + 1) % kCardMarkRing;
    --count;
    if (m == nullptr) return;
    if (m->kind == kCardMarkMove) {
        current = m;
        StartMove(*m);
    } else if (m->kind == kCardMarkOpen) {
        current = m;
        StartOpen(*m);
    }
}

void CBKCard::Integrate() {
    position = CardAdd(position, velocity);
    // A spin turns the rotation on the left; cards are never given one, but the object integrates it.
    const float len = std::sqrt(angularVelocity.x * angularVelocity.x + angularVelocity.y * angularVelocity.y +
                                angularVelocity.z * angularVelocity.z);
    if (len > 1e-4f) {
        const float h = len * 0.5f;
        const float s = std::sin(h) / len;
        const CVector spin{angularVelocity.x * s, angularVelocity.y * s, angularVelocity.z * s, std::cos(h)};
        CVector r = CardQuatMul(spin, rotation);
        const float n = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        if (n > 0.0f) r = CardScale(r, 1.0f / n);
        rotation = r;
    }
}

void CBKCard::RotationStep() {
    t += step;
    if (t > 1.0f) {
        t = 1.0f;
        step = 0.0f;
    }
    rotation = CardSlerp(startRotation, targetRotation, t);
}

void CBKCard::StartMove(const CardMark& m) {
    startRotation = rotation;
    t = step = 0.0f;
    targetRotation = m.rotation;
    CVector target = m.position;
    if (m.relative != 0) {
        savedStart = position;
        target = CardAdd(position, m.position);
    }
    const float frames = CardFrames(m.frames);
    velocity = CardScale(CardSub(target, position), 1.0f / frames);
    step = 1.0f / frames;
}

void CBKCard::StartOpen(const CardMark& m) {
    startRotation = rotation;
    t = step = 0.0f;
    targetRotation = m.rotation;
    SetPivot(m.position);
    const float frames = CardFrames(m.frames);
    if (m.lift != 0) {
        liftTarget = CardAdd(position, CardScale(m.position, 2.0f));
        velocity = CardScale(CardSub(liftTarget, position), 1.0f / frames);
    }
    step = 1.0f / frames;
}

void CBKCard::MoveStep() {
    const CardMark& m = *current;
    Integrate();
    RotationStep();
    const bool arrived = m.relative != 0 ? m.HasArrivedRelative(position, savedStart) : m.HasArrived(position);
    if (!arrived) return;
    if (m.relative != 0)
        m.FinishRelative(*this, savedStart);
    else
        m.Finish(*this);
    savedStart = {};
    lastMark = m.id;
    current = nullptr;
}

void CBKCard::OpenStep() {
    const CardMark& m = *current;
    Integrate();
    RotationStep();
    if (m.lift != 0) {
        if (!CardProbeOverlaps(position, CCollision::MakeSphere(liftTarget, kCardProbeRadius))) return;
        position = CardSub(liftTarget, CardScale(m.position, 2.0f));
        pivot = {};
        liftTarget = {};
    } else if (t < 1.0f) {
        return;
    }
    m.FinishOpen(*this);
    current = nullptr;
    revealed = 1;
}

void CBKCard::UpdateDrawMatrix() {
    const CVector& q = rotation;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    const float r[9] = {1 - 2 * (yy + zz), 2 * (xy + wz),     2 * (xz - wy),  //
                        2 * (xy - wz),     1 - 2 * (xx + zz), 2 * (yz + wx),  //
                        2 * (xz + wy),     2 * (yz - wx),     1 - 2 * (xx + yy)};
    for (int i = 0; i < 3; ++i) {
        world[i * 4 + 0] = r[i * 3 + 0];
        world[i * 4 + 1] = r[i * 3 + 1];
        world[i * 4 + 2] = r[i * 3 + 2];
        world[i * 4 + 3] = 0.0f;
    }
    // Turning about position + pivot: the pivot point stays where it is, the rest turns round it.
    const CVector c = CardAdd(position, pivot);
    const float px = -pivot.x, py = -pivot.y, pz = -pivot.z;
    world[12] = c.x + px * r[0] + py * r[3] + pz * r[6];
    world[13] = c.y + px * r[1] + py * r[4] + pz * r[7];
    world[14] = c.z + px * r[2] + py * r[5] + pz * r[8];
    world[15] = 1.0f;
    // The interpolation starts from the start rotation every frame.
    if (current != nullptr && (current->kind == kCardMarkMove || current->kind == kCardMarkOpen))
        rotation = startRotation;
}

}  // namespace mng_bakara
