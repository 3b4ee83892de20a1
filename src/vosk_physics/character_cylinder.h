// The character cylinder: an upright capsule that follows a walking character's own movement, meets other
// characters and objects in the actor grid, and pushes loose objects through a separate rigid body.
#pragma once

#include "src/vosk_physics/actor_shape.h"

namespace ops {

class CharactorShapeCylinder : public ActorShape {
public:
    CharactorShapeCylinder(const vec4& first_position, uint32_t collide_group_arg);
    ~CharactorShapeCylinder() override;

    void Enable() override;
    void Disable() override;
    vec4 GetCentre() const override;
    int OverlapsBox(const ct::aabox& box) const override;
    int OverlapsCapsule(const ct::segment& capsule) const override;
    int OverlapsSphere(const ct::sphere& s) const override;
    int OverlapsShape(const Grue3Physics::ActorShape& other) const override;
    uint8_t TouchesSphere(const ct::sphere& s) const override;
    uint8_t TouchesBox(const ct::aabox& b) const override;
    int SweepAgainstMoving(vec4* point, vec4* other_point, vec4* normal, float* t,
                           const ct::moving_sphere& m) const override;
    int SweepAgainstStill(vec4* point, vec4* other_point, vec4* normal, float* t, const ct::sphere& s) const override;
    int CollideCharacter(vec4* point, vec4* other_point, vec4* normal, float* t,
                         const Grue3Physics::ActorShape& other) const override;
    int CollideShape(vec4* point, vec4* other_point, vec4* normal, float* t,
                     const Grue3Physics::ActorShape& other) const override;
    void SetPose(const vec4& position, const vec4& motion, const vec4& orientation, int spin) override;
    void SetPositionMotion(const vec4& position, const vec4& motion) override;
    void SetCharacterPosition(const vec4& position) override;
    void SetCharacterMotion(const vec4& motion) override;
    int Submit(vqd::cphys_scene* scene) override;
    void ReadBack() override;
    void SweepMotion() override;
    vec4 GetBoundingSphere() const override;
    ct::segment GetSweptSegment() const override;
    vqd::cphys_rigid_dynamic* Body() override { return body; }

    // Moves the axis and places the body for an actor position.
    void Place(const vec4& actor_position);
    // The capsule the precise tests use (capsule body).
    ct::segment TestCapsule() const;

    vec4 axis_bottom{};     // lower hemisphere centre, radius in w
    vec4 axis_direction{};  // unit bottom -> top
    vec4 axis_top{};        // upper hemisphere centre, axis length in w
    vec4 motion{};          // pending motion of this frame, ground offset in w
    float foot_offset = 0.0f;
    vqd::cphys_rigid_dynamic* body = nullptr;
    float body_height = 0.0f;
    int32_t body_is_capsule = 1;

private:
    float radius() const { return axis_bottom.w; }
    float ground_offset() const { return motion.w; }
    // Bottom and top moved so that the bottom is at `bottom` (fourth lanes kept).
    void move_axis_to(const vec4& bottom);
    ct::moving_sphere moving_sphere() const;
    // The box body's world axis-aligned bounds (box body only).
    void body_world_bounds(vec4* centre, vec4* half) const;
};

CharactorShapeCylinder* CreateCharactorShapeCylinder(const vec4& position, float height, float radius,
                                                     float ground_offset, float foot_offset, int32_t capsule);

}  // namespace ops
