/*
 * Advances the pins, balls and rake of a lane in short substeps and resolves their contacts with
 * impulses. Step fixes the order: gravity, then the pair functions, then integration. A pair
 * function clears the shared storage, moves one body a substep ahead to find its contacts, puts
 * that body back and applies impulses at its real state. Those impulses change velocities at once,
 * so a later pair already sees the result of an earlier one and the order of the pairs matters.
 * Because scratch and storage belong to the object, one pair must be finished before the next
 * begins.
 */
#include "src/minigame/07Bowling/bowling_collision.h"

#include <algorithm>
#include <cmath>

#include "src/minigame/07Bowling/bowling_deck_machine.h"
#include "src/minigame/07Bowling/bowling_sandbox.h"

namespace mng_bowling {

namespace {

// Lane-bed sliding friction by the ball's distance down the lane (each bound exclusive); beyond 13 m the
// contact also marks the hook pending.
float LaneBedSlide(float x, bool* hook) {
    *hook = x > 13.0f;
    // A ball at exactly 13 m still gets 0.035 and no hook, while one just past it gets 0.2. The
    // value ends up as the friction impulse itself in ResolveBallContact and is not scaled by the
    // normal impulse there.
    if (x > 13.0f) return 0.2f;
    if (x > 10.0f) return 0.035f;
    if (x > 6.0f) return 0.025f;
    if (x > 3.0f) return 0.02f;
    return 0.015f;
}

// Plane test, then (unless the shape is plane-only) the bounded test; the contact is the last test's.
bool SphereVsStageShape(const CCollision::CSphere& sphere, const CStageShape& shape, CObjColInfo* contact) {
    // A failure in the second test can leave the plane's data in contact, so callers use the
    // record only when the result is true.
    if (!CCollision::SphereVsQuadPlane(sphere, shape.quad, contact)) return false;
    return shape.planeOnly != 0 || CCollision::SphereVsQuadEdges(sphere, shape.quad, contact);
}

// Spheres that just touch count as overlapping.
bool SpheresOverlap(const CCollision::CSphere& a, const CCollision::CSphere& b) {
    return Length3(a.position - b.position) <= a.Radius() + b.Radius();
}

// The bodies of an in-play list, copied so that the walk does not depend on the list while bodies change.
template <typename T, uint32_t N>
uint32_t Snapshot(const shtl::List<T, N>& list, T* (&out)[N]) {
    // Null entries are skipped, so out is filled without gaps and n can be smaller than the list's
    // count. N is deduced from both arguments, so the array must match the list's capacity.
    uint32_t n = 0;
    for (uint32_t i = 0; i < list.Count() && n < N; ++i)
        if (T* v = list.At(i)) out[n++] = v;
    return n;
}

// The frictional part of a contact: the tangent of the relative point velocity after the normal impulse.
struct Tangent {
    // Unit direction against the slip of self relative to other.
    Float4 t;
    // Impulse along t that would bring the slip to a complete stop.
    float needed = 0.0f;
    bool valid = false;
};

// Removes the normal part of the relative velocity and divides the remaining slip speed by the
// summed impulse denominators: a slip of 2 with denominators adding up to 4 needs an impulse of
// 0.5. It has to run after NormalImpulse, whose impulses change the velocities read here.
Tangent FrictionTangent(CObject& self, CObject& other, Float4 point, Float4 n) {
    Tangent out;
    const Float4 v = self.GetPointVelocity(point) - other.GetPointVelocity(point);
    const Float4 vt = v - n * Dot3(n, v);
    const float len2 = Dot3(vt, vt);
    // Written as a negated comparison so that a NaN is turned away together with zero slip, before
    // the division by len.
    if (!(len2 > 0.0f)) return out;
    const float len = std::sqrt(len2);
    out.t = vt * (-1.0f / len);
    const float kt = self.GetImpulseDenominator(point, out.t) + other.GetImpulseDenominator(point, out.t);
    if (!(kt > 0.0f)) return out;
    out.needed = len / kt;
    out.valid = true;
    return out;
}

// The normal impulse of a contact (steps 1-3); 0 when the bodies separate (nothing is applied or written).
float NormalImpulse(CObject& self, CObject& other, Float4 point, Float4 n, float e, CObjColInfo* out, bool* applied) {
    *applied = false;
    // The normal points from other towards self, so a negative vn means that the bodies approach.
    const Float4 vA = self.GetPointVelocity(point);
    const Float4 v = vA - other.GetPointVelocity(point);
    const float vn = Dot3(n, v);
    if (vn >= 0.0f) return 0.0f;
    // Recorded before any impulse is applied, so the record holds the velocities of the impact and
    // not those of the rebound.
    if (out != nullptr) {
        out->relativeVelocity = v;
        out->pointVelocity = vA;
    }
    // Both inertias are brought up to date before the denominators and impulses below are worked
    // out.
    self.UpdateWorldInertia();
    other.UpdateWorldInertia();
    // The impulse reverses the approach speed and scales it by e. With vn = -2, e = 0.9 and
    // denominators adding up to 0.5, jn is 1.9 * 2 / 0.5 = 7.6.
    const float jn =
        -(1.0f + e) * vn / (self.GetImpulseDenominator(point, n) + other.GetImpulseDenominator(point, n));
    // Equal and opposite impulses at the same point keep the pair's total momentum unchanged.
    self.ApplyImpulse(point, n * jn);
    other.ApplyImpulse(point, n * -jn);
    *applied = true;
    return jn;
}

}  // namespace

// Applies the normal impulse first, because its size limits the friction that follows. When the
// bodies are separating it returns early and leaves out untouched.
void ResolveContact(CObject& self, CObject& other, Float4 point, Float4 n, float e, CObjColInfo* out) {
    bool applied = false;
    const float jn = NormalImpulse(self, other, point, n, e, out, &applied);
    if (!applied) return;
    Float4 friction;
    const Tangent tg = FrictionTangent(self, other, point, n);
    if (tg.valid) {
        // Coulomb friction, with the larger coefficient of the two bodies. Given jn = 10 and a
        // static coefficient of 0.5 the limit is 5: a needed impulse of 3 sticks and is applied
        // times the stick factor, while a needed impulse of 8 slides and gets the dynamic
        // coefficient times 10.
        const float staticF = std::max(self.GetStaticFriction(), other.GetStaticFriction());
        const float magnitude = staticF * jn > tg.needed
                                    ? tg.needed * std::max(self.GetStickFactor(), other.GetStickFactor())
                                    : std::max(self.GetDynamicFriction(), other.GetDynamicFriction()) * jn;
        friction = tg.t * magnitude;
        self.ApplyImpulse(point, friction);
        other.ApplyImpulse(point, -friction);
    }
    if (out != nullptr) {
        out->normalImpulse = n * jn;
        out->frictionImpulse = friction;
    }
}

// Makes the same choice between sticking and sliding as ResolveContact, but the caller supplies
// both friction magnitudes. They are applied as they are, so neither grows with the normal impulse
// nor is capped by the impulse needed to stop the slip.
void ResolveBallContact(CObject& self, CObject& other, Float4 point, Float4 n, float e, float slideImpulse,
                        float stickImpulse, CObjColInfo* out) {
    bool applied = false;
    const float jn = NormalImpulse(self, other, point, n, e, out, &applied);
    if (!applied) return;
    Float4 friction;
    const Tangent tg = FrictionTangent(self, other, point, n);
    if (tg.valid) {
        const float staticF = std::max(self.GetStaticFriction(), other.GetStaticFriction());
        friction = tg.t * (tg.needed < staticF * jn ? stickImpulse : slideImpulse);
        self.ApplyImpulse(point, friction);
        other.ApplyImpulse(point, -friction);
    }
    if (out != nullptr) {
        out->normalImpulse = n * jn;
        out->frictionImpulse = friction;
    }
}

// Unused slots hold kCapacity, which Get reduces modulo 60 to record 0, so a lookup past the count
// still stays inside the array.
CCollision_Object::CObjColInfoStorage::CObjColInfoStorage() {
    for (uint32_t& o : order) o = kCapacity;
}

// Clear resets just the count, so the order entry is rewritten here; otherwise the permutation
// left by an earlier sort would survive into the next pair.
bool CCollision_Object::CObjColInfoStorage::Add(const CObjColInfo& record) {
    if (count >= kCapacity) return false;
    records[count] = record;
    order[count] = count;
    ++count;
    return true;
}

void CCollision_Object::CObjColInfoStorage::SortByDepth() {
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = i + 1; j < count; ++j)
            if (records[order[j]].depth > records[order[i]].depth) std::swap(order[i], order[j]);
}

// Saves the body and moves it one substep ahead. Each caller must call RestoreState before it
// resolves anything, also when it leaves early.
void CCollision_Object::Predict(CObject& body) {
    body.ClearSavedState();
    body.SaveState();
    body.Integrate(kCollisionSubstepDt);
}

// Contacts are solved one after another, deepest first. Each sees the velocities left by the
// previous one, so a shallower contact may already be separating and then gets no impulse. The
// outcome is written back into the stored record.
void CCollision_Object::ResolveAll(CObject& a, CObject& b) {
    storage.SortByDepth();
    for (uint32_t i = 0; i < storage.Count(); ++i) {
        CObjColInfo& c = storage.Get(i);
        ResolveContact(a, b, c.point, c.normal, c.restitution, &c);
    }
}

void CCollision_Object::ResolveAllBall(CBowlingBowl& ball, CObject& stageBody) {
    storage.SortByDepth();
    for (uint32_t i = 0; i < storage.Count(); ++i) {
        CObjColInfo& c = storage.Get(i);
        // A positive override carried by the contact wins, as on the lane bed; zero or less falls
        // back to the larger value of the two bodies.
        const float slide = c.slideOverride > 0.0f
                                ? c.slideOverride
                                : std::max(ball.GetDynamicFriction(), stageBody.GetDynamicFriction());
        const float stick =
            c.stickOverride > 0.0f ? c.stickOverride : std::max(ball.GetStickFactor(), stageBody.GetStickFactor());
        ResolveBallContact(ball, stageBody, c.point, c.normal, c.restitution, slide, stick, &c);
    }
}

// Moves just the pin ahead and tests it against the ball where it stands. The bounding sphere
// rejects distant pairs before the pin's separate spheres are updated and tested.
void CCollision_Object::PinVsBall(CBowlingPin& pin, CBowlingBowl& ball) {
    storage.Clear();
    Predict(pin);
    pin.UpdateBounds();
    if (SpheresOverlap(pin.bounds, ball.sphere)) {
        pin.UpdateShapes();
        for (const CPinSphere& s : pin.spheres) {
            if (!SpheresOverlap(s, ball.sphere)) continue;
            scratch = CObjColInfo{};
            CCollision::FillContact(s, &scratch, Unit3(s.position - ball.sphere.position), ball.sphere.position);
            // Several spheres of a pin, or several pins, can touch in one substep; the flag lets
            // the first contact be recorded once.
            if (!(ball.flags & kBallFlagPinTouched)) {
                ball.RecordFirstPinContact();
                ball.flags |= kBallFlagPinTouched;
            }
            pin.pinFlags |= kPinFlagBallTouched;
            scratch.restitution = ball.GetRestitution();
            storage.Add(scratch);
        }
    }
    // The state goes back before the impulses are applied, so they act on the real pose and a
    // restore cannot undo them.
    pin.RestoreState();
    ResolveAll(pin, ball);
}

// Predicts a alone and reads b's spheres as they were last updated. Step calls it for both orders
// of a pair, so each pin takes its turn as a.
void CCollision_Object::PinVsPin(CBowlingPin& a, CBowlingPin& b) {
    storage.Clear();
    // The prediction decides whether a is at rest: a pin that has just been set turning leaves its rest here.
    Predict(a);
    a.UpdateBounds();
    // Only a's rest ends the test. A resting pin hit by a moving one is still resolved in the call
    // where the moving pin is a.
    if (a.pinFlags & kPinFlagAtRest) {
        a.RestoreState();
        return;
    }
    if (SpheresOverlap(a.bounds, b.bounds)) {
        a.UpdateShapes();
        for (const CPinSphere& sa : a.spheres)
            for (const CPinSphere& sb : b.spheres) {
                if (!SpheresOverlap(sa, sb)) continue;
                scratch = CObjColInfo{};
                // The direction runs from b's sphere to a's, which matches the sign NormalImpulse
                // expects: a is pushed away from b.
                CCollision::FillContact(sa, &scratch, Unit3(sa.position - sb.position), sb.position);
                scratch.restitution = kPinPinRestitution;
                storage.Add(scratch);
            }
    }
    a.RestoreState();
    ResolveAll(a, b);
}

void CCollision_Object::PinVsRake(CBowlingPin& pin) {
    storage.Clear();
    Predict(pin);
    pin.UpdateBounds();
    // The board takes part through its plane test alone, without the edge test that bounded stage
    // shapes get. The pin's bounding sphere is tried first, without a record.
    if (CCollision::SphereVsQuadPlane(pin.bounds, rake->board, nullptr)) {
        pin.UpdateShapes();
        for (const CPinSphere& s : pin.spheres) {
            scratch = CObjColInfo{};
            if (!CCollision::SphereVsQuadPlane(s, rake->board, &scratch)) continue;
            scratch.restitution = rake->GetRestitution();
            storage.Add(scratch);
        }
    }
    pin.RestoreState();
    ResolveAll(pin, *rake);
}

void CCollision_Object::PinVsStage(CBowlingPin& pin) {
    storage.Clear();
    Predict(pin);
    pin.UpdateShapes();
    stage->PrepareShapes(pin.bounds);
    for (int32_t i = 0; i < kStageShapes; ++i) {
        CStageShape* shape = stage->GetShape(i);
        // The bounding sphere has to meet a shape before the pin's separate spheres are tried
        // against it.
        if (shape == nullptr || shape->enabled == 0 || !SphereVsStageShape(pin.bounds, *shape, nullptr)) continue;
        for (const CPinSphere& s : pin.spheres) {
            scratch = CObjColInfo{};
            if (!SphereVsStageShape(s, *shape, &scratch)) continue;
            // The pin is switched off while contacts are still being gathered. This contact is
            // nevertheless stored and resolved, and Step still integrates the pin in this substep
            // because it works from its snapshot.
            if (i == kStageShapePitFloor) pin.SetActive(0);
            scratch.restitution =
                (i == kStageShapePitFloor || i == kStageShapePitBack) ? shape->restitution : kPinStageRestitution;
            storage.Add(scratch);
        }
    }
    pin.RestoreState();
    ResolveAll(pin, *stage);
}

void CCollision_Object::BallVsStage(CBowlingBowl& ball) {
    storage.Clear();
    stage->PrepareShapes(ball.sphere);
    Predict(ball);
    for (int32_t i = 0; i < kStageShapes; ++i) {
        CStageShape* shape = stage->GetShape(i);
        if (shape == nullptr || shape->enabled == 0) continue;
        scratch = CObjColInfo{};
        bool hit = false;
        // A plane-only shape counts only while the ball moves into it. Bounded shapes have no such
        // condition here, so they can set flags and touched even for a ball that is leaving;
        // NormalImpulse then applies nothing.
        if (shape->planeOnly != 0) {
            hit = CCollision::IsMovingInto(ball.GetVelocity(), shape->quad.normal) &&
                  CCollision::SphereVsQuadPlane(ball.sphere, shape->quad, &scratch);
        } else {
            hit = SphereVsStageShape(ball.sphere, *shape, &scratch);
        }
        if (!hit) continue;
        if (i == kStageShapeLaneBed) {
            bool hook = false;
            // The position is the predicted one, since the ball is restored after the loop.
            scratch.slideOverride = LaneBedSlide(ball.position.x, &hook);
            if (hook) ball.flags |= kBallFlagHookPending;
        }
        if (!(ball.flags & kBallFlagGutter) && CBowlingStage::IsGutterShape(i)) ball.flags |= kBallFlagGutter;
        if (i == kStageShapePitFloor) ball.SetActive(0);
        shape->touched = 1;
        scratch.restitution = shape->restitution;
        storage.Add(scratch);
    }
    ball.RestoreState();
    if (storage.Count() > 0) ResolveAllBall(ball, *stage);
}

// The storage is emptied before the garden check, so without a garden it does not keep contacts of
// an earlier pair.
void CCollision_Object::BallVsGarden(CBowlingBowl& ball) {
    storage.Clear();
    if (garden == nullptr) return;
    Predict(ball);
    for (const CCollision::CQuad& face : garden->faces) {
        if (!CCollision::IsMovingInto(ball.GetVelocity(), face.normal)) continue;
        scratch = CObjColInfo{};
        if (!CCollision::SphereVsQuadPlane(ball.sphere, face, &scratch)) continue;
        scratch.restitution = garden->GetRestitution();
        storage.Add(scratch);
    }
    ball.RestoreState();
    if (storage.Count() > 0) ResolveAllBall(ball, *garden);
}

void CCollision_Object::PinVsGarden(CBowlingPin& pin) {
    storage.Clear();
    if (garden == nullptr) return;
    Predict(pin);
    pin.UpdateBounds();
    // The pin's spheres are updated at the first face its bounds reach and reused for later faces,
    // as the predicted pose stays the same throughout the loop.
    bool shapesUpdated = false;
    for (const CCollision::CQuad& face : garden->faces) {
        if (!CCollision::SphereVsQuadPlane(pin.bounds, face, nullptr)) continue;
        if (!shapesUpdated) {
            pin.UpdateShapes();
            shapesUpdated = true;
        }
        for (const CPinSphere& s : pin.spheres) {
            scratch = CObjColInfo{};
            if (!CCollision::SphereVsQuadPlane(s, face, &scratch)) continue;
            scratch.restitution = garden->GetRestitution();
            storage.Add(scratch);
        }
    }
    pin.RestoreState();
    ResolveAll(pin, *garden);
}

void CCollision_Object::Step(int32_t substeps) {
    for (int32_t step = 0; step < substeps; ++step) {
        // The snapshots are taken anew in each substep, so changes to the in-play lists take
        // effect from the next one.
        CBowlingPin* pinList[10] = {};
        CBowlingBowl* ballList[10] = {};
        const uint32_t np = pins != nullptr ? Snapshot(pins->inPlay, pinList) : 0;
        const uint32_t nb = balls != nullptr ? Snapshot(balls->inPlay, ballList) : 0;
        // Gravity comes before the pairs, so that contact impulses can answer it within the same
        // substep.
        for (uint32_t k = 0; k < nb; ++k) ballList[k]->ApplyGravity();
        for (uint32_t j = 0; j < np; ++j) pinList[j]->ApplyGravity();
        // PinVsPin does not refresh its second pin, so the shapes of all pins must be current
        // before the pairs start.
        for (uint32_t j = 0; j < np; ++j) {
            pinList[j]->UpdateBounds();
            pinList[j]->UpdateShapes();
        }
        for (uint32_t j = 0; j < np; ++j)
            for (uint32_t k = 0; k < nb; ++k) PinVsBall(*pinList[j], *ballList[k]);
        // Visits ordered pairs, which makes 90 calls for ten pins.
        for (uint32_t j = 0; j < np; ++j)
            for (uint32_t k = 0; k < np; ++k)
                if (k != j) PinVsPin(*pinList[j], *pinList[k]);
        if (rake != nullptr && rake->IsActive() == 1)
            for (uint32_t j = 0; j < np; ++j) PinVsRake(*pinList[j]);
        if (stage != nullptr) {
            for (uint32_t j = 0; j < np; ++j) PinVsStage(*pinList[j]);
            for (uint32_t k = 0; k < nb; ++k) BallVsStage(*ballList[k]);
        }
        // Bodies move only after the pairs are done, so the pairs all start from the same poses.
        for (uint32_t j = 0; j < np; ++j) pinList[j]->Integrate(kCollisionSubstepDt);
        for (uint32_t k = 0; k < nb; ++k) ballList[k]->Integrate(kCollisionSubstepDt);
        if (rake != nullptr) rake->Integrate(kCollisionSubstepDt);
    }
    // The setter takes no part in the contacts. It advances once per call by a step of 1, whatever
    // the number of substeps.
    if (setter != nullptr) setter->Integrate(1.0f);
}

}  // namespace mng_bowling
