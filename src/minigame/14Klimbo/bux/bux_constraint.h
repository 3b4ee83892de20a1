// Constraints tie bodies to points or to each other: a fixed constraint, an anchor pulling a body point to a
// world point, a point joint, a rope (distance joint) and a one-axis hinge made of four joints. Every
// correction is an impulse on velocities; only the fixed constraint sets a pose.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

class node;
class organizer;

enum : int32_t {
    kConstraintFixed = 1,
    kConstraintAnchorPoint = 2,
    kConstraintJointPoint = 3,
    kConstraintJointDistance = 4,
    kConstraintHingeSingle = 5,
};

class constraint {
public:
    explicit constraint(int32_t k) : kind_(k) {}
    constraint(const constraint&) = delete;
    constraint& operator=(const constraint&) = delete;
    virtual ~constraint() = default;

    virtual void setup() {}
    virtual void apply_forces(float dt) { (void)dt; }
    virtual void solve(float dt) { (void)dt; }
    virtual void set_anchor(const vec4& point) { (void)point; }
    virtual vec4 anchor() const { return zero4(); }
    virtual void idle() {}
    virtual vec4 zero_value() const { return zero4(); }
    virtual void wake() {}
    virtual void measure() {}

    int32_t kind() const { return kind_; }
    void set_owner(organizer* o) { owner_ = o; }
    organizer* owner() const { return owner_; }

private:
    int32_t kind_;
    organizer* owner_ = nullptr;
};

class constraint_fixed : public constraint {
public:
    constraint_fixed() : constraint(kConstraintFixed) {}
    void solve(float dt) override;
    void wake() override;

    vec4 target{};
    node* body = nullptr;
};

class constraint_anchor_point : public constraint {
public:
    constraint_anchor_point() : constraint(kConstraintAnchorPoint) {}
    void apply_forces(float dt) override;
    void solve(float dt) override;
    void set_anchor(const vec4& point) override { anchor_point = point; }
    vec4 anchor() const override { return anchor_point; }
    void wake() override;

    vec4 anchor_point{};
    vec4 local_point{};
    node* body = nullptr;
};

class constraint_joint_point : public constraint {
public:
    constraint_joint_point() : constraint(kConstraintJointPoint) {}
    void apply_forces(float dt) override;
    void solve(float dt) override;
    void wake() override;
    void measure() override;

    vec4 local_a{};
    vec4 local_b{};
    node* body_a = nullptr;
    node* body_b = nullptr;
    float limit = 0.1f;

protected:
    explicit constraint_joint_point(int32_t k) : constraint(k) {}
};

// A rope of length `limit` between two body points: it resists stretching only.
class constraint_joint_distance : public constraint_joint_point {
public:
    constraint_joint_distance() : constraint_joint_point(kConstraintJointDistance) {}
    void apply_forces(float dt) override;
    void solve(float dt) override;
};

class constraint_hinge_single : public constraint {
public:
    constraint_hinge_single() : constraint(kConstraintHingeSingle) {}
    // Builds the four joints through the owner; the hinge, not its joints, goes into the scene.
    void setup() override;
    void apply_forces(float dt) override;
    void solve(float dt) override;
    void wake() override;

    vec4 axis{};
    vec4 pivot{};
    vec4 pivot_b{};
    node* body_a = nullptr;
    node* body_b = nullptr;
    float motor = 0.0f;
    float lower = -0.6981317f;
    float upper = -0.0f;
    constraint_joint_point* point_joint = nullptr;
    constraint_joint_distance* axis_joint_1 = nullptr;
    constraint_joint_distance* axis_joint_2 = nullptr;
    constraint_joint_distance* limit_joint = nullptr;
};

}  // namespace bux
