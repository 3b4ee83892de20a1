#include "src/minigame/14Klimbo/bux/bux_organizer.h"

#include "src/minigame/14Klimbo/bux/bux_constraint.h"

namespace bux {

organizer::~organizer() {
    for (uint32_t i = 0; i < constraints.count(); ++i) delete constraints[i];
}

constraint* organizer::create_constraint(int32_t kind) {
    constraint* c = nullptr;
    switch (kind) {
        case kConstraintFixed: c = new constraint_fixed; break;
        case kConstraintAnchorPoint: c = new constraint_anchor_point; break;
        case kConstraintJointPoint: c = new constraint_joint_point; break;
        case kConstraintJointDistance: c = new constraint_joint_distance; break;
        case kConstraintHingeSingle: c = new constraint_hinge_single; break;
        default: return nullptr;
    }
    c->set_owner(this);
    if (!constraints.push_back(c)) {
        delete c;
        return nullptr;
    }
    return c;
}

void organizer::destroy_constraint(constraint* c) {
    if (c == nullptr) return;
    for (uint32_t i = 0; i < constraints.count(); ++i) {
        if (constraints[i] == c) {
            delete c;
            constraints[i] = nullptr;
            return;
        }
    }
}

}  // namespace bux
