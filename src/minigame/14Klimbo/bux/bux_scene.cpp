/*
 * Advances the bodies in two contact phases that work on the same lists and flags. The first moves
 * awake bodies ahead on trial and lets the contacts found there change their velocities; the
 * second solves the contacts at the real poses over many passes. The solver asks for a sleeping
 * body through kWakeRequest, and the step grants that between passes. begin_frame clears the
 * contact figures that steps add up, so it belongs before the first step of a frame.
 */
#include "src/minigame/14Klimbo/bux/bux_scene.h"

#include <cmath>

#include "src/minigame/14Klimbo/bux/bux_constraint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"
#include "src/wanderer/random15.h"

namespace bux {

namespace {

constexpr float kGravity = 9.80665f;
constexpr uint32_t kMaxCollisionPasses = 100;

bool Awake(const node* n) { return (n->flags & kStill) == 0; }
bool Sleepable(const node* n) { return (n->flags & (kFixed | kAsleep)) == 0; }
// Only prizes look for partners of their own; anything may be hit by a prize or lean on a fixed body.
bool PairRule(const node* i, const node* j) {
    return (i->flags & kActive) != 0 || (j->flags & (kFixed | kActive)) != 0;
}

// Fills a gap left by RemoveEntry before growing the list. Neither of them moves an entry, so an
// index stays good while its item is listed.
template <typename T>
uint32_t AddEntry(growable<T*>& list, T* item) {
    for (uint32_t i = 0; i < list.count(); ++i) {
        if (list[i] == nullptr) {
            list[i] = item;
            return i;
        }
    }
    // Without room for one more entry the item is not listed: the answer names no entry.
    if (!list.push_back(item)) return UINT32_MAX;
    return list.count() - 1;
}

template <typename T>
uint32_t RemoveEntry(growable<T*>& list, T* item) {
    // Empty slots hold null, so a null item would otherwise match one of them and pass as found.
    if (item == nullptr) return list.count();
    for (uint32_t i = 0; i < list.count(); ++i) {
        if (list[i] == item) {
            list[i] = nullptr;
            return i;
        }
    }
    return list.count();
}

// Squared speeds of the last step's motion, made stricter for bodies that were woken recently.
void Motion(const node* n, float dt, float* v2, float* w2) {
    // A body woken with heat 0 gets 3 and so f = 13; step takes dt off each time, so f is back to
    // 1 after three simulated seconds.
    const float f = 4.0f * n->heat + 1.0f;
    *v2 = length_sq(xyz(n->previous_position - n->position) * (1.0f / dt)) * f;
    *w2 = length_sq(xyz(n->previous_orientation - n->orientation) * (1.0f / dt)) * f;
}

void FallAsleep(node* n) {
    n->flags |= kAsleep;
    n->linear_velocity = zero4();
    n->angular_velocity = zero4();
    n->heat = 0.0f;
    n->rest_time = 0.0f;
}

}  // namespace

scene::~scene() = default;

uint32_t scene::add_node(node* n) { return AddEntry(nodes, n); }
uint32_t scene::remove_node(node* n) { return RemoveEntry(nodes, n); }
uint32_t scene::add_constraint(constraint* c) { return AddEntry(constraints, c); }
uint32_t scene::remove_constraint(constraint* c) { return RemoveEntry(constraints, c); }

void scene::clear() {
    nodes.release();
    constraints.release();
}

void scene::begin_frame() {
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        node* n = nodes[i];
        if (n == nullptr) continue;
        n->impulse_sum = n->support_sum = 0.0f;
        n->hit_count = 0;
    }
}

void scene::detect() {
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        node* a = nodes[i];
        // Pairs are ordered: two awake prizes are tested as (a, b) and again as (b, a), while a
        // body that is not awake comes in only as a partner.
        if (a == nullptr || !Awake(a)) continue;
        for (uint32_t j = 0; j < nodes.count(); ++j) {
            node* b = nodes[j];
            if (b == nullptr || j == i || !PairRule(a, b)) continue;
            collision.test_pair(a, b, false);
        }
    }
}

// A woken body tested again against everything it may touch: the sum of points made, or the number of
// tests when count_calls is set.
uint32_t scene::retest(node* n, bool count_calls) {
    uint32_t sum = 0;
    for (uint32_t j = 0; j < nodes.count(); ++j) {
        node* b = nodes[j];
        if (b == nullptr || b == n || !PairRule(n, b)) continue;
        const uint32_t made = collision.test_pair(n, b, true);
        sum += count_calls ? 1u : made;
    }
    return sum;
}

void scene::step(float dt) {
    const uint32_t count = nodes.count();
    collision.clear_contacts();

    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        if (n == nullptr) continue;
        n->flags &= ~kProcessed;
        // A wake that was put off counts only for a body still asleep; the first collision pass
        // below grants it.
        if ((n->flags & (kDeferredWake | kAsleep)) == (kDeferredWake | kAsleep)) n->flags |= kWakeRequest;
        n->flags &= ~kDeferredWake;
        n->previous_position = n->position;
        n->previous_orientation = n->orientation;
        n->contacts.clear();
        // Saved before the trial move, because the solver picks collision points by these
        // velocities and the pose is put back from here afterwards.
        n->save_state();
        if (Awake(n)) {
            n->integrate_velocity(dt);
            n->integrate_position(dt);
        }
    }

    // Collisions at the predicted poses correct the velocities of the start of the step.
    detect();
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr && Awake(nodes[i])) nodes[i]->restore_velocities();
    collision.clear_contact_flag(kProcessed);
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr) nodes[i]->flags &= ~kProcessed;

    // A solved body carries kProcessed, so later passes serve those woken in the meantime. The
    // loop ends when a pass applies no impulse and waking makes no contact point, or after 100
    // passes.
    for (uint32_t k = 0; k < kMaxCollisionPasses; ++k) {
        uint32_t sum = 0;
        for (uint32_t s = 0; s < count; ++s) {
            // Odd passes walk the list backwards, so the same body does not come first in each
            // pass.
            node* n = nodes[(k & 1) == 0 ? s : count - 1 - s];
            if (n == nullptr || (n->flags & (kStill | kProcessed)) != 0) continue;
            sum += collision.solve_contacts(kCollisionMode, n, dt, 0.0f);
            n->flags |= kProcessed;
        }
        for (uint32_t i = 0; i < count; ++i) {
            node* n = nodes[i];
            if (n == nullptr || (n->flags & kWakeRequest) == 0) continue;
            n->flags &= ~(kWakeRequest | kAsleep);
            n->heat += 3.0f;
            // The trial move left this body out while it slept, so it is made up here. Its
            // velocities are taken back at once, its pose only after the passes.
            n->save_state();
            n->integrate_velocity(dt);
            n->integrate_position(dt);
            sum += retest(n, false);
            n->restore_velocities();
        }
        if (sum == 0) break;
    }

    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        if (n == nullptr || !Awake(n)) continue;
        // The body returns to where the step began but keeps the velocities the impulses gave it.
        n->position = n->saved_position;
        n->orientation = n->saved_orientation;
        n->stale = 1;
    }
    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        // Gravity goes straight into the velocity, whatever the mass: at dt = 1/60 it takes about
        // 0.163 off y.
        if (n != nullptr && Awake(n)) n->linear_velocity.y -= kGravity * dt;
    }
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr && Awake(nodes[i])) nodes[i]->integrate_velocity(dt);
    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        // Cleared before apply_forces, so what a constraint adds to force or torque is not wiped
        // here until the next step.
        if (n != nullptr && Awake(n)) n->force = n->torque = zero4();
    }

    for (uint32_t i = 0; i < constraints.count(); ++i)
        if (constraints[i] != nullptr) constraints[i]->apply_forces(dt);
    for (uint32_t i = 0; i < constraints.count(); ++i)
        if (constraints[i] != nullptr) constraints[i]->solve(dt);

    // Contacts at the present poses.
    collision.clear_contacts();
    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        if (n == nullptr) continue;
        n->contacts.clear();
        n->save_state();
    }
    detect();
    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr && Awake(nodes[i])) nodes[i]->restore_state();

    growable<node*> shuffled;
    // Without room for the shuffled copy the bodies are solved in their list order.
    const bool haveCopy = shuffled.resize(count, nullptr);
    // Without the copy this is the real list, and the swaps below are skipped: they would change
    // the index each body is listed under.
    node** order = haveCopy ? shuffled.data() : nodes.data();
    for (uint32_t i = 0; i < count; ++i) {
        if (haveCopy) order[i] = nodes[i];
        if (nodes[i] != nullptr) nodes[i]->scratch = 0;
    }
    for (uint32_t i = 0; haveCopy && i < count; ++i) {
        // Scales a 15-bit draw to an index below count: with 40 entries, 32767 * 40 >> 15 is 39.
        const uint32_t i1 = uint32_t((int64_t(Random15()) * count) >> 15);
        const uint32_t i2 = uint32_t((int64_t(Random15()) * count) >> 15);
        node* t = order[i1];
        order[i1] = order[i2];
        order[i2] = t;
    }
    const uint32_t passes = iterations == 0 ? 50u : iterations;
    for (uint32_t j = 0; j < passes; ++j) {
        // With 50 passes e runs from -0.98 to 0, so the first pass takes away 2 percent of the
        // approach speed and the last one all of it.
        const float e = -float(passes - j - 1) / float(passes);
        uint32_t total = 0;
        for (uint32_t s = 0; s < count; ++s) {
            node* n = order[(j & 1) == 0 ? s : count - 1 - s];
            if (n != nullptr) total += collision.solve_contacts(kContactMode, n, dt, e);
        }
        for (uint32_t i = 0; i < count; ++i) {
            node* n = nodes[i];
            if (n == nullptr || (n->flags & kWakeRequest) == 0) continue;
            n->flags &= ~(kWakeRequest | kAsleep);
            n->heat += 3.0f;
            // The added 1 makes a wake alone enough to keep the loop from ending early.
            total += 1 + retest(n, true);
        }
        if (total == 0) break;
        collision.clear_contact_flag(kProcessed);
    }

    for (uint32_t i = 0; i < count; ++i)
        if (nodes[i] != nullptr && Sleepable(nodes[i])) nodes[i]->integrate_position(dt);

    for (uint32_t i = 0; i < count; ++i) {
        node* n = nodes[i];
        if (n == nullptr || !Sleepable(n)) continue;
        n->heat = std::fmax(0.0f, n->heat - dt);
        float v2, w2;
        Motion(n, dt, &v2, &w2);
        // The limits are squared speeds, about 0.0245 units a second for a body without heat. A
        // restless step takes back just dt of the rest gathered; at 60 steps a second sleep comes
        // after some 12 quiet ones.
        if (v2 < 0.0006f && w2 < 0.005f) {
            n->rest_time += dt;
            if (n->rest_time > 0.2f) FallAsleep(n);
        } else {
            n->rest_time -= dt;
        }
        n->rest_time = std::fmin(std::fmax(n->rest_time, 0.0f), 1.0f);
    }

    uint32_t bodies = 0, awake = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (nodes[i] == nullptr) continue;
        ++bodies;
        if (Sleepable(nodes[i])) ++awake;
    }
    collision.body_count = bodies;
    collision.awake_count = awake;
    collision.age_debug_primitives(dt);
}

// Puts slow bodies to sleep at once, without the rest time step asks for. A body needs at least
// one bit of flag_mask, so a mask of 0 picks none. Tolerance scales squared speeds: 4 allows twice
// the speed. Time turns the motion since the last step's start into speed and must not be 0.
void scene::settle(float tolerance, float time, uint32_t flag_mask) {
    for (uint32_t i = 0; i < nodes.count(); ++i) {
        node* n = nodes[i];
        if (n == nullptr || !Sleepable(n) || (n->flags & flag_mask) == 0) continue;
        float v2, w2;
        Motion(n, time, &v2, &w2);
        if (v2 < 0.0025f * tolerance && w2 < 0.015f * tolerance) FallAsleep(n);
    }
}

}  // namespace bux
