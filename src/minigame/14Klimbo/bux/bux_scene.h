// The simulated world: listed bodies and constraints and the collision object that keeps their contacts.
// A step predicts the poses, corrects the velocities by collision impulses, applies gravity, forces and
// constraints, resolves the present contacts over passes whose restitution rises from -1 towards 0, moves
// the bodies and puts still ones to sleep. The scene lists bodies and constraints but owns neither.
#pragma once

#include <cstdint>

#include "src/minigame/14Klimbo/bux/bux_collision.h"
#include "src/minigame/14Klimbo/bux/bux_growable.h"
#include "src/minigame/14Klimbo/bux/bux_math.h"

namespace bux {

class node;
class constraint;

class scene {
public:
    scene() = default;
    scene(const scene&) = delete;
    scene& operator=(const scene&) = delete;
    virtual ~scene();

    // An added entry takes the first empty slot; removal empties the slot. Removing answers the index where
    // the entry was found, else the count.
    uint32_t add_node(node* n);
    uint32_t remove_node(node* n);
    uint32_t add_constraint(constraint* c);
    uint32_t remove_constraint(constraint* c);

    uint32_t node_count() const { return nodes.count(); }
    node* node_at(uint32_t i) const { return nodes[i]; }
    uint32_t constraint_count() const { return constraints.count(); }
    constraint* constraint_at(uint32_t i) const { return constraints[i]; }

    mat44* transform_matrix() { return &transform; }
    class collision* collision_object() { return &collision; }
    void set_iterations(uint32_t n) { iterations = n; }
    void clear();

    void begin_frame();
    void end_frame() {}
    void settle(float tolerance, float time, uint32_t flag_mask);
    void step(float dt);

    mat44 transform = mat_identity();
    growable<node*> nodes;
    growable<constraint*> constraints;
    class collision collision;
    uint32_t iterations = 0;

private:
    void detect();
    uint32_t retest(node* n, bool count_calls);
};

}  // namespace bux
