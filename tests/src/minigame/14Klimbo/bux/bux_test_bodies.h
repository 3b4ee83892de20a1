// Blueprints and bodies made in code for the rigid-body tests: boxes, a floor, a container, a small
// distance grid and point bodies carrying a few collision points.
#pragma once

#include <cmath>
#include <initializer_list>
#include <memory>
#include <vector>

#include "src/minigame/14Klimbo/bux/bux_blueprint.h"
#include "src/minigame/14Klimbo/bux/bux_node.h"

namespace bux_test {

using bux::vec4;

inline vec4 V(float x, float y, float z) { return vec4{x, y, z, 0.0f}; }

// Owns the blueprints and bodies of one test.
struct Bodies {
    std::vector<std::unique_ptr<bux::blueprint>> blueprints;
    std::vector<std::unique_ptr<bux::node>> nodes;

    bux::blueprint* Blueprint(int kind, const vec4& lo, const vec4& size, float mass = 1.0f) {
        auto bp = std::make_unique<bux::blueprint>();
        bp->mesh->set_kind(kind);
        bp->mesh->set_bounds(lo, size);
        bp->mass = mass;
        bp->group = 1;
        bp->mask = 0xFFFF;
        blueprints.push_back(std::move(bp));
        return blueprints.back().get();
    }
    // A body carrying the given collision points, with a small box around them as its bounds.
    bux::blueprint* PointBlueprint(std::initializer_list<vec4> points, float mass = 1.0f) {
        bux::blueprint* bp = Blueprint(0, V(-0.1f, -0.1f, -0.1f), V(0.2f, 0.2f, 0.2f), mass);
        for (const vec4& p : points) bp->mesh->vertices.push_back(p);
        return bp;
    }
    // A body bound to a blueprint (its flags, filter and mass), placed fixed or at pose (p, identity).
    bux::node* Body(bux::blueprint* bp, uint32_t flags, const vec4& p) {
        auto n = std::make_unique<bux::node>();
        n->blueprint = bp;
        n->flags = flags | bp->flags;
        n->group = bp->group;
        n->mask = bp->mask;
        n->place(V(0, 0, 0), bux::quat_identity());
        if ((n->flags & bux::kFixed) == 0) {
            n->position = p;
            n->linear_velocity = n->angular_velocity = bux::zero4();
            n->orientation = bux::quat_identity();
            n->stale = 1;
            n->save_state();
        }
        n->update_derived();
        nodes.push_back(std::move(n));
        return nodes.back().get();
    }
};

inline float Length(const vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

}  // namespace bux_test
