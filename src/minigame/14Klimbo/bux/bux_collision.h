// Contacts between bodies and the object that finds them. Detection is point based: each collision point of
// one body is taken into the other body's frame and tested against that body's shape (solid box, floor
// box, inner box or distance grid). The solver turns the points into impulses, one per body pair and pass.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_flags.h"
#include "src/minigame/14Klimbo/bux/bux_growable.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

class node;

// A point of `first` in its body frame, and the normal out of `second`'s solid in `second`'s frame with the
// depth value in w.
struct alignas(16) contact_point {
    vec4 point;
    vec4 normal;
};

class contact : public bux::flags {
public:
    contact(node* a, node* b) : first(a), second(b) {}
    node* first;
    node* second;
    growable<contact_point> points;
};

struct debug_primitive {
    vec4 v[4];
    int32_t type;
    float lifetime;
};

enum solve_mode : int32_t {
    kCollisionMode = 0,  // restitution from the bodies, start-of-step velocities choose the point
    kContactMode = 1,    // restitution from the caller, present velocities
};

class collision : public bux::flags {
public:
    collision() = default;
    collision(const collision&) = delete;
    collision& operator=(const collision&) = delete;
    ~collision() override;

    uint32_t test_pair(node* a, node* b, bool retest);
    uint32_t generate_contacts(contact* c, node* a, node* b);
    contact* new_contact(node* a, node* b);
    void clear_contacts();
    void clear_contact_flag(uint32_t bits);
    uint32_t push_out(node* n, float fraction);

    uint32_t solve_contacts(int32_t mode, node* n, float dt, float e);
    // False when nothing could be applied (neither body takes impulses along the normal).
    bool apply_contact_impulse(node* a, node* b, const vec4& point, const vec4& normal, float e, float bias,
                               bool friction);

    void add_debug_primitive(const debug_primitive& record);
    void age_debug_primitives(float dt);
    void clear_debug_primitives() { debug_primitives.release(); }
    // Records of the body's grid cells (type 2) and of its triangle corners with their normals (type 1),
    // each living half a second; nothing draws them yet.
    void debug_grid(node* n);
    void debug_normals(node* n);

    uint32_t contact_count() const { return contact_list.count(); }
    contact* contact_at(uint32_t i) const { return contact_list[i]; }

    uint32_t points_tested = 0;
    uint32_t push_outs = 0;
    uint32_t body_count = 0;
    uint32_t awake_count = 0;
    growable<contact*> contact_list;
    growable<debug_primitive> debug_primitives;
};

}  // namespace bux
