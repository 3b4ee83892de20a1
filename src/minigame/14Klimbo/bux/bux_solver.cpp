// The contact solver: one normal impulse per body pair and pass, at the pair's fastest approaching point,
// with restitution and friction, and the per-frame contact statistics the claw reads.
#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_collision.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"

namespace bux {

namespace {

vec4 ContactPointVelocity(const node& x, const vec4& a) {
    return xyz(x.linear_velocity + cross(x.angular_velocity, xyz(a - x.position)));
}
// Uses the state saved by the step, so the choice of a collision point does not shift as impulses
// change the live velocities.
vec4 SavedContactPointVelocity(const node& x, const vec4& a) {
    return xyz(x.saved_linear_velocity + cross(x.saved_angular_velocity, xyz(a - x.saved_position)));
}

// Both bodies get the impulse, but support goes to one side at most: to b when a is no fixture,
// else to a when b is none.
void AddStatistics(node* a, node* b, float j) {
    a->impulse_sum += j;
    b->impulse_sum += j;
    if ((a->flags & kFixture) == 0) {
        b->support_sum += j;
    } else if ((b->flags & kFixture) == 0) {
        a->support_sum += j;
    }
}

}  // namespace

// Returns the number of pairs that got an impulse; the step can end its passes on zero. Contacts
// lie in twos for one pair of bodies, hence the stride of 2. The caller's e counts in contact mode
// alone.
uint32_t collision::solve_contacts(int32_t mode, node* n, float dt, float e) {
    (void)dt;
    uint32_t applied = 0;
    for (uint32_t i = 0; i < n->contacts.count(); i += 2) {
        node* a = n->contacts[i]->first;
        node* b = n->contacts[i]->second;
        if (mode == kCollisionMode) e = std::fmin(a->restitution, b->restitution);
        // The order matters: a in group 4 against b in group 2 has no friction, while a in group 2
        // against b in group 4 has it.
        const bool friction = !(a->group == 4 && b->group != 5);
        float best_speed = kLargest;
        bool found = false;
        vec4 best_point{}, best_normal{};
        for (uint32_t entry = 0; entry < 2 && i + entry < n->contacts.count(); ++entry) {
            contact* c = n->contacts[i + entry];
            if ((c->flags & kProcessed) != 0) continue;
            // Marked before the points are looked at, so a contact met again is passed over until
            // the flag is cleared.
            c->flags |= kProcessed;
            if (c->points.count() == 0) continue;
            node* p = c->first;
            node* q = c->second;
            p->refresh();
            q->refresh();
            for (uint32_t k = 0; k < c->points.count(); ++k) {
                const contact_point& record = c->points[k];
                // Points are stored in the frame of the contact's first body and normals in that
                // of its second, so both are refreshed before their rotations are used.
                const vec4 point = xyz(p->position + apply(p->rotation, record.point));
                vec4 normal = apply(q->rotation, xyz(record.normal));
                // The second contact of a pair holds B's points against A: its normal points towards B.
                if (entry == 1) normal = -normal;
                const vec4 u = mode == kCollisionMode ? SavedContactPointVelocity(*a, point) - SavedContactPointVelocity(*b, point)
                                                      : ContactPointVelocity(*a, point) - ContactPointVelocity(*b, point);
                const float s = dot(u, normal);
                // Negative speed means approach. Contact mode takes the lowest speed even when it
                // is positive, and the test after the loop drops it.
                const bool better = mode == kCollisionMode ? (s < 0.0f && s < best_speed) : (s <= best_speed);
                if (better) {
                    best_speed = s;
                    best_point = point;
                    best_normal = normal;
                    found = true;
                }
            }
        }
        if (!found || (mode == kContactMode && !(best_speed < 0.0f))) continue;
        // A waker, or an approach faster than 0.05, wakes a sleeper; at 0.02 it sleeps on. This is
        // a request, which the step grants after the pass.
        if (((a->flags | b->flags) & kWaker) != 0 || best_speed < -0.05f) {
            if ((a->flags & kAsleep) != 0) a->flags |= kWakeRequest;
            if ((b->flags & kAsleep) != 0) b->flags |= kWakeRequest;
        }
        if (!apply_contact_impulse(a, b, best_point, best_normal, e, 0.0f, friction)) continue;
        if (mode == kCollisionMode && ((a->flags | b->flags) & kFixed) == 0 && (b->flags & kActive) != 0) {
            ++a->hit_count;
            ++b->hit_count;
        }
        ++applied;
    }
    return applied;
}

bool collision::apply_contact_impulse(node* a, node* b, const vec4& point, const vec4& normal, float e,
                                      float bias, bool friction) {
    // Read afresh, since impulses on other pairs may have changed the velocities after the point
    // was picked.
    const float s = dot(ContactPointVelocity(*a, point) - ContactPointVelocity(*b, point), normal);
    const float denominator = a->inverse_effective_mass(point, normal) + b->inverse_effective_mass(point, normal);
    // Two bodies that take no impulse along the normal have nothing to share; a zero here would put
    // non-numbers into both bodies.
    if (!(denominator > 0.0f)) return false;
    // For s = -2, e = 0.5, bias 0 and denominator 0.5, j is 3 / 0.5 = 6, which turns the speed
    // along the normal from -2 to 1.
    const float j = (bias - (1.0f + e) * s) / denominator;
    a->apply_impulse(point, normal * j);
    b->apply_impulse(point, normal * -j);
    AddStatistics(a, b, j);
    if (!friction) return true;

    const vec4 d = ContactPointVelocity(*a, point) - ContactPointVelocity(*b, point);
    const vec4 t = d - normal * dot(d, normal);
    const float t2 = length_sq(t);
    // Without slip there is no direction for friction; the normal impulse has been applied, so the
    // answer is still true.
    if (!(t2 > 0.0f)) return true;
    const float tl = std::sqrt(t2);
    const vec4 dir = t * (-1.0f / tl);
    const float k = a->inverse_effective_mass(point, dir) + b->inverse_effective_mass(point, dir);
    if (!(k > 0.0f)) return true;
    // The impulse that would just stop the slip: 2 for slip 1 and k = 0.5. With j = 6, static
    // friction 0.5 gives 3 and the contact sticks; 0.2 gives 1.2 and it slides.
    const float j_stop = tl / k;
    float jf;
    if (std::fmax(a->static_friction, b->static_friction) * j > j_stop) {
        jf = std::fmax(a->stick_factor, b->stick_factor) * j_stop;
    } else {
        jf = std::fmax(a->kinetic_friction, b->kinetic_friction) * j;
    }
    a->apply_impulse(point, dir * jf);
    b->apply_impulse(point, dir * -jf);
    // The claw's grip tuning was made with the normal impulse counted again alongside friction.
    AddStatistics(a, b, j);
    return true;
}

}  // namespace bux
