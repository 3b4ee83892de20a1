// Motion::Collision: the body of a human motion in the collision world and the cache of the ground under
// its feet. Enabled, it is either a character body (cylinder mode) or, while the motion's position is
// fixed, a static oriented box registered as a collision primitive; its ground record is computed lazily
// from a probe 100.0 straight down.
#pragma once

#include <cstdint>

#include "engine/collision/hit_result.h"

namespace ct {
struct segment;
}
namespace ops {
class CharactorShapeCylinder;
}

namespace Motion {

class EntityMotion;

constexpr uint32_t kCollisionEnabled = 0x80000000;
constexpr uint32_t kCollisionBox = 0x40000000;
constexpr uint32_t kCollisionNoGravity = 0x20000000;
constexpr uint32_t kCollisionCylinderFlag = 0x10000000;
constexpr uint32_t kCollisionShapeFlag = 0x08000000;

constexpr float kStepHeight = 0.42f;
constexpr float kGroundProbeLength = 100.0f;
constexpr float kDefaultRadius = 0.35f;
constexpr int32_t kDefaultBoxAttribute = -309;

// A value kept until it is marked dirty and computed again on demand from an input (a four-float vector for
// the ground).
template <class Input>
class LazyInfo {
public:
    virtual ~LazyInfo() = default;
    virtual void Compute(Input* input) = 0;
    uint32_t dirty = 1;
};

// The ground under a character: the hit of the last probe (a miss reads as ground 100.0 below the probe
// with the up normal) and whether it must be computed again.
struct GroundInfo : LazyInfo<const float> {
    ct::hit_result hit{};
    uint32_t queryMask = 0xffff;

    bool IsHit() const { return (hit.flags & ct::kHitFlag) != 0; }
    // Casts from top 100.0 down and keeps the result.
    void Compute(const float* top) override;
    // A ground with no hit: 100.0 below top, normal up.
    void SetMiss(const float* top);
};

// A wall the body ran into on its last move: set when the physics step stopped the body short of where it
// was sent and a sweep on along the rest of the way meets a surface. The normal points out of the surface
// toward the body; the surface kind is the attribute of what was met.
struct WallContact {
    uint8_t hit = 0;
    float normal[3] = {};
    int32_t surface = 0;
};

// The parameter record a human motion copies in whole.
struct CollisionParam {
    uint32_t flags = 0;
    float radius = kDefaultRadius;
    uint32_t queryMask = 0xffff;
    uint32_t kind = 7;
    uint16_t group = 0x8000;
    uint32_t maskWord = 0;
};

class Collision {
public:
    explicit Collision(EntityMotion* owner) : owner_(owner) {}
    virtual ~Collision();
    Collision(const Collision&) = delete;
    Collision& operator=(const Collision&) = delete;

    // (0, 0.42 + radius, 0, 0): where every probe starts above the position.
    void GetProbeOffset(float* out) const;

    void SetEnabled(bool on);
    void SetBoxMode(bool on);
    void SetCylinderFlag(bool on);
    void SetShapeFlag(bool on);
    void SetNoGravity(bool on);
    void SetRadius(float r);
    void SetWidthScale(float s);
    void SetHeading(int32_t angle);
    void SetFootprint(const float* rect);
    void SetQueryMask(uint32_t mask);
    void SetKind(uint32_t kind);
    // The body takes the kind again as the owner's jump solver translates it now (nothing when unchanged).
    void RefreshKind();
    void SetGroup(uint16_t group);
    void SetMask(uint32_t word);
    void SetBoxAttribute(int32_t attribute) { boxAttribute_ = attribute; }
    void SetContactFlags(bool a, bool b);
    void SetParam(const CollisionParam& param);
    // While linked to a partner the body takes the shared partner group.
    void SetLinked(bool linked);
    // The pair's private collision bit (shifted left by 16; 0 when none could be had): it becomes the body's
    // group word while linked and is taken out of its collision mask, so that the two partners never meet.
    void SetPartnerWord(uint32_t word) { partnerWord_ = word; }
    // The offset (x, y, z, w) that a placed human's record gives its body.
    void SetOffset(const float* offset);
    const float* Offset() const { return offset_; }

    void SetPosition(const float* p);
    void Warp(const float* p);
    // The ground record, computed from top when dirty.
    const GroundInfo& GetGround(const float* top);
    void SetGround(const float* p);
    void MarkGroundDirty() { ground_.dirty = 1; }
    void ResetQuery(bool drop);
    void Rebuild();
    // The asynchronous ground query (passers-by): files a cast from p + probe offset 100 down, to be collected
    // in a later pass (the result stays readable through the next frame).
    void RequestGroundQuery(const float* p);
    // Takes the filed query's result into the ground record, clean afterwards: its hit, or ground 100 below
    // the position's probe with the up normal when it missed or is no longer readable. Nothing when none is
    // filed.
    void CollectGroundQuery();
    bool IsGroundQueryPending() const { return pendingQuery_ != 0; }
    // The segment against the stage's collision handle only, with the query mask; false on a miss or when
    // no stage collision is loaded.
    bool QueryHandle(ct::hit_result* result, const ct::segment& segment) const;

    // ---- the character body of cylinder mode (null when none)
    ops::CharactorShapeCylinder* Body() const { return shape_; }
    bool HasBody() const { return shape_ != nullptr; }
    // The position follows the body: body position - probe offset.
    void SyncFromShape();
    // Where the body stands: its position less the probe offset (false without a body).
    bool GetBodyBasePosition(float* out) const;
    // The body's motion of this frame (zero without a body).
    void GetBodyVelocity(float* out) const;
    // Moves the body from where it stands toward `target` (a body position, probe offset included). The
    // wall record of the previous move is dropped; the next sync from the body finds the new one.
    void MoveBodyTo(const float* target);
    // The wall met by the last move (hit 0: none).
    const WallContact& Wall() const { return wall_; }
    // Puts the body at `target` (a body position) at once.
    void TeleportBody(const float* target);

    uint32_t Flags() const { return flags_; }
    bool IsEnabled() const { return (flags_ & kCollisionEnabled) != 0; }
    bool IsBoxMode() const { return (flags_ & kCollisionBox) != 0; }
    bool HasNoGravity() const { return (flags_ & kCollisionNoGravity) != 0; }
    uint32_t BoxHandle() const { return boxHandle_; }
    const float* Position() const { return position_; }
    float Radius() const { return radius_; }
    uint32_t ContactFlags() const { return contact_; }
    uint32_t PreviousContactFlags() const { return previousContact_; }
    void RaiseContactBit(uint32_t bit) { contact_ |= bit; }
    const GroundInfo& Ground() const { return ground_; }
    uint32_t QueryMask() const { return queryMask_; }
    uint32_t Kind() const { return kind_; }
    uint16_t Group() const { return group_; }
    uint32_t MaskWord() const { return maskWord_; }

private:
    void RegisterBox();
    void RemoveBox();
    void CreateCylinder();
    void DestroyCylinder();
    void FindWall();
    void ApplyShapeWords();
    uint32_t BodyKind() const;

    EntityMotion* owner_;
    uint32_t flags_ = 0;
    float offset_[4] = {};
    float radius_ = kDefaultRadius;
    uint32_t queryMask_ = 0xffff;
    uint32_t kind_ = 7;
    uint16_t group_ = 0x8000;
    uint32_t maskWord_ = 0;
    float footprint_[4] = {};
    GroundInfo ground_;
    float position_[4] = {};
    int32_t heading_ = 0;
    uint32_t boxHandle_ = 0;
    int32_t boxAttribute_ = kDefaultBoxAttribute;
    uint32_t contact_ = 0;
    uint32_t previousContact_ = 0;
    uint32_t pendingQuery_ = 0;
    WallContact wall_;
    float moveTarget_[4] = {};
    bool movePending_ = false;
    float widthScale_ = 1.0f;
    bool linked_ = false;
    ops::CharactorShapeCylinder* shape_ = nullptr;
    uint32_t partnerWord_ = 0;
    // The body's own group word when it was made (restored when a link ends) and the mask bits a link took.
    uint32_t storedGroupWord_ = 0;
    uint32_t removedMaskBits_ = 0;
};

}  // namespace Motion
