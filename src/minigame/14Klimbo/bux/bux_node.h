// The rigid bodies of the crane booth: prizes, machine parts, trigger boxes and claw parts. A body takes its
// mass properties and shape from a blueprint, is listed in a scene and stepped there; the game may move it
// between steps by writing its pose and velocities (setting `stale` after writing `orientation`).
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_flags.h"
#include "src/minigame/14Klimbo/bux/bux_growable.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

class blueprint;
class contact;

class object : public bux::flags {
public:
    object() = default;
    object(const object& other);
    object& operator=(const object&) = delete;
    ~object() override;

    virtual object* clone() const;

    const char* name() const { return name_; }
    void set_name(const char* text);

private:
    char* name_ = nullptr;
};

class alignas(16) node : public object {
public:
    node() = default;
    node(const node& other);
    ~node() override = default;

    object* clone() const override;
    // Puts the body into the scene at p, q (see the drop pose for bodies that are not fixed).
    virtual void place(const vec4& p, const vec4& q);
    virtual void integrate_velocity(float dt);
    virtual void integrate_position(float dt);

    // Fixed, frozen, or asleep without a wake request.
    bool ignores_impulses() const;
    void apply_impulse(const vec4& a, const vec4& j);
    void update_derived();
    void refresh() {
        if (stale != 0) update_derived();
    }
    float inverse_effective_mass(const vec4& a, const vec4& n);
    mat44 impulse_matrix(const vec4& a);
    void add_contact(contact* c) { contacts.push_back(c); }
    bool has_contact_with(const node* other) const;

    vec4 orientation = quat_identity();
    mat44 rotation = mat_identity();
    mat44 inverse_rotation = mat_identity();
    mat44 world_inertia = mat_identity();
    mat44 world_inverse_inertia = mat_identity();
    vec4 position{};
    vec4 linear_velocity{};
    vec4 angular_velocity{};
    vec4 force{};
    vec4 torque{};
    void* user_data = nullptr;
    vec4 model_offset{};
    vec4 previous_position{};
    vec4 previous_orientation = quat_identity();
    vec4 saved_position{};
    vec4 saved_linear_velocity{};
    vec4 saved_orientation = quat_identity();
    vec4 saved_angular_velocity{};
    mat44 local_inertia = mat_identity();
    mat44 local_inverse_inertia = mat_identity();
    mat44 inverse_mass_matrix = mat_identity();
    mat44 draw_matrix = mat_identity();
    float mass = 0.0f;
    float physics_value1 = 0.0f;
    float restitution = 0.0f;
    float static_friction = 0.0f;
    float stick_factor = 0.0f;
    float kinetic_friction = 0.0f;
    float heat = 0.0f;
    float rest_time = 0.0f;
    float impulse_sum = 0.0f;
    float support_sum = 0.0f;
    uint32_t hit_count = 0;
    uint32_t scratch = 0;
    bux::blueprint* blueprint = nullptr;
    growable<contact*> contacts;
    uint32_t group = 0;
    uint32_t mask = 0;
    float user_value = 1.0f;
    uint32_t stale = 1;

    // Saves position, linear velocity, orientation and angular velocity; restores them.
    void save_state();
    void restore_velocities();
    void restore_state();
};

}  // namespace bux
