// The collision world of the wheel and the bowl, which the ball physics runs against: a handful of shape
// kinds (sphere, capsule, triangle, quadrangle and the band of revolution "fan"), built once from fixed
// profile tables, plus the pocket separators that turn with the wheel. Everything is single precision, as
// the recorded ball path was made with it; the constants are kept exactly.
#pragma once

#include <cmath>
#include <cstdint>

namespace mng_roulette {

// Four floats; lengths and dot products use x, y and z only.
struct RVec {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

inline RVec operator+(const RVec& a, const RVec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
inline RVec operator-(const RVec& a, const RVec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
inline RVec operator*(const RVec& a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
inline float Dot3(const RVec& a, const RVec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Len3(const RVec& a) { return std::sqrt(Dot3(a, a)); }
inline RVec Cross3(const RVec& a, const RVec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}
inline RVec Splat(float v) { return {v, v, v, v}; }
// Turning about the vertical axis: (x cos θ + z sin θ, y, z cos θ − x sin θ).
inline RVec TurnY(const RVec& p, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {p.x * c + p.z * s, p.y, p.z * c - p.x * s, p.w};
}
// The angle about the vertical axis of a position, as the table measures it.
inline float AzimuthOf(const RVec& p) { return std::atan2(-p.z, p.x); }

constexpr float kRouletteFar = 3.4028235e38f;   // the largest float: "does not face the point"
constexpr float kRouletteEpsilon = 1.1920929e-7f;
constexpr float kRouletteShortSegment = 1.5258789e-5f;  // 2^-16, squared length of a point-like capsule

class CRouletteBall;

class CRouletteCollision {
public:
    class CShape;
    class CSphere;

    // What a contact test found: the plane normal (from the shape towards the ball), a point of that plane
    // on the shape's surface and the shape.
    struct CContact {
        RVec normal;
        RVec point;
        const CShape* shape = nullptr;
        // Damping, friction and restitution of the shape on the ball's velocity; returns the shape.
        const CShape* Bounce(CRouletteBall& ball) const;
    };

    class CShape {
    public:
        CShape() = default;
        virtual ~CShape() = default;
        // Does the ball touch the shape? Fills the contact and answers 1, or leaves it and answers 0.
        virtual int32_t Collide(CContact& contact, const CSphere& ball) const;
        // Distance from the point to the surface, kRouletteFar when the shape does not face it.
        virtual float Distance(const RVec& point) const;
        // Draws the shape with the engine's debug primitives: white while hit, green while near, else its
        // own colour.
        virtual void DebugDraw() const;
        virtual int32_t GetKind() const { return 0; }

        int32_t hitFlag = 0;
        int32_t nearFlag = 0;
        int32_t partId = 0;
        float restitution = 1.0f;
        float damping = 0.0f;
        float friction = 0.0f;
        uint32_t debugColour = 0xff000000u;

    protected:
        // Sets the draw colour by the flags.
        void SetDrawColour() const;
    };

    class CSphere : public CShape {
    public:
        int32_t Collide(CContact& contact, const CSphere& ball) const override;
        float Distance(const RVec& point) const override;
        void DebugDraw() const override;
        int32_t GetKind() const override { return 3; }
        RVec centre;
        RVec radius;
    };

    // A capsule around p0-p1.
    class CSegment : public CShape {
    public:
        int32_t Collide(CContact& contact, const CSphere& ball) const override;
        float Distance(const RVec& point) const override;
        void DebugDraw() const override;
        int32_t GetKind() const override { return 4; }
        RVec p0, p1;
        RVec radius;
    };

    class CTriangle : public CShape {
    public:
        int32_t Collide(CContact& contact, const CSphere& ball) const override;
        float Distance(const RVec& point) const override;
        void DebugDraw() const override;
        int32_t GetKind() const override { return 6; }
        RVec c0, c1, c2;
    };

    // The two triangles c0-c1-c2 and c0-c2-c3.
    class CQuadrangle : public CShape {
    public:
        int32_t Collide(CContact& contact, const CSphere& ball) const override;
        float Distance(const RVec& point) const override;
        void DebugDraw() const override;
        int32_t GetKind() const override { return 7; }
        RVec c0, c1, c2, c3;
    };

    // The surface swept by the capsule p0-p1 turning about the vertical line through centre; p0 and p1 are
    // profile points at azimuth 0 (x from the axis, y the height). The caps round the ends.
    class CFan : public CShape {
    public:
        int32_t Collide(CContact& contact, const CSphere& ball) const override;
        float Distance(const RVec& point) const override;
        void DebugDraw() const override;
        int32_t GetKind() const override { return 8; }
        RVec p0, p1, centre;
        RVec radius;
        int32_t capP0 = 0;
        int32_t capP1 = 0;
    };

    static constexpr int32_t kHeapCapacity = 512;
    static constexpr int32_t kPoolCapacity = 256;
    static constexpr int32_t kPockets = 38;
    static constexpr int32_t kFrets = 3 * kPockets;
    static constexpr int32_t kDeflectors = 8;

    CRouletteCollision();
    ~CRouletteCollision();
    CRouletteCollision(const CRouletteCollision&) = delete;
    CRouletteCollision& operator=(const CRouletteCollision&) = delete;

    // Puts the pocket separators at the wheel's angle and turns the scene's wheel entity with them.
    void SetWheelAngle(float angle);
    // The shape nearest to the point (pool shapes win ties), or null when none faces it.
    const CShape* FindNearestShape(const RVec& point) const;
    // Moves the ball's centre out along the contact normal; answers the square of the move.
    static float ResolvePenetration(const CContact& contact, CSphere& ball);

    uint64_t HeapCount() const { return heapCount; }
    uint64_t PoolCount() const { return poolCount; }
    const CShape* HeapAt(uint64_t i) const { return i < heapCount ? heapShapes[i] : nullptr; }
    const CShape* PoolAt(uint64_t i) const { return i < poolCount ? poolShapes[i] : nullptr; }

    CShape* heapShapes[kHeapCapacity] = {};
    uint64_t heapCount = 0;
    struct {
        int32_t partId = 0;
        float restitution = 0.0f;
    } material;
    CShape* poolShapes[kPoolCapacity] = {};
    uint64_t poolCount = 0;
    CFan bowlFans[6];
    CFan ringFan;
    CFan lowerFans[2];
    CFan turretFans[3];
    RVec profile[16];
    float wheelAngle = 0.0f;
    CSegment frets[kFrets];
    CSphere fretHeads[kPockets];

private:
    void AddPool(CShape* shape);
    void AddHeap(CShape* shape);
    void BuildDeflectors();
};

// The ball: a sphere of radius 0.01 with its velocity and acceleration (metres per frame, per step).
class CRouletteBall : public CRouletteCollision::CSphere {
public:
    RVec velocity;
    RVec acceleration;
};

// The wheel's outline at pocket angle 0 and the fret line, shared with the tests of the table.
extern const float kRouletteWheelProfile[16][2];
extern const float kRoulettePocketProfile[4][2];

}  // namespace mng_roulette
