/*
 * Runs a card through a ring of marks, one at a time: place marks move and turn it, open marks
 * turn it about a pivot and reveal it. While the card is dealing, Update takes the next mark, and
 * StartMove or StartOpen derives the rotation step and any travel velocity from its frame count.
 * MoveStep or OpenStep then runs on later updates until arrival and clears `current`. Finding the
 * ring empty with no current mark sets the card idle.
 */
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

CVector CardSlerp(const CVector& a, const CVector& b, float t) {
    const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    const float ad = std::fabs(d);
    float wa = 1.0f - t, wb = t;
    // Nearly equal rotations keep the linear weights, because the sine they would be divided by
    // approaches zero. For a dot of 0 and t = 0.5, the angle is a quarter turn and both weights
    // come to about 0.707.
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

CBKCard::CBKCard(int32_t meshId) : CGeometryObject(meshId) {}

void CBKCard::Reset() {
    ResetMotion();
    CGeometryObject::ClearTag();
    revealed = 0;
    state = kCardIdle;
    current = nullptr;
    t = step = 0.0f;
    startRotation = targetRotation = kCardQuatIdentity;
    for (const CMark*& m : queue) m = nullptr;
    readIndex = writeIndex = count = 0;
    lastMark = returnMark = -1;
    hidden = 0;
}

// The ring keeps only the pointer, so a mark must outlive its turn in the queue. Null or a full
// ring is refused with false, and pushing does not start the card, since Update ignores the ring
// unless the state is kCardDealing.
bool CBKCard::PushMark(const CMark* mark) {
    if (mark == nullptr || count >= kCardMarkRing) return false;
    queue[writeIndex] = mark;
    writeIndex = (writeIndex + 1) % kCardMarkRing;
    ++count;
    return true;
}

void CBKCard::Update() {
    if (state != kCardDealing) return;
    if (current != nullptr) {
        if (current->kind == kMarkPlace)
            MoveStep();
        else if (current->kind == kMarkOpen)
            OpenStep();
        return;
    }
    if (count == 0) {
        state = kCardIdle;
        return;
    }
    const CMark* m = queue[readIndex];
    queue[readIndex] = nullptr;
    readIndex = (readIndex + 1) % kCardMarkRing;
    --count;
    if (m == nullptr) return;
    if (m->kind == kMarkPlace) {
        current = m;
        StartMove(static_cast<const CMoveMark&>(*m));
    } else if (m->kind == kMarkOpen) {
        current = m;
        StartOpen(static_cast<const COpenMark&>(*m));
    }
    // A mark of any other kind has no motion to run: made current it would never arrive and the card would
    // wait mid-deal for ever, so it is dropped.
}

void CBKCard::RotationStep() {
    t += step;
    // With 4 frames t runs 0.25, 0.5, 0.75, 1. Any further step is clamped, so a card still
    // travelling holds its target rotation.
    if (t > 1.0f) {
        t = 1.0f;
        step = 0.0f;
    }
    rotation = CardSlerp(startRotation, targetRotation, t);
}

void CBKCard::StartMove(const CMoveMark& m) {
    startRotation = rotation;
    t = step = 0.0f;
    targetRotation = m.GetRotation();
    CVector target = m.GetPosition();
    if (m.relative != 0) {
        // A relative mark gives an offset, so the starting position is kept for MoveStep to judge
        // arrival against.
        savedStart = position;
        target = CardAdd(position, m.GetPosition());
    }
    const float frames = CardFrames(m.frames);
    // Travel is spread evenly: 0.6 units over 30 frames is 0.02 per update.
    velocity = CardScale(CardSub(target, position), 1.0f / frames);
    step = 1.0f / frames;
}

void CBKCard::StartOpen(const COpenMark& m) {
    startRotation = rotation;
    t = step = 0.0f;
    targetRotation = m.GetRotation();
    SetPivot(m.GetPosition());
    const float frames = CardFrames(m.frames);
    if (m.lift != 0) {
        // The mark's position serves here as an offset for the pivot, and the lift goes twice that
        // far: an offset of 0.05 upwards raises the card by 0.1.
        liftTarget = CardAdd(position, CardScale(m.GetPosition(), 2.0f));
        velocity = CardScale(CardSub(liftTarget, position), 1.0f / frames);
    }
    step = 1.0f / frames;
}

void CBKCard::MoveStep() {
    const CMoveMark& m = static_cast<const CMoveMark&>(*current);
    Integrate();
    RotationStep();
    // Arrival is decided by position, not by t, so the move may end before or after the rotation
    // completes.
    const bool arrived = m.relative != 0 ? m.HasArrivedRelative(position, savedStart) : m.HasArrived(position);
    if (!arrived) return;
    if (m.relative != 0)
        m.FinishRelative(*this, savedStart);
    else
        m.Finish(*this);
    // Cleared only now, because FinishRelative still needs the start.
    savedStart = {};
    lastMark = m.number;
    current = nullptr;
}

void CBKCard::OpenStep() {
    const COpenMark& m = static_cast<const COpenMark&>(*current);
    Integrate();
    RotationStep();
    if (m.lift != 0) {
        if (!CardProbeOverlaps(position, CCollision::MakeSphere(liftTarget, kCardProbeRadius))) return;
        // Taking the doubled offset off again puts the card back where the opening began, whatever
        // small distance the overlap test left.
        position = CardSub(liftTarget, CardScale(m.GetPosition(), 2.0f));
        pivot = {};
        liftTarget = {};
    } else if (t < 1.0f) {
        return;
    }
    m.Finish(*this);
    current = nullptr;
    revealed = 1;
}

void CBKCard::UpdateDrawMatrix() {
    CGeometryObject::UpdateDrawMatrix();
    // The base call runs first, while `rotation` holds the interpolated value. Afterwards the
    // start rotation is put back until the mark is finished; RotationStep works from startRotation
    // and t, so no progress is lost.
    if (current != nullptr && (current->kind == kMarkPlace || current->kind == kMarkOpen)) rotation = startRotation;
}

}  // namespace mng_bakara
