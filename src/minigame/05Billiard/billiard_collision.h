// The collision shapes of the billiard table and the balls, the contact record a test fills, and the small
// routines that turn a contact into ball motion. Nothing here keeps state between calls: each operation
// reads its arguments and writes only the contact record or the balls it is given. There is no swept test:
// a moving ball is tested where it stands after each movement sub-step.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace mng_billiard {

// A 4-lane single-precision vector; dot products, lengths and cross products use x, y and z only.
struct BVec4 {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    constexpr BVec4() = default;
    constexpr BVec4(float x_, float y_, float z_, float w_ = 0.0f) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr BVec4 Splat(float v) { return {v, v, v, v}; }
};
inline BVec4 operator+(BVec4 a, BVec4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline BVec4 operator-(BVec4 a, BVec4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline BVec4 operator-(BVec4 a) { return {-a.x, -a.y, -a.z, -a.w}; }
inline BVec4 operator*(BVec4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline BVec4 operator*(float s, BVec4 a) { return a * s; }
inline BVec4& operator+=(BVec4& a, BVec4 b) { return a = a + b; }
inline BVec4& operator-=(BVec4& a, BVec4 b) { return a = a - b; }
inline float Dot3(BVec4 a, BVec4 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline BVec4 Cross3(BVec4 a, BVec4 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f}; }
inline float Length3(BVec4 a) { return std::sqrt(Dot3(a, a)); }

constexpr float kBilliardEps = 1.1920929e-7f;  // 2^-23
constexpr float kBilliardTouch = 1.5258789e-5f; // 2^-16

// Normalises with a reciprocal square root refined by one Newton step (y = y * 0.5 * (3 - x * y^2)).
BVec4 BilliardRefinedNormalise(BVec4 v);

namespace CBilliardCollision {

class CPlane;
class CSphere;

// Shape kinds.
constexpr uint8_t kShapePlane = 0, kShapePoint = 1, kShapeSphere = 2, kShapeSegment = 3, kShapeCircle = 4,
                  kShapeTriangle = 5, kShapeQuadrangle = 6, kShapeHatch = 7;

class CShape {
public:
    virtual ~CShape() = default;
    // True when the ball's sphere overlaps the shape; with a contact record a hit fills it.
    virtual bool Collide(CPlane* contact, const CSphere& ball) const = 0;
    // Distance from p to the shape, in all four lanes.
    virtual BVec4 Distance(BVec4 p) const = 0;

    uint8_t kind = 0;
    uint8_t part = 0;  // surface class the response and the rules read (1 = cushion)
    float restitution = 1.0f;
    float friction = 0.0f;
    float deceleration = 0.0f;
    int32_t index = 0;

    // The part, friction, deceleration and index of `from` (a temporary standing for it).
    void TakeSurfaceOf(const CShape& from, float withRestitution) {
        part = from.part;
        friction = from.friction;
        deceleration = from.deceleration;
        index = from.index;
        restitution = withRestitution;
    }

protected:
    CShape() = default;
    CShape(const CShape&) = default;
    CShape& operator=(const CShape&) = default;
};

class CPlane final : public CShape {
public:
    CPlane() { kind = kShapePlane; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 normal;  // unit, pointing from the surface towards the ball's centre in a contact
    BVec4 point;
};

class CPoint : public CShape {
public:
    CPoint() { kind = kShapePoint; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 position;
};

class CSphere : public CPoint {
public:
    CSphere() { kind = kShapeSphere; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 radius;
};

class CSegment final : public CShape {
public:
    CSegment() { kind = kShapeSegment; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 a, b, radius;
    int32_t capA = 0, capB = 0;
    float capRestitution = 0.0f;
};

class CCircle final : public CShape {
public:
    CCircle() { kind = kShapeCircle; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    // The rim point nearest p at the height of the centre.
    BVec4 ClosestPoint(BVec4 p) const;
    BVec4 centre, radius, unused;
};

class CTriangle final : public CShape {
public:
    CTriangle() { kind = kShapeTriangle; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 vertex0, vertex1, vertex2;
    int32_t edge0 = 0, edge1 = 0, edge2 = 0;  // V0-V1, V1-V2, V2-V0
    float vertexRestitution = 0.0f, edgeRestitution = 0.0f;
};

class CQuadrangle final : public CShape {
public:
    CQuadrangle() { kind = kShapeQuadrangle; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    // The two halves split along the diagonal C0-C2 (the diagonal is never an edge).
    CTriangle Half(int32_t which) const;
    BVec4 corner0, corner1, corner2, corner3;
    int32_t edge0 = 0, edge1 = 0, edge2 = 0, edge3 = 0;
    float vertexRestitution = -1.0f, edgeRestitution = -1.0f;
};

class CCylinder final : public CShape {
public:
    CCylinder() { kind = kShapeSegment; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    BVec4 ClosestPoint(BVec4 p) const;
    BVec4 base, radius;
    float height = 0.0f;
    int32_t clampBottom = 0, clampTop = 0;
};

class CHatch final : public CShape {
public:
    CHatch() { kind = kShapeHatch; }
    bool Collide(CPlane* contact, const CSphere& ball) const override;
    BVec4 Distance(BVec4 p) const override;
    bool OverHole(BVec4 p) const;
    CCircle Rim() const;
    CQuadrangle Plate() const;
    BVec4 centre, radius;
    uint64_t unused = 0;
    int32_t edgeFlags = 0;
    float rimRestitution = 0.0f;
};

// (q - p) x (r - p) normalised, or zero when its length is not above EPS.
BVec4 TriangleNormal(BVec4 p, BVec4 q, BVec4 r);
// Whether the segment a-b of `segment` crosses the face (the cue-clearance test).
bool SegmentCrossesTriangle(const CTriangle& face, const CSegment& segment);
bool SegmentCrossesQuadrangle(const CQuadrangle& face, const CSegment& segment);
// Distance of the ball's centre minus its radius.
inline BVec4 DistanceToBall(const CShape& shape, const CSphere& ball) {
    return shape.Distance(ball.position) - ball.radius;
}

}  // namespace CBilliardCollision

namespace CBilliardDebugDraw {

// A debugging shape drawn as an arrow from its origin along its vector; it never collides.
class CArrow final : public CBilliardCollision::CShape {
public:
    bool Collide(CBilliardCollision::CPlane*, const CBilliardCollision::CSphere&) const override { return false; }
    BVec4 Distance(BVec4) const override { return {}; }
    // The debug view draws nothing in this build.
    void Draw() const {}
    BVec4 origin, vector;
};

}  // namespace CBilliardDebugDraw

// A ball of the table: a sphere shape with the motion, spin and per-shot records the physics and the rules
// keep.
class CBilliardBall : public CBilliardCollision::CSphere {
public:
    CBilliardBall() {
        kind = CBilliardCollision::kShapeSphere;
        restitution = 1.0f;
    }
    CBilliardBall(const CBilliardBall&) = default;
    CBilliardBall& operator=(const CBilliardBall&) = default;

    static constexpr uint8_t kComboTarget = 0x01, kCaromDone = 0x02, kComboCarrier = 0x04,
                             kTouchedTableShape = 0x08, kInPlay = 0x10, kPocketed = 0x20, kCueBall = 0x40,
                             kCrossedCentre = 0x80;
    static constexpr uint8_t kEventDropSound = 0x01, kEventCameraTracked = 0x02, kEventLinerContact = 0x04,
                             kEventFourBall = 0x08;

    bool Has(uint8_t bit) const { return (StateFlags & bit) != 0; }
    void Set(uint8_t bit) { StateFlags = uint8_t(StateFlags | bit); }
    void Clear(uint8_t bit) { StateFlags = uint8_t(StateFlags & ~bit); }
    // Not in play, pocketed more than 120 calls ago, off the table more than 300 calls, or at rest.
    bool IsSettled() const;
    // Whether the ball lies off the table (a pocketed ball never does).
    bool IsOffTable() const;
    // Clears motion, spins and the per-shot records and turns the model to its rack pose; the position and
    // the radius stay.
    void Reset();

    BVec4& Position() { return position; }
    const BVec4& Position() const { return position; }

    BVec4 Velocity;
    BVec4 StartPosition;
    uint8_t Number = 0;
    uint8_t CornerZone = 255;
    uint8_t StateFlags = 0;
    uint8_t EventFlags = 0;
    uint8_t PocketNumber = 0;
    BVec4 Spin;
    float SpinMagnitude = 0.0f;
    uint16_t SpinDecaySteps = 0;
    BVec4 English;
    float EnglishMagnitude = 0.0f;
    uint16_t EnglishDecaySteps = 0;
    int32_t FramesPocketed = 0;
    int32_t FramesOffTable = 0;
    uint8_t ContactCounts[16] = {};
    uint8_t RailContacts = 0;
    uint8_t FirstBallHit = 16;
    uint8_t LastBallHit = 16;
    uint8_t RailSoundCooldown = 0;
    BVec4 Orientation{0.0f, 0.0f, 0.0f, 1.0f};
    BVec4 RestPosition;
};

// Pushes a penetrating ball out of the contact plane along its normal.
void ResolvePenetration(const CBilliardCollision::CPlane& contact, CBilliardBall& ball);
// The velocity, follow and side spin change of a contact with a table surface.
void ApplyContactResponse(const CBilliardCollision::CPlane& contact, CBilliardBall& ball);
// Two overlapping balls: equal masses, the normal components exchanged, only A moved out of the overlap.
void ResolveBallContact(CBilliardBall& a, CBilliardBall& b);

}  // namespace mng_billiard
