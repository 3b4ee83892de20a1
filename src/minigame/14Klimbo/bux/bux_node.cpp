/*
 * Moves one rigid body: place gives it a pose, mass and inertia from its blueprint, the integrate
 * methods advance velocity and pose, and apply_impulse changes velocity from a push at a point.
 * The methods share the stale flag: whatever changes orientation here sets it, and refresh
 * rebuilds the rotation and world inertia matrices before they are used. Bodies for which
 * ignores_impulses holds are skipped by integration and impulses alike. A blueprint must be bound
 * before place, and place must run before the velocity methods, because mass starts at 0 and is a
 * divisor.
 */
#include "src/minigame/14Klimbo/bux/bux_node.h"

#include <cstring>

#include "engine/collision/collision_matrix.h"
#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_collision.h"
#include "src/wanderer/random15.h"

namespace bux {

namespace {

// Null stays null, so an unnamed object copies as unnamed; otherwise the result comes from new[]
// and its holder must release it with delete[].
char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

float Draw() { return float(Random15()) / 32767.0f; }

}  // namespace

object::object(const object& other) : bux::flags(other), name_(CopyText(other.name_)) {}

object::~object() { delete[] name_; }

object* object::clone() const { return new object(*this); }

// The copy is made before the old name is freed, so text may point into the current name; null
// removes the name.
void object::set_name(const char* text) {
    char* copy = CopyText(text);
    delete[] name_;
    name_ = copy;
}

// Members are listed by hand: a new field must be added here or clones get its default. contacts
// is left out, so a clone starts with none, while blueprint and user_data are copied as pointers
// and shared with the source.
node::node(const node& other)
    : object(other),
      orientation(other.orientation),
      rotation(other.rotation),
      inverse_rotation(other.inverse_rotation),
      world_inertia(other.world_inertia),
      world_inverse_inertia(other.world_inverse_inertia),
      position(other.position),
      linear_velocity(other.linear_velocity),
      angular_velocity(other.angular_velocity),
      force(other.force),
      torque(other.torque),
      user_data(other.user_data),
      model_offset(other.model_offset),
      previous_position(other.previous_position),
      previous_orientation(other.previous_orientation),
      saved_position(other.saved_position),
      saved_linear_velocity(other.saved_linear_velocity),
      saved_orientation(other.saved_orientation),
      saved_angular_velocity(other.saved_angular_velocity),
      local_inertia(other.local_inertia),
      local_inverse_inertia(other.local_inverse_inertia),
      inverse_mass_matrix(other.inverse_mass_matrix),
      draw_matrix(other.draw_matrix),
      mass(other.mass),
      physics_value1(other.physics_value1),
      restitution(other.restitution),
      static_friction(other.static_friction),
      stick_factor(other.stick_factor),
      kinetic_friction(other.kinetic_friction),
      heat(other.heat),
      rest_time(other.rest_time),
      impulse_sum(other.impulse_sum),
      support_sum(other.support_sum),
      hit_count(other.hit_count),
      scratch(other.scratch),
      blueprint(other.blueprint),
      group(other.group),
      mask(other.mask),
      user_value(other.user_value),
      stale(other.stale) {}

object* node::clone() const { return new node(*this); }

void node::place(const vec4& p, const vec4& q) {
    // Mass and shape come from the blueprint: an unbound body stays where it is.
    if (blueprint == nullptr) return;
    heat = 0.0f;
    rest_time = 0.0f;
    // The flag must already be on the body; organizer::bind_blueprint merges it in from the
    // blueprint.
    const bool fixed = (flags & kFixed) != 0;
    if (fixed) {
        position = xyz(quat_rotate(blueprint->rotation, blueprint->com_offset) + blueprint->translation);
        orientation = blueprint->rotation;
        linear_velocity = zero4();
        angular_velocity = zero4();
    } else {
        // A drop pose above the booth floor; the game overwrites it, but the draws are part of the shared
        // sequence the rest of the game depends on.
        float g[12];
        // Filling the array first ties each draw to its use: for the position offset, z takes the
        // first draw, y the second and x the third.
        for (int k = 1; k <= 11; ++k) g[k] = Draw();
        position = vec4{0.0f, 1.8f, 0.0f, 0.0f} +
                   vec4{0.2f * g[3] - 0.1f, 0.2f * g[2] - 0.1f, 0.2f * g[1] - 0.1f, 0.0f};
        // With draws from 0 to 1, x ends between -0.1 and 0.4, while y lies between 1.7 and 1.9.
        position.x += 0.3f * g[4];
        position.w = 0.0f;
        linear_velocity = zero4();
        const vec4 v = vec4{g[7] - 0.5f, g[6] - 0.5f, g[5] - 0.5f, 0.0f} * 0.5f;
        vec4 turn = quat_identity();
        const float d = v.y;
        // Builds the turn from the y axis towards v; the test keeps s away from zero. As v is not
        // of unit length, the result must be normalised below: v = (0, 0.25, 0) gives w of about
        // 0.79, which becomes the identity.
        if (1.0f + d >= 1.0f / 65536.0f) {
            const float s = std::sqrt(2.0f * (1.0f + d));
            const vec4 axis = cross(vec4{0.0f, 1.0f, 0.0f, 0.0f}, v) * (1.0f / s);
            turn = vec4{axis.x, axis.y, axis.z, s * 0.5f};
        }
        const float len = std::sqrt(turn.x * turn.x + turn.y * turn.y + turn.z * turn.z + turn.w * turn.w);
        orientation = turn * (1.0f / len);
        angular_velocity = vec4{g[10] - 0.5f, g[9] - 0.5f, g[8] - 0.5f, 0.0f} * (20.0f * g[11]);
    }
    // Both branches leave a pose relative to the caller's frame; it is turned by q first and then
    // shifted by p.
    position = xyz(quat_rotate(q, position) + p);
    orientation = quat_mul(q, orientation);

    model_offset = xyz(-blueprint->com_offset);
    physics_value1 = blueprint->phy_value1;
    // A huge mass makes 1 / mass practically zero without a special case in the divisions.
    mass = fixed ? kLargest : blueprint->mass;
    local_inertia = blueprint->inertia;
    static_friction = stick_factor = kinetic_friction = 0.25f;
    restitution = 0.3f;
    force = torque = zero4();
    impulse_sum = support_sum = 0.0f;
    hit_count = 0;
    InvertMatrix44(local_inverse_inertia.r, local_inertia.r);
    inverse_mass_matrix = mat_identity();
    for (int i = 0; i < 3; ++i) inverse_mass_matrix.r[i] = inverse_mass_matrix.r[i] * (1.0f / mass);
    // Saved only once the pose is final, so restore_state can bring the body back to where it was
    // placed.
    save_state();
    stale = 1;
    update_derived();
}

// A wake request lifts only the sleep test; a fixed or frozen body still ignores impulses.
bool node::ignores_impulses() const {
    if ((flags & (kFixed | kFrozen)) != 0) return true;
    return (flags & kAsleep) != 0 && (flags & kWakeRequest) == 0;
}

// force and torque are read but not cleared, so they act again on the next call unless changed.
void node::integrate_velocity(float dt) {
    if (ignores_impulses()) return;
    refresh();
    linear_velocity = linear_velocity + xyz(force) * (dt / mass);
    angular_velocity = angular_velocity + apply(world_inverse_inertia, torque * dt);
}

void node::integrate_position(float dt) {
    if (ignores_impulses()) return;
    position = position + xyz(linear_velocity) * dt;
    const float w2 = length_sq(angular_velocity);
    // Below about 0.0001 rad/s the turn is skipped, which also keeps the division by w away from
    // zero.
    if (w2 > 1e-8f) {
        const float w = std::sqrt(w2);
        const float h = w * dt * 0.5f;
        // Dividing by w makes the axis unit length: at w = 2 and dt = 0.01 the half angle h is
        // 0.01.
        const vec4 axis = xyz(angular_velocity) * (std::sin(h) / w);
        // The step multiplies from the left because angular_velocity is in scene axes, not body
        // axes.
        orientation = quat_mul(vec4{axis.x, axis.y, axis.z, std::cos(h)}, orientation);
        stale = 1;
    }
}

void node::apply_impulse(const vec4& a, const vec4& j) {
    if (ignores_impulses()) return;
    refresh();
    linear_velocity = linear_velocity + xyz(j) * (1.0f / mass);
    angular_velocity = angular_velocity + apply(world_inverse_inertia, cross(a - position, j));
}

// Velocity gained along n at point a per unit impulse along n, so n should be unit length. With
// mass 2, an identity inverse inertia, r = (1, 0, 0) and n = (0, 1, 0) it is 0.5 + 1 = 1.5. An
// immovable body yields 0, so check before dividing by it.
float node::inverse_effective_mass(const vec4& a, const vec4& n) {
    if (ignores_impulses()) return 0.0f;
    refresh();
    const vec4 r = xyz(a - position);
    return 1.0f / mass + dot(n, cross(apply(world_inverse_inertia, cross(r, n)), r));
}

// Only the upper 3 × 3 block is filled; row and column 3 stay zero, as does everything for a body
// that ignores impulses.
mat44 node::impulse_matrix(const vec4& a) {
    mat44 k = mat_zero();
    if (ignores_impulses()) return k;
    refresh();
    const vec4 r = xyz(a - position);
    // Column c is the velocity change of the point for a unit impulse along axis c; K is symmetric, so
    // rows and columns agree.
    for (int c = 0; c < 3; ++c) {
        vec4 e = zero4();
        e[c] = 1.0f;
        const vec4 dv = e * (1.0f / mass) + cross(apply(world_inverse_inertia, cross(r, e)), r);
        for (int i = 0; i < 3; ++i) k.r[i][c] = dv[i];
    }
    return k;
}

// The transpose serves as the inverse only while orientation is a unit quaternion.
void node::update_derived() {
    rotation = rotation_rows(orientation);
    inverse_rotation = transpose(rotation);
    world_inertia = multiply(multiply(rotation, local_inertia), inverse_rotation);
    world_inverse_inertia = multiply(multiply(rotation, local_inverse_inertia), inverse_rotation);
    stale = 0;
}

// Either body may be listed first in a contact, so both orders are tested.
bool node::has_contact_with(const node* other) const {
    for (uint32_t i = 0; i < contacts.count(); ++i) {
        const contact* c = contacts[i];
        if ((c->first == this && c->second == other) || (c->first == other && c->second == this)) return true;
    }
    return false;
}

void node::save_state() {
    saved_position = position;
    saved_linear_velocity = linear_velocity;
    saved_orientation = orientation;
    saved_angular_velocity = angular_velocity;
}

// The pose is untouched, so the derived matrices remain valid and stale need not be set.
void node::restore_velocities() {
    linear_velocity = saved_linear_velocity;
    angular_velocity = saved_angular_velocity;
}

void node::restore_state() {
    position = saved_position;
    linear_velocity = saved_linear_velocity;
    orientation = saved_orientation;
    angular_velocity = saved_angular_velocity;
    stale = 1;
}

}  // namespace bux
