/*
 * Moves bowling pins as rigid bodies and tracks which of a lane's pins still stand. A pin keeps
 * its shape in a frame whose origin is its base, while the body's position is its centre of mass;
 * after a move, UpdateBounds and UpdateShapes carry the shape into the world. The fallen tests
 * read the axis that UpdateShapes wrote, so shapes must be current before pins are judged. In the
 * set, bit i of standingMask stands for pins[i], and the inPlay and retired lists borrow pointers
 * that DestroyPins frees.
 */
#include "src/minigame/07Bowling/bowling_pin.h"

#include <cmath>

#include "src/minigame/07Bowling/bowling_sound.h"

namespace mng_bowling {

namespace {

struct PinSphereRow {
    Float4 centre;
    float radius;
    // Height of the centre as a share of kPinHeight, e.g. 0.044 / 0.382 = 0.115183; UpdateShapes
    // uses it to place the sphere along the world axis.
    float fraction;
};

// The first four rows are the foot spheres, and their order must match footOffsets in
// UpdateShapes; the rest lie on the axis.
constexpr PinSphereRow kPinSphereRows[kPinSpheres] = {
    {{-0.016f, 0.016f, 0.016f, 0}, 0.016f, 0.041885f}, {{0.016f, 0.016f, 0.016f, 0}, 0.016f, 0.041885f},
    {{-0.016f, 0.016f, -0.016f, 0}, 0.016f, 0.041885f}, {{0.016f, 0.016f, -0.016f, 0}, 0.016f, 0.041885f},
    {{0, 0.044f, 0, 0}, 0.0441f, 0.115183f},            {{0, 0.114f, 0, 0}, 0.064f, 0.298429f},
    {{0, 0.165f, 0, 0}, 0.054f, 0.431937f},             {{0, 0.215f, 0, 0}, 0.030f, 0.562827f},
    {{0, 0.255f, 0, 0}, 0.025f, 0.667539f},             {{0, 0.285f, 0, 0}, 0.025f, 0.746073f},
    {{0, 0.314f, 0, 0}, 0.032f, 0.821990f},             {{0, 0.348f, 0, 0}, 0.034f, 0.910995f},
};

// Inertia per unit of mass; the constructor multiplies it by the body's mass. The small middle
// term makes a pin far easier to spin about its own axis than to tip.
constexpr float kPinInertiaRows[3][3] = {
    {0.00844327f, -3.33454e-9f, -5.65325e-11f},
    {-3.33454e-9f, 0.00119835f, -1.38224e-9f},
    {-5.65325e-11f, -1.38224e-9f, 0.00844327f},
};

void InitPinSphere(CPinSphere& s, Float4 local, float radius) {
    CCollision::InitSphere(s, kShapeSphere, radius, local);
    s.local = local;
}

}  // namespace

CBowlingPin::CBowlingPin(int32_t idx, int32_t modelId) : CGeometryObject(modelId, kBowlingMaterialPin), index(idx) {
    centreOfMassOffset = Float4{4.5633e-9f, 0.148796f, 1.4581e-7f, 0};
    position = centreOfMassOffset;
    axis.kind = kShapeSegment;
    axis.localBottom = Float4{0, 0, 0, 0};
    axis.localTop = Float4{0, 0.381f, 0, 0};
    axis.a = axis.localBottom;
    axis.b = axis.localTop;
    feet[0] = Float4{-0.016f, 0, 0.016f, 0};
    feet[1] = Float4{0.016f, 0, 0.016f, 0};
    InitPinSphere(bounds, Float4{0, 0.19f, 0, 0}, 0.2f);
    for (int32_t i = 0; i < kPinSpheres; ++i) {
        InitPinSphere(spheres[i], kPinSphereRows[i].centre, kPinSphereRows[i].radius);
        fractions[i] = kPinSphereRows[i].fraction;
    }
    // Saved copies start equal to the live shapes, so they hold valid spheres before the first
    // SaveState.
    savedBounds = bounds;
    for (int32_t i = 0; i < kPinSpheres; ++i) savedSpheres[i] = spheres[i];
    // Mat44{} is the identity, so the fourth row and column stay valid while the loop fills only
    // the 3 x 3 part.
    localInertia = Mat44{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) localInertia.m[r][c] = mass * kPinInertiaRows[r][c];
    InvertInertia(localInverseInertia, localInertia);
}

void CBowlingPin::Integrate(float dt) {
    position = position + velocity * dt;
    // Without noticeable spin the orientation is left alone. The rest flag is set only if the pin
    // is also nearly still; one that slides without turning keeps the flag it had.
    if (!(Dot3(angularVelocity, angularVelocity) > 1e-8f)) {
        if (Dot3(velocity, velocity) < 1e-8f) pinFlags |= kPinFlagAtRest;
        return;
    }
    pinFlags &= ~kPinFlagAtRest;
    const float len = Length3(angularVelocity);
    // Scales the stored spin down to the limit and keeps its direction: at twice kPinMaxSpin the
    // factor is 0.5.
    if (len > kPinMaxSpin) angularVelocity = angularVelocity * (kPinMaxSpin / len);
    TurnOrientation(angularVelocity, dt);
}

void CBowlingPin::ClearSavedState() {
    CObject::ClearSavedState();
    savedBounds.position = Float4{};
    savedBounds.radius = Float4{1, 1, 1, 1};
    for (CPinSphere& s : savedSpheres) {
        s.position = Float4{};
        s.radius = Float4{1, 1, 1, 1};
    }
}

// The axis is not part of the saved state, so after RestoreState it keeps its old end points until
// UpdateShapes runs.
void CBowlingPin::SaveState() {
    CObject::SaveState();
    savedBounds = bounds;
    for (int32_t i = 0; i < kPinSpheres; ++i) savedSpheres[i] = spheres[i];
}

void CBowlingPin::RestoreState() {
    CObject::RestoreState();
    bounds = savedBounds;
    for (int32_t i = 0; i < kPinSpheres; ++i) spheres[i] = savedSpheres[i];
}

void CBowlingPin::Deactivate() {
    CGeometryObject::Deactivate();
    pinFlags = 0;
}

// Unlike GetPosition, which returns the centre of mass, this takes the base, so passing one to the
// other would lift the pin by about 0.149. The offset is not rotated, which fits an upright pin.
void CBowlingPin::SetPosition(Float4 basePoint) { position = basePoint + centreOfMassOffset; }

void CBowlingPin::UpdateBounds() {
    // Local points are measured from the base, so the centre of mass is subtracted before turning:
    // upright, the bounding centre lies 0.19 - 0.1488 = 0.0412 above position.
    bounds.position = position + QuatRotate(orientation, bounds.local - centreOfMassOffset);
}

void CBowlingPin::UpdateShapes() {
    axis.a = position + QuatRotate(orientation, axis.localBottom - centreOfMassOffset);
    axis.b = position + QuatRotate(orientation, axis.localTop - centreOfMassOffset);
    const Float4 d = axis.b - axis.a;
    const Float4 f0 = QuatRotate(orientation, feet[0]);
    const Float4 f1 = QuatRotate(orientation, feet[1]);
    // The feet sit in opposite pairs, so two rotated offsets and their negatives give all four.
    const Float4 footOffsets[4] = {f0, f1, -f1, -f0};
    for (int32_t i = 0; i < kPinSpheres; ++i) {
        Float4 c = axis.a + d * fractions[i];
        if (i < 4) c = c + footOffsets[i];
        spheres[i].position = c;
    }
}

float CBowlingPin::UpComponent() const { return Unit3(axis.b - axis.a).y; }

CBowlingPinSet::~CBowlingPinSet() {
    inPlay.Clear();
    retired.Clear();
}

int32_t CBowlingPinSet::CreatePins(int32_t playerLane) {
    for (int32_t i = 0; i < kPins; ++i) {
        auto* pin = new CBowlingPin(pinCount, playerLane ? 0 : 11);
        RegisterBowlingBody(*pin, "mng_bowling::CBowlingPin");
        pins[i] = pin;
        ++pinCount;
    }
    inPlay.SetUnique(1);
    return 1;
}

void CBowlingPinSet::DrawAll() {
    for (CBowlingPin* p : pins)
        if (p != nullptr) p->Draw();
}

void CBowlingPinSet::DestroyPins() {
    // The lists hold plain pointers to the pins, so they are emptied before any pin is deleted.
    inPlay.Clear();
    retired.Clear();
    for (CBowlingPin*& p : pins) {
        if (p == nullptr) continue;
        p->ReleaseAttachments();
        UnregisterBowlingBody(*p);
        delete p;
        p = nullptr;
    }
}

void CBowlingPinSet::HideAll() {
    for (CBowlingPin* p : pins)
        if (p != nullptr) p->SetGeometryShown(0);
}

// Leaves inPlay empty even for the pins it shows; ActivateStandingPins is what fills the list.
void CBowlingPinSet::SetStandingMask(uint32_t mask) {
    standingMask = mask;
    inPlay.Clear();
    for (int32_t i = 0; i < kPins; ++i) {
        CBowlingPin* p = pins[i];
        if (p == nullptr) continue;
        p->Deactivate();
        p->ResetMotion();
        if (mask & (1u << i)) {
            p->SetActive(1);
            p->SetGeometryEnabled(1);
            p->SetGeometryShown(1);
        }
    }
}

void CBowlingPinSet::ActivateStandingPins() {
    for (int32_t i = 0; i < kPins; ++i) {
        CBowlingPin* p = pins[i];
        if (p == nullptr) continue;
        p->Deactivate();
        if (standingMask & (1u << i)) {
            p->SetActive(1);
            p->SetGeometryEnabled(1);
            p->SetGeometryShown(1);
            inPlay.PushBack(p);
        }
    }
}

void CBowlingPinSet::HideFallenPins() {
    for (int32_t i = 0; i < kPins; ++i) {
        CBowlingPin* p = pins[i];
        if (p == nullptr || (standingMask & (1u << i))) continue;
        p->SetActive(0);
        p->SetGeometryEnabled(0);
        p->SetGeometryShown(0);
    }
}

// Clears the bits of pins that have tipped, gone inactive or left the deck, and returns only those
// newly taken: if two of ten fall, the first call gives 2 and a repeat gives 0.
int32_t CBowlingPinSet::UpdateFallenMask(const CCollision::CQuad& deck) {
    int32_t taken = 0;
    for (int32_t i = 0; i < kPins; ++i) {
        CBowlingPin* p = pins[i];
        if (p == nullptr || !(standingMask & (1u << i))) continue;
        const bool down = p->UpComponent() < kPinStandingUp || p->IsActive() == 0 ||
                          !CCollision::PointOverQuad(p->bounds.position, deck, nullptr, nullptr);
        if (!down) continue;
        standingMask &= ~(1u << i);
        ++taken;
    }
    return taken;
}

// Leaves the mask unchanged and ignores the deck, so a pin standing upright beyond it is not
// counted here.
int32_t CBowlingPinSet::CountFallen() {
    int32_t fallen = 0;
    for (int32_t i = 0; i < kPins; ++i) {
        CBowlingPin* p = pins[i];
        if (p == nullptr || !(standingMask & (1u << i))) continue;
        if (p->UpComponent() < kPinStandingUp || p->IsActive() == 0) ++fallen;
    }
    return fallen;
}

void CBowlingPinSet::PruneInactive() {
    // Pins are gathered first and removed afterwards, because removing while walking inPlay by
    // index could skip entries.
    retired.Clear();
    for (uint32_t i = 0; i < inPlay.Count(); ++i)
        if (CBowlingPin* p = inPlay.At(i); p != nullptr && p->IsActive() == 0) retired.PushBack(p);
    for (uint32_t i = 0; i < retired.Count(); ++i) inPlay.Remove(retired.At(i));
}

int32_t CBowlingPinSet::PlayPinHitCue(CBowlingBowl* ball) {
    if (ball == nullptr || !(ball->flags & kBallFlagPinTouched) || (cueFlags & 1u)) return -1;
    // Set before the cue is chosen, so one is picked at most once until ResetCueFlag.
    cueFlags |= 1u;
    Float4 direction = Unit3(ball->firstPinContactVelocity);
    // Flattened after normalising and not rescaled, so a sloping contact velocity gives a path a
    // little shorter than 5.
    direction.y = 0.0f;
    CCollision::CSegment path;
    CCollision::InitTwoVectors(path, kShapeSegment, ball->position, ball->position + direction * 5.0f);
    // 0.064 is the radius of the widest pin sphere. Each pin is reduced to a point at the ball's
    // height, so its width has to be added to the ball's radius.
    const float reach = ball->sphere.Radius() + 0.064f;
    int32_t count = 0;
    for (uint32_t i = 0; i < inPlay.Count(); ++i) {
        CBowlingPin* p = inPlay.At(i);
        if (p == nullptr) continue;
        CCollision::CSphere probe;
        Float4 at = p->position;
        at.y = ball->position.y;
        CCollision::InitSphere(probe, kShapeSphere, 0.0f, at);
        if (CCollision::SphereNearSegment(reach, path, probe)) ++count;
    }
    // Counts of 0 to 3 pins near the path give cue 10, exactly 4 gives 11, and 5 or more give 12.
    const int32_t cue = count <= 3 ? 10 : count == 4 ? 11 : 12;
    if (CBowlingSoundManager* snd = CBowlingSoundManager::Get()) snd->PlaySe(cue);
    return cue;
}

}  // namespace mng_bowling
